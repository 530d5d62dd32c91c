// The patch installer: after a successful conversion, merges the track's patch archives into the
// new track archive (forward program only) and copies its loose patch files under the target
// game's file names. It shows no message, and its result never changes a conversion's outcome.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "convert/run_files.h"
#include "formats/flavour.h"
#include "platform/profile.h"

namespace tc {

// What the two programs' patch installers do differently, one field each.
struct PatchRules {
  bool mergesTexturePatches;  // texture patch archives are merged into the new track archive
  bool patchFolderInProfile;  // without a chosen folder, the profile's "Directories"/"Patches"
  static const PatchRules kForward;
  static const PatchRules kReverse;
  static const PatchRules& For(Flavour f);
};
inline constexpr PatchRules PatchRules::kForward{.mergesTexturePatches = true, .patchFolderInProfile = true};
inline constexpr PatchRules PatchRules::kReverse{.mergesTexturePatches = false, .patchFolderInProfile = false};
inline const PatchRules& PatchRules::For(Flavour f) { return f == Flavour::Forward ? kForward : kReverse; }

class CPatchInstaller {
 public:
  // Negative results of the archive operations.
  static constexpr int kNoMemory = -1;
  static constexpr int kCannotOpen = -2;
  static constexpr int kDamaged = -3;  // an entry, its data or a seek does not fit the archive
  static constexpr int kCannotCreate = -4;

  // files: the run's view of the files, through which the installer reads and writes.
  // chosenFolder: the folder to use (a separator is added when it has none); absent: the
  // profile's "Directories"/"Patches" (forward program) or the program's own folder.
  CPatchInstaller(Flavour flavour, CRunFiles& files, const IProfile* profile,
                  std::optional<std::string> chosenFolder = std::nullopt);
  CPatchInstaller(const PatchRules& rules, CRunFiles& files, const IProfile* profile,
                  std::optional<std::string> chosenFolder = std::nullopt);

  // Number of loose files copied. The reverse program's installer behaves as if both options
  // were off and no patch archives existed.
  // targetTrackName: the name of the track folder the conversion wrote when it differs from the
  // source folder's (the reverse program's renamed tracks); the patches keep the source's name.
  int Install(const std::string& sourceTrackFolder, const std::string& gameFolder, bool fourBitTextures,
              bool peopleTextures, const std::string& tracksFolderName = "", const std::string& targetTrackName = "");
  // 1 when the file's extension is mapped and the file was copied, else 0.
  int CopyPatchFile(const std::string& path);
  // The member count of the rebuilt archive, or a negative result.
  int MergePatchArchive(const std::string& patchPath, const std::string& archivePath);
  // Writes the members (upper-case names) into folder; the count written, or a negative result.
  int ExtractArchiveToFolder(const std::string& archivePath, const std::string& folder, const std::string& filter = "");
  // Packs the plain files of folder, textures first; the count packed, or a negative result.
  int PackFolderToArchive(const std::string& archivePath, const std::string& folder,
                          const std::string& pattern = "*.*");
  // Deletes the files of folder and the folder itself; failures are ignored.
  void RemoveFolderFiles(const std::string& folder);

  std::string trackName;
  std::string patchFolder;
  std::vector<std::pair<std::string, std::string>> extensionMap;  // in table order
  std::string targetTrackFolder;
  std::string targetName;  // the target folder's track name (names the settings text)
  std::string gameFolder;

 private:
  std::string ChoosePatchFolder() const;
  void MergeTexturePatches(const std::string& base, const std::string& archive, bool fourBitTextures,
                           bool peopleTextures);
  int CopyLooseFiles(const std::string& base);
  const std::string* MappedTarget(const std::string& extension) const;

  PatchRules rules_;
  CRunFiles& files_;
  const IProfile* profile_;
  std::optional<std::string> chosenFolder_;
};

}  // namespace tc
