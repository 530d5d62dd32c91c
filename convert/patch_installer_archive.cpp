// Merging a patch archive into the track archive: both are extracted into a temporary folder of
// our own (the patch's members replacing the archive's) and the folder is packed again.
#include <cstring>
#include <optional>

#include "convert/patch_installer.h"
#include "platform/bytes.h"
#include "platform/checked.h"
#include "platform/file.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace tc {

namespace {

constexpr std::size_t kEntrySize = 27;
constexpr std::size_t kSizeField = 2;
constexpr std::size_t kSizeAgainField = 6;
constexpr std::size_t kNameField = 10;
constexpr std::size_t kNameFieldSize = 13;
constexpr std::size_t kOffsetField = 23;
constexpr std::size_t kMaxEntries = 0xFFFF;

// A member name is outside input that becomes a file name: one with a separator of either game
// or ours, a drive, or nothing but dots would leave the folder (or name no file), so it is refused.
bool IsSafeMemberName(const std::string& name) {
  if (name.empty() || name.find_first_of("/\\:") != std::string::npos) return false;
  return name.find_first_not_of('.') != std::string::npos;
}

// The file name a member is extracted under: upper case, with the "!" that follows the first
// ".!" (not at the very start) turned into "m".
std::string ExtractedName(const std::string& memberName) {
  std::string name = ToUpper(memberName);
  const auto pos = name.find(".!");
  if (pos != std::string::npos && pos > 0) name[pos + 1] = 'm';
  return name;
}

// Writes one member whole; a member that cannot be written whole leaves no file behind.
bool WriteMemberFile(const std::string& path, Bytes data) {
  CFile out;
  if (!out.Open(path, CFile::Mode::Write)) return false;
  try {
    out.Write(data);
    out.Close();
  } catch (const FileError&) {
    out.Close();
    DeleteFile(path);
    return false;
  }
  return true;
}

// Plain files of the folder in packing order: textures (".m" after the start) first, then the
// others, each group in the search's order.
std::vector<std::string> PackingOrder(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> textures;
  std::vector<std::string> others;
  for (const auto& found : FindFiles(folder, pattern)) {
    if (found.isFolder || found.readOnly) continue;
    (ContainsAfterStart(ToLower(found.name), ".m") ? textures : others).push_back(found.name);
  }
  textures.insert(textures.end(), others.begin(), others.end());
  return textures;
}

struct PackedFile {
  std::string name;
  ByteBuffer bytes;
};

ByteBuffer BuildArchiveImage(const std::vector<PackedFile>& files) {
  std::size_t total = 2 + kEntrySize * files.size();
  for (const auto& f : files) total += f.bytes.size();
  ByteBuffer image(total, 0);
  StoreU16(image.data(), static_cast<std::uint16_t>(files.size()));
  std::size_t offset = 2 + kEntrySize * files.size();
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::uint8_t* e = image.data() + 2 + kEntrySize * i;
    const auto size = static_cast<std::uint32_t>(files[i].bytes.size());
    StoreU16(e, 5);
    StoreU32(e + kSizeField, size);
    StoreU32(e + kSizeAgainField, size);
    std::memcpy(e + kNameField, files[i].name.data(), files[i].name.size());
    StoreU32(e + kOffsetField, static_cast<std::uint32_t>(offset));
    if (size) std::memcpy(image.data() + offset, files[i].bytes.data(), size);
    offset += size;
  }
  return image;
}

}  // namespace

int CPatchInstaller::MergePatchArchive(const std::string& patchPath, const std::string& archivePath) {
  const std::string made = MakeTempFolder("dir");
  if (made.empty()) return kCannotCreate;
  const std::string folder = WithTrailingSep(made);
  int result = ExtractArchiveToFolder(archivePath, folder);
  // The track archive is rebuilt only from all of its members, so a merge never loses one.
  if (result >= 0) {
    const int patched = ExtractArchiveToFolder(patchPath, folder);
    // A damaged patch still gives the members before the damage (none of them half written);
    // a patch member that could not be written may have replaced an archive member: stop.
    result = patched == kCannotCreate ? patched : PackFolderToArchive(archivePath, folder);
  }
  RemoveFolderFiles(folder);
  return result;
}

