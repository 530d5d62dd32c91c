// Forward settings translation: racing lines, the track settings text and the lap records.
// Works on the folders and names of its converter.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "formats/converter_base.h"

namespace tc {

class CForwardSettings {
 public:
  explicit CForwardSettings(CConverterBase& converter);

  void FillTrackTables();
  void ReadSourceSettings();
  void ConvertLineFile(const std::string& source, const std::string& dest);
  void ConvertPassingLine(const std::string& source, const std::string& dest, const std::string& raceLine);
  void AdjustLineLength(const std::string& source, const std::string& dest);
  void TranslateSettings();
  void WriteLapRecords();

  std::int32_t lapRecordTime = 30000;
  std::int32_t trackType = 0;
  std::int32_t trackLength = 2000;
  std::optional<std::int32_t> trackExtent;  // unset until a ".trk" is read

  struct RecordHolder {
    std::string name;
    std::int32_t time = 0;
  };
  std::map<std::string, std::int32_t> lapTimes;
  std::map<std::string, std::int32_t> tcffBases;
  std::map<std::string, std::string> pitLines;
  std::map<std::string, std::string> carsLines;
  std::map<std::string, std::string> releaseValues;
  std::map<std::string, std::string> lapCounts;
  std::map<std::string, RecordHolder> recordHolders;

 private:
  CConverterBase& converter_;
};

}  // namespace tc
