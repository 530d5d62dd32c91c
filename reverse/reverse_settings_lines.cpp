// Racing-line files of the reverse conversion: the speed rescaling of RACE.LP and PIT.LP and the
// passing lines that follow the converted racing line.
#include <algorithm>
#include <cmath>
#include <limits>

#include "convert/step_files.h"
#include "reverse/reverse_settings.h"

namespace tc {

namespace {

// The stock-car speed factor of one open-wheel speed: 0.66 at 60000, rising with the distance
// from it, to at most 0.91 above and 1.2 below.
double SpeedFactor(std::int32_t v) {
  const double d = std::fabs(static_cast<double>(v) - 60000.0);
  if (v > 60000) return std::min(d * 0.000002 + 0.66, 0.91);
  return std::min(d * 0.00001 + 0.66, 1.2);
}

}  // namespace

void CReverseSettings::ConvertLineFile(const std::string& source, const std::string& target) {
  // A count beyond the records present converts, and states, only the records present.
  auto file = ReadLineFile(converter_.Files(), source);
  if (!file) return;
  auto* records = &file->records;
  double sum = 0.0;
  if (!keepLineSpeeds) {
    for (auto& r : *records) {
      const double f = SpeedFactor(r.value0);
      r.value0 = TruncToInt32(r.value0 * f);
      sum += f;
    }
  }
  converter_.KeepFile(target, SerializeLineFile(*records));
  // A line without records has no factor to average: the lap times stay unscaled (1.0) rather
  // than being divided by the 0 / 0 of an empty mean.
  if (keepLineSpeeds || records->empty())
    converter_.scale = 1.0;
  else
    converter_.scale = sum / static_cast<double>(records->size());
}

void CReverseSettings::ConvertPassingLine(const std::string& source, const std::string& target,
                                          const std::string& raceLine) {
  const auto raceBytes = converter_.ReadOutput(raceLine);
  const auto raceFile = raceBytes ? ParseLineFile(*raceBytes) : std::nullopt;
  auto passFile = ReadLineFile(converter_.Files(), source);
  if (!raceFile || !passFile) return;
  const auto& race = raceFile->records;
  auto& pass = passFile->records;
  // A racing line without records gives no speed to follow: the target keeps what it holds.
  if (race.empty()) return;
  for (std::size_t i = 0; i < pass.size(); ++i) {
    // A racing line shorter than the passing line repeats its last record.
    const LineRecord& r = race[std::min(i, race.size() - 1)];
    pass[i].value0 = static_cast<std::int32_t>(static_cast<std::uint32_t>(r.value0) + 1500u);
  }
  converter_.KeepFile(target, SerializeLineFile(pass));
}

}  // namespace tc
