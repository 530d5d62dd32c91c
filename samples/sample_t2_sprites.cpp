// The sample track's sprites: a tree in the first sprite-file layout and a bush in the second.
#include "samples/builders/sprite_builders.h"
#include "samples/sample_track.h"

namespace tc {

namespace {

// A tree 32 wide and 64 high: a round crown in greens over a brown trunk, see-through around.
samples::PixelRows Tree() {
  samples::PixelRows rows(64, ByteBuffer(32, 0));
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 32; ++x) {
      const int dx = x - 16, dy = y - 22;
      if (dx * dx + dy * dy < 15 * 15)
        rows[y][x] = static_cast<std::uint8_t>(24 + 8 + (x + 2 * y) % 12);
      else if (y >= 36 && x >= 14 && x < 18)
        rows[y][x] = static_cast<std::uint8_t>(24 + 29 + 6);
    }
  return rows;
}

// A bush of 4-bit values, 16 × 12.
samples::PixelRows Bush() {
  samples::PixelRows rows(12, ByteBuffer(16, 0));
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x)
      if ((x - 8) * (x - 8) + (y - 8) * (y - 8) * 2 < 60) rows[y][x] = static_cast<std::uint8_t>(1 + (x + y) % 15);
  return rows;
}

}  // namespace

void AddT2Sprites(SampleTrack& track) {
  const samples::SrbSprite tree{
      .worldWidth = 180000, .worldHeight = 360000, .hotspotX = 16, .hotspotY = 63, .rows = Tree()};
  track.members.push_back({"tree.srb", samples::BuildSrb(tree)});
  const samples::SrbSprite bush{.worldWidth = 120000, .worldHeight = 90000, .rows = Bush()};
  track.members.push_back({"bush.srb", samples::BuildSrbSecondLayout(bush, 8.0f, 11.0f)});
}

}  // namespace tc
