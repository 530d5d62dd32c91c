#include "samples/sample_track.h"

namespace tc {

void AddT2Sprites(SampleTrack& track) { (void)track; }

}  // namespace tc
