// Fixtures of whole reverse runs: a Belvane track folder holding its archive (upper-case name, as
// copied from a Windows install) and loose files, a Tarrock 2 game folder with "TARROCK2.EXE" and a
// "TRACKS" folder, in a fresh temporary folder; and a table of the reverse program's embedded files
// (small pictures with palettes and textures, enough for every step of the driver).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formats/palette_matcher.h"
#include "platform/resources.h"
#include "tests/support/archive_builder.h"
#include "tests/support/platform_recording.h"

namespace tc::test {

// Every id of the reverse program. The pictures (132, 138 to 147) are 8-bit PCX pictures of a few
// pixels, 132 with DefaultT2Palette(); 129 and 134 are flat 8-bit and 4-bit textures; 135 is a
// 144-byte set-up record.
class CReverseResources {
 public:
  explicit CReverseResources(std::uint32_t missingId = 0);
  const ResourceTable& Table() const { return table_; }
  static ByteBuffer BytesOf(std::uint32_t id);
  static Palette DefaultT2Palette();

 private:
  std::vector<ByteBuffer> bytes_;
  std::vector<EmbeddedFile> files_;
  ResourceTable table_;
};

struct ReverseTrack {
  // folderName: the Belvane track folder as on disk; archiveName: the target track name.
  explicit ReverseTrack(const std::string& folderName = "Cedar", const std::string& archiveName = "cedar");
  TempFolder root;
  std::string folderName;
  std::string sourceDir;     // root/Belvane/Tracks/<folderName>
  std::string gameDir;       // root/T2
  std::string targetFolder;  // the converter's: root/T2/tracks/<archiveName>/ (on disk: TRACKS)

  void WriteArchive(const std::vector<Member>& members) const;
  void WriteArchiveBytes(const ByteBuffer& image) const;
  void WriteSource(const std::string& name, const ByteBuffer& bytes) const;
  void WriteSourceText(const std::string& name, const std::vector<std::string>& lines) const;
  // A file of the target track folder as it is on disk (resolved without regard to case).
  std::string Disk(const std::string& name) const;
  std::string Game(const std::string& name) const { return gameDir + "/" + name; }
  // Every file below the folder with its bytes, in name order.
  static std::vector<std::pair<std::string, std::vector<unsigned char>>> Snapshot(const std::string& folder);
};

// The member names of an archive on disk (empty when it cannot be loaded).
std::vector<std::string> ArchiveMemberNames(const std::string& path);
// The bytes of one member of an archive on disk (empty when absent).
ByteBuffer ArchiveMember(const std::string& path, const std::string& name);

}  // namespace tc::test
