// The ".DAT" track archive of both games: a 16-bit entry count, a directory of 27-byte entries and
// the members' bytes back to back. Loaded whole; members are used in place inside the image.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/diagnostics.h"
#include "platform/bytes.h"
#include "platform/large_buffer.h"
#include "platform/status.h"
#include "platform/user.h"

namespace tc {

inline constexpr std::size_t kArchiveEntrySize = 27;
inline constexpr std::size_t kArchiveNameField = 13;
inline constexpr std::size_t kArchiveMaxEntries = 0xFFFF;

// The one reader and writer of the archive's directory: an entry is a 16-bit 5, the size twice,
// the name in a 13-byte zero-padded field and the offset of the member's bytes.

// One directory entry as stored.
struct ArchiveEntry {
  std::string name;
  std::uint32_t size = 0;
  std::uint32_t offset = 0;
  bool fits = true;  // the member's bytes lie inside the image
};

// The directory of an image. Reading stops at an entry that is cut short or whose name has no
// terminator (`cut`); an entry whose bytes lie outside the image is kept with `fits` false.
struct ArchiveDirectory {
  std::size_t storedCount = 0;
  std::vector<ArchiveEntry> entries;
  bool cut = false;
  // The first thing wrong with the archive, in the order the reader checks (count, the
  // directory's length, then each entry), and where it lies; empty when the archive is whole.
  std::string damage;
  std::optional<std::uint64_t> damageOffset;
  bool Whole() const { return damage.empty(); }
};
ArchiveDirectory ParseArchiveDirectory(Bytes image);

// True when a member name can become a file of its own inside a folder: not empty, no
// separator of either game or ours, no drive, and not only dots. Every reader that writes
// members out as files (the drivers, the patch installer, the extract command) asks this.
bool IsPlainFileName(std::string_view name);

// Writes one directory entry into the kArchiveEntrySize bytes at `entry`; the name has at most
// kArchiveNameField - 1 characters.
void StoreArchiveEntry(std::uint8_t* entry, std::string_view name, std::uint32_t size, std::uint32_t offset);
// Bytes of the count and a directory of `count` entries.
constexpr std::uint64_t ArchiveHeaderSize(std::size_t count) { return 2 + std::uint64_t{kArchiveEntrySize} * count; }
// True when `count` members of `memberBytes` bytes in all fit the 16-bit count and 32-bit offsets.
bool ArchiveHolds(std::size_t count, std::uint64_t memberBytes);

struct ArchiveMember {
  std::string name;
  Bytes bytes;
};
// A whole archive image of the members in order; nothing when a name does not fit its field or
// the members do not fit one archive.
std::optional<ByteBuffer> BuildArchiveImage(const std::vector<ArchiveMember>& members);

class CTrackArchive {
 public:
  enum class LoadResult { Loaded, CannotOpen, Damaged };

  // Takes the whole file over. A count, size, offset or name that does not fit the file makes the
  // archive Damaged (refused in `notes`, stamped `name`, with what is wrong and where) and leaves
  // it empty.
  LoadResult Load(CLargeBuffer image, CDiagnostics* notes, const std::string& name);
  // Load of the file at path, read with one read, for the tools that look at a track outside any
  // run (list, check, preview, demo); CannotOpen when it cannot be read.
  LoadResult Load(const std::string& path, CDiagnostics* notes = nullptr);
  // The same checks on a copy of an image already in memory (tests, fuzzing); `name` stamps the
  // notes.
  LoadResult LoadImage(Bytes image, CDiagnostics* notes = nullptr, const std::string& name = {});
  void Clear();

  std::size_t Count() const { return count_; }
  std::string EntryName(std::size_t index) const;
  std::uint32_t EntrySize(std::size_t index) const;
  std::uint32_t EntryOffset(std::size_t index) const;
  Bytes EntryData(std::size_t index) const;
  Bytes Image() const { return image_.View(); }

  // Lower-cases every name; where folderName and archiveName differ, also replaces the first
  // occurrence of folderName in a name by archiveName when a "." follows it.
  void RenameEntries(const std::string& folderName, const std::string& archiveName);
  // First entry whose name equals `name` without regard to case. The reverse program's older
  // look-up returns only the address; ours always returns the length as well, so every reader
  // stays inside the member.
  std::optional<Bytes> FindEntryData(std::string_view name) const;
  std::optional<std::size_t> FindEntryIndex(std::string_view name) const;
  // "__%3.3d" reference to another object of the archive, used by the object translations.
  std::string IndexName(const std::string& objectName) const;
  // "__%3.3d.3do" file name of an object member (reverse program).
  std::string IndexFileName(const std::string& fileName) const;

  // The count and directory of an archive of the members in list order, their bytes to follow
  // back to back. Failed, with the message the run shows, when there are more members than the
  // count holds, a name does not fit its field, or the members do not fit one archive (named
  // `archivePath`).
  static Expected<ByteBuffer> PackDirectory(const std::vector<ArchiveMember>& members, const std::string& archivePath);

 private:
  void IndexNames();
  std::uint8_t* EntryPtr(std::size_t index) { return image_.data() + 2 + kArchiveEntrySize * index; }
  const std::uint8_t* EntryPtr(std::size_t index) const { return image_.data() + 2 + kArchiveEntrySize * index; }
  CLargeBuffer image_;
  std::size_t count_ = 0;
  // The first entry of each lower-case name, so a look-up does not scan the directory; rebuilt
  // whenever the names change.
  std::unordered_map<std::string, std::size_t> firstByName_;
};

}  // namespace tc
