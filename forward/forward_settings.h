// Forward settings translation: racing lines, the track settings text and the lap records.
// Works on the folders and names of its converter.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "convert/converter_base.h"

namespace tc {

class CForwardSettings {
 public:
  explicit CForwardSettings(CConverterBase& converter);

  // Adds (or overwrites) the per-track defaults; empties nothing.
  void FillTrackTables();
  // trackType and trackLength from the source settings text.
  void ReadSourceSettings();
  // One of RACE, MAXRACE, MINRACE, PIT: rescales the speeds and sets the converter's scale.
  void ConvertLineFile(const std::string& source, const std::string& dest);
  // A passing line from the source passing line and the converted racing line.
  void ConvertPassingLine(const std::string& source, const std::string& dest, const std::string& raceLine);
  // Fits the line file dest to trackExtent records (source is not used).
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
  // One source line of the settings text, translated; empty when the line is dropped. Each
  // result ends with its line break(s). `laps` carries the count derived from "LENGT".
  std::string TranslateLine(const std::string& line, std::int32_t& laps);
  std::string TranslateBlap(const std::string& line);
  std::string TranslateSpdwy() const;
  std::string TranslateTires(const std::string& line) const;
  std::string RewritePlainLine(std::string line) const;
  std::optional<std::string> RecordText();

  CConverterBase& converter_;
};

}  // namespace tc
