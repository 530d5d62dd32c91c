// BuildStpFromPcx: the Belvane track screenshots, drawn from a Tarrock 2 track picture.
#include <algorithm>

#include "formats/image_files.h"
#include "platform/text.h"

namespace tc {

namespace {

// A blank stretch: as many 63-pixel runs of colour 0 as fit, then one run for the rest.
void PutBlank(ByteBuffer& out, int pixels) {
  for (; pixels >= kStpLongestRun; pixels -= kStpLongestRun) PutStpRun(out, kStpLongestRun, 0);
  if (pixels > 0) PutStpRun(out, pixels, 0);
}

// Every colour becomes the nearest entry among 64-254 of the picture's own palette.
void PrepareScreenshotMatcher(CPaletteMatcher& matcher, Bytes pcx) {
  matcher.SetSourcePalette(pcx, PaletteKind::Tarrock);
  matcher.SetTargetPalette(pcx, PaletteKind::Tarrock, true);
  matcher.MapToRange(64, 255);
}

// One emitted row: left margin, the decoded runs (each `scale` times), blank to the width.
void PutPictureRow(ByteBuffer& out, const std::vector<PcxRun>& runs, const StpFrame& frame,
                   const CPaletteMatcher& matcher) {
  PutBlank(out, frame.left);
  int written = std::max(frame.left, 0);
  for (const auto& run : runs) {
    for (int k = 0; k < frame.scale; ++k) PutStpRun(out, run.count, matcher.MapIndex(run.value));
    written += run.count * frame.scale;
  }
  if (frame.width - written > 0) PutBlank(out, frame.width - written);
}

}  // namespace

std::optional<ByteBuffer> BuildStpFromPcx(Bytes pcx, const StpFrame& frame, CDiagnostics* notes,
                                          std::string_view name) {
  PcxHeader header;
  if (!ReadPcxHeader(pcx, header) || pcx.size() < kPcxHeaderSize + kPcxPaletteSize) {
    if (notes) notes->Cut(name, Format("%zu bytes, too short for a picture with a palette", pcx.size()));
    return std::nullopt;
  }
  if (header.bitsPerPixel != 8) {
    if (notes) notes->Cut(name, Format("a %d-bit picture, not 8-bit", header.bitsPerPixel));
    return std::nullopt;
  }
  CPaletteMatcher matcher(Flavour::Forward);
  PrepareScreenshotMatcher(matcher, pcx);

  ByteBuffer stp;
  PutStpHeader(stp, frame.width, frame.height);
  int rows = 0;
  for (; rows < frame.top; ++rows) PutBlank(stp, frame.width);

  // A truncated picture is cut after its last scan line that has data, and a picture whose
  // lines hold no pixels has none to draw; the frame is then completed with blank rows.
  CPcxLineDecoder decoder(pcx);
  std::vector<PcxRun> runs;
  const int lines = header.bytesPerLine > 0 ? header.Height() : 0;
  for (int line = 0; line < lines; ++line) {
    if (decoder.AtEnd()) {
      if (notes) notes->Cut(name, Format("scan lines end after %d of %d lines", line, lines), decoder.Position());
      break;
    }
    const std::size_t start = decoder.Position();
    for (int k = 0; k < frame.scale; ++k) {
      decoder.Rewind(start);
      decoder.DecodeLine(header.bytesPerLine, runs);
      PutPictureRow(stp, runs, frame, matcher);
      ++rows;
    }
  }
  for (; rows < frame.height; ++rows) PutBlank(stp, frame.width);
  return stp;
}

}  // namespace tc
