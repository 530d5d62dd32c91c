/*
 * Writes and reads racing-line and CR LF text files, and sets up a reverse converter over
 * temporary folders. BuildLp and ReadLp share one layout: a four-byte count, then twelve bytes per
 * record.
 */
#include "tests/support/rev_settings_fixture.h"

#include <filesystem>

#include "platform/text.h"

namespace tc::test {

ByteBuffer BuildLp(const std::vector<LpRecord>& records, std::optional<std::uint32_t> count) {
  ByteBuffer out;
  // A given count replaces the real one, so a test can build a file whose count does not match its
  // records.
  PutU32(out, count.value_or(static_cast<std::uint32_t>(records.size())));
  for (const auto& r : records) {
    PutI32(out, r.speed);
    PutI32(out, r.a);
    PutI32(out, r.b);
  }
  return out;
}

std::optional<LpOnDisk> ReadLp(const std::string& path) {
  if (!TestFileExists(path)) return std::nullopt;
  const auto bytes = ReadTestFile(path);
  if (bytes.size() < 4) return std::nullopt;
  LpOnDisk lp;
  lp.count = LoadU32(bytes.data());
  // The size must fit exactly: two records need 4 + 24 = 28 bytes, and a longer file is refused
  // like a shorter one.
  if (bytes.size() != 4 + 12 * std::size_t{lp.count}) return std::nullopt;
  for (std::uint32_t i = 0; i < lp.count; ++i) {
    const std::uint8_t* p = bytes.data() + 4 + 12 * i;
    lp.records.push_back({LoadI32(p), LoadI32(p + 4), LoadI32(p + 8)});
  }
  return lp;
}

std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

std::vector<std::string> ReadLinesOf(const std::string& path) {
  std::vector<std::string> lines;
  const auto bytes = ReadTestFile(path);
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Only the pair CR LF ends a line; a lone CR or LF stays in the text. "a", CR LF, CR LF, "b"
    // gives "a", an empty line and "b".
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      lines.push_back(line);
      line.clear();
      ++i;
    } else {
      line += static_cast<char>(bytes[i]);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The converter receives the notifier's address, so `notifier` must stay declared before
// `converter`. The source folder keeps the case of folderName, while the track name, and with it
// the default archive name, is lower case.
ReverseSettingsFixture::ReverseSettingsFixture(const std::string& folderName, const std::string& archiveName)
    : converter(Flavour::Reverse, ConverterServices{&notifier, nullptr, nullptr}) {
  converter.trackName = ToLower(folderName);
  converter.archiveName = archiveName.empty() ? converter.trackName : archiveName;
  converter.sourceFolder = temp / ("blv2/tracks/" + folderName + "/");
  converter.gameFolder = temp / "t2";
  converter.targetFolder = converter.gameFolder + "/tracks/" + converter.archiveName + "/";
  std::filesystem::create_directories(converter.sourceFolder);
  std::filesystem::create_directories(converter.targetFolder);
}

}  // namespace tc::test
