// Feeds arbitrary bytes to the track geometry reader and checks what it promises: a span only
// from a whole header, and a failed load keeps the last one.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "forward/track_geometry.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tc::Bytes bytes(data, size);

  tc::CTrackGeometry geometry;
  const bool loaded = geometry.LoadTrackFile(bytes);
  tc::fuzz::Require(loaded == (size >= tc::kTrackHeaderSize), "a file loads exactly when it holds a header");
  if (loaded) {
    tc::fuzz::Require(geometry.Span() == tc::LoadI32(data + tc::kTrackSpanOffset), "the span is the header's");
    volatile std::int32_t extent = tc::TrackExtentOf(*geometry.Span());
    (void)extent;
  } else {
    tc::fuzz::Require(!geometry.Span(), "a damaged file yields no span");
  }
  const auto before = geometry.Span();
  tc::fuzz::Require(!geometry.LoadTrackFile(bytes.first(std::min(size, tc::kTrackHeaderSize - 1))),
                    "a file shorter than its header does not load");
  tc::fuzz::Require(geometry.Span() == before, "a short file keeps the last span");
  return 0;
}
