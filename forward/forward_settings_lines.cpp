// Racing-line files: speed rescaling, the derived passing line and the fit to the track's length.
#include <cmath>
#include <limits>

#include "convert/step_files.h"
#include "forward/forward_settings.h"
#include "forward/forward_settings_detail.h"

namespace tc {

namespace settings_detail {

std::optional<LineFile> ReadLines(CConverterBase& converter, const std::string& path) {
  const auto bytes = converter.ReadOutput(path);
  if (!bytes) return std::nullopt;
  return ParseLineFile(*bytes);
}

}  // namespace settings_detail

namespace {

void WriteLineFile(CConverterBase& converter, const std::string& path, const std::vector<LineRecord>& records) {
  converter.KeepFile(path, SerializeLineFile(records));
}

// The open-wheel speed factor of one speed value, before the track-type factor.
double SpeedFactor(std::int32_t v) {
  double f;
  if (v > 60000) {
    f = 1.35 - (v - 60000) * 0.000002;
    if (f < 1.2) f = 1.2;
  } else {
    f = 1.05 + v * 0.000005;
  }
  if (f > 1.35) f = 1.35;
  return f;
}

double WithTrackTypeFactor(double f, std::int32_t trackType) {
  if (trackType == 0) return f * 0.975;
  if (trackType == 1) return f * 0.95 * 0.98;
  return f;
}

}  // namespace

void CForwardSettings::ConvertLineFile(const std::string& source, const std::string& dest) {
  // A file too short to hold its count is not converted (as if it could not be opened), and a
  // count beyond the records present converts, and writes as its count, only the records present.
  auto file = settings_detail::ReadLines(converter_, source);
  if (!file) return;
  double sum = 0.0;
  for (auto& r : file->records) {
    const double f = SpeedFactor(r.value0);
    sum += f;
    r.value0 = TruncToInt32(r.value0 * WithTrackTypeFactor(f, trackType));
  }
  WriteLineFile(converter_, dest, file->records);
  // A file without records has no speeds to average: it leaves the lap time unscaled (1.0).
  converter_.scale = file->records.empty() ? 1.0 : sum / static_cast<double>(file->records.size());
}

void CForwardSettings::ConvertPassingLine(const std::string& source, const std::string& dest,
                                          const std::string& raceLine) {
  const auto race = settings_detail::ReadLines(converter_, raceLine);
  auto pass = settings_detail::ReadLines(converter_, source);
  if (!race || !pass) return;
  // Without a single racing-line record there is nothing to derive from: dest keeps its copy.
  if (race->records.empty()) return;
  std::uint32_t previousRace = 0;
  std::uint32_t previousOut = 0;
  for (std::size_t i = 0; i < pass->records.size(); ++i) {
    // A racing line shorter than the passing line repeats its last record.
    const LineRecord& r = race->records[std::min(i, race->records.size() - 1)];
    const auto raceValue = static_cast<std::uint32_t>(r.value0);
    std::uint32_t out;
    if (raceValue >= previousRace) {
      out = raceValue - 1500u;
    } else {
      out = raceValue + 2500u;
      if (out > previousOut) out = previousOut;
    }
    LineRecord& p = pass->records[i];
    p.value0 = static_cast<std::int32_t>(out);
    p.value2 = TruncToInt32(p.value2 * 0.66);
    previousRace = raceValue;
    previousOut = out;
  }
  WriteLineFile(converter_, dest, pass->records);
}

void CForwardSettings::AdjustLineLength(const std::string& source, const std::string& dest) {
  (void)source;
  // Without a track geometry there is no length to fit to (and a length below one record is not
  // a usable one): the file is left as it is.
  if (!trackExtent || *trackExtent < 1) return;
  auto file = settings_detail::ReadLines(converter_, dest);
  if (!file) return;
  const auto extent = static_cast<std::size_t>(*trackExtent);
  if (file->storedCount == extent && file->records.size() == extent) return;
  // An empty line has no last record to repeat: it is left as it is.
  if (file->records.empty()) return;
  const LineRecord last = file->records.back();
  file->records.resize(extent, last);
  WriteLineFile(converter_, dest, file->records);
}

}  // namespace tc
