/*
 * Reads, checks, edits and writes the directory of a track archive. Parsing checks the count,
 * names and member ranges against the image once, and CTrackArchive takes an image over only when
 * nothing was found wrong. Its accessors then read fields straight from the image without checks
 * of their own, so an index must be below Count(). Look-ups go through a map of lower-case names
 * that loading and renaming rebuild. The two writers, one for a whole image and one for the
 * directory alone, share one entry layout and one size test.
 */
#include "formats/track_archive.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "formats/codec_messages.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace tc {

namespace {

// Byte positions inside an entry, after the 16-bit mark at 0: the name runs from 10 through 22 and
// the offset from 23 through 26, which makes the 27 bytes of an entry. The fields are unaligned,
// so they go through the Load and Store helpers.
constexpr std::size_t kSizeField = 2;
constexpr std::size_t kSizeAgainField = 6;
constexpr std::size_t kNameField = 10;
constexpr std::size_t kOffsetField = 23;
constexpr std::uint16_t kEntryMark = 5;

// Length of the name in a 13-byte field, or the field size when there is no terminator.
std::size_t NameLength(const std::uint8_t* field) {
  std::size_t n = 0;
  while (n < kArchiveNameField && field[n] != 0) ++n;
  return n;
}

}  // namespace

ArchiveDirectory ParseArchiveDirectory(Bytes image) {
  // Every count, size, offset and name is checked against the image before it is used, so a
  // damaged archive is refused (or read only up to the damage) instead of being read past its end.
  ArchiveDirectory dir;
  auto damaged = [&](std::string why, std::optional<std::uint64_t> offset = std::nullopt) {
    if (dir.damage.empty()) {
      dir.damage = std::move(why);
      dir.damageOffset = offset;
    }
  };
  ByteCursor cursor(image);
  std::uint16_t count = 0;
  if (!cursor.U16(count)) {
    dir.cut = true;
    damaged("the file is shorter than its entry count");
    return dir;
  }
  dir.storedCount = count;
  // Noted without returning: the loop still collects the entries that are complete and stops at
  // the first short one.
  if (!InRange(image.size(), 2, kArchiveEntrySize * dir.storedCount))
    damaged(Format("the directory of %zu entries runs past the end of the file", dir.storedCount));
  // Sized by what the file can hold, not by its claim: 56 bytes have room for (56 - 2) / 27 = 2
  // entries even if the count says 65535.
  dir.entries.reserve(std::min<std::size_t>(count, cursor.Left() / kArchiveEntrySize));
  for (std::size_t i = 0; i < dir.storedCount; ++i) {
    const std::size_t at = cursor.Pos();
    ByteCursor entry(Bytes{});
    std::uint16_t mark = 0;
    std::uint32_t sizeAgain = 0;
    Bytes name;
    ArchiveEntry e;
    if (!cursor.Sub(kArchiveEntrySize, entry) || !entry.U16(mark) || !entry.U32(e.size) || !entry.U32(sizeAgain) ||
        !entry.View(kArchiveNameField, name) || !entry.U32(e.offset)) {
      // No damage text is needed, because an entry can be cut only when the directory runs past
      // the end, and that was recorded before the loop.
      dir.cut = true;
      break;
    }
    const std::size_t length = NameLength(name.data());
    if (length == kArchiveNameField) {
      damaged(Format("the name of entry %zu has no terminator", i), at);
      dir.cut = true;
      break;
    }
    e.name.assign(reinterpret_cast<const char*>(name.data()), length);
    e.fits = InRange(image.size(), e.offset, e.size);
    if (!e.fits)
      damaged(Format("entry %zu (%s) claims %u bytes at offset %u beyond the end of the file", i, e.name.c_str(),
                     e.size, e.offset),
              at);
    dir.entries.push_back(std::move(e));
  }
  return dir;
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name.find_first_of("/\\:") != std::string_view::npos) return false;
  // "." and ".." are nothing but dots and are refused; ".trk" has another character and passes.
  return name.find_first_not_of('.') != std::string_view::npos;
}

