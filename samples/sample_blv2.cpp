#include "samples/sample_blv2.h"

#include "platform/text.h"

namespace tc {

SampleTrack MakeSampleBlv2(const std::string& name) {
  SampleTrack track;
  track.folderName = name;
  track.archiveFileName = ToUpper(name) + ".DAT";
  const std::string lower = ToLower(name);
  AddBlv2Objects(track, lower);  // the track's own file first, as the game's tools store it
  AddBlv2Pictures(track);
  AddBlv2Textures(track);
  AddBlv2Sprites(track);
  AddBlv2Settings(track, lower);
  track.gameFiles.push_back({kSampleTarrockExe, ByteBuffer{'M', 'Z'}});
  return track;
}

}  // namespace tc
