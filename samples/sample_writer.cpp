#include "samples/sample_writer.h"

#include <stdexcept>

#include "formats/track_archive.h"
#include "platform/file.h"
#include "platform/fs.h"
#include "platform/paths.h"

namespace tc {

namespace {

// The first separator of this system at or after `pos` (both kinds on Windows).
std::size_t FindSep(const std::string& path, std::size_t pos) {
  for (; pos < path.size(); ++pos)
    if (IsSep(path[pos])) return pos;
  return std::string::npos;
}

// Creates every missing folder of `relative` below `base` (its last component is a file).
bool CreateFoldersFor(const std::string& base, const std::string& relative) {
  std::string folder = base;
  std::size_t pos = 0;
  for (std::size_t next; (next = FindSep(relative, pos)) != std::string::npos; pos = next + 1) {
    folder += kSepText + relative.substr(pos, next - pos);
    if (!FolderExists(folder) && !CreateFolder(folder)) return false;
  }
  return true;
}

// A relative name that stays below its folder: no absolute path, no ".." component.
bool StaysInside(const std::string& relative) {
  if (relative.empty() || RootLength(relative) > 0) return false;
  std::size_t pos = 0;
  while (pos <= relative.size()) {
    std::size_t next = FindSep(relative, pos);
    if (next == std::string::npos) next = relative.size();
    if (relative.compare(pos, next - pos, "..") == 0) return false;
    pos = next + 1;
  }
  return true;
}

bool WriteFiles(const std::string& folder, const std::vector<SampleFile>& files, std::string* error) {
  for (const auto& file : files) {
    const std::string path = folder + kSepText + file.name;
    const bool written =
        StaysInside(file.name) && CreateFoldersFor(folder, file.name) && WriteWholeFile(path, file.bytes).ok();
    if (!written) {
      if (error) *error = "Cannot write " + path;
      return false;
    }
    if (file.readOnly) SetReadOnly(path);
  }
  return true;
}

bool MakeFolder(const std::string& path, std::string* error) {
  if (CreateFolder(path)) return true;
  if (error) *error = "Cannot create the folder " + path;
  return false;
}

}  // namespace

ByteBuffer BuildSampleArchive(const std::vector<SampleFile>& members) {
  std::vector<ArchiveMember> parts;
  parts.reserve(members.size());
  for (const auto& m : members) parts.push_back({m.name, m.bytes});
  auto image = BuildArchiveImage(parts);
  // The samples' members are fixed in code: one that does not fit is a mistake in the sample.
  if (!image) throw std::invalid_argument("sample members that no archive holds");
  return std::move(*image);
}

std::optional<SampleLayout> WriteSample(const SampleTrack& track, const SampleGame& game, const std::string& folder,
                                        std::string* error) {
  const std::string base = WithoutTrailingSep(folder);
  for (const auto& name : {track.folderName, track.archiveFileName, game.folderName, game.tracksFolderName}) {
    if (!StaysInside(name) || FindSep(name, 0) != std::string::npos) {
      if (error) *error = "Not a folder or file name: " + name;
      return std::nullopt;
    }
  }
  SampleLayout layout;
  layout.trackFolder = base + kSepText + track.folderName;
  layout.archivePath = layout.trackFolder + kSepText + track.archiveFileName;
  layout.gameFolder = base + kSepText + game.folderName;
  layout.patchFolder = base + kSepText + kSamplePatchFolder + kSepText;
  // A sample is only ever written into folders of its own: existing ones (in any case) are refused.
  for (const auto& path : {layout.trackFolder, layout.gameFolder, WithoutTrailingSep(layout.patchFolder)}) {
    if (PathExists(path)) {
      if (error) *error = path + " exists already";
      return std::nullopt;
    }
  }
  if (!FolderExists(base) && !MakeFolder(base, error)) return std::nullopt;
  if (!MakeFolder(layout.trackFolder, error) || !MakeFolder(layout.gameFolder, error) ||
      !MakeFolder(layout.gameFolder + kSepText + game.tracksFolderName, error) ||
      !MakeFolder(WithoutTrailingSep(layout.patchFolder), error))
    return std::nullopt;

  if (!WriteFiles(layout.trackFolder, {{track.archiveFileName, BuildSampleArchive(track.members)}}, error) ||
      !WriteFiles(layout.trackFolder, track.trackFiles, error) ||
      !WriteFiles(layout.gameFolder, track.gameFiles, error) ||
      !WriteFiles(WithoutTrailingSep(layout.patchFolder), track.patchFiles, error))
    return std::nullopt;
  return layout;
}

}  // namespace tc