void StoreArchiveEntry(std::uint8_t* entry, std::string_view name, std::uint32_t size, std::uint32_t offset) {
  // Clearing first gives the name its zero padding; at most 12 characters are copied, so the
  // thirteenth byte stays as the terminator.
  std::memset(entry, 0, kArchiveEntrySize);
  StoreU16(entry, kEntryMark);
  StoreU32(entry + kSizeField, size);
  StoreU32(entry + kSizeAgainField, size);
  std::memcpy(entry + kNameField, name.data(), std::min(name.size(), kArchiveNameField - 1));
  StoreU32(entry + kOffsetField, offset);
}

// The count is tested first and bounds the header to 2 + 27 * 65535 = 1769447 bytes, so the
// subtraction cannot go below zero. With the whole archive within 32 bits, every size and offset
// fits its field.
bool ArchiveHolds(std::size_t count, std::uint64_t memberBytes) {
  return count <= kArchiveMaxEntries &&
         memberBytes <= std::numeric_limits<std::uint32_t>::max() - ArchiveHeaderSize(count);
}

std::optional<ByteBuffer> BuildArchiveImage(const std::vector<ArchiveMember>& members) {
  std::uint64_t total = 0;
  for (const auto& m : members) {
    if (m.name.size() >= kArchiveNameField) return std::nullopt;
    total += m.bytes.size();
  }
  if (!ArchiveHolds(members.size(), total)) return std::nullopt;
  const std::size_t header = static_cast<std::size_t>(ArchiveHeaderSize(members.size()));
  ByteBuffer image(header + static_cast<std::size_t>(total), 0);
  StoreU16(image.data(), static_cast<std::uint16_t>(members.size()));
  std::size_t offset = header;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const Bytes bytes = members[i].bytes;
    StoreArchiveEntry(image.data() + 2 + kArchiveEntrySize * i, members[i].name,
                      static_cast<std::uint32_t>(bytes.size()), static_cast<std::uint32_t>(offset));
    // An empty member may have a null data pointer, which memcpy must not get even for zero bytes.
    // Its entry is still written, with the same offset as the member after it.
    if (!bytes.empty()) std::memcpy(image.data() + offset, bytes.data(), bytes.size());
    offset += bytes.size();
  }
  return image;
}

CTrackArchive::LoadResult CTrackArchive::Load(const std::string& path, CDiagnostics* notes) {
  Clear();
  auto image = ReadWholeLargeFile(path);
  if (!image) return LoadResult::CannotOpen;
  return Load(std::move(*image), notes, LastComponent(path));
}

CTrackArchive::LoadResult CTrackArchive::LoadImage(Bytes image, CDiagnostics* notes, const std::string& name) {
  return Load(CLargeBuffer::CopyOf(image), notes, name);
}

CTrackArchive::LoadResult CTrackArchive::Load(CLargeBuffer image, CDiagnostics* notes, const std::string& name) {
  Clear();
  // A damaged archive is refused whole: nothing of it is used.
  const ArchiveDirectory dir = ParseArchiveDirectory(image.View());
  if (!dir.Whole()) {
    if (notes) notes->Refuse(name, dir.damage, dir.damageOffset);
    return LoadResult::Damaged;
  }
  image_ = std::move(image);
  // A whole directory has had each of its stored entries checked, which lets the accessors go
  // without bounds tests. Image and count must be set before IndexNames, which reads both.
  count_ = dir.storedCount;
  IndexNames();
  return LoadResult::Loaded;
}

// Views handed out by EntryData and Image point into this memory and must not be used afterwards.
void CTrackArchive::Clear() {
  // Releases the memory too: a cleared archive no longer holds the source image.
  image_.Release();
  count_ = 0;
  firstByName_.clear();
}

void CTrackArchive::IndexNames() {
  firstByName_.clear();
  firstByName_.reserve(count_);
  // try_emplace leaves an existing key alone, so of two names differing only in case the lower
  // index wins.
  for (std::size_t i = 0; i < count_; ++i) firstByName_.try_emplace(ToLower(EntryName(i)), i);
}

std::string CTrackArchive::EntryName(std::size_t index) const {
  const std::uint8_t* field = EntryPtr(index) + kNameField;
  return std::string(reinterpret_cast<const char*>(field), NameLength(field));
}

std::uint32_t CTrackArchive::EntrySize(std::size_t index) const { return LoadU32(EntryPtr(index) + kSizeField); }

std::uint32_t CTrackArchive::EntryOffset(std::size_t index) const { return LoadU32(EntryPtr(index) + kOffsetField); }

