// A decoded picture in true colour with a see-through mask: what the viewers of textures, sprites
// and pictures hand to a PNG writer. Coordinates outside the image are ignored.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/palette_matcher.h"

namespace tc {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width × height × 4, row after row

  RgbaImage() = default;
  RgbaImage(int w, int h) : width(w > 0 ? w : 0), height(h > 0 ? h : 0), rgba(std::size_t(width) * height * 4, 0) {}

  bool Inside(long long x, long long y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  void Set(long long x, long long y, Rgb c, std::uint8_t alpha = 255) {
    if (!Inside(x, y)) return;
    std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 4;
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = alpha;
  }
  const std::uint8_t* At(int x, int y) const { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};

}  // namespace tc
