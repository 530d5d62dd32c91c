// Reverse settings, racing lines, lap records and the season calendar. Works on the folders and
// names of its converter.
#pragma once

#include <string>

#include "formats/converter_base.h"

namespace tc {

class CReverseSettings {
 public:
  explicit CReverseSettings(CConverterBase& converter);

  void ReadSourceSettings();
  void ConvertLineFile(const std::string& source, const std::string& target);
  void ConvertPassingLine(const std::string& source, const std::string& target, const std::string& raceLine);
  void AddToCalendar();
  void TranslateSettings();
  void WriteLapRecords();

  bool keepLineSpeeds = false;

 private:
  CConverterBase& converter_;
};

}  // namespace tc
