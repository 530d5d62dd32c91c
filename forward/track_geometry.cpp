#include "forward/track_geometry.h"

#include "platform/file.h"

namespace tc {

bool CTrackGeometry::LoadTrackFile(const std::string& path) {
  ByteBuffer bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  // A file shorter than its header is damaged; it is not used, so no span is taken from it.
  if (bytes.size() < kTrackHeaderSize) return false;
  image_ = std::move(bytes);
  span_ = LoadI32(image_.data() + kTrackSpanOffset);
  return true;
}

}  // namespace tc
