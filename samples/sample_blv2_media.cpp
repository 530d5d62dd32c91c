// The pictures, textures and sprites of the sample Belvane track.
#include <array>
#include <cmath>

#include "samples/builders/sprite_builders.h"
#include "samples/builders/texture_builder.h"
#include "samples/sample_blv2.h"

namespace tc {

namespace {

// A sky palette of the Belvane layout: blues and greens, every entry its own colour.
Palette SkyPalette() {
  Palette p{};
  for (int i = 1; i < 256; ++i)
    p[i] = {static_cast<std::uint8_t>(i / 2), static_cast<std::uint8_t>(64 + i * 3 / 4),
            static_cast<std::uint8_t>(255 - i / 3)};
  return p;
}

// The track's outline as a ring inside a width × height frame, drawn in `colour`.
samples::PixelRows Ring(int width, int height, std::uint8_t colour) {
  samples::PixelRows rows(static_cast<std::size_t>(height), ByteBuffer(static_cast<std::size_t>(width), 0));
  const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0, rx = width * 0.42, ry = height * 0.38;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double d = std::pow((x - cx) / rx, 2) + std::pow((y - cy) / ry, 2);
      if (std::fabs(d - 1.0) < 0.12) rows[y][x] = colour;
    }
  return rows;
}

std::uint16_t Rgb565(int r, int g, int b) {
  return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
std::uint16_t Rgb555(int r, int g, int b) {
  return static_cast<std::uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

samples::Level16 Level16Of(std::uint32_t size, std::uint16_t base) {
  samples::Level16 level{size, size, {}};
  for (std::uint32_t i = 0; i < size * size; ++i) level.pixels.push_back(static_cast<std::uint16_t>(base + i * 37));
  return level;
}

}  // namespace

void AddBlv2Pictures(SampleTrack& track) {
  samples::PixelRows sky;
  for (int y = 0; y < 16; ++y) {
    ByteBuffer row;
    for (int x = 0; x < 32; ++x) row.push_back(static_cast<std::uint8_t>(40 + y * 8 + x % 8));
    sky.push_back(row);
  }
  track.members.push_back({"sunny.pcx", BuildSamplePcx(SkyPalette(), sky)});
  // The two diagrams of the track in their games' sizes; an odd width for the small one.
  track.members.push_back({"ldiagram.stp", BuildSampleStp(89, 44, Ring(89, 44, 180))});
  track.members.push_back({"hdiagram.stp", BuildSampleStp(183, 104, Ring(183, 104, 181))});
}

void AddBlv2Textures(SampleTrack& track) {
  auto checker = [](std::uint32_t x, std::uint32_t y) {
    return static_cast<std::uint8_t>(((x / 2 + y / 2) % 2) ? 60 : 70);
  };
  track.members.push_back(
      {"asphalt.mip", samples::BuildFlat8({samples::PatternLevel(16, 16, checker), samples::PatternLevel(8, 8, checker),
                                           samples::PatternLevel(4, 4, checker)},
                                          60)});
  std::array<std::uint16_t, 16> greens{}, bricks{};
  for (int k = 0; k < 16; ++k) {
    greens[k] = Rgb565(20 + k * 4, 90 + k * 9, 20 + k * 2);
    bricks[k] = Rgb555(120 + k * 8, 40 + k * 3, 30 + k * 2);
  }
  auto stripes = [](std::uint32_t x, std::uint32_t y) { return static_cast<std::uint8_t>((x + 3 * y) % 16); };
  track.members.push_back({"grass.mi4", samples::BuildFlat4({{samples::PatternLevel(16, 16, stripes), greens}}, 0)});
  // A 4-bit texture whose colour tables hold 15-bit colours, marked by its trailer.
  track.members.push_back({"wall.mi4", samples::BuildFlat4({{samples::PatternLevel(16, 8, stripes), bricks}}, 0,
                                                           samples::Trailer::Rgb555)});
  // Five 16-bit levels, of which the stock-car texture keeps three.
  track.members.push_back(
      {"sand.m16", samples::BuildFlat16({Level16Of(16, Rgb565(200, 180, 120)), Level16Of(8, 0x8000),
                                         Level16Of(4, 0x9000), Level16Of(2, 0xA000), Level16Of(1, 0xB000)})});
  track.members.push_back(
      {"skyindex.mip", samples::BuildFlat8({samples::PatternLevel(16, 8, [](std::uint32_t x, std::uint32_t y) {
         return static_cast<std::uint8_t>(100 + y * 4 + x % 4);
       })})});
}

void AddBlv2Sprites(SampleTrack& track) {
  // A tree of spans around the reference point (127, 127): a trunk and a crown.
  std::vector<SpanRecord> tree;
  for (std::uint8_t row = 100; row < 128; ++row) {
    const int half = row < 120 ? (row - 96) / 2 : 1;
    tree.push_back({row, static_cast<std::uint8_t>(127 - half), static_cast<std::uint8_t>(127 + half),
                    static_cast<std::uint8_t>(row < 120 ? 120 : 90)});
  }
  track.members.push_back({"tree.pmp", samples::BuildPmp(tree)});

  samples::PixelRows bush;
  for (int y = 0; y < 6; ++y) bush.push_back(ByteBuffer{0, 3, 4, 5, 5, 4, 3, 0, 2, 1});
  std::array<std::uint16_t, 16> leaves{};
  for (int k = 1; k < 16; ++k) leaves[k] = Rgb555(10 * k, 100 + 9 * k, 30);
  track.members.push_back({"bush.pm4", samples::BuildPm4(5, 5, bush, 10, leaves)});

  std::vector<std::vector<std::uint16_t>> flag;
  for (int y = 0; y < 5; ++y) flag.push_back({Rgb555(250, 250, 250), 0, Rgb555(200, 20, 20), Rgb555(20, 20, 200), 0});
  track.members.push_back({"flag.p16", samples::BuildP16(2, 4, flag, 5)});
}

}  // namespace tc
