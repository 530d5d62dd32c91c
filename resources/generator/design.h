// The embedded default files, made by our own generator: palettes, pictures, textures and
// set-up records. Pictures are designed as pixels and then encoded to the exact file sizes the
// programs carry; an encoding that cannot reach its size is an error, so the build stops.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gen {

using Bytes = std::vector<std::uint8_t>;

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};
using Palette = std::array<Rgb, 256>;

// Little-endian appends.
void Put16(Bytes& out, std::uint32_t v);
void Put32(Bytes& out, std::uint32_t v);

// The default palettes: Belvane's (fixed colours 24-175, sky in 176-239) and Tarrock 2's
// (fixed colours 24-195, sky in 196-239 and 8-23). Index tables name the ramps the designs use.
Palette BelvanePalette();
Palette TarrockPalette();
// First index of a ramp of 8 shades, dark to light, in the fixed range of each palette.
enum class Ramp { Grey, Red, Orange, Yellow, Green, DarkGreen, Teal, SkyBlue, Blue, Navy, Purple, Brown, Tan, White };
int BelvaneRamp(Ramp ramp);
int TarrockRamp(Ramp ramp);
// The sky gradients, deep blue to pale, as lists of indices.
std::vector<int> BelvaneSky();
std::vector<int> TarrockSky();

// A picture of palette indices, row after row.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  Image(int w, int h, std::uint8_t fill = 0) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
  std::uint8_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A version 5, 8-bit, run-length encoded, one-plane PCX of exactly `fileSize` bytes, palette at
// the end; false (with the reason) when the design needs more bytes or cannot be padded to it.
bool EncodePcx(const Image& image, const Palette& palette, std::size_t fileSize, Bytes& out, std::string& why);
// An STP picture of exactly `fileSize` bytes (skips for index 0, runs for the rest).
bool EncodeStp(const Image& image, std::size_t fileSize, Bytes& out, std::string& why);

// The picture designs.
Image SkyPicture(int width, int height, const std::vector<int>& sky);
Image MapPicture(int width, int height);
Image ShotFrame(int width, int height, int backdrop, int panel);
Image TrackDiagram(int width, int height, int radiusY, std::uint8_t colour);
Image Badge(int width, int height, int background, int frame, int emblem, int bar);

// Flat Belvane-layout cloud textures, 256 × 256, in the Tarrock 2 palette's fixed colours.
Bytes CloudTexture8();
Bytes CloudTexture4();

// Set-up records: t2toblv2's 128-byte records (ids 164-172) and BLV2TOT2's 144-byte one.
Bytes ForwardSetup(unsigned id);
Bytes ReverseSetup();

}  // namespace gen
