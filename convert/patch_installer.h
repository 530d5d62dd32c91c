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
#include "platform/status.h"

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
  // The rules go on after a file that cannot be read, written, copied, listed or deleted (what is
  // not there is no failure); the first such failure of the view, which fails the run, or Ok.
  const Status& FileFailure() const { return fileFailure_; }
  // 1 when the file's extension is mapped and the file was copied, else 0.
  int CopyPatchFile(const std::string& path);
  // The member count of the rebuilt archive. NotFound when the track archive is not there;
  // Failed when it is damaged or cannot be read, a member cannot be written into the temporary
  // folder, or the rebuilt archive cannot be written (the track archive is then left as it was).
  Expected<int> MergePatchArchive(const std::string& patchPath, const std::string& archivePath);
  // Writes the members (upper-case names) into folder; the count written. NotFound when there is
  // no such archive; Failed when it is damaged or cannot be read (the members before the damage
  // are written) or a member cannot be written.
  Expected<int> ExtractArchiveToFolder(const std::string& archivePath, const std::string& folder,
                                       const std::string& filter = "");
  // Packs the plain files of folder, textures first; the count packed (0, and no archive, for a
  // folder without any). Failed when they do not fit one archive or it cannot be written.
  Expected<int> PackFolderToArchive(const std::string& archivePath, const std::string& folder,
                                    const std::string& pattern = "*.*");
  // Deletes the files of folder and the folder itself; a failure goes to FileFailure.
  void RemoveFolderFiles(const std::string& folder);

  std::string trackName;
  std::string patchFolder;
  std::vector<std::pair<std::string, std::string>> extensionMap;  // in table order
  std::string targetTrackFolder;
  std::string targetName;  // the target folder's track name (names the settings text)
  std::string gameFolder;

 private:
  // What an extraction made: the count written, and whether the archive was whole (Ok), not
  // there (NotFound), or damaged or unreadable (Failed). A member that could not be written fails
  // the extraction itself.
  struct Extraction {
    int written = 0;
    Status archive;
  };
  Expected<Extraction> Extract(const std::string& archivePath, const std::string& folder, const std::string& filter);
  std::string ChoosePatchFolder() const;
  void MergeTexturePatches(const std::string& base, const std::string& archive, bool fourBitTextures,
                           bool peopleTextures);
  int CopyLooseFiles(const std::string& base);
  const std::string* MappedTarget(const std::string& extension) const;
  // Keeps the first failure of the view the installer goes past (NotFound is none); returns it.
  const Status& GoPast(const Status& failure);
  // The plain files of the folder in packing order (see PackFolderToArchive).
  std::vector<std::string> PackingOrder(const std::string& folder, const std::string& pattern);

  PatchRules rules_;
  CRunFiles& files_;
  const IProfile* profile_;
  std::optional<std::string> chosenFolder_;
  Status fileFailure_;
};

}  // namespace tc
