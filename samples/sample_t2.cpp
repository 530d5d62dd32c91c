/*
 * Builds one sample track by passing it through the contributors in turn; folderName is set first
 * because several of them derive file names from it.
 */
#include "platform/text.h"
#include "samples/sample_writer.h"

namespace tc {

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
  return track;
}

}  // namespace tc
