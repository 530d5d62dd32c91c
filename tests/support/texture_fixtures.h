// Fixtures of the texture tests: a matcher whose map moves every index, the outputs the writers
// made, and checked readers of the values in them.
#pragma once

#include <string>
#include <vector>

#include "formats/palette_matcher.h"
#include "formats/texture_file.h"
#include "platform/bytes.h"
#include "tests/support/palette_builder.h"
#include "tests/support/platform_recording.h"
#include "tests/support/texture_builder.h"

namespace tc::test {

// The last output made under the path, or nothing.
inline const HeldTexture* FindOutput(const std::vector<HeldTexture>& held, const std::string& path) {
  for (auto it = held.rbegin(); it != held.rend(); ++it)
    if (it->path == path) return &*it;
  return nullptr;
}

inline constexpr Rgb kSkyColour{143, 203, 239};
inline constexpr std::uint8_t kSkyIndex = 77;

// Target colours distinct in their top five bits, with the sky colour at kSkyIndex; source entry
// i is target entry (i == 0 ? 200 : 256 - i), so the map moves every index.
inline CPaletteMatcher MatcherWithMap(Flavour flavour) {
  Palette target;
  for (int i = 0; i < 256; ++i)
    target[i] = {static_cast<std::uint8_t>((i % 32) << 3), static_cast<std::uint8_t>(((i / 32) << 3) + 8), 200};
  target[kSkyIndex] = kSkyColour;
  Palette source;
  for (int i = 0; i < 256; ++i) source[i] = target[i == 0 ? 200 : 256 - i];
  CPaletteMatcher m(flavour);
  if (flavour == Flavour::Forward) {
    m.SetTargetPalette(PaletteImage(target), PaletteKind::Tarrock, true);
    m.SetSourcePalette(PaletteImage(source), PaletteKind::Tarrock);
  } else {
    m.SetSourcePalette(PaletteImage(source), PaletteKind::Belvane);
    m.SetTargetPalette(PaletteImage(target), PaletteKind::Tarrock, true);
  }
  return m;
}

inline Level8 MappedLevel(const Level8& level, const CPaletteMatcher& m) {
  Level8 out = level;
  for (auto& p : out.pixels) p = m.MapIndex(p);
  return out;
}

inline std::uint32_t U32At(const ByteBuffer& b, std::size_t off) {
  return off + 4 <= b.size() ? LoadU32(&b[off]) : 0xDEADBEEF;
}
inline std::uint16_t U16At(const ByteBuffer& b, std::size_t off) {
  return off + 2 <= b.size() ? LoadU16(&b[off]) : 0xDEAD;
}

}  // namespace tc::test
