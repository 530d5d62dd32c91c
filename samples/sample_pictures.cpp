/*
 * Encodes sample pictures: PCX rows go straight to the encoder with default header fields, STP
 * rows are first joined into one buffer.
 */
#include "formats/image_files_encode.h"
#include "samples/sample_track.h"

namespace tc {

ByteBuffer BuildSamplePcx(const Palette& palette, const std::vector<ByteBuffer>& rows) {
  return EncodePcx(PcxHeaderFields{}, rows, palette);
}

ByteBuffer BuildSampleStp(int width, int height, const std::vector<ByteBuffer>& rows) {
  ByteBuffer pixels;
  for (const auto& row : rows) PutBytes(pixels, row);
  return EncodeStp(width, height, pixels);
}

}  // namespace tc
