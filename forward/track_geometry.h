// The track geometry file (".trk"): the converter reads only its span, the track's length in the
// units of the track objects' section distances. It sizes the racing-line files and the section
// lookup tables of the track's own objects.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/bytes.h"

namespace tc {

inline constexpr std::size_t kTrackHeaderSize = 28;
inline constexpr std::size_t kTrackSpanOffset = 8;

class CTrackGeometry {
 public:
  // Takes a copy of the whole file. False when it is shorter than its 28-byte header; the
  // geometry then keeps what it had (a damaged file never yields an invented span).
  bool LoadTrackFile(Bytes file);

  // The span of the last file loaded; none until a file has been loaded.
  std::optional<std::int32_t> Span() const { return span_; }
  Bytes Image() const { return image_; }

 private:
  ByteBuffer image_;
  std::optional<std::int32_t> span_;
};

// The record count of every racing-line file: the span's high 16 bits (shifted with sign) + 2.
constexpr std::int32_t TrackExtentOf(std::int32_t span) { return (span >> 16) + 2; }

}  // namespace tc
