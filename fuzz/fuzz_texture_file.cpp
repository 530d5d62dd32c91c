// Feeds arbitrary bytes to the texture reader of both programs and to every writer, with a
// palette map in place so the remapping and quantizing paths run. The first byte chooses the
// member name (which tells a flat texture's depth) and the size limit; the rest is the image.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/texture_file.h"
#include "fuzz/fuzz_palette.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const tc::CPaletteMatcher forwardMatcher = tc::fuzz::MadeUpMatcher(tc::Flavour::Forward);
  static const tc::CPaletteMatcher reverseMatcher = tc::fuzz::MadeUpMatcher(tc::Flavour::Reverse);
  static const std::string out = tc::fuzz::ScratchPath("out.tex");
  static const char* const kNames[] = {"grass.mip", "grass.mi4", "grass.m16", "m.mi4"};

  tc::fuzz::CFuzzParts in(tc::Bytes(data, size));
  const std::uint8_t choice = in.Byte();
  const tc::Bytes image = in.Rest();
  const std::string name = kNames[choice & 3];
  // No limit, the driver's limit (the member's size), or a limit that cuts the member.
  const std::size_t limits[] = {0, image.size(), image.size() / 2 + 1, 64};
  const std::size_t limit = limits[(choice >> 2) & 3];

  {
    tc::CPaletteMatcher palette = forwardMatcher;
    tc::CTextureFile texture(tc::Flavour::Forward);
    texture.Attach(image, name, limit);
    texture.SetPalette(&palette);
    (void)texture.WriteFlat8(out);
    (void)texture.WriteFlat4(out);
    (void)texture.RebuildFlat4(out);
  }
  {
    tc::CPaletteMatcher palette = reverseMatcher;
    tc::CTextureFile texture(tc::Flavour::Reverse);
    texture.Attach(image, name, limit);
    texture.SetPalette(&palette);
    (void)texture.WriteTargetMip(out);
    (void)texture.WriteTargetMi4(out);
    (void)texture.WriteTransposedMip(out);
    (void)texture.WriteFlat8(out);
  }
  return 0;
}
