// The default cloud textures (flat Belvane layout, 256 × 256, one level), for the Tarrock 2
// track's sky: 8-bit indices into the Tarrock 2 palette's fixed ramps, and a 4-bit version with
// its own 16-colour table.
#include <algorithm>
#include <cmath>

#include "resources/generator/design.h"

namespace gen {

namespace {

constexpr int kSize = 256;

// Deterministic lattice value in [0, 1) for a grid point, wrapping so the texture tiles.
double Lattice(int x, int y, int cells) {
  std::uint32_t h = static_cast<std::uint32_t>((x % cells + cells) % cells) * 73856093u ^
                    static_cast<std::uint32_t>((y % cells + cells) % cells) * 19349663u ^
                    static_cast<std::uint32_t>(cells) * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return (h & 0xFFFF) / 65536.0;
}

double Smooth(double t) { return t * t * (3 - 2 * t); }

// Tileable value noise of four octaves, in [0, 1).
double Cloudiness(int x, int y) {
  double sum = 0, weight = 0, amplitude = 1;
  for (int cells = 4; cells <= 32; cells *= 2) {
    const double fx = x * cells / static_cast<double>(kSize), fy = y * cells / static_cast<double>(kSize);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const double tx = Smooth(fx - ix), ty = Smooth(fy - iy);
    const double top = Lattice(ix, iy, cells) * (1 - tx) + Lattice(ix + 1, iy, cells) * tx;
    const double bottom = Lattice(ix, iy + 1, cells) * (1 - tx) + Lattice(ix + 1, iy + 1, cells) * tx;
    sum += amplitude * (top * (1 - ty) + bottom * ty);
    weight += amplitude;
    amplitude /= 2;
  }
  return sum / weight;
}

// 0 = clear sky ... 15 = thick cloud.
int CloudLevel(int x, int y) {
  const double c = std::clamp((Cloudiness(x, y) - 0.35) / 0.4, 0.0, 0.999);
  return static_cast<int>(c * 16);
}

std::uint16_t Rgb565(Rgb c) {
  return static_cast<std::uint16_t>(((c.r & 0xF8) << 8) | ((c.g & 0xFC) << 3) | (c.b >> 3));
}

// Levels 0-7 the sky blue ramp (light half), 8-15 the white ramp.
int CloudIndex(int level) {
  return level < 8 ? TarrockRamp(Ramp::SkyBlue) + 4 + level / 2 : TarrockRamp(Ramp::White) + (level - 8);
}

void PutHeader(Bytes& out, std::size_t fileSize, int baseColour) {
  Put32(out, static_cast<std::uint32_t>(fileSize - 4));
  Put32(out, 0);
  Put32(out, kSize);
  Put32(out, kSize);
  Put32(out, 1);
  Put32(out, static_cast<std::uint32_t>(baseColour));
}

}  // namespace

Bytes CloudTexture8() {
  constexpr std::size_t fileSize = 24 + 12 + (kSize + 2) * kSize;
  Bytes out;
  out.reserve(fileSize);
  PutHeader(out, fileSize, CloudIndex(0));
  // Level entry: width - 1, -2 × width, (offset of the first pixel - 4) + width.
  Put32(out, kSize - 1);
  Put32(out, static_cast<std::uint32_t>(-2 * kSize));
  Put32(out, (36 - 4) + kSize);
  for (int y = 0; y < kSize + 2; ++y)  // rows 0 and 1 once more at the end
    for (int x = 0; x < kSize; ++x) out.push_back(static_cast<std::uint8_t>(CloudIndex(CloudLevel(x, y % kSize))));
  return out;
}

Bytes CloudTexture4() {
  constexpr std::size_t fileSize = 24 + 12 + kSize * kSize / 2 + 32 + 4;
  const Palette palette = TarrockPalette();
  Bytes out;
  out.reserve(fileSize);
  PutHeader(out, fileSize, CloudIndex(0));
  // Level entry: P(width) - 1, P(height) - 1, offset of the first pixel - 4.
  Put32(out, kSize - 1);
  Put32(out, kSize - 1);
  Put32(out, 32);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; x += 2)
      out.push_back(static_cast<std::uint8_t>(CloudLevel(x, y) << 4 | CloudLevel(x + 1, y)));
  for (int level = 0; level < 16; ++level) Put16(out, Rgb565(palette[CloudIndex(level)]));
  Put32(out, 0);  // the colour tables are RGB565
  return out;
}

}  // namespace gen
