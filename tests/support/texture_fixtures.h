// Fixtures of the texture tests: a matcher whose map moves every index, the outputs the writers
// made, and checked readers of the values in them.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/palette_matcher.h"
#include "formats/texture_file.h"
#include "platform/bytes.h"
#include "tests/support/palette_builder.h"
#include "tests/support/platform_recording.h"
#include "tests/support/texture_builder.h"

namespace tc::test {

// The last output made under the file name, or nothing.
inline const TextureOutput* FindOutput(const std::vector<TextureOutput>& held, const std::string& name) {
  for (auto it = held.rbegin(); it != held.rend(); ++it)
    if (it->name == name) return &*it;
  return nullptr;
}

// Adds what a writer made to the list, and tells whether it made anything.
inline bool KeepOutput(std::vector<TextureOutput>& held, std::optional<TextureOutput> made) {
  if (!made) return false;
  held.push_back(std::move(*made));
  return true;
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

// A test of the texture writers of one direction: their matcher, and the outputs they made, held
// here by the names they were made under.
template <Flavour kFlavour>
struct HeldTextures : ::testing::Test {
  CPaletteMatcher m = MatcherWithMap(kFlavour);
  std::vector<TextureOutput> held;
  // Keeps what a writer made, and tells whether it made anything.
  bool Keep(std::optional<TextureOutput> made) { return KeepOutput(held, std::move(made)); }
  std::string Out(const std::string& name) { return name; }
  ByteBuffer Read(const std::string& name) {
    const TextureOutput* found = FindOutput(held, name);
    return found ? found->bytes : ByteBuffer();
  }
  bool Exists(const std::string& name) { return FindOutput(held, name) != nullptr; }
};

inline std::uint32_t U32At(const ByteBuffer& b, std::size_t off) {
  return off + 4 <= b.size() ? LoadU32(&b[off]) : 0xDEADBEEF;
}
inline std::uint16_t U16At(const ByteBuffer& b, std::size_t off) {
  return off + 2 <= b.size() ? LoadU16(&b[off]) : 0xDEAD;
}

}  // namespace tc::test
