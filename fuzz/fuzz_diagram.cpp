// Feeds arbitrary bytes to the diagram builder of the reverse program: a track diagram (STP
// records) drawn into a PCX picture that keeps an existing picture's palette. The first byte is
// the colour, then comes the existing picture as one part, then the diagram.
#include <cstddef>
#include <cstdint>

#include "formats/image_files.h"
#include "fuzz/fuzz_support.h"
#include "reverse/reverse_converter_diagram.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tc::fuzz::CFuzzParts in(tc::Bytes(data, size));
  const std::uint8_t colour = in.Byte();
  const tc::Bytes picture = in.Part();
  const tc::Bytes diagram = in.Rest();
  const auto pcx = tc::BuildDiagramPcx(diagram, picture, colour);
  if (!pcx) return 0;
  // What is built is a whole picture: it decodes, and its pixels are the diagram's colour or 0.
  tc::PcxImage image;
  tc::fuzz::Require(tc::DecodePcx(*pcx, image), "a built diagram decodes as a PCX picture");
  for (const std::uint8_t p : image.pixels)
    tc::fuzz::Require(p == 0 || p == colour, "a built diagram holds only its colour and the background");
  return 0;
}
