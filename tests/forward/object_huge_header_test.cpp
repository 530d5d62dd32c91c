// 3D objects whose header, section and count fields hold the largest values their fields can:
// the reader and every writer of both programs must end, read only the bytes present, and write
// nothing larger than the output cap of the member.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "convert/converter_base.h"
#include "formats/object_file.h"
#include "forward/object_rewrite.h"
#include "forward/object_translation.h"
#include "platform/checked.h"
#include "platform/user.h"
#include "reverse/reverse_objects.h"
#include "tests/support/object_builder.h"

namespace tc {
namespace {

using test::CBlv2ObjectBuilder;
using test::CT2ObjectBuilder;

// Reads, prepares and writes the object with each program's writer; the largest file made.
std::uintmax_t ConvertBothWays(const ByteBuffer& file) {
  // The result stays 0 when neither program makes a file, which the caller uses to tell a working
  // fixture from one that is refused.
  CSilentNotifier notifier;
  std::uintmax_t largest = 0;
  auto measure = [&](const ObjectResult& result) {
    for (const ObjectResult::File* made : result.Files())
      largest = std::max<std::uintmax_t>(largest, made->bytes.size());
  };
  // Both programs get the same bytes, but each pass has its own converter and object, so nothing
  // read by the first reaches the second.
  for (const Flavour flavour : {Flavour::Forward, Flavour::Reverse}) {
    CConverterBase converter(flavour, ConverterServices{&notifier, nullptr, nullptr});
    converter.trackName = converter.archiveName = "brambel";
    CObjectFile object(flavour);
    object.ReadHeader(file, "brambel.3do", &converter);
    object.SetTrackGeometry(0x80000);
    // A refused object adds nothing to the maximum, and the other program still gets its turn.
    if (!object.Prepare()) continue;
    const std::string name = flavour == Flavour::Forward ? "forward.3do" : "reverse.3do";
    // The reverse program has one writer for either layout. The forward one depends on the layout
    // found while reading: BLV2 objects are rewritten, the others translated.
    if (flavour == Flavour::Reverse)
      measure(WriteReverse(object, name, true));
    else if (object.layout == ObjectLayout::Blv2)
      measure(WriteRewritten(object, name).result);
    else
      measure(WriteTranslated(object, name).result);
  }
  return largest;
}

// A 32-bit field to overwrite, with its offset in bytes from the start of the file, not of its
// record.
struct Field {
  const char* what;
  std::size_t offset;
};

// Builds one small valid object per layout, then overwrites a single field at a time in a fresh
// copy, so each failure belongs to the field and value named in the trace.
TEST(ObjectHugeHeaders, EveryFieldAtItsLargestValuesEndsWithinTheCap) {
  CT2ObjectBuilder t2;
  const int v0 = t2.Vertex(0, 0, 0), v1 = t2.Vertex(100, 0, 0), v2 = t2.Vertex(0, 100, 0);
  const int poly = t2.Polygon(1, 7, {v0, v1, v2}, {{0, 0}, {8, 0}, {0, 8}});
  const int mat = t2.Material(poly, 1, "grass");
  const int values = t2.ValueList({1, 2, 3, 4, 5});
  const int counted = t2.Counted(mat, {1, 2});
  const int sw = t2.Switch(v0, {{10, counted}, {20, values}});
  const int list = t2.List({sw, mat});
  const ByteBuffer t2File = t2.Build();
  // Offsets inside T2 records are odd, such as 5 for a list count, so these fields are not
  // aligned. FileOffsetOf turns a builder's record number into a file position.
  const std::vector<Field> t2Fields = {
      {"file size", 8},
      {"vertex section size", 20},
      {"polygon mode", t2.FileOffsetOf(poly) + 5},
      {"polygon corner count", t2.FileOffsetOf(poly) + 13},
      {"polygon first corner", t2.FileOffsetOf(poly) + 17},
      {"material kind", t2.FileOffsetOf(mat) + 9},
      {"material texture name", t2.FileOffsetOf(mat) + 13},
      {"value list count", t2.FileOffsetOf(values) + 5},
      {"counted count", t2.FileOffsetOf(counted) + 9},
      {"switch count", t2.FileOffsetOf(sw) + 17},
      {"list count", t2.FileOffsetOf(list) + 5},
      {"list first entry", t2.FileOffsetOf(list) + 9},
  };

  CBlv2ObjectBuilder blv2;
  blv2.textureNames = {"grass"};
  const std::uint32_t b0 = blv2.Vertex(0, 0, 0), b1 = blv2.Vertex(100, 0, 0), b2 = blv2.Vertex(0, 100, 0);
  const std::uint32_t bpoly = blv2.TexturedPolygon(0, 7, {b0, b1, b2});
  const std::uint32_t bmat = blv2.Material(0, 3, bpoly);
  const std::uint32_t blist = blv2.List({bmat, bpoly});
  const ByteBuffer blv2File = blv2.Build();
  const std::size_t data = blv2.DataStart();
  // The first five fields are the header words. Record offsets count from the start of the data
  // block, so DataStart is added to them; the list count, for instance, follows the four-byte code
  // at data + blist + 4.
  const std::vector<Field> blv2Fields = {
      {"data size", 0},
      {"root offset", 4},
      {"texture name count", 8},
      {"sprite name count", 12},
      {"object name count", 16},
      {"polygon vertex count", data + bpoly + 12},
      {"material texture", data + bmat + 4},
      {"list count", data + blist + 4},
      {"list first entry", data + blist + 8},
  };

  struct Layout {
    const char* what;
    const ByteBuffer* file;
    const std::vector<Field>* fields;
  };
  for (const Layout& layout : {Layout{"T2", &t2File, &t2Fields}, Layout{"BLV2", &blv2File, &blv2Fields}}) {
    // Without this check a fixture that never converts would return 0 and pass every size
    // comparison below.
    ASSERT_GT(ConvertBothWays(*layout.file), 0u) << layout.what;  // the fixture itself converts
    for (const Field& field : *layout.fields) {
      // StoreU32 writes four bytes, so a field closer than that to the end would be written
      // outside the buffer.
      ASSERT_LE(field.offset + 4, layout.file->size()) << field.what;
      // Read as signed, these are -1, the lowest value, the highest value, and 0x40000000, which
      // wraps to 0 in 32 bits when multiplied by a four-byte entry size.
      for (const std::uint32_t value : {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 0x40000000u}) {
        SCOPED_TRACE(std::string(layout.what) + " " + field.what + " = " + std::to_string(value));
        ByteBuffer file = *layout.file;
        StoreU32(file.data() + field.offset, value);
        EXPECT_LE(ConvertBothWays(file), OutputCapFor(file.size()));
      }
    }
  }
}

}  // namespace
}  // namespace tc
