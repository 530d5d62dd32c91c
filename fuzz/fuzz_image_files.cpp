// Feeds arbitrary bytes to the picture and sprite readers: PCX decoding, the screenshot builder,
// the STP reader, and both programs' sprite writers for every kind of source.
#include <cstddef>
#include <cstdint>

#include "formats/image_files.h"
#include "formats/sprite_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tc::Bytes bytes(data, size);
  tc::PcxImage pcx;
  (void)tc::DecodePcx(bytes, pcx);
  (void)tc::BuildStpFromPcx(bytes, {250, 110, 640, 480, 2});
  tc::StpImage image;
  (void)tc::DecodeStp(bytes, image);

  tc::CSpriteFile forward(tc::Flavour::Forward);
  forward.Attach(bytes, "tree.srb");
  (void)forward.BuildPmp();
  (void)forward.ScaledSize();
  for (const char* name : {"tree.pmp", "tree.pm4", "tree.p16"}) {
    tc::CSpriteFile reverse(tc::Flavour::Reverse);
    reverse.Attach(bytes, name);
    (void)reverse.BuildSrb(static_cast<std::int32_t>(size));
  }
  return 0;
}
