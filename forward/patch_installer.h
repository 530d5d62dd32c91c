// The patch installer: after a successful conversion, merges the track's patch archives into the
// new track archive (forward program only) and copies its loose patch files under the target
// game's file names.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "formats/flavour.h"
#include "platform/profile.h"

namespace tc {

class CPatchInstaller {
 public:
  // patchFolder: the folder to use (ending with a separator); absent: the profile's
  // "Directories"/"Patches" (forward program) or the program's own folder.
  CPatchInstaller(Flavour flavour, const IProfile* profile, std::optional<std::string> patchFolder = std::nullopt);

  // Number of loose files copied. The reverse program's installer behaves as if both options
  // were off and no patch archives existed.
  int Install(const std::string& sourceTrackFolder, const std::string& gameFolder, bool fourBitTextures,
              bool peopleTextures, const std::string& tracksFolderName = "");
  int CopyPatchFile(const std::string& path);
  int MergePatchArchive(const std::string& patchPath, const std::string& archivePath);
  int ExtractArchiveToFolder(const std::string& archivePath, const std::string& folder, const std::string& filter = "");
  int PackFolderToArchive(const std::string& archivePath, const std::string& folder, const std::string& pattern = "*.*");
  void RemoveFolderFiles(const std::string& folder);

  std::string trackName;
  std::string patchFolder;
  std::vector<std::pair<std::string, std::string>> extensionMap;  // in table order
  std::string targetTrackFolder;
  std::string gameFolder;

 private:
  Flavour flavour_;
  const IProfile* profile_;
  std::optional<std::string> chosenFolder_;
};

}  // namespace tc
