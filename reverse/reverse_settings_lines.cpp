// Racing-line files of the reverse conversion: the speed rescaling of RACE.LP and PIT.LP and the
// passing lines that follow the converted racing line.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/file.h"
#include "reverse/reverse_settings.h"
#include "reverse/reverse_settings_detail.h"

namespace tc {

namespace reverse_detail {

namespace {
constexpr std::size_t kCountSize = 4;
constexpr std::size_t kRecordSize = 12;
}  // namespace

std::optional<std::vector<LineRecord>> ParseLineFile(Bytes bytes) {
  std::uint32_t stored = 0;
  if (!GetU32(bytes, 0, stored)) return std::nullopt;
  const std::size_t present = (bytes.size() - kCountSize) / kRecordSize;
  std::vector<LineRecord> records(std::min<std::size_t>(stored, present));
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::uint8_t* p = bytes.data() + kCountSize + kRecordSize * i;
    records[i].speed = LoadI32(p);
    std::copy(p + 4, p + kRecordSize, records[i].rest);
  }
  return records;
}

ByteBuffer SerializeLineFile(const std::vector<LineRecord>& records) {
  ByteBuffer out;
  out.reserve(kCountSize + kRecordSize * records.size());
  PutU32(out, static_cast<std::uint32_t>(records.size()));
  for (const auto& r : records) {
    PutI32(out, r.speed);
    out.insert(out.end(), std::begin(r.rest), std::end(r.rest));
  }
  return out;
}

std::int32_t TruncToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

}  // namespace reverse_detail

using reverse_detail::LineRecord;

namespace {

// The line file at path, or nothing when it cannot be opened or is too short for its count.
std::optional<std::vector<LineRecord>> ReadLineFile(const std::string& path) {
  ByteBuffer bytes;
  if (!ReadWholeFile(path, bytes)) return std::nullopt;
  return reverse_detail::ParseLineFile(bytes);
}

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
  auto records = ReadLineFile(source);
  if (!records) return;
  double sum = 0.0;
  if (!keepLineSpeeds) {
    for (auto& r : *records) {
      const double f = SpeedFactor(r.speed);
      r.speed = reverse_detail::TruncToInt32(r.speed * f);
      sum += f;
    }
  }
  if (!WriteWholeFile(target, reverse_detail::SerializeLineFile(*records))) return;
  // A line without records has no factor to average: the lap times stay unscaled (1.0) rather
  // than being divided by the 0 / 0 of an empty mean.
  if (keepLineSpeeds || records->empty())
    converter_.scale = 1.0;
  else
    converter_.scale = sum / static_cast<double>(records->size());
}

void CReverseSettings::ConvertPassingLine(const std::string& source, const std::string& target,
                                          const std::string& raceLine) {
  const auto race = ReadLineFile(raceLine);
  auto pass = ReadLineFile(source);
  if (!race || !pass) return;
  // A racing line without records gives no speed to follow: the target keeps what it holds.
  if (race->empty()) return;
  for (std::size_t i = 0; i < pass->size(); ++i) {
    // A racing line shorter than the passing line repeats its last record.
    const LineRecord& r = (*race)[std::min(i, race->size() - 1)];
    (*pass)[i].speed = static_cast<std::int32_t>(static_cast<std::uint32_t>(r.speed) + 1500u);
  }
  WriteWholeFile(target, reverse_detail::SerializeLineFile(*pass));
}

}  // namespace tc
