// The sample's patch folder: the track's patch archives (textures for both texture options and
// people/tree textures) and loose patch files under their patch extensions.
#include <string>

#include "platform/text.h"
#include "samples/builders/texture_builder.h"
#include "samples/sample_track.h"

namespace tc {

namespace {

samples::Level8 Checks(std::uint32_t size, std::uint8_t a, std::uint8_t b) {
  return samples::PatternLevel(size, size,
                               [=](std::uint32_t x, std::uint32_t y) { return ((x / 4 + y / 4) % 2) ? a : b; });
}

ByteBuffer Flat8(std::uint8_t a, std::uint8_t b) { return samples::BuildFlat8({Checks(16, a, b), Checks(8, a, b)}); }

ByteBuffer Flat4(std::uint8_t a, std::uint8_t b) {
  samples::Level4 large{Checks(16, a % 16, b % 16), {}};
  samples::Level4 small{Checks(8, a % 16, b % 16), {}};
  for (std::uint16_t i = 0; i < 16; ++i) {
    large.colours[i] = static_cast<std::uint16_t>(i * 0x1082);
    small.colours[i] = large.colours[i];
  }
  return samples::BuildFlat4({large, small});
}

ByteBuffer TextBytes(const std::string& text) { return ByteBuffer(text.begin(), text.end()); }

}  // namespace

void AddT2Patches(SampleTrack& track) {
  const std::string name = ToLower(track.folderName);
  // ".!" marks a texture whose name the merge turns into ".m...".
  track.patchFiles.push_back(
      {name + ".zad", BuildSampleArchive({{"wall.!ip", Flat8(20, 40)}, {"barrier.mip", Flat8(60, 80)}})});
  track.patchFiles.push_back(
      {name + ".zar", BuildSampleArchive({{"wall.!i4", Flat4(2, 9)}, {"barrier.mi4", Flat4(5, 12)}})});
  track.patchFiles.push_back({name + ".zcd", BuildSampleArchive({{"crowd.mip", Flat8(100, 120)}})});
  track.patchFiles.push_back({name + ".zcr", BuildSampleArchive({{"crowd.mi4", Flat4(7, 14)}})});
  track.patchFiles.push_back({name + ".ttt", TextBytes("TTYPE 1\r\nLENGT 2350\r\nBLAP  21000\r\nLAPS  120\r\n")});
  track.patchFiles.push_back({name + ".trs", TextBytes("FASTN Patch_Holder\r\nFASTT 20500\r\n")});
  ByteBuffer pass;
  PutU32(pass, 1);
  PutI32(pass, 80000);
  PutI32(pass, 0);
  PutI32(pass, 120000);
  track.patchFiles.push_back({name + ".lp1", pass});
  // Another track's patch, which the installer must not take.
  track.patchFiles.push_back({name + "x.ttt", TextBytes("TTYPE 0\r\n")});
}

}  // namespace tc
