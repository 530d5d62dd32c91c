// The patch installer's driver: where the patches are, which archives are merged, and the loose
// patch files copied under the target game's names.
#include "convert/patch_installer.h"

#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace tc {

namespace {

// Patch-file extension → target file; a target beginning with "." follows the track name.
constexpr const char* kExtensionMap[][2] = {
    {"sae", "ace.stg"},     {"pb1", "biglogo1.pcx"}, {"sdt", "default.st1"}, {"sey", "easy.stg"},
    {"pe1", "event1.pcx"},  {"sft", "fast.stg"},     {"lmc", "maxpanic.lp"}, {"lme", "maxrace.lp"},
    {"lnc", "minpanic.lp"}, {"lne", "minrace.lp"},   {"lpe", "pace.lp"},     {"lp1", "pass1.lp"},
    {"lp2", "pass2.lp"},    {"lpt", "pit.lp"},       {"sql", "qual.st1"},    {"sqy", "qualify.stg"},
    {"lre", "race.lp"},     {"sre", "race.st1"},     {"trs", "records.txt"}, {"ls1", "spot1.lp"},
    {"pto", "trklogo.pcx"}, {"ptt", "trkshot.pcx"},  {"ttt", ".txt"},
};

}  // namespace

CPatchInstaller::CPatchInstaller(Flavour flavour, CRunFiles& files, const IProfile* profile,
                                 std::optional<std::string> chosenFolder)
    : CPatchInstaller(PatchRules::For(flavour), files, profile, std::move(chosenFolder)) {}

CPatchInstaller::CPatchInstaller(const PatchRules& rules, CRunFiles& files, const IProfile* profile,
                                 std::optional<std::string> chosenFolder)
    : rules_(rules), files_(files), profile_(profile), chosenFolder_(std::move(chosenFolder)) {
  for (const auto& entry : kExtensionMap) extensionMap.emplace_back(entry[0], entry[1]);
}

int CPatchInstaller::Install(const std::string& sourceTrackFolder, const std::string& targetGameFolder,
                             bool fourBitTextures, bool peopleTextures, const std::string& tracksFolderName,
                             const std::string& targetTrackName) {
  // A folder given with a trailing separator still names its track; without a name there is
  // nothing to look for.
  trackName = ToLower(LastComponent(WithoutTrailingSep(sourceTrackFolder)));
  if (trackName.empty()) return 0;
  gameFolder = targetGameFolder;
  const std::string tracks = tracksFolderName.empty() ? std::string("tracks") : tracksFolderName;
  targetName = targetTrackName.empty() ? trackName : ToLower(targetTrackName);
  targetTrackFolder = WithTrailingSep(targetGameFolder) + tracks + kSep + targetName + kSep;
  patchFolder = ChoosePatchFolder();
  const std::string base = patchFolder + trackName;
  if (rules_.mergesTexturePatches)
    MergeTexturePatches(base, targetTrackFolder + targetName + ".dat", fourBitTextures, peopleTextures);
  return CopyLooseFiles(base);
}

std::string CPatchInstaller::ChoosePatchFolder() const {
  // An explicit folder names a folder, so it gets its separator when it lacks one; an empty one
  // names none (and must not become the root folder), so the usual choice applies.
  if (chosenFolder_ && !chosenFolder_->empty()) return WithTrailingSep(*chosenFolder_);
  // The reverse program always uses its own folder.
  if (rules_.patchFolderInProfile && profile_) {
    // Taken exactly as stored: without a trailing separator the track name follows it directly.
    const std::string stored = profile_->GetString("Directories", "Patches", "");
    if (!stored.empty()) return stored;
  }
  return ProgramFolder();
}

void CPatchInstaller::MergeTexturePatches(const std::string& base, const std::string& archive, bool fourBitTextures,
                                          bool peopleTextures) {
  if (fourBitTextures && files_.FileExists(base + ".zar"))
    (void)MergePatchArchive(base + ".zar", archive);
  else if (files_.FileExists(base + ".zad"))
    (void)MergePatchArchive(base + ".zad", archive);
  if (!peopleTextures) return;
  if (fourBitTextures && files_.FileExists(base + ".zcr"))
    (void)MergePatchArchive(base + ".zcr", archive);
  else if (files_.FileExists(base + ".zcd"))
    (void)MergePatchArchive(base + ".zcd", archive);
}

const Status& CPatchInstaller::GoPast(const Status& failure) {
  if (!failure.ok() && !failure.IsNotFound() && fileFailure_.ok()) fileFailure_ = failure;
  return failure;
}

int CPatchInstaller::CopyLooseFiles(const std::string& base) {
  const std::string folder = FolderPart(base);
  int copied = 0;
  const auto files = files_.Find(folder, LastComponent(base) + ".*");
  if (!GoPast(files.status())) return 0;
  for (const auto& found : *files) {
    if (found.isFolder) continue;
    copied += CopyPatchFile(folder + found.name);
  }
  return copied;
}

const std::string* CPatchInstaller::MappedTarget(const std::string& extension) const {
  for (const auto& [key, target] : extensionMap)
    if (key == extension) return &target;
  return nullptr;
}

int CPatchInstaller::CopyPatchFile(const std::string& path) {
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos) return 0;
  const std::string* target = MappedTarget(ToLower(path.substr(dot + 1)));
  if (!target) return 0;
  const std::string& ownName = targetName.empty() ? trackName : targetName;
  const std::string dest = targetTrackFolder + (StartsWith(*target, ".") ? ownName + *target : *target);
  return GoPast(files_.Copy(path, dest)) ? 1 : 0;
}

}  // namespace tc
