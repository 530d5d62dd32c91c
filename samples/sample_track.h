// Synthetic sample tracks of both games, built in code: used by the demo, the tests and the
// benchmarks. A sample is a list of archive members and loose files; each kind of member is
// contributed by the builder of its format.
#pragma once

#include <string>
#include <vector>

#include "formats/palette_matcher.h"
#include "platform/bytes.h"

namespace tc {

struct SampleFile {
  std::string name;  // archive member name, or a path relative to its folder
  ByteBuffer bytes;
  bool readOnly = false;
};

struct SampleTrack {
  std::string folderName;              // the track folder as on disk (mixed case)
  std::string archiveFileName;         // the archive's file name as on disk
  std::vector<SampleFile> members;     // the track archive's members, in directory order
  std::vector<SampleFile> trackFiles;  // loose files of the track folder
  std::vector<SampleFile> gameFiles;   // files of the target game folder (executable, calendar)
  std::vector<SampleFile> patchFiles;  // files of the patch folder
};

// The archive image of the members, in order (sample_writer.cpp).
ByteBuffer BuildSampleArchive(const std::vector<SampleFile>& members);
// The samples' pictures (sample_pictures.cpp): an 8-bit PCX of the rows with the palette, and an
// STP of the rows (index 0 see-through).
ByteBuffer BuildSamplePcx(const Palette& palette, const std::vector<ByteBuffer>& rows);
ByteBuffer BuildSampleStp(int width, int height, const std::vector<ByteBuffer>& rows);

// Contributions to the sample Tarrock 2 track, one per kind of member.
void AddT2Pictures(SampleTrack& track);  // sunny.pcx, trkshot.pcx
void AddT2Textures(SampleTrack& track);  // chunked .mip, 4-bit .mi4
void AddT2Sprites(SampleTrack& track);   // .srb of both layouts
void AddT2Objects(SampleTrack& track);   // .3do of every kind, .3dr, .trk
void AddT2Settings(SampleTrack& track);  // settings text, records.txt, racing lines
void AddT2Patches(SampleTrack& track);   // patch archives and loose patch files

}  // namespace tc
