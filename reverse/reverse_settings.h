// Reverse settings, racing lines, lap records and the season calendar. Works on the folders and
// names of its converter: reads from sourceFolder, writes into targetFolder, and enters the track
// into the calendar of gameFolder. Text files are read and written line by line in text mode.
#pragma once

#include <array>
#include <string>

#include "convert/converter_base.h"

namespace tc {

// The lap record holders WriteLapRecords chooses from, by (random number & 3).
inline constexpr std::array<const char*, 4> kDriverNames = {"Rolf_Tamsin", "Ivo_Stennett", "Ned_Carraway",
                                                            "Moss_Penhallow"};

class CReverseSettings {
 public:
  explicit CReverseSettings(CConverterBase& converter);

  // keepLineSpeeds from sourceFolder + trackName + ".txt".
  void ReadSourceSettings();
  // RACE.LP or PIT.LP: rescales the speeds (unless keepLineSpeeds) and sets the converter's scale.
  void ConvertLineFile(const std::string& source, const std::string& target);
  // A passing line whose speeds follow the converted racing line raceLine.
  void ConvertPassingLine(const std::string& source, const std::string& target, const std::string& raceLine);
  // Enters archiveName into gameFolder's calendar in place of its placeholder line.
  void AddToCalendar();
  // targetFolder + archiveName + ".txt" from the source settings text; true when it was written.
  bool TranslateSettings();
  // targetFolder + "records.txt" from the source records, unless the target has one already.
  void WriteLapRecords();

  bool keepLineSpeeds = false;

 private:
  CConverterBase& converter_;
};

}  // namespace tc
