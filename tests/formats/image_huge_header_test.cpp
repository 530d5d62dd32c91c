// Pictures and sprites whose header fields hold the largest values their fields can: every
// reader and writer of both programs must end, refuse a size its bytes could not fill, and build
// nothing larger than the output cap of the member.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/image_files.h"
#include "formats/sprite_file.h"
#include "platform/checked.h"
#include "tests/support/image_builders.h"

namespace tc {
namespace {

using test::PixelRows;

// The value is cut to the field's width, and a width other than 1, 2 or 4 leaves the file as it
// was. The offset is not checked here: the whole field must lie inside the buffer.
void StoreField(ByteBuffer& file, std::size_t offset, std::size_t width, std::uint32_t value) {
  if (width == 1) file[offset] = static_cast<std::uint8_t>(value);
  if (width == 2) StoreU16(file.data() + offset, static_cast<std::uint16_t>(value));
  if (width == 4) StoreU32(file.data() + offset, value);
}

// Offset from the start of the file and width, both in bytes.
struct Field {
  const char* what;
  std::size_t offset, width;
};

// Each field of the file set to each of the largest values of its width, for the check.
template <typename Check>
void ForEveryLargeValue(const ByteBuffer& file, const std::vector<Field>& fields, Check check) {
  for (const Field& f : fields) {
    const std::uint32_t top = f.width == 1 ? 0xFF : f.width == 2 ? 0xFFFF : 0xFFFFFFFF;
    // For a two-byte field these are 65535, 32768 and 32767: read as signed they become -1, the
    // lowest and the highest value, so both readings of a field meet their extremes.
    for (const std::uint32_t value : {top, top / 2 + 1, top / 2}) {
      SCOPED_TRACE(std::string(f.what) + " = " + std::to_string(value));
      // A new copy for each value keeps every other field valid, so a failure belongs to the one
      // field named in the trace.
      ByteBuffer changed = file;
      StoreField(changed, f.offset, f.width, value);
      check(changed);
    }
  }
}

PixelRows Rows(int width, int height) {
  PixelRows rows(static_cast<std::size_t>(height), ByteBuffer(static_cast<std::size_t>(width), 0));
  // Pixels run from 1 to 200, never 0, and side neighbours always differ. In a 9 by 6 picture the
  // last one is 1 + (8 * 7 + 5) % 200 = 62.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) rows[y][x] = static_cast<std::uint8_t>(1 + (x * 7 + y) % 200);
  return rows;
}

TEST(ImageHugeHeaders, PicturesAreRefusedOrDecodedWithinTheirBytes) {
  const ByteBuffer pcx = test::BuildPcx(test::LatticePalette(), Rows(9, 6));
  ForEveryLargeValue(pcx, {{"xmin", 4, 2}, {"ymin", 6, 2}, {"xmax", 8, 2}, {"ymax", 10, 2}, {"bytes per line", 66, 2}},
                     [](const ByteBuffer& file) {
                       PcxImage image;
                       // A refusal passes as well; only a picture that was accepted has its size
                       // checked.
                       if (DecodePcx(file, image)) {
                         // Both sides are widened before the multiplication, so huge dimensions
                         // cannot overflow an int in the check itself.
                         EXPECT_EQ(image.pixels.size(), std::size_t(image.width) * std::size_t(image.height));
                         EXPECT_LE(image.pixels.size(), OutputCapFor(file.size()));
                       }
                       // The conversion is tried even when the decoder above refused the file, so
                       // it has to withstand the same header by itself.
                       for (const StpFrame frame : {StpFrame{136, 30, 320, 240, 1}, StpFrame{250, 110, 640, 480, 2}}) {
                         if (const auto stp = BuildStpFromPcx(file, frame)) {
                           EXPECT_LE(stp->size(), OutputCapFor(file.size()));
                         }
                       }
                     });
  const ByteBuffer stp = test::EncodeStp(9, 6, Rows(9, 6));
  ForEveryLargeValue(stp, {{"width", 0, 2}, {"height", 2, 2}}, [](const ByteBuffer& file) {
    StpImage image;
    if (DecodeStp(file, image)) {
      // The bound grows with the bytes present, not with the header: a width of 65535 by 6 rows is
      // 393210 pixels, which needs a file of at least 3097 bytes.
      EXPECT_LE(image.pixels.size(), 127 * file.size());
    }
  });
}

TEST(ImageHugeHeaders, SpritesAreBuiltWithinTheCapWhateverTheirHeadersClaim) {
  test::SrbSprite sprite;
  sprite.hotspotX = 4;
  sprite.hotspotY = 3;
  sprite.rows = Rows(9, 6);
  const ByteBuffer srb = test::BuildSrb(sprite);
  ForEveryLargeValue(srb,
                     {{"content size", 8, 4},
                      {"world width", kSrbWorldWidth, 4},
                      {"world height", kSrbWorldHeight, 4},
                      {"hotspot x", kSrbHotspotX, 4},
                      {"hotspot y", kSrbHotspotY, 4},
                      {"row length", kSrbLevelHeader + 25, 4},
                      {"row count", kSrbLevelHeader + 29, 4},
                      {"row stride", kSrbLevelHeader + 33, 4}},
                     [](const ByteBuffer& file) {
                       // A new object for each changed file, so nothing read from an earlier
                       // header can carry over.
                       CSpriteFile forward(Flavour::Forward);
                       forward.Attach(file, "tree.srb");
                       // The build is called whatever Attach made of the file, and an empty result
                       // passes. The scaled size is discarded: that call only has to return.
                       EXPECT_LE(forward.BuildPmp().size(), OutputCapFor(file.size()));
                       (void)forward.ScaledSize();
                     });

  const ByteBuffer pmp = test::BuildPmp({{10, 100, 140, 5}, {11, 90, 150, 6}});
  const ByteBuffer p16 = test::BuildP16(2, 1, {{0x7FFF, 0x001F, 0x03E0}, {0x7C00, 0x0001, 0x4210}}, 3);
  std::array<std::uint16_t, 16> colours{};
  // The largest product, 15 * 0x0842 = 0x7BDE, fits in 16 bits, so the cast loses nothing and the
  // sixteen colours stay distinct.
  for (int k = 0; k < 16; ++k) colours[k] = static_cast<std::uint16_t>(0x0842 * k);
  const ByteBuffer pm4 = test::BuildPm4(2, 1, {{1, 2, 3}, {4, 5, 6}}, 3, colours);
  // The file is held by pointer, so the buffers above must outlive the loop over the sources.
  struct Source {
    const char* name;
    const ByteBuffer* file;
    std::vector<Field> fields;
  };
  for (const Source& s :
       {Source{"tree.pmp", &pmp, {{"first word", 0, 4}, {"record bytes", 4, 4}, {"third word", 8, 4}}},
        Source{"tree.p16", &p16, {{"width", 0, 1}, {"height", 1, 1}, {"hotspot", 2, 2}}},
        Source{"tree.pm4", &pm4, {{"width", 0, 1}, {"height", 1, 1}, {"hotspot", 2, 2}}}}) {
    SCOPED_TRACE(s.name);
    ForEveryLargeValue(*s.file, s.fields, [&](const ByteBuffer& file) {
      CSpriteFile reverse(Flavour::Reverse);
      reverse.Attach(file, s.name);
      // The requested size is hostile too: zero, the largest and a negative one. All three go to
      // the same object, so a repeated build must keep to the cap as well, which depends on the
      // file's length alone.
      for (const std::int32_t size : {0, 0x7FFFFFFF, -1})
        EXPECT_LE(reverse.BuildSrb(size).size(), OutputCapFor(file.size()));
    });
  }
}

}  // namespace
}  // namespace tc
