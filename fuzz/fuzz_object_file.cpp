// Feeds arbitrary bytes to the 3D object reader of both programs (header, record walk, links,
// attributes and sections) and then to the writers that consume what it built: the forward
// translation of T2 objects, the rewriting of BLV2-layout objects and the reverse translation.
// The first byte chooses the track span and the writers' switches, the next four may give the
// span; the rest is the object file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "convert/converter_base.h"
#include "formats/object_file.h"
#include "forward/object_rewrite.h"
#include "forward/object_translation.h"
#include "fuzz/fuzz_palette.h"
#include "fuzz/fuzz_support.h"
#include "platform/user.h"
#include "reverse/reverse_objects.h"

namespace {

// Touches every node, vertex and record byte the reader linked, so a dangling link shows.
void WalkModel(const tc::CObjectFile& object) {
  std::uint64_t sum = 0;
  for (const tc::CObjectNode* node : object.nodes) {
    for (const tc::CObjectNode* child : node->children) sum += child->code;
    for (const tc::CObjectVertex* v : node->vertices) sum += static_cast<std::uint32_t>(v->x);
    if (!node->record.empty()) sum += node->record[node->record.size() - 1];
    if (node->sectionInfo) sum += node->sectionInfo->code;
  }
  volatile std::uint64_t sink = sum;
  (void)sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const tc::CPaletteMatcher forwardMatcher = tc::fuzz::MadeUpMatcher(tc::Flavour::Forward);
  static const tc::CPaletteMatcher reverseMatcher = tc::fuzz::MadeUpMatcher(tc::Flavour::Reverse);
  static tc::CSilentNotifier notifier;

  tc::fuzz::CFuzzParts in(tc::Bytes(data, size));
  const std::uint8_t choice = in.Byte();
  std::uint32_t spanBits = 0;
  for (int i = 0; i < 4; ++i) spanBits |= std::uint32_t{in.Byte()} << (8 * i);
  const tc::Bytes bytes = in.Rest();
  // No geometry, the sample's span, or any 32-bit span a ".trk" file may hold.
  std::optional<std::int32_t> span;
  if ((choice & 3) == 1) span = 0x80000;
  if ((choice & 3) >= 2) span = static_cast<std::int32_t>(spanBits);
  const bool peopleTextures = (choice & 4) != 0;
  const bool convertTrees = (choice & 8) != 0;
  // Track objects are named after the archive, which changes how horizons and sections are told.
  const char* const name = (choice & 16) ? "fuzz.3do" : "horiz.3do";

  {
    tc::CConverterBase converter(tc::Flavour::Forward, tc::ConverterServices{&notifier, nullptr, nullptr});
    converter.trackName = "fuzz";
    converter.archiveName = "fuzz";
    tc::CObjectFile object(tc::Flavour::Forward);
    object.ReadHeader(bytes, name, &converter);
    object.SetTrackGeometry(span);
    if (object.Prepare()) {
      WalkModel(object);
      const tc::ObjectWriteOptions options{&forwardMatcher, peopleTextures};
      if (object.layout == tc::ObjectLayout::Blv2)
        tc::WriteRewritten(object, name, options);
      else
        tc::WriteTranslated(object, name, options);
    }
  }
  {
    tc::CConverterBase converter(tc::Flavour::Reverse, tc::ConverterServices{&notifier, nullptr, nullptr});
    converter.trackName = "fuzz";
    converter.archiveName = "fuzz";
    tc::CObjectFile object(tc::Flavour::Reverse);
    object.ReadHeader(bytes, name, &converter);
    object.SetTrackGeometry(span);
    if (object.Prepare()) {
      WalkModel(object);
      (void)tc::WriteReverse(object, "reverse.3do", convertTrees, {&reverseMatcher});
    }
  }
  return 0;
}
