// The track settings text (read for the set-up files, then translated key by key) and the lap
// records of the forward conversion.
#include "forward/forward_settings.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "convert/step_files.h"
#include "forward/forward_settings_detail.h"
#include "platform/random.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace tc {

namespace {

// Matched as prefixes, so "FVERS 2" drops just the lines that begin with that value while the
// other keys drop a line whatever follows. THEAT, TCFF, TCFR and TIRE2 go because TranslateTires
// writes its own; keeping the source's would leave two of each.
constexpr const char* kDroppedKeys[] = {"FVERS 2", "COLOR", "ASTRN", "DDLNG", "DIDNT", "APOWR", "PITSP",
                                        "THEAT",   "TCFF",  "TCFR",  "TIRE2", "TIRET", "RELST", "BLAPT"};
// RecordText picks an entry with a two-bit mask, so this list must keep exactly four names.
constexpr const char* kRandomHolders[] = {"Lorne_Pibb", "Ewan_Trescot", "Tamas_Quill", "Corin Vashti"};

bool IsDropped(const std::string& line) {
  for (const char* key : kDroppedKeys)
    if (StartsWith(line, key)) return true;
  return false;
}

// The lap count of a "LENGT" line: the distance of the track type over the length in kilometres,
// rounded up beyond a small remainder. The length arithmetic is 32-bit float, as the games' own.
std::optional<std::int32_t> LapsForLength(const std::string& line, std::int32_t trackType) {
  const std::string value = line.substr(5);
  char* end = nullptr;
  const float length = std::strtof(value.c_str(), &end);
  // A line without a positive length leaves the lap count as it was.
  if (end == value.c_str() || !(length > 0.0f)) return std::nullopt;
  const float m = length * 0.001f;
  // Types 1 and 4 keep this default distance.
  double d = 200.0;
  if (trackType == 0) d = 175.0;
  if (trackType == 2) d = 250.0;
  if (trackType == 3) d = 500.0;
  // Type 0 with LENGT 2000 gives m = 2.0: 175 / 2 truncates to 87, the remainder 1.0 exceeds
  // 0.001, so the result is 88 laps.
  std::int32_t laps = TruncToInt32(d / m);
  if (std::fmod(d, static_cast<double>(m)) > 0.001) ++laps;
  return laps;
}

}  // namespace

// Just the reference is kept, so the converter must outlive this object.
CForwardSettings::CForwardSettings(CConverterBase& converter) : converter_(converter) {}

// Must run before the line files and the settings are converted, since both branch on trackType. A
// missing file leaves type 0 and the current trackLength.
void CForwardSettings::ReadSourceSettings() {
  trackType = 0;
  const auto lines = ReadTextLines(converter_.Files(), converter_.sourceFolder + converter_.trackName + ".txt");
  if (!lines) return;
  for (const auto& line : *lines) {
    if (StartsWith(line, "TTYPE")) {
      const long type = ParseLong(std::string_view(line).substr(5));
      // An out-of-range type is ignored; with several valid TTYPE lines the last one wins.
      if (type >= 0 && type <= 4) trackType = static_cast<std::int32_t>(type);
    }
    if (StartsWith(line, "LENGT")) {
      const long length = ParseLong(std::string_view(line).substr(5));
      if (length > 0) trackLength = ClampToInt32(length);
    }
  }
}

// Needs the converter's scale from ConvertLineFile, and has to precede WriteLapRecords, which may
// derive its time from the lapRecordTime set here.
void CForwardSettings::TranslateSettings() {
  const auto lines = ReadTextLines(converter_.Files(), converter_.sourceFolder + converter_.trackName + ".txt");
  if (!lines) return;
  std::string text;
  // Stands until a usable LENGT line is met, so a LAPS line placed before LENGT is written with
  // 100.
  std::int32_t laps = 100;
  for (const auto& line : *lines) text += TranslateLine(line, laps);
  converter_.KeepFile(converter_.targetFolder + converter_.archiveName + ".txt", CrLfBytes(text));
}

std::string CForwardSettings::TranslateLine(const std::string& line, std::int32_t& laps) {
  // The trailing space keeps BLAPT lines out of this branch; they are dropped below.
  if (StartsWith(line, "BLAP ")) return TranslateBlap(line);
  if (IsDropped(line)) return std::string();
  if (StartsWith(line, "SPDWY")) return TranslateSpdwy();
  const std::string& track = converter_.trackName;
  std::string current = line;
  if (StartsWith(current, "LENGT")) {
    if (const auto derived = LapsForLength(current, trackType)) laps = *derived;
  }
  // A table entry replaces the whole line, and the replacement still passes through the tests that
  // follow.
  if (StartsWith(current, "CARS") && carsLines.count(track)) current = carsLines.at(track);
  if (StartsWith(current, "PIT ") && pitLines.count(track)) current = pitLines.at(track);
  if (StartsWith(current, "LAPS")) {
    const auto count = lapCounts.find(track);
    if (count != lapCounts.end()) return Format("LAPS %s\n", count->second.c_str());
    return Format("LAPS  %d\n", laps);
  }
  if (StartsWith(current, "TIRES")) return TranslateTires(current);
  return RewritePlainLine(current) + "\n";
}

