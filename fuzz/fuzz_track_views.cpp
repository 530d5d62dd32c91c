// Feeds arbitrary bytes to the read-only views of the track tools (trackconv list, check and
// preview): the texture layout with every level decoded, and the sprite view. The first byte
// chooses the member name, which tells the kind and depth; the rest is the member.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/sprite_file.h"
#include "formats/texture_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kNames[] = {"a.mip", "a.mi4", "a.m16", "a.srb", "a.pmp", "a.pm4", "a.p16", "a.mip"};
  static const tc::Palette palette = [] {
    tc::Palette p{};
    for (int i = 0; i < 256; ++i) p[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 9};
    return p;
  }();
  tc::fuzz::CFuzzParts in(tc::Bytes(data, size));
  const std::string name = kNames[in.Byte() & 7];
  const tc::Bytes member = in.Rest();
  if (tc::SpriteKindOf(name) != tc::SpriteKind::None) {
    (void)tc::ReadSprite(member, name, palette);
    return 0;
  }
  const tc::TextureLayout layout = tc::ReadTextureLayout(member, name);
  for (std::size_t i = 0; i < layout.levels.size(); ++i) (void)tc::DecodeTextureLevel(layout, i, palette);
  return 0;
}
