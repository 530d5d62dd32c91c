// The sample track's textures: chunked ".mip" textures of several levels (one see-through), the
// 4-bit "skyindex.mi4", and 4-bit "asphalt.mi4" and "concrete.mi4" beside their ".mip" (the
// second with 15-bit colours), whose most used colours join the target palette.
#include <cstdint>
#include <string>
#include <vector>

#include "samples/builders/texture_builder.h"
#include "samples/sample_track.h"

namespace tc {

namespace {

using samples::Level4;
using samples::Level8;
using samples::PatternLevel;

// Ramps of the sample palette (sample_t2_pictures.cpp): 29 shades from index 24 + 29 * ramp.
constexpr int kGreens = 0, kGreys = 2, kReds = 3;
std::uint8_t Shade(int ramp, int k) { return static_cast<std::uint8_t>(24 + 29 * ramp + k % 29); }

// Levels of a chunked texture, largest first, each half the size of the one before.
std::vector<Level8> Chain(std::uint32_t size, int levels, int ramp) {
  std::vector<Level8> chain;
  for (int i = 0; i < levels; ++i, size /= 2)
    chain.push_back(PatternLevel(size, size, [&](std::uint32_t x, std::uint32_t y) {
      return Shade(ramp, static_cast<int>((x * 7 + y * 3) % 11 + (x ^ y) % 5));
    }));
  return chain;
}

// A fence: red and white posts with see-through gaps (index 0) between them.
std::vector<Level8> Fence() {
  std::vector<Level8> chain;
  for (std::uint32_t w = 16, h = 8; w >= 4; w /= 2, h /= 2)
    chain.push_back(PatternLevel(w, h, [&](std::uint32_t x, std::uint32_t y) {
      const bool post = x % 4 == 0 || y == 0;
      return post ? Shade(kReds, y * 28 / h) : std::uint8_t{0};
    }));
  return chain;
}

std::uint16_t Rgb565(int r, int g, int b) {
  return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
std::uint16_t Rgb555(int r, int g, int b) {
  return static_cast<std::uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

// A 4-bit level using `used` of its 16 values, more of the low ones.
Level4 FourBit(std::uint32_t w, std::uint32_t h, int used, std::uint16_t (*colour)(int k)) {
  Level4 level;
  level.pixels = PatternLevel(w, h, [&](std::uint32_t x, std::uint32_t y) {
    return static_cast<std::uint8_t>(((x * x + y) % (used * 2)) / 2 % used);
  });
  for (int k = 0; k < 16; ++k) level.colours[k] = colour(k);
  return level;
}

std::vector<Level4> FourBitChain(std::uint32_t size, int levels, int used, std::uint16_t (*colour)(int k)) {
  std::vector<Level4> chain;
  for (int i = 0; i < levels; ++i, size /= 2) chain.push_back(FourBit(size, size, used, colour));
  return chain;
}

std::uint16_t SkyColour(int k) { return Rgb565(40 + 9 * k, 90 + 8 * k, 200 + 3 * k); }
std::uint16_t AsphaltColour(int k) { return Rgb565(50 + 6 * k, 50 + 6 * k, 55 + 6 * k); }
std::uint16_t ConcreteColour(int k) { return Rgb555(150 + 5 * k, 145 + 5 * k, 135 + 5 * k); }

}  // namespace

void AddT2Textures(SampleTrack& track) {
  auto add = [&](const char* name, ByteBuffer bytes) { track.members.push_back({name, std::move(bytes)}); };
  add("asphalt.mip", samples::BuildChunkedTexture(Chain(16, 3, kGreys), 2, Shade(kGreys, 10)));
  add("asphalt.mi4", samples::BuildFlat4(FourBitChain(16, 3, 6, AsphaltColour), Shade(kGreys, 10)));
  add("concrete.mip", samples::BuildChunkedTexture(Chain(8, 2, kGreys), 2, Shade(kGreys, 24)));
  add("concrete.mi4",
      samples::BuildFlat4(FourBitChain(8, 2, 4, ConcreteColour), Shade(kGreys, 24), samples::Trailer::Rgb555));
  // A packed colour as base colour: matched by colour, not mapped as an index.
  add("grass.mip", samples::BuildChunkedTexture(Chain(32, 4, kGreens), 2, 0x50A040));
  add("fence.mip", samples::BuildChunkedTexture(Fence(), 3, Shade(kReds, 5)));
  add("skyindex.mi4", samples::BuildFlat4({FourBit(32, 16, 10, SkyColour)}, 0, samples::Trailer::Rgb565));
  // The textures the horizon and the scenery's materials name, so the track holds every member
  // its objects need.
  add("skyline.mip", samples::BuildChunkedTexture(Chain(16, 2, kGreens), 2, Shade(kGreens, 20)));
  add("people.mip", samples::BuildChunkedTexture(Chain(8, 2, kReds), 2, Shade(kReds, 12)));
  add("trees.mip", samples::BuildChunkedTexture(Chain(8, 2, kGreens), 2, Shade(kGreens, 6)));
  add("hidden.mip", samples::BuildChunkedTexture(Chain(8, 1, kGreys), 2, Shade(kGreys, 3)));
}

}  // namespace tc
