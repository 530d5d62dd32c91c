// Large generated inputs for the benchmarks: the sample tracks of both games scaled up with many
// more members of every kind, and single large textures, objects and archives. Everything is built
// in code with the fixture builders; the sizes are chosen in one place (TrackScale).
#pragma once

#include <cstdint>
#include <string>

#include "platform/bytes.h"
#include "samples/sample_track.h"
#include "samples/sample_writer.h"

namespace tc::bench {

// How much bigger than the sample a generated track is.
struct TrackScale {
  int textures = 160;        // extra textures of 128 x 128 (with their smaller levels)
  int sprites = 80;          // extra sprites of 64 x 64
  int objects = 160;         // extra scenery objects
  int objectPolygons = 300;  // textured polygons per extra object
};

// The sample Tarrock 2 track with the extra members (archive members in directory order).
SampleTrack MakeLargeT2(const TrackScale& scale = {});
// The sample Belvane track with the extra members.
SampleTrack MakeLargeBlv2(const TrackScale& scale = {});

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

// A fresh temporary folder below $TMPDIR, removed with everything in it by the destructor.
class CBenchFolder {
 public:
  CBenchFolder();
  ~CBenchFolder();
  CBenchFolder(const CBenchFolder&) = delete;
  CBenchFolder& operator=(const CBenchFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Removes a folder and everything in it (for clearing a target between runs).
void RemoveTree(const std::string& path);

// The peak resident memory of the process so far, in MiB (the benchmarks run one family per
// process in scripts/bench, so it is that family's peak).
double PeakMemoryMiB();

}  // namespace tc::bench
