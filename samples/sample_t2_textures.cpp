#include "samples/sample_track.h"

namespace tc {

void AddT2Textures(SampleTrack& track) { (void)track; }

}  // namespace tc
