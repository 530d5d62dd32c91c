#include "platform/paths.h"
#include "platform/text.h"
#include "samples/sample_writer.h"

namespace tc {

namespace {

// A stand-in sky for the target track folder, in the BLV2 object layout: a header with a data
// size of one word, root offset 0, no names, then the data block's leading zero word.
// It exists only while the object translation does not yet write "horiz.3do" (which step 17
// copies over "sky.3do"); remove it together with this function once that translation is in.
SampleFile PreparedSky(const std::string& name) {
  ByteBuffer sky;
  PutU32(sky, 4);  // data size: the leading zero word
  PutU32(sky, 0);  // root offset
  PutU32(sky, 0);  // texture names
  PutU32(sky, 0);  // sprite names
  PutU32(sky, 0);  // object names
  PutU32(sky, 0);  // the data block
  return {std::string(kSampleTracksFolder) + kSepText + name + kSepText + "sky.3do", std::move(sky)};
}

}  // namespace

SampleTrack MakeSampleT2(const std::string& name) {
  SampleTrack track;
  track.folderName = name;
  track.archiveFileName = ToUpper(name) + ".DAT";
  AddT2Pictures(track);
  AddT2Textures(track);
  AddT2Sprites(track);
  AddT2Objects(track);
  AddT2Settings(track);
  AddT2Patches(track);
  track.gameFiles.push_back({kSampleBelvaneExe, ByteBuffer{'M', 'Z'}});
  track.gameFiles.push_back(PreparedSky(name));
  return track;
}

}  // namespace tc
