#include "samples/sample_track.h"

namespace tc {

void AddT2Pictures(SampleTrack& track) { (void)track; }

}  // namespace tc
