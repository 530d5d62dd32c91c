// Fixtures of the reverse settings: racing-line files from records, text files as CR LF lines,
// and a reverse converter base whose source, target and game folders lie in a temporary folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert/converter_base.h"
#include "platform/bytes.h"
#include "tests/support/platform_recording.h"

namespace tc::test {

struct LpRecord {
  std::int32_t speed = 0;
  std::int32_t a = 0;
  std::int32_t b = 0;
  bool operator==(const LpRecord&) const = default;
};

// A racing-line file: the count (the number of records unless given), then the records.
ByteBuffer BuildLp(const std::vector<LpRecord>& records, std::optional<std::uint32_t> count = std::nullopt);
// Records of a line file on disk; nothing when it is missing or shorter than its count.
struct LpOnDisk {
  std::uint32_t count = 0;
  std::vector<LpRecord> records;
};
std::optional<LpOnDisk> ReadLp(const std::string& path);

// Lines as the games store them, each ended by CR LF.
std::string CrLf(const std::vector<std::string>& lines);
// The lines of a text file without their CR LF breaks (empty when it is missing).
std::vector<std::string> ReadLinesOf(const std::string& path);

// A reverse converter base for the Belvane track folder <temp>/blv2/tracks/<folderName>, the
// Tarrock 2 game folder <temp>/t2 and the target <temp>/t2/tracks/<archiveName>/ (created).
struct ReverseSettingsFixture {
  explicit ReverseSettingsFixture(const std::string& folderName = "cedar", const std::string& archiveName = "");
  std::string Source(const std::string& name) const { return converter.sourceFolder + name; }
  std::string Target(const std::string& name) const { return converter.targetFolder + name; }
  std::string Game(const std::string& name) const { return converter.gameFolder + "/" + name; }
  TempFolder temp;
  RecordingNotifier notifier;
  CConverterBase converter;
};

}  // namespace tc::test
