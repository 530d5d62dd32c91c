// A whole reverse conversion of a Belvane track made from the input (archive members, loose files
// and patch files, see fuzz_track.h) in the scratch folder, into a Tarrock 2 game folder with a
// calendar, with the reverse program's embedded files. The first byte chooses the options and the
// track folder (a special one that is renamed, or a plain one). Whatever the track holds, the run
// must end, and the source track folder must be left exactly as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_track.h"
#include "platform/text.h"
#include "platform/user.h"
#include "resources/embedded_files.h"
#include "reverse/reverse_converter.h"

namespace {

// A calendar of the game folder, so the track is entered into an existing one.
const tc::ByteBuffer& Calendar() {
  static const std::string text = "1 12 11 0 0 KESTONE KESTONE Round_1\r\n2 1 12 0 0 SANDHOLM SANDHOLM Round_2\r\n";
  static const tc::ByteBuffer bytes(text.begin(), text.end());
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string run = tc::fuzz::ScratchPath("reverse");
  tc::fuzz::CFuzzParts in(tc::Bytes(data, size));
  const std::uint8_t choice = in.Byte();
  const std::string name = (choice & 8) ? "Cedar" : "LORASHHQ";
  const std::string track = run + "/Belvane/Tracks/" + name;
  const std::string game = run + "/Tarrock2";
  const std::string patches = run + "/patches";
  const auto files = tc::fuzz::ReadFuzzFiles(in);

  tc::fuzz::ResetFolder(run);
  tc::fuzz::ResetFolder(track);
  tc::fuzz::ResetFolder(game + "/TRACKS");
  tc::fuzz::ResetFolder(patches);
  tc::fuzz::PutScratchFile(game + "/TARROCK2.EXE", tc::ByteBuffer{'M', 'Z'});
  tc::fuzz::PutScratchFile(game + "/calendar", Calendar());
  tc::fuzz::LayOutTrack(files, track, tc::ToUpper(name) + ".DAT", patches);
  const auto before = tc::fuzz::FolderSnapshot(track);

  tc::fuzz::CFuzzNotifier notifier;
  tc::ReverseOptions options;
  options.sourceDir = track;
  options.targetDir = game;
  options.convertTrees = (choice & 1) != 0;
  if (choice & 4)
    options.patches = {tc::PatchChoice::Source::Folder, patches + "/"};
  else
    options.patches = {tc::PatchChoice::Source::None, {}};
  // Leaving damaged members out lets a run go on past the first one to the later steps.
  options.skipDamaged = (choice & 16) != 0;
  // A palette picture of the input's: the first loose file named like a PCX picture.
  if (choice & 2)
    for (const auto& f : files)
      if (f.kind == tc::fuzz::FileKind::Loose && f.name.size() > 4 &&
          tc::ToLower(f.name.substr(f.name.size() - 4)) == ".pcx") {
        options.palettePcxPath = track + "/" + f.name;
        break;
      }
  const tc::ConverterServices services{&notifier, &tc::ReverseEmbeddedFiles(), nullptr};
  const bool converted = tc::RunReverseConversion(options, services);
  if (std::getenv("TC_FUZZ_VERBOSE")) std::fprintf(stderr, "converted: %d\n", converted);

  tc::fuzz::Require(tc::fuzz::FolderSnapshot(track) == before, "the source track folder is left unchanged");
  return 0;
}
