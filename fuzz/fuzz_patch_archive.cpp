// Feeds arbitrary bytes to the patch installer's archive operations: the first part is a track
// archive, the rest a patch archive. Both are extracted into a folder of their own, packed again,
// and the patch merged into the track archive, all inside the scratch folder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "convert/patch_installer.h"
#include "formats/track_archive.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_track.h"
#include "platform/file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string archive = tc::fuzz::ScratchPath("track.dat");
  static const std::string patch = tc::fuzz::ScratchPath("track.zcd");
  static const std::string folder = tc::fuzz::ScratchPath("extracted");

  tc::fuzz::CFuzzParts in(tc::Bytes(data, size));
  tc::fuzz::PutScratchFile(archive, in.Part());
  tc::fuzz::PutScratchFile(patch, in.Rest());

  tc::CPatchInstaller installer(tc::Flavour::Forward, tc::DirectFiles(), nullptr,
                                tc::fuzz::ScratchSubfolder("patches"));
  tc::fuzz::ResetFolder(folder);
  const auto extracted = installer.ExtractArchiveToFolder(patch, folder, "");
  if (extracted && *extracted > 0) {
    const std::string repacked = tc::fuzz::ScratchPath("repacked.dat");
    tc::fuzz::RemoveScratchFile(repacked);
    const auto packed = installer.PackFolderToArchive(repacked, folder);
    // What the installer packs, the archive reader loads whole.
    if (packed && *packed > 0) {
      const auto image = tc::ReadWholeFile(repacked);
      tc::fuzz::Require(image.ok(), "a packed archive is left on disk");
      tc::CTrackArchive back;
      tc::fuzz::Require(back.LoadImage(*image) == tc::CTrackArchive::LoadResult::Loaded,
                        "a packed archive loads again");
      tc::fuzz::Require(back.Count() == static_cast<std::size_t>(*packed), "a packed archive holds every packed file");
    }
  }
  installer.RemoveFolderFiles(folder);
  (void)installer.MergePatchArchive(patch, archive);
  return 0;
}
