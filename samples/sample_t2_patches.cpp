#include "samples/sample_track.h"

namespace tc {

void AddT2Patches(SampleTrack& track) { (void)track; }

}  // namespace tc
