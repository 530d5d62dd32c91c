// The sample track's pictures: its sky picture "sunny.pcx" in the archive, with the track's own
// palette, and the loose track picture the screenshots are made from.
#include "samples/builders/sprite_builders.h"
#include "samples/sample_track.h"

namespace tc {

namespace {

Rgb Mix(Rgb a, Rgb b, int k, int steps) {
  auto c = [&](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>(x + (y - x) * k / steps); };
  return {c(a.r, b.r), c(a.g, b.g), c(a.b, b.b)};
}

// A Tarrock 2 layout palette: greys, ramps of the scenery colours in the fixed range, and the
// track's own sky in 196-239.
Palette SamplePalette() {
  const Rgb ramps[][2] = {{{30, 60, 20}, {150, 220, 110}}, {{70, 45, 20}, {200, 150, 90}},
                          {{40, 40, 45}, {200, 200, 205}}, {{90, 10, 10}, {250, 120, 100}},
                          {{20, 30, 90}, {120, 160, 250}}, {{100, 90, 10}, {250, 240, 120}}};
  Palette p{};
  for (int i = 1; i < 24; ++i) p[i] = Mix({8, 8, 8}, {248, 248, 248}, i, 23);
  for (int i = 24; i < 196; ++i) {
    const int ramp = (i - 24) / 29 % 6, k = (i - 24) % 29;
    p[i] = Mix(ramps[ramp][0], ramps[ramp][1], k, 28);
  }
  for (int i = 196; i < 240; ++i) p[i] = Mix({20, 50, 130}, {190, 215, 245}, i - 196, 43);
  for (int i = 240; i < 256; ++i) p[i] = Mix({255, 0, 0}, {0, 0, 255}, i - 240, 15);
  return p;
}

// Sky rows from 196 (deep) to 239 (pale).
samples::PixelRows Sky(int width, int height) {
  samples::PixelRows rows;
  for (int y = 0; y < height; ++y) rows.emplace_back(width, static_cast<std::uint8_t>(196 + y * 44 / height));
  return rows;
}

// A track seen from above the grass: sky, grass, and a grey road band with a kerb.
samples::PixelRows TrackShot(int width, int height) {
  samples::PixelRows rows = Sky(width, height);
  for (int y = height / 3; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool road = y >= height / 2 && y < height / 2 + 8;
      const bool kerb = road && (y == height / 2) && (x / 4) % 2;
      rows[y][x] = static_cast<std::uint8_t>(kerb ? 24 + 3 * 29 + 20 : road ? 24 + 2 * 29 + 10 : 24 + 12 + (x + y) % 5);
    }
  return rows;
}

}  // namespace

void AddT2Pictures(SampleTrack& track) {
  const Palette palette = SamplePalette();
  track.members.push_back({"sunny.pcx", BuildSamplePcx(palette, Sky(320, 200))});
  track.trackFiles.push_back({"TRKSHOT.PCX", BuildSamplePcx(palette, TrackShot(85, 36))});
}

}  // namespace tc
