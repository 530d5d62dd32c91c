// Textures whose header fields hold the largest values their fields can: every writer of both
// programs must end, refuse what the bytes cannot hold, and write nothing larger than the output
// cap of the member. Sizes such as 2 x width x height are where a 64-bit sum would wrap.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/texture_file.h"
#include "platform/checked.h"
#include "tests/support/texture_fixtures.h"

namespace tc {
namespace {

using test::BuildChunkedTexture;
using test::BuildFlat16;
using test::BuildFlat4;
using test::BuildFlat8;
using test::Level16;
using test::Level4;
using test::PatternLevel;

auto Pattern() {
  return [](std::uint32_t x, std::uint32_t y) { return static_cast<std::uint8_t>(1 + (x + 3 * y) % 15); };
}

struct Written {
  int files = 0;
  std::uintmax_t largest = 0;
};

// Runs every writer of the program on the member and measures what they leave.
Written RunEveryWriter(const ByteBuffer& member, const std::string& name, Flavour flavour) {
  CPaletteMatcher m = test::MatcherWithMap(flavour);
  CTextureFile t(flavour);
  t.Attach(member, name, flavour == Flavour::Forward ? member.size() : 0);
  t.SetPalette(&m);
  Written w;
  auto count = [&](bool wrote, const std::string& path) {
    if (!wrote) return;
    ++w.files;
    const std::vector<HeldTexture> made = t.TakeOutputs();
    EXPECT_EQ(made.size(), 1u);
    if (const HeldTexture* output = test::FindOutput(made, path))
      w.largest = std::max<std::uintmax_t>(w.largest, output->bytes.size());
  };
  const std::string a = "a.tex", b = "b.tex", c = "c.tex", d = "d.tex";
  if (flavour == Flavour::Forward) {
    count(t.WriteFlat8(a), a);
    count(t.WriteFlat4(b), b);
    count(t.RebuildFlat4(c), c);
  } else {
    count(t.WriteTargetMip(a), a);
    count(t.WriteTargetMi4(b), b);
    count(t.WriteTransposedMip(c), c);
    count(t.WriteFlat8(d), d);
  }
  return w;
}

struct Layout {
  const char* what;
  const char* name;  // the member name, which tells a flat texture's depth
  ByteBuffer image;
  std::vector<std::size_t> fields;  // offsets of the 32-bit header fields
};

std::vector<Layout> Layouts() {
  const std::vector<std::size_t> flat = {0, 8, 12, 16, 20, 24, 28, 32};  // body size, w, h, levels, colour, level entry
  Level4 four{PatternLevel(6, 5, Pattern()), {}};
  for (int k = 0; k < 16; ++k) four.colours[k] = static_cast<std::uint16_t>(0x0841 * k);
  Level16 sixteen{6, 5, {}};
  for (std::uint16_t i = 0; i < 30; ++i) sixteen.pixels.push_back(static_cast<std::uint16_t>(0x1863 * i));
  return {
      {"flat 8-bit", "wall.mip", BuildFlat8({PatternLevel(6, 5, Pattern()), PatternLevel(3, 3, Pattern())}), flat},
      {"flat 4-bit", "wall.mi4", BuildFlat4({four, four}), flat},
      {"flat 16-bit", "wall.m16", BuildFlat16({sixteen, sixteen}), flat},
      // Level count (bytes 38-40), then the first level's chunk sizes, row length, row count and
      // repeated row length.
      {"chunked",
       "wall.mip",
       BuildChunkedTexture({PatternLevel(6, 5, Pattern()), PatternLevel(3, 3, Pattern())}),
       {36, 44 + 4, 44 + 12, 44 + 25, 44 + 29, 44 + 33, 44 + 44}},
  };
}

TEST(TextureHugeHeaders, EveryFieldAtItsLargestValuesIsRefusedOrWrittenWithinTheCap) {
  for (const Layout& layout : Layouts()) {
    for (const std::size_t field : layout.fields) {
      for (const std::uint32_t value : {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 3038845399u}) {
        SCOPED_TRACE(std::string(layout.what) + ", field at " + std::to_string(field) + " = " + std::to_string(value));
        ByteBuffer image = layout.image;
        StoreU32(image.data() + field, value);
        for (const Flavour flavour : {Flavour::Forward, Flavour::Reverse}) {
          const Written w = RunEveryWriter(image, layout.name, flavour);
          EXPECT_LE(w.largest, OutputCapFor(image.size()));
        }
      }
    }
  }
}

// Width and height together: the products the writers size their levels by, each wrapping to a
// small number in 64 bits without checked arithmetic, must be refused by every writer.
TEST(TextureHugeHeaders, SizesWhoseProductsWrapAreRefusedByEveryWriter) {
  struct Pair {
    std::uint32_t width, height;
  };
  // 2 x w x h wraps to 1,742; w = h = 2^32 - 1 makes (h + 2) x w + 36 wrap to 35; the last pair
  // is simply far more than any member holds.
  const Pair pairs[] = {{3038845399u, 3035156721u}, {0xFFFFFFFFu, 0xFFFFFFFFu}, {0x80000000u, 0x80000000u}};
  for (const Layout& layout : Layouts()) {
    if (std::string(layout.what) == "chunked") continue;  // no width and height in its header
    for (const Pair& p : pairs) {
      SCOPED_TRACE(std::string(layout.what) + " " + std::to_string(p.width) + " x " + std::to_string(p.height));
      ByteBuffer image = layout.image;
      image.resize(2000, 0x5A);  // more than any wrapped size asks for
      StoreU32(image.data() + 8, p.width);
      StoreU32(image.data() + 12, p.height);
      StoreU32(image.data() + 16, 1);
      for (const Flavour flavour : {Flavour::Forward, Flavour::Reverse}) {
        const Written w = RunEveryWriter(image, layout.name, flavour);
        // The 8-bit writer copies a flat 8-bit body as it stands, whatever its header claims: a
        // copy no larger than the member. Every writer that reads the first level refuses it.
        if (std::string(layout.what) == "flat 8-bit")
          EXPECT_LE(w.largest, image.size());
        else
          EXPECT_EQ(w.files, 0);
      }
    }
  }
}

}  // namespace
}  // namespace tc
