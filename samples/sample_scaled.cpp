/*
 * Generates textures, sprites and objects by arithmetic on a position and a seed, and appends them
 * to the ordinary sample tracks. The two MakeLarge functions take the member counts from a
 * TrackScale and use the loop index both as the number in the member name and as the seed, so
 * members of a kind differ while each run gives the same bytes. The texture, sprite and object
 * generators can also be called on their own, without a track.
 */
#include "samples/sample_scaled.h"

#include <algorithm>
#include <cstdio>

#include "samples/builders/object_model_builder.h"
#include "samples/builders/sprite_builders.h"
#include "samples/builders/texture_builder.h"

namespace tc {

namespace {

// Member names fit the archive's 12 characters: a letter, four digits, the extension.
std::string MemberName(char kind, int n, const char* extension) {
  char name[16];
  // The modulo keeps the number to four digits, so member 12 of kind t is t0012.mip; numbers 10000
  // apart would share a name.
  std::snprintf(name, sizeof name, "%c%04d%s", kind, n % 10000, extension);
  return name;
}

// Results lie between 24 and 173 and so never hit 0, which SpriteRows keeps for see-through
// pixels. Position (1, 1) with seed 0 gives 24 + 10 = 34.
std::uint8_t PatternIndex(std::uint32_t x, std::uint32_t y, int seed) {
  // Indices of the Belvane palette's free range, so the remapping has real work to do.
  return static_cast<std::uint8_t>(24 + (x * 7 + y * 3 + static_cast<std::uint32_t>(seed) * 13 + (x ^ y)) % 150);
}

// Halves the size until it drops below 8: 128 gives levels of 128, 64, 32, 16 and 8. A starting
// size under 8 gives no levels at all.
std::vector<samples::Level8> Chain(std::uint32_t size, int seed) {
  std::vector<samples::Level8> levels;
  for (; size >= 8; size /= 2)
    levels.push_back(
        samples::PatternLevel(size, size, [&](std::uint32_t x, std::uint32_t y) { return PatternIndex(x, y, seed); }));
  return levels;
}

samples::PixelRows SpriteRows(int size, int seed) {
  samples::PixelRows rows(static_cast<std::size_t>(size), ByteBuffer(static_cast<std::size_t>(size), 0));
  const int c = size / 2;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // A round crown: see-through (0) outside it.
      const int dx = x - c, dy = y - c;
      // The strict comparison leaves row 0 and column 0 empty for an even size: at size 64 they
      // lie exactly 32 from the centre.
      if (dx * dx + dy * dy < c * c) rows[y][x] = PatternIndex(x, y, seed);
    }
  return rows;
}

std::uint32_t TextureSize(const TrackScale& scale, int i) {
  // An empty list would make the modulo below divide by zero.
  if (scale.textureSizes.empty()) return 128;
  return scale.textureSizes[static_cast<std::size_t>(i) % scale.textureSizes.size()];
}

// Splits the index into 3, 3 and 2 bits, one group per colour component, so no two entries are
// equal. The factors spread each group over the byte: 7 * 36 = 252 and 3 * 85 = 255.
Palette DistinctPalette() {
  Palette palette{};
  for (int i = 0; i < 256; ++i)
    palette[i] = {static_cast<std::uint8_t>((i & 7) * 36), static_cast<std::uint8_t>(((i >> 3) & 7) * 36),
                  static_cast<std::uint8_t>((i >> 6) * 85)};
  return palette;
}

}  // namespace

ByteBuffer LargeT2Object(int polygons, int seed) {
  samples::CT2ObjectBuilder b;
  std::vector<int> lists;
  std::vector<int> group;
  for (int i = 0; i < polygons; ++i) {
    // Lays the polygons out in rows of 64 cells, 2000 units apart; the seed shifts the whole
    // object along x. Polygon 100 starts at x = 72000 + seed, z = 2000.
    const std::int32_t x = (i % 64) * 2000 + seed, z = (i / 64) * 2000;
    const int v0 = b.Vertex(x, 0, z), v1 = b.Vertex(x + 2000, 0, z);
    const int v2 = b.Vertex(x + 2000, 100 * (i % 7), z + 2000), v3 = b.Vertex(x, 0, z + 2000);
    const int quad = b.Polygon(1, 0x204020 + static_cast<std::uint32_t>(i % 200), {v0, v1, v2, v3},
                               {{0, 0}, {63, 0}, {63, 63}, {0, 63}});
    group.push_back(b.Material(quad, 1, i % 2 ? "asphalt" : "grass"));
    if (group.size() == 16) {
      lists.push_back(b.List(group));
      group.clear();
    }
  }
  // Flushes the last, partly filled group: 300 polygons make 18 full lists and one of 12. The list
  // of lists has to come after it, or those polygons would be left out.
  if (!group.empty()) lists.push_back(b.List(group));
  b.List(lists);
  return b.Build();
}

