/*
 * Builds and reads back small test files, and lays out the folder tree a converter works in. A
 * line file is a 4-byte count followed by 12-byte records of three signed values; builder and
 * reader rely on the same layout. The fixture creates its folders first and then points the
 * converter at them.
 */
#include "tests/support/settings_builder.h"

#include <filesystem>

#include "platform/text.h"

namespace tc::test {

ByteBuffer BuildLineFile(const std::vector<LineRec>& records, std::optional<std::uint32_t> count,
                         const ByteBuffer& trailing) {
  ByteBuffer out;
  // A given count is stored even when it disagrees with the records, so a header can claim 5
  // records over a body of 2.
  PutU32(out, count.value_or(static_cast<std::uint32_t>(records.size())));
  for (const auto& r : records) {
    PutI32(out, r.v0);
    PutI32(out, r.v1);
    PutI32(out, r.v2);
  }
  PutBytes(out, trailing);
  return out;
}

LineFileOnDisk ReadLineFileOnDisk(const std::string& path) {
  LineFileOnDisk file;
  if (!TestFileExists(path)) return file;
  file.exists = true;
  const auto bytes = ReadTestFile(path);
  if (bytes.size() < 4) return file;
  file.count = LoadU32(bytes.data());
  // The stored count plays no part here. A file of 30 bytes yields two records, at 4 and 16, and
  // its last 2 bytes are left out.
  for (std::size_t at = 4; at + 12 <= bytes.size(); at += 12)
    file.records.push_back({LoadI32(&bytes[at]), LoadI32(&bytes[at + 4]), LoadI32(&bytes[at + 8])});
  return file;
}

std::string CrLfText(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

std::string ReadTextFile(const std::string& path) {
  const auto bytes = ReadTestFile(path);
  return std::string(bytes.begin(), bytes.end());
}

SettingsFixture::SettingsFixture(const std::string& trackName, const std::string& diskName)
    : converter(Flavour::Forward, ConverterServices{&notifier, nullptr, nullptr}) {
  sourceOnDisk = temp / ("T2/" + (diskName.empty() ? trackName : diskName) + "/");
  std::filesystem::create_directories(sourceOnDisk);
  std::filesystem::create_directories(temp / ("BLV2/tracks/" + trackName));
  converter.trackName = trackName;
  converter.archiveName = trackName;
  converter.sourceFolder = ToLower(temp.path()) + "/t2/" + trackName + "/";
  converter.gameFolder = temp / "BLV2";
  converter.targetFolder = temp / ("BLV2/tracks/" + trackName + "/");
}

std::string SettingsFixture::SourcePath(const std::string& name) const { return sourceOnDisk + name; }

std::string SettingsFixture::TargetPath(const std::string& name) const { return converter.targetFolder + name; }

}  // namespace tc::test
