// Feeds arbitrary bytes to the sprite readers of both programs: the forward program reads them as
// a sprite file (either layout) and builds its span file; the reverse program reads them as a
// span file, a 4-bit or a 16-bit picture and builds a sprite file. The first byte chooses the
// reverse program's name and the next four its starting world size (an object's value, so any
// 32-bit number); the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/sprite_file.h"
#include "fuzz/fuzz_palette.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const tc::CPaletteMatcher forwardMatcher = tc::fuzz::MadeUpMatcher(tc::Flavour::Forward);
  static const tc::CPaletteMatcher reverseMatcher = tc::fuzz::MadeUpMatcher(tc::Flavour::Reverse);
  static const char* const kReverseNames[] = {"tree.pmp", "tree.pm4", "tree.p16", "TREE.PM4"};

  tc::fuzz::CFuzzParts in(tc::Bytes(data, size));
  const std::uint8_t choice = in.Byte();
  std::uint32_t worldSize = 0;
  for (int i = 0; i < 4; ++i) worldSize |= std::uint32_t{in.Byte()} << (8 * i);
  const tc::Bytes bytes = in.Rest();

  {
    tc::CSpriteFile sprite(tc::Flavour::Forward);
    sprite.Attach(bytes, "tree.srb");
    if (choice & 4) sprite.palette = &forwardMatcher;
    const tc::ByteBuffer pmp = sprite.BuildPmp();
    // The span file the forward program writes is one the reverse program reads back.
    tc::CSpriteFile back(tc::Flavour::Reverse);
    back.Attach(pmp, "tree.pmp");
    (void)back.BuildSrb(0);
    (void)sprite.ScaledSize();
  }
  {
    tc::CSpriteFile sprite(tc::Flavour::Reverse);
    sprite.Attach(bytes, kReverseNames[choice & 3]);
    if (choice & 8) sprite.palette = &reverseMatcher;
    const tc::ByteBuffer srb = sprite.BuildSrb(static_cast<std::int32_t>(worldSize));
    // And the sprite file it writes is one the forward program reads back.
    tc::CSpriteFile back(tc::Flavour::Forward);
    back.Attach(srb, "tree.srb");
    (void)back.BuildPmp();
  }
  return 0;
}