ByteBuffer LargeBlv2Object(int polygons, int seed) {
  samples::CBlv2ObjectBuilder b;
  b.textureNames = {"asphalt", "grass"};
  std::vector<std::uint32_t> lists;
  std::vector<std::uint32_t> group;
  for (int i = 0; i < polygons; ++i) {
    const std::int32_t x = (i % 64) * 2000 + seed, z = (i / 64) * 2000;
    const auto v0 = b.Vertex(x, 0, z, 0, 0), v1 = b.Vertex(x + 2000, 0, z, 255, 0);
    const auto v2 = b.Vertex(x + 2000, 100 * (i % 7), z + 2000, 255, 255), v3 = b.Vertex(x, 0, z + 2000, 0, 255);
    const auto quad = b.TexturedPolygon(8, 40 + static_cast<std::uint32_t>(i % 100), {v0, v1, v2, v3});
    // The first argument alternates between 0 and 1, in step with the two entries of textureNames.
    group.push_back(b.Material(static_cast<std::uint32_t>(i % 2), 0, quad));
    if (group.size() == 16) {
      lists.push_back(b.List(group));
      group.clear();
    }
  }
  if (!group.empty()) lists.push_back(b.List(group));
  b.List(lists);
  return b.Build();
}

ByteBuffer LargeChunkedTexture(std::uint32_t size, int seed) {
  return samples::BuildChunkedTexture(Chain(size, seed), 2, PatternIndex(1, 1, seed));
}

ByteBuffer LargeFlat8Texture(std::uint32_t size, int seed) {
  return samples::BuildFlat8(Chain(size, seed), PatternIndex(1, 1, seed));
}

ByteBuffer LargePcx(int width, int height, int seed) {
  samples::PixelRows rows(static_cast<std::size_t>(height), ByteBuffer(static_cast<std::size_t>(width)));
  // Diagonal bands of 4 x 4 blocks; the mask wraps the value so that it stays a valid index into
  // the 256 palette entries.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) rows[y][x] = static_cast<std::uint8_t>((x / 4 + y / 4 + seed) & 0xFF);
  return BuildSamplePcx(DistinctPalette(), rows);
}

TrackScale RealisticScale(int k) {
  // Out-of-range factors are pulled in rather than refused: 0 becomes 1 and 500 becomes 100. At
  // 100 there are 8000 textures and 8000 objects, still within the four digits of MemberName.
  k = std::clamp(k, 1, kMaxRealisticScale);
  TrackScale scale;
  scale.textures = 80 * k;
  scale.textureSizes = {64, 128, 256};
  scale.sprites = 40 * k;
  scale.objects = 80 * k;
  scale.objectPolygons = 300;
  return scale;
}

SampleTrack MakeLargeT2(const TrackScale& scale, const std::string& name) {
  SampleTrack track = MakeSampleT2(name);
  for (int i = 0; i < scale.textures; ++i)
    track.members.push_back({MemberName('t', i, ".mip"), LargeChunkedTexture(TextureSize(scale, i), i)});
  for (int i = 0; i < scale.sprites; ++i) {
    samples::SrbSprite sprite;
    sprite.rows = SpriteRows(64, i);
    track.members.push_back({MemberName('s', i, ".srb"), samples::BuildSrb(sprite)});
  }
  for (int i = 0; i < scale.objects; ++i)
    track.members.push_back({MemberName('o', i, ".3do"), LargeT2Object(scale.objectPolygons, i)});
  return track;
}

SampleTrack MakeLargeBlv2(const TrackScale& scale, const std::string& name) {
  SampleTrack track = MakeSampleBlv2(name);
  for (int i = 0; i < scale.textures; ++i)
    track.members.push_back({MemberName('t', i, ".mip"), LargeFlat8Texture(TextureSize(scale, i), i)});
  for (int i = 0; i < scale.sprites; ++i) {
    // One span per row of the round crown, as the span files of trees hold them.
    std::vector<SpanRecord> spans;
    for (int row = 0; row < 64; ++row) {
      // The span widens by one on each side down to row 31, then narrows again: row 0 covers only
      // column 127, rows 31 and 32 cover 96 to 158. Stored rows run from 96 to 159, so every
      // coordinate fits a byte.
      const int half = row < 32 ? row : 63 - row;
      spans.push_back({static_cast<std::uint8_t>(96 + row), static_cast<std::uint8_t>(127 - half),
                       static_cast<std::uint8_t>(127 + half), static_cast<std::uint8_t>(PatternIndex(row, i, i))});
    }
    track.members.push_back({MemberName('s', i, ".pmp"), samples::BuildPmp(spans)});
  }
  for (int i = 0; i < scale.objects; ++i)
    track.members.push_back({MemberName('o', i, ".3do"), LargeBlv2Object(scale.objectPolygons, i)});
  return track;
}

}  // namespace tc
