// Merging a patch archive into the track archive: both are extracted into a temporary folder of
// our own (the patch's members replacing the archive's) and the folder is packed again.
#include <cstring>
#include <optional>

#include "convert/messages.h"
#include "convert/patch_installer.h"
#include "convert/step_files.h"
#include "formats/track_archive.h"
#include "platform/bytes.h"
#include "platform/file.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace tc {

namespace {

// The file name a member is extracted under: upper case, with the "!" that follows the first
// ".!" (not at the very start) turned into "m".
std::string ExtractedName(const std::string& memberName) {
  std::string name = ToUpper(memberName);
  const auto pos = name.find(".!");
  if (pos != std::string::npos && pos > 0) name[pos + 1] = 'm';
  return name;
}

// Writes one member whole; a member that cannot be written whole leaves no file behind.
Status WriteMemberFile(CRunFiles& files, const std::string& path, Bytes data) {
  Status written = files.Write(path, data);
  // The write's failure is the one reported; a part a failed delete leaves goes with its folder.
  if (!written && !written.IsCannotOpen()) (void)files.Delete(path);
  return written;
}

struct PackedFile {
  std::string name;
  ByteBuffer bytes;
};

}  // namespace

// Plain files of the folder in packing order: textures (".m" after the start) first, then the
// others, each group in the search's order.
std::vector<std::string> CPatchInstaller::PackingOrder(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> textures;
  std::vector<std::string> others;
  const auto found = files_.Find(folder, pattern);
  if (!GoPast(found.status())) return textures;
  for (const auto& file : *found) {
    if (file.isFolder || file.readOnly) continue;
    (ContainsAfterStart(ToLower(file.name), ".m") ? textures : others).push_back(file.name);
  }
  textures.insert(textures.end(), others.begin(), others.end());
  return textures;
}

Expected<int> CPatchInstaller::MergePatchArchive(const std::string& patchPath, const std::string& archivePath) {
  const std::string made = MakeTempFolder("dir");
  if (made.empty()) return Status::Failed(Format(messages::kNoTemporaryFolder, archivePath.c_str()));
  const std::string folder = WithTrailingSep(made);
  const Expected<int> result = [&]() -> Expected<int> {
    // The track archive is rebuilt only from all of its members, so a merge never loses one.
    const auto track = Extract(archivePath, folder, "");
    if (!track) return track.status();
    if (!track->archive) return track->archive;
    // A damaged patch still gives the members before the damage (none of them half written);
    // a patch member that could not be written may have replaced an archive member: stop.
    const auto patched = Extract(patchPath, folder, "");
    if (!patched) return patched.status();
    return PackFolderToArchive(archivePath, folder);
  }();
  RemoveFolderFiles(folder);
  return result;
}

Expected<int> CPatchInstaller::ExtractArchiveToFolder(const std::string& archivePath, const std::string& folder,
                                                      const std::string& filter) {
  const auto extracted = Extract(archivePath, folder, filter);
  if (!extracted) return extracted.status();
  if (!extracted->archive) return extracted->archive;
  return extracted->written;
}

Expected<CPatchInstaller::Extraction> CPatchInstaller::Extract(const std::string& archivePath,
                                                               const std::string& folder, const std::string& filter) {
  const std::string dir = WithTrailingSep(folder);
  const std::string wanted = ToUpper(filter);
  Extraction made;
  auto read = files_.Read(archivePath);
  if (!read) {
    GoPast(read.status());
    made.archive =
        read.status().IsNotFound()
            ? read.status()
            : Status::Failed(Format(messages::kDamagedArchive, archivePath.c_str(), read.status().message().c_str()));
    return made;
  }
  const ByteBuffer image = std::move(*read);
  // The count is the format's unsigned 16 bits, so a large archive is never taken as empty. The
  // members before a damaged entry are still written.
  const ArchiveDirectory directory = ParseArchiveDirectory(image);
  const Status damaged =
      Status::Failed(Format(messages::kDamagedArchive, archivePath.c_str(), directory.damage.c_str()));
  for (const ArchiveEntry& entry : directory.entries) {
    if (!wanted.empty() && !Contains(ToUpper(entry.name), wanted)) continue;
    // A member name is outside input that becomes a file name: one that is no plain file name
    // would leave the folder (or name no file), so it is left out.
    if (!IsPlainFileName(entry.name)) continue;
    if (!entry.fits) {
      made.archive = damaged;
      return made;
    }
    const Status written =
        WriteMemberFile(files_, dir + ExtractedName(entry.name), Bytes(image).subspan(entry.offset, entry.size));
    if (!written) return GoPast(written);
    ++made.written;
  }
  if (directory.cut) made.archive = damaged;
  return made;
}

Expected<int> CPatchInstaller::PackFolderToArchive(const std::string& archivePath, const std::string& folder,
                                                   const std::string& pattern) {
  const std::string dir = WithTrailingSep(folder);
  const std::vector<std::string> names = PackingOrder(dir, pattern.empty() ? std::string("*.*") : pattern);
  if (names.empty()) return 0;
  // Every file is read before the directory is laid out, so a file that cannot be read (or whose
  // name does not fit the name field) is left out instead of leaving a hole in the archive.
  std::vector<PackedFile> files;
  for (const auto& name : names) {
    if (name.size() >= kArchiveNameField) continue;
    auto bytes = files_.Read(dir + name);
    if (!GoPast(bytes.status())) continue;
    files.push_back({name, std::move(*bytes)});
  }
  if (files.empty()) return 0;
  // More files than the 16-bit count holds, or more bytes than the 32-bit offsets reach: the old
  // archive stays.
  std::vector<ArchiveMember> members;
  members.reserve(files.size());
  for (const auto& f : files) members.push_back({f.name, f.bytes});
  const auto directory = CTrackArchive::PackDirectory(members, archivePath);
  if (!directory) return directory.status();
  std::vector<Bytes> parts{*directory};
  for (const auto& member : members) parts.push_back(member.bytes);
  if (const Status written = files_.WriteParts(archivePath, parts); !written) return GoPast(written);
  return static_cast<int>(files.size());
}

void CPatchInstaller::RemoveFolderFiles(const std::string& folder) {
  const std::string dir = WithTrailingSep(folder);
  const auto found = files_.Find(dir, "*.*");
  if (GoPast(found.status()))
    for (const auto& file : *found)
      if (!file.isFolder) GoPast(files_.Delete(dir + file.name));
  RemoveFolder(dir);
}

}  // namespace tc
