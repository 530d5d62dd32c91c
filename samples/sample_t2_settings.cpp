#include "samples/sample_track.h"

namespace tc {

void AddT2Settings(SampleTrack& track) { (void)track; }

}  // namespace tc
