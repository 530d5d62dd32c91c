// Fixtures of whole forward runs: a Tarrock 2 track folder "Brambel" holding "BRAMBEL.DAT" and a
// Belvane game folder with a "Tracks" folder, in a fresh temporary folder, and a small table of
// embedded files (a few bytes per id, enough for the driver, which only copies them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "tests/support/archive_builder.h"
#include "tests/support/platform_recording.h"

namespace tc::test {

// Every id of the forward program; resource id's bytes are "res<id>".
class CForwardResources {
 public:
  explicit CForwardResources(std::uint32_t missingId = 0);
  const ResourceTable& Table() const { return table_; }
  static ByteBuffer BytesOf(std::uint32_t id);

 private:
  std::vector<ByteBuffer> bytes_;
  std::vector<EmbeddedFile> files_;
  ResourceTable table_;
};

struct ForwardTrack {
  ForwardTrack();
  TempFolder root;
  std::string sourceDir;     // root/Brambel
  std::string gameDir;       // root/Belvane
  std::string sourceFolder;  // the converter's: root/Brambel/, the folder given
  std::string targetFolder;  // the converter's: root/Belvane/tracks/brambel/ (on disk: Tracks/brambel)

  void WriteArchive(const std::vector<Member>& members) const;
  void WriteArchiveBytes(const ByteBuffer& image) const;
  // The stand-in sky in the target track folder, so packing has its "sky.3do".
  void PlaceSky() const;
  // Every file below the folder with its bytes, in name order.
  static std::vector<std::pair<std::string, std::vector<unsigned char>>> Snapshot(const std::string& folder);
};

}  // namespace tc::test
