// A whole forward conversion of a track made from the input (archive members, loose files and
// patch files, see fuzz_track.h) in the scratch folder, with the forward program's embedded
// files. The first byte chooses the options (bit 16: leave damaged members out). Whatever the
// track holds, the run must end, and the source track folder must be left exactly as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "forward/forward_converter.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_track.h"
#include "platform/user.h"
#include "resources/embedded_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string run = tc::fuzz::ScratchPath("forward");
  const std::string track = run + "/Brambel";
  const std::string game = run + "/Belvane";
  const std::string patches = run + "/patches";

  tc::fuzz::CFuzzParts in(tc::Bytes(data, size));
  const std::uint8_t choice = in.Byte();
  const auto files = tc::fuzz::ReadFuzzFiles(in);

  tc::fuzz::ResetFolder(run);
  tc::fuzz::ResetFolder(track);
  tc::fuzz::ResetFolder(game + "/Tracks");
  tc::fuzz::ResetFolder(patches);
  tc::fuzz::PutScratchFile(game + "/BELVANE.EXE", tc::ByteBuffer{'M', 'Z'});
  tc::fuzz::LayOutTrack(files, track, "BRAMBEL.DAT", patches);
  const auto before = tc::fuzz::FolderSnapshot(track);

  tc::fuzz::CFuzzNotifier notifier;
  tc::ForwardOptions options;
  options.sourceDir = track;
  options.targetDir = game;
  options.fourBitTextures = (choice & 1) != 0;
  options.peopleTextures = (choice & 2) != 0;
  // Leaving damaged members out lets a run go on past the first one to the later steps.
  options.skipDamaged = (choice & 16) != 0;
  if (choice & 4)
    options.patches = {tc::PatchChoice::Source::Folder, patches + "/"};
  else
    options.patches = {tc::PatchChoice::Source::None, {}};
  const tc::ConverterServices services{&notifier, &tc::ForwardEmbeddedFiles(), nullptr};
  const bool converted = tc::RunForwardConversion(options, services);
  if (std::getenv("TC_FUZZ_VERBOSE")) std::fprintf(stderr, "converted: %d\n", converted);

  tc::fuzz::Require(tc::fuzz::FolderSnapshot(track) == before, "the source track folder is left unchanged");
  return 0;
}