int CPatchInstaller::ExtractArchiveToFolder(const std::string& archivePath, const std::string& folder,
                                            const std::string& filter) {
  const std::string dir = WithTrailingSep(folder);
  const std::string wanted = ToUpper(filter);
  ByteBuffer image;
  try {
    if (!ReadWholeFile(archivePath, image)) return kCannotOpen;
  } catch (const FileError&) {
    return kDamaged;
  }
  const Bytes bytes(image);
  // The count is the format's unsigned 16 bits, so a large archive is never taken as empty.
  std::uint16_t count = 0;
  if (!GetU16(bytes, 0, count)) return kDamaged;
  int written = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 2 + kEntrySize * i;
    if (!InRange(bytes.size(), at, kEntrySize)) return kDamaged;
    const std::uint8_t* entry = bytes.data() + at;
    const auto* field = reinterpret_cast<const char*>(entry + kNameField);
    const std::size_t nameLength = strnlen(field, kNameFieldSize);
    if (nameLength == kNameFieldSize) return kDamaged;
    const std::string memberName(field, nameLength);
    if (!wanted.empty() && !Contains(ToUpper(memberName), wanted)) continue;
    if (!IsSafeMemberName(memberName)) continue;
    const std::uint32_t size = LoadU32(entry + kSizeField);
    const std::uint32_t offset = LoadU32(entry + kOffsetField);
    if (!InRange(bytes.size(), offset, size)) return kDamaged;
    if (!WriteMemberFile(dir + ExtractedName(memberName), bytes.subspan(offset, size))) return kCannotCreate;
    ++written;
  }
  return written;
}

int CPatchInstaller::PackFolderToArchive(const std::string& archivePath, const std::string& folder,
                                         const std::string& pattern) {
  const std::string dir = WithTrailingSep(folder);
  const std::vector<std::string> names = PackingOrder(dir, pattern.empty() ? std::string("*.*") : pattern);
  if (names.empty()) return 0;
  // Every file is read before the directory is laid out, so a file that cannot be read (or whose
  // name does not fit the name field) is left out instead of leaving a hole in the archive.
  std::vector<PackedFile> files;
  for (const auto& name : names) {
    if (name.size() >= kNameFieldSize) continue;
    PackedFile file{name, {}};
    try {
      if (!ReadWholeFile(dir + name, file.bytes)) continue;
    } catch (const FileError&) {
      continue;
    }
    files.push_back(std::move(file));
  }
  if (files.empty()) return 0;
  // More files than the 16-bit count holds, or more bytes than the 32-bit offsets reach: the old
  // archive stays.
  if (files.size() > kMaxEntries) return kNoMemory;
  std::optional<std::size_t> total = CheckedMul(kEntrySize, files.size());
  for (const auto& f : files) total = CheckedAdd(total, f.bytes.size());
  if (!CheckedAdd(total, 2) || *CheckedAdd(total, 2) > 0xFFFFFFFFu) return kNoMemory;
  CFile out;
  if (!out.Open(archivePath, CFile::Mode::Write)) return kCannotCreate;
  try {
    out.Write(BuildArchiveImage(files));
    out.Close();
  } catch (const FileError&) {
    return kCannotCreate;
  }
  return static_cast<int>(files.size());
}

void CPatchInstaller::RemoveFolderFiles(const std::string& folder) {
  const std::string dir = WithTrailingSep(folder);
  for (const auto& found : FindFiles(dir, "*.*"))
    if (!found.isFolder) DeleteFile(dir + found.name);
  RemoveFolder(dir);
}

}  // namespace tc
