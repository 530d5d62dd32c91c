#include "forward/track_geometry.h"

namespace tc {

bool CTrackGeometry::LoadTrackFile(Bytes file) {
  // A file shorter than its header is damaged; it is not used, so no span is taken from it.
  if (file.size() < kTrackHeaderSize) return false;
  image_.assign(file.begin(), file.end());
  span_ = LoadI32(image_.data() + kTrackSpanOffset);
  return true;
}

}  // namespace tc
