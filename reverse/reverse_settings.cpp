// The settings text and the lap records of the reverse conversion.
#include "reverse/reverse_settings.h"

#include <cstdlib>
#include <limits>
#include <vector>

#include "convert/step_files.h"
#include "platform/random.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace tc {

namespace {

constexpr const char* kTyreKeys[] = {"THEAT", "TCFF", "TCFR"};
constexpr const char* kDroppedKeys[] = {"THEAT", "TCFF", "TCFR", "TIRE2"};

bool IsTyreLine(const std::string& line) {
  for (const char* key : kTyreKeys)
    if (StartsWith(line, key)) return true;
  return false;
}

bool IsDropped(const std::string& line) {
  for (const char* key : kDroppedKeys)
    if (StartsWith(line, key)) return true;
  return false;
}

// The pace line of the stock cars: kept when it has four values whose third and fourth cancel,
// else rebuilt around the first two; always followed by the value 50.
std::string TranslatePacea(const std::string& line) {
  std::vector<long> p = ScanNumbers(line.substr(5), 6);
  const bool keep = p.size() >= 4 && p[2] + p[3] == 0;
  // With fewer than two numbers the missing ones count as 0.
  p.resize(6, 0);
  const std::string kept = keep ? line : Format("PACEA %ld %ld 45000 -45000 0", p[0], p[1]);
  return kept + " 50";
}

}  // namespace

CReverseSettings::CReverseSettings(CConverterBase& converter) : converter_(converter) {}

void CReverseSettings::ReadSourceSettings() {
  keepLineSpeeds = false;
  const auto lines = ReadTextLines(converter_.Files(), converter_.sourceFolder + converter_.trackName + ".txt");
  if (!lines) return;
  if (!lines->empty() && Contains(lines->front(), "FVERS 2")) return;
  // A text without the version line keeps the open-wheel speeds unless a line after the first
  // holds a tyre key (an empty text counts as such a text).
  keepLineSpeeds = true;
  for (std::size_t i = 1; i < lines->size(); ++i) {
    if (IsTyreLine((*lines)[i])) {
      keepLineSpeeds = false;
      return;
    }
  }
}

bool CReverseSettings::TranslateSettings() {
  const auto lines = ReadTextLines(converter_.Files(), converter_.sourceFolder + converter_.trackName + ".txt");
  if (!lines) return false;
  // A text already in the stock-car version is not written at all. Nothing is created for it, so
  // no temporary file is left behind in the track folder.
  if (!lines->empty() && Contains(lines->front(), "FVERS 2")) return false;
  std::string text = "FVERS 2\n";
  if (!lines->empty()) text += lines->front() + "\n";
  for (std::size_t i = 1; i < lines->size(); ++i) {
    const std::string& line = (*lines)[i];
    if (StartsWith(line, "BLAP")) {
      const long v = ParseLong(std::string_view(line).substr(4));
      text += Format("BLAP %d\n", TruncToInt32(static_cast<double>(v) / converter_.scale));
      continue;
    }
    if (IsDropped(line)) continue;
    std::string out = line;
    if (StartsWith(out, "SPDWY")) text += "PITSP 65\n";
    if (StartsWith(out, "PACEA")) out = TranslatePacea(out);
    if (StartsWith(out, "QUAL")) out = "QUAL 2 2";
    if (StartsWith(out, "RELS")) out = "RELS 100";
    text += out + "\n";
  }
  text += "COLOR 44 244\nASTRN 140\nAPOWR 120\n";
  const std::string target = converter_.targetFolder + converter_.archiveName + ".txt";
  converter_.KeepFile(target, CrLfBytes(text));
  return true;
}

void CReverseSettings::WriteLapRecords() {
  const std::string target = converter_.targetFolder + "records.txt";
  CRunFiles& files = converter_.Files();
  if (converter_.OutputExists(target)) return;
  const std::string source = converter_.sourceFolder + "records.txt";
  const auto lines = ReadTextLines(files, source);
  if (!lines) return;
  const std::string* fastest = nullptr;
  for (const auto& line : *lines) {
    if (StartsWith(line, "FASTT")) {
      fastest = &line;
      break;
    }
  }
  if (!fastest) {
    CopyStepFile(files, source, target);
    return;
  }
  long t = ClampToInt32(ParseLong(fastest->size() > 6 ? std::string_view(*fastest).substr(6) : std::string_view()));
  if (converter_.scale > 0.5) t = TruncToInt32(static_cast<double>(t) / converter_.scale);
  // The holder is drawn only for a record that is written, so every start draws the same names.
  const char* name = kDriverNames[RunTimeRandom() & 3];
  converter_.KeepFile(target, CrLfBytes(std::string("FASTN ") + name + "\n" + Format("FASTT %ld\n", t)));
}

}  // namespace tc
