// Feeds arbitrary bytes to the picture readers: the PCX header, palette and scan-line decoder, the
// STP record reader and decoder, and the screenshot builder. The first byte
// chooses the screenshot frame: one of the two the forward driver draws, or a small one of the
// input's choosing with an odd corner and scale.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/image_files.h"
#include "fuzz/fuzz_support.h"

namespace {

tc::StpFrame ChooseFrame(tc::fuzz::CFuzzParts& in) {
  const std::uint8_t choice = in.Byte();
  if (choice % 3 == 0) return {136, 30, 320, 240, 1};
  if (choice % 3 == 1) return {250, 110, 640, 480, 2};
  const int left = static_cast<int>(in.Byte()) - 64;
  const int top = static_cast<int>(in.Byte()) - 64;
  const int width = in.Byte();
  const int height = in.Byte();
  const int scale = in.Byte() % 4;  // 0 too: no caller draws it, and it must not break the builder
  return {left, top, width, height, scale};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tc::fuzz::CFuzzParts in(tc::Bytes(data, size));
  const tc::StpFrame frame = ChooseFrame(in);
  const tc::Bytes bytes = in.Rest();

  tc::PcxImage pcx;
  if (tc::DecodePcx(bytes, pcx))
    tc::fuzz::Require(pcx.pixels.size() == std::size_t(pcx.width) * std::size_t(pcx.height),
                      "a decoded PCX holds width x height pixels");

  tc::StpImage stp;
  if (tc::DecodeStp(bytes, stp))
    tc::fuzz::Require(stp.pixels.size() == std::size_t(stp.width) * std::size_t(stp.height),
                      "a decoded STP holds width x height pixels");

  // The screenshot builder as the driver calls it; what it builds must read back as a whole STP
  // picture of the frame's size.
  if (const auto built = tc::BuildStpFromPcx(bytes, frame)) {
    tc::StpImage back;
    tc::fuzz::Require(tc::DecodeStp(*built, back) && !back.damaged, "a built STP reads back whole");
    tc::fuzz::Require(back.width == frame.width && back.height == frame.height, "a built STP has the frame's size");
  }
  return 0;
}
