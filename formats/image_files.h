// Pictures of both games: PCX pictures (header, run-length scan lines, the palette in the last
// 768 bytes) and STP pictures (run-length records after an 8-byte header), and BuildStpFromPcx, which
// makes the Belvane track screenshots from a Tarrock 2 track picture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/diagnostics.h"
#include "formats/image_files_encode.h"
#include "formats/palette_matcher.h"
#include "platform/bytes.h"

namespace tc {

struct PcxHeader {
  std::uint8_t manufacturer = 0;
  std::uint8_t version = 0;
  std::uint8_t encoding = 0;
  std::uint8_t bitsPerPixel = 0;
  int xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  std::uint8_t planes = 0;
  int bytesPerLine = 0;

  // Picture size from the window; 0 when the window is empty.
  int Width() const { return xmax >= xmin ? xmax - xmin + 1 : 0; }
  int Height() const { return ymax >= ymin ? ymax - ymin + 1 : 0; }
};

// False when the bytes are shorter than a header.
bool ReadPcxHeader(Bytes file, PcxHeader& header);
// The palette at the end of the file, located by position (the marker byte before it is not
// examined); false when the file is too short to hold a header and a palette.
bool ReadPcxPalette(Bytes file, Palette& palette);

// One decoded run of a scan line: `count` pixels of `value`.
struct PcxRun {
  int count = 0;
  std::uint8_t value = 0;
};

// Run-length decoder over the scan lines. A byte above 0xC0 is a run of (byte & 0x3F) pixels of
// the next byte; any other byte, 0xC0 included, is one pixel.
class CPcxLineDecoder {
 public:
  explicit CPcxLineDecoder(Bytes file);
  // Decodes runs until at least `pixels` pixels were produced (the last run may go beyond).
  // False when the scan-line data ends first; the runs decoded until then are kept.
  bool DecodeLine(int pixels, std::vector<PcxRun>& runs);
  std::size_t Position() const { return lines_.Pos(); }
  void Rewind(std::size_t position) { lines_.Seek(position); }
  bool AtEnd() const { return lines_.Left() == 0; }

 private:
  ByteCursor lines_;  // the file up to where the palette begins, from the first scan line
};

// A whole 8-bit picture: Width() × Height() indices, row after row.
struct PcxImage {
  PcxHeader header;
  int width = 0;
  int height = 0;
  ByteBuffer pixels;
  Palette palette{};
  bool complete = false;  // false when the scan lines ended before the last row
};

// False when the bytes are no 8-bit, one-plane picture with a palette. Rows missing from a
// truncated picture stay 0 and `complete` is false.
bool DecodePcx(Bytes file, PcxImage& image);

struct StpRecord {
  enum class Kind { Skip, Run, Literal };
  Kind kind = Kind::Skip;
  int count = 0;
  std::uint8_t colour = 0;  // Run: the colour
  Bytes literal;            // Literal: the `count` indices
};

// Walks the records of an STP picture, never past its bytes.
class CStpReader {
 public:
  explicit CStpReader(Bytes file);
  bool HasHeader() const { return file_.size() >= kStpHeaderSize; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The next record; false at the end of the bytes, or at a record cut short by the end of
  // the bytes (then Damaged() is true).
  bool Next(StpRecord& record);
  bool Damaged() const { return damaged_; }

 private:
  Bytes file_;
  ByteCursor records_;
  int width_ = 0;
  int height_ = 0;
  bool damaged_ = false;
};

// A decoded STP picture: Width × Height indices, 0 for skipped (transparent) pixels.
struct StpImage {
  int width = 0;
  int height = 0;
  ByteBuffer pixels;
  std::size_t pixelCount = 0;  // pixels the records describe, inside the frame or not
  bool damaged = false;        // a record was cut short
};

// False when the bytes are shorter than the header or the frame holds more pixels than the
// records could describe. Pixels beyond the frame are counted but dropped.
bool DecodeStp(Bytes file, StpImage& image);

// The screenshot frame: a `width` × `height` canvas with the picture's top-left corner at
// (left, top), each source pixel drawn as scale × scale.
struct StpFrame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int scale = 1;
};

// The STP picture of an 8-bit PCX, built in memory; nothing when the bytes are no 8-bit picture.
// `notes`, when given, hears why a picture gave no STP and where a truncated one was cut.
std::optional<ByteBuffer> BuildStpFromPcx(Bytes pcx, const StpFrame& frame, CDiagnostics* notes = nullptr,
                                          std::string_view name = {});

}  // namespace tc
