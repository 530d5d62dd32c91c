// The sample tracks of both games scaled up with many more members of every kind, for measuring
// how a conversion grows with the size of a track: `trackconv sample ... --scale K` writes them,
// and the benchmarks build on the same generators. Everything is deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "samples/sample_blv2.h"
#include "samples/sample_track.h"
#include "samples/sample_writer.h"

namespace tc {

// How much bigger than the sample a generated track is.
struct TrackScale {
  int textures = 160;                               // extra textures (with all their smaller levels)
  std::vector<std::uint32_t> textureSizes = {128};  // their sizes in pixels, taken in turn
  int sprites = 80;                                 // extra sprites of 64 x 64
  int objects = 160;                                // extra scenery objects
  int objectPolygons = 300;                         // textured polygons per extra object
};

// The largest factor of RealisticScale: member names hold four digits per kind.
inline constexpr int kMaxRealisticScale = 100;

// K times a track of realistic make-up: per K, 80 textures of 64 to 256 pixels with all their
// levels, 40 sprites and 80 objects of 300 polygons, about 6 MB of archive (K from 1 to
// kMaxRealisticScale).
TrackScale RealisticScale(int k);

// The sample Tarrock 2 track with the extra members (archive members in directory order).
SampleTrack MakeLargeT2(const TrackScale& scale = {}, const std::string& name = kSampleT2TrackName);
// The sample Belvane track with the extra members.
SampleTrack MakeLargeBlv2(const TrackScale& scale = {}, const std::string& name = kSampleBlv2TrackName);

// A T2 scenery object of `polygons` textured quadrilaterals under materials, in lists of 16.
ByteBuffer LargeT2Object(int polygons, int seed = 0);
// The same shape in the BLV2 layout.
ByteBuffer LargeBlv2Object(int polygons, int seed = 0);
// A chunked 8-bit texture of size x size pixels and its levels down to 8 x 8.
ByteBuffer LargeChunkedTexture(std::uint32_t size, int seed = 0);
// A flat 8-bit Belvane texture of size x size pixels and its levels down to 8 x 8.
ByteBuffer LargeFlat8Texture(std::uint32_t size, int seed = 0);
// A PCX picture of the size whose palette has 256 distinct colours.
ByteBuffer LargePcx(int width, int height, int seed = 0);

}  // namespace tc
