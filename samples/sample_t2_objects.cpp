#include "samples/sample_track.h"

namespace tc {

void AddT2Objects(SampleTrack& track) { (void)track; }

}  // namespace tc