// A time from the table is used unscaled. Otherwise the source time is divided by the average
// speed factor, as faster cars need less time: 30000 at scale 1.25 becomes 24000.
std::string CForwardSettings::TranslateBlap(const std::string& line) {
  const auto known = lapTimes.find(converter_.trackName);
  if (known != lapTimes.end()) {
    lapRecordTime = known->second;
    return Format("BLAP  %ld\n", static_cast<long>(lapRecordTime));
  }
  const long source = ParseLong(std::string_view(line).substr(4));
  lapRecordTime = TruncToInt32(static_cast<double>(source) / converter_.scale);
  return Format("BLAP  %d\n", lapRecordTime);
}

std::string CForwardSettings::TranslateSpdwy() const {
  // trackLength is only ever set to a positive value; a caller's zero counts as the default.
  const std::int32_t length = trackLength > 0 ? trackLength : 2000;
  const bool speedway = trackType == 2 || trackType == 3;
  // Integer division: the default length 2000 gives 42 and 44.
  return std::string(speedway ? "SPDWY 1 " : "SPDWY 0 ") + Format("%d %d\n", 84000 / length, 88000 / length);
}

// One TIRES line becomes five, with the source line kept as the fourth. Without a table entry, a
// non-zero track type gives TCFF 61535 59535 57535 57535.
std::string CForwardSettings::TranslateTires(const std::string& line) const {
  const auto base = tcffBases.find(converter_.trackName);
  const std::int32_t t = base != tcffBases.end() ? base->second : (trackType != 0 ? 61535 : 59535);
  std::string out = "THEAT 12000 11000 10000 15500 9500 7500 5500 15000\n";
  out += Format("TCFF  %d %d %d %d 30800 29989 28989 39000\n", t, t - 2000, t - 4000, t - 4000);
  out += "TCFR  65535 63535 61535 61535 34800 33989 32989 43000\n";
  out += line + "\n";
  out += "TIRE2 65535 5700 76000000 65535 5700 76000000 0\n";
  return out;
}

std::string CForwardSettings::RewritePlainLine(std::string line) const {
  if (StartsWith(line, "PACEA")) {
    // Fewer than four numbers: the missing ones count as 0, so the line keeps the target's form.
    std::vector<long> p = ScanNumbers(line.substr(5), 6);
    // Guarantees that p[0] to p[3] exist for the formats below.
    p.resize(6, 0);
    // Type 0 replaces the first number with 1; the other types keep it.
    if (trackType == 0)
      line = Format("PACEA 1 %ld %ld %ld 0", p[1], p[2], p[3]);
    else
      line = Format("PACEA %ld %ld %ld %ld 0", p[0], p[1], p[2], p[3]);
  }
  if (StartsWith(line, "QUAL")) line = trackType == 4 ? "QUAL  0 10" : "QUAL  2 2";
  // The source value is discarded: the line gets the table's value or 100.
  if (StartsWith(line, "RELS ")) {
    const auto release = releaseValues.find(converter_.trackName);
    line = release != releaseValues.end() ? "RELS  " + release->second : std::string("RELS  100");
  }
  return line;
}

// Returns nothing when there is neither a table entry nor a source records file, but an empty text
// when that file has no FASTT line.
std::optional<std::string> CForwardSettings::RecordText() {
  const auto holder = recordHolders.find(converter_.trackName);
  if (holder != recordHolders.end())
    return "FASTN " + holder->second.name + "\n" + Format("FASTT %d\n", holder->second.time);
  const auto lines = ReadTextLines(converter_.Files(), converter_.sourceFolder + "records.txt");
  if (!lines) return std::nullopt;
  std::string text;
  for (const auto& line : *lines) {
    if (!StartsWith(line, "FASTT")) continue;
    const char* name = kRandomHolders[RunTimeRandom() & 3];
    // Assigned, not appended, so several FASTT lines still yield one record. The source's time is
    // not used: a lapRecordTime of 30000 gives 28500.
    text = std::string("FASTN ") + name + "\n" + Format("FASTT %d\n", TruncToInt32(lapRecordTime * 0.95));
  }
  return text;
}

// The new record goes first, followed by the target's other lines; its old FASTN and FASTT lines
// are left out so that repeated runs don't pile up records.
void CForwardSettings::WriteLapRecords() {
  const auto records = RecordText();
  if (!records) return;
  const std::string target = converter_.targetFolder + "records.txt";
  std::string text = *records;
  if (converter_.OutputExists(target)) {
    const auto existing = converter_.ReadOutput(target);
    // An existing file that can't be read is left alone, since writing now would lose its other
    // lines.
    if (!existing) return;
    for (const auto& line : SplitLines(*existing))
      if (!StartsWith(line, "FASTT") && !StartsWith(line, "FASTN")) text += line + "\n";
  }
  converter_.KeepFile(target, CrLfBytes(text));
}

}  // namespace tc
