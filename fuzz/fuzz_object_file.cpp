// Feeds arbitrary bytes to the 3D object reader of both programs: header, record walk, links,
// attributes and sections.
#include <cstddef>
#include <cstdint>

#include "formats/object_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (tc::Flavour flavour : {tc::Flavour::Forward, tc::Flavour::Reverse}) {
    tc::CObjectFile object(flavour);
    object.ReadHeader(tc::Bytes(data, size), "fuzz.3do", nullptr);
    object.SetTrackGeometry(0x80000);
    if (!object.Prepare()) continue;
    std::uint64_t sum = 0;
    for (const tc::CObjectNode* node : object.nodes) {
      for (const tc::CObjectNode* child : node->children) sum += child->code;
      for (const tc::CObjectVertex* v : node->vertices) sum += static_cast<std::uint32_t>(v->x);
      if (!node->record.empty()) sum += node->record[node->record.size() - 1];
    }
    volatile std::uint64_t sink = sum;
    (void)sink;
  }
  return 0;
}
