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
#include "platform/user.h"

namespace tc {

inline constexpr std::size_t kArchiveEntrySize = 27;
inline constexpr std::size_t kArchiveNameField = 13;

class CTrackArchive {
 public:
  enum class LoadResult { Loaded, CannotOpen, Damaged };

  // Reads the whole file with one read. A count, size, offset or name that does not fit the
  // file makes the archive Damaged (refused in `notes`, with what is wrong and where) and leaves
  // it empty.
  LoadResult Load(const std::string& path, CDiagnostics* notes = nullptr);
  // The same checks on an image already in memory (tests, fuzzing); `name` stamps the notes.
  LoadResult LoadImage(ByteBuffer image, CDiagnostics* notes = nullptr, const std::string& name = {});
  void Clear();

  std::size_t Count() const { return count_; }
  std::string EntryName(std::size_t index) const;
  std::uint32_t EntrySize(std::size_t index) const;
  std::uint32_t EntryOffset(std::size_t index) const;
  Bytes EntryData(std::size_t index) const;
  Bytes Image() const { return image_; }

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

  // True when a member name can become a file of its own inside a folder: not empty, no
  // separator of either game or ours, no drive, and not only dots.
  static bool IsPlainFileName(std::string_view name);

  // Packs the files (paths on disk) into a new archive at outputPath, in list order.
  static bool Pack(const std::vector<std::string>& files, const std::string& outputPath, INotifier& notifier);

 private:
  void IndexNames();
  std::uint8_t* EntryPtr(std::size_t index) { return image_.data() + 2 + kArchiveEntrySize * index; }
  const std::uint8_t* EntryPtr(std::size_t index) const { return image_.data() + 2 + kArchiveEntrySize * index; }
  ByteBuffer image_;
  std::size_t count_ = 0;
  // The first entry of each lower-case name, so a look-up does not scan the directory; rebuilt
  // whenever the names change.
  std::unordered_map<std::string, std::size_t> firstByName_;
};

}  // namespace tc