Bytes CTrackArchive::EntryData(std::size_t index) const {
  return Bytes(image_.data() + EntryOffset(index), EntrySize(index));
}

// folderName is compared with names already lowered, so it must be lower-case itself to match.
// With "oval" and "ring", "oval.trk" becomes "ring.trk" while "oval2.trk" stays, having no dot
// after the match.
void CTrackArchive::RenameEntries(const std::string& folderName, const std::string& archiveName) {
  for (std::size_t i = 0; i < count_; ++i) {
    std::string name = ToLower(EntryName(i));
    if (folderName != archiveName) {
      const auto pos = name.find(folderName);
      if (pos != std::string::npos && pos + folderName.size() < name.size() && name[pos + folderName.size()] == '.') {
        std::string renamed = name;
        renamed.replace(pos, folderName.size(), archiveName);
        // A name that would not fit the 12 characters of the field keeps its old (lowered) name.
        if (renamed.size() < kArchiveNameField) name = renamed;
      }
    }
    std::uint8_t* field = EntryPtr(i) + kNameField;
    // The whole field is cleared so that a shorter new name leaves no tail of the old one.
    std::memset(field, 0, kArchiveNameField);
    std::memcpy(field, name.data(), name.size());
  }
  // Renaming changes the keys; with the old map, look-ups would miss the new names.
  IndexNames();
}

std::optional<std::size_t> CTrackArchive::FindEntryIndex(std::string_view name) const {
  const auto found = firstByName_.find(ToLower(name));
  if (found == firstByName_.end()) return std::nullopt;
  return found->second;
}

std::optional<Bytes> CTrackArchive::FindEntryData(std::string_view name) const {
  const auto index = FindEntryIndex(name);
  if (!index) return std::nullopt;
  return EntryData(*index);
}

std::string CTrackArchive::IndexName(const std::string& objectName) const {
  if (EqualsNoCase(objectName, "sky") || EqualsNoCase(objectName, "horiz")) return objectName;
  const auto index = FindEntryIndex(objectName + ".3do");
  if (!index) return objectName;
  // Numbers count from 1 and take at least three digits: entry 0 gives "__001", entry 41 "__042"
  // and entry 1233 "__1234".
  return Format("__%3.3d", static_cast<int>(*index + 1));
}

std::string CTrackArchive::IndexFileName(const std::string& fileName) const {
  if (EqualsNoCase(fileName, "sky.3do") || EqualsNoCase(fileName, "horiz.3do")) return fileName;
  const auto index = FindEntryIndex(fileName);
  if (!index) return fileName;
  return Format("__%3.3d.3do", static_cast<int>(*index + 1));
}

Expected<ByteBuffer> CTrackArchive::PackDirectory(const std::vector<ArchiveMember>& members,
                                                  const std::string& archivePath) {
  // The format holds at most 65535 entries, names of at most 12 characters and offsets below
  // 4 GiB; a list beyond that is refused with a message instead of writing a damaged archive.
  if (members.size() > kArchiveMaxEntries) return Status::Failed(Format(messages::kTooManyFiles, members.size()));
  std::uint64_t total = 0;
  for (const ArchiveMember& member : members) {
    if (member.name.size() >= kArchiveNameField)
      return Status::Failed(Format(messages::kNameTooLong, member.name.c_str()));
    total += member.bytes.size();
  }
  // The count has passed its own test above, so only the amount of data can fail here.
  if (!ArchiveHolds(members.size(), total)) return Status::Failed(Format(messages::kTooMuchData, archivePath.c_str()));
  const std::uint64_t header = ArchiveHeaderSize(members.size());
  ByteBuffer directory(static_cast<std::size_t>(header));
  StoreU16(directory.data(), static_cast<std::uint16_t>(members.size()));
  std::uint64_t offset = header;
  for (std::size_t i = 0; i < members.size(); ++i) {
    StoreArchiveEntry(directory.data() + 2 + kArchiveEntrySize * i, members[i].name,
                      static_cast<std::uint32_t>(members[i].bytes.size()), static_cast<std::uint32_t>(offset));
    // Offsets grow in list order from the end of the directory, so the members' bytes have to be
    // written in that same order with no gaps.
    offset += members[i].bytes.size();
  }
  return directory;
}

}  // namespace tc
