// Fixtures of the settings translation: racing-line files from records, text files from lines,
// and a converter whose folders lie in a temporary folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert/converter_base.h"
#include "platform/bytes.h"
#include "tests/support/platform_recording.h"

namespace tc::test {

struct LineRec {
  std::int32_t v0 = 0;
  std::int32_t v1 = 0;
  std::int32_t v2 = 0;
  bool operator==(const LineRec&) const = default;
};

// A racing-line file: the count (the number of records unless given) and the records, then any
// trailing bytes.
ByteBuffer BuildLineFile(const std::vector<LineRec>& records, std::optional<std::uint32_t> count = std::nullopt,
                         const ByteBuffer& trailing = {});
// The stored count and the whole records of a line file on disk (empty when it is missing).
struct LineFileOnDisk {
  bool exists = false;
  std::uint32_t count = 0;
  std::vector<LineRec> records;
};
LineFileOnDisk ReadLineFileOnDisk(const std::string& path);

// Lines joined as the games store them: each ended by CR LF.
std::string CrLfText(const std::vector<std::string>& lines);
std::string ReadTextFile(const std::string& path);

// A forward converter base for track `trackName` whose source folder is <temp>/T2/<diskName>
// (named on disk with the given letter case, and referred to in lower case as the driver does)
// and whose target folder <temp>/BLV2/tracks/<trackName> exists.
struct SettingsFixture {
  explicit SettingsFixture(const std::string& trackName, const std::string& diskName = "");
  std::string SourcePath(const std::string& name) const;  // on disk
  std::string TargetPath(const std::string& name) const;
  TempFolder temp;
  RecordingNotifier notifier;
  CConverterBase converter;
  std::string sourceOnDisk;  // with a trailing separator
};

}  // namespace tc::test
