// Feeds arbitrary bytes to the track geometry reader, through a file as the driver reads it, and
// checks what it promises: a span only from a whole header, and a failed load keeps the last one.
#include <cstddef>
#include <cstdint>
#include <string>

#include "forward/track_geometry.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = tc::fuzz::ScratchPath("track.trk");
  const tc::Bytes bytes(data, size);
  tc::fuzz::PutScratchFile(path, bytes);

  tc::CTrackGeometry geometry;
  const bool loaded = geometry.LoadTrackFile(path);
  tc::fuzz::Require(loaded == (size >= tc::kTrackHeaderSize), "a file loads exactly when it holds a header");
  if (loaded) {
    tc::fuzz::Require(geometry.Span() == tc::LoadI32(data + tc::kTrackSpanOffset), "the span is the header's");
    volatile std::int32_t extent = tc::TrackExtentOf(*geometry.Span());
    (void)extent;
  } else {
    tc::fuzz::Require(!geometry.Span(), "a damaged file yields no span");
  }
  const auto before = geometry.Span();
  tc::fuzz::Require(!geometry.LoadTrackFile(path + ".missing"), "a missing file does not load");
  tc::fuzz::Require(geometry.Span() == before, "a missing file keeps the last span");
  return 0;
}
