/*
 * Pins the files embedded in the forward and reverse programs to known ids, sizes, header fields
 * and values. Tests fetch a file by id through File, then either load numbers at fixed offsets or
 * pass the bytes to the picture readers. The two parameterised suites take their expectations from
 * Picture rows, while the remaining tests cover setup records, palettes and cloud textures. Sizes
 * are asserted before fixed offsets are read, because File gives back empty bytes for an id it
 * can't find.
 */
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "formats/image_files.h"
#include "resources/embedded_files.h"

namespace tc {
namespace {

// Returns the ids as a set, so the order of the table does not matter to the comparison. A set
// would swallow a repeated id, so the result of each insertion is checked and a duplicate fails
// the test by itself.
std::set<std::uint32_t> Ids(const ResourceTable& table) {
  std::set<std::uint32_t> ids;
  for (const auto& f : table.Files()) EXPECT_TRUE(ids.insert(f.id).second) << "id " << f.id << " twice";
  return ids;
}

// A missing id is recorded as a failure but does not stop the caller, which carries on with empty
// bytes. Callers that index into the result must therefore assert its size first.
Bytes File(const ResourceTable& table, std::uint32_t id) {
  const auto found = table.Find(id);
  EXPECT_TRUE(found.has_value()) << id;
  return found.value_or(Bytes{});
}

TEST(EmbeddedFiles, EachProgramHoldsExactlyItsOwnIds) {
  EXPECT_EQ(Ids(ForwardEmbeddedFiles()), (std::set<std::uint32_t>{152, 153, 154, 157, 158, 159, 160, 161, 162, 164, 165,
                                                                  166, 167, 168, 169, 170, 171, 172}));
  EXPECT_EQ(Ids(ReverseEmbeddedFiles()), (std::set<std::uint32_t>{129, 132, 134, 135, 138, 139, 140, 141, 146, 147}));
}

// One expected picture: size counts the bytes of the file, width and height count pixels. The PCX
// test uses forward to choose the table; the STP test reads from the forward table whatever it
// says.
struct Picture {
  bool forward;
  std::uint32_t id;
  std::size_t size;
  int width;
  int height;
};

class EmbeddedPcx : public ::testing::TestWithParam<Picture> {};

// Version 5, 8 bits, run-length encoded, one plane; every scan line decodes to exactly its
// bytes per line, and the last one ends at the palette marker.
TEST_P(EmbeddedPcx, IsAnExactRunLengthPictureWithItsPalette) {
  const Picture p = GetParam();
  const Bytes file = File(p.forward ? ForwardEmbeddedFiles() : ReverseEmbeddedFiles(), p.id);
  ASSERT_EQ(file.size(), p.size);
  PcxHeader h;
  ASSERT_TRUE(ReadPcxHeader(file, h));
  EXPECT_EQ(std::make_tuple(h.manufacturer, h.version, h.encoding, h.bitsPerPixel, h.planes),
            std::make_tuple(10, 5, 1, 8, 1));
  EXPECT_EQ(std::make_tuple(h.xmin, h.ymin, h.Width(), h.Height()), std::make_tuple(0, 0, p.width, p.height));
  // PCX scan lines are padded to an even number of bytes: a width of 447 gives 448, while 320
  // stays 320.
  EXPECT_EQ(h.bytesPerLine, (p.width + 1) & ~1);
  // One decoder walks the whole picture and keeps its position between calls, so the lines must be
  // decoded in order, and the assertions stop at the first bad one.
  CPcxLineDecoder decoder(file);
  std::vector<PcxRun> runs;
  for (int y = 0; y < p.height; ++y) {
    ASSERT_TRUE(decoder.DecodeLine(h.bytesPerLine, runs)) << "line " << y;
    int pixels = 0;
    // The run lengths must add up to the padded line, not to the visible width, so a 447-pixel
    // line has to sum to 448.
    for (const auto& r : runs) pixels += r.count;
    ASSERT_EQ(pixels, h.bytesPerLine) << "line " << y;
  }
  // The trailer is 769 bytes: one marker byte and 256 colours of three bytes. For the 3297-byte
  // pictures the last line must end at offset 2528.
  EXPECT_EQ(decoder.Position(), file.size() - 769);
  EXPECT_EQ(file[file.size() - 769], 0x0C);
  // The whole-file reader must agree with the line-by-line walk and report that no part of the
  // picture was lost.
  PcxImage image;
  ASSERT_TRUE(DecodePcx(file, image));
  EXPECT_TRUE(image.complete);
}

// The id alone serves as the test name. Names within a suite must be unique, which works because
// no id in this list occurs for both programs.
INSTANTIATE_TEST_SUITE_P(Both, EmbeddedPcx,
                         ::testing::Values(Picture{true, 152, 3297, 320, 200}, Picture{true, 153, 6841, 447, 330},
                                           Picture{true, 154, 3297, 320, 200}, Picture{false, 138, 1303, 78, 29},
                                           Picture{false, 139, 1283, 80, 24}, Picture{false, 140, 1395, 85, 36},
                                           Picture{false, 141, 1364, 114, 30}, Picture{false, 146, 1376, 83, 21},
                                           Picture{false, 147, 1396, 99, 26}, Picture{false, 132, 3297, 320, 200}),
                         [](const auto& info) { return std::to_string(info.param.id); });

class EmbeddedStp : public ::testing::TestWithParam<Picture> {};

TEST_P(EmbeddedStp, RecordsDescribeExactlyTheFrame) {
  const Picture p = GetParam();
  const Bytes file = File(ForwardEmbeddedFiles(), p.id);
  ASSERT_EQ(file.size(), p.size);
  // Width and height fill the first four bytes, two each; the four bytes after them must be zero.
  EXPECT_EQ(LoadU32(file.data() + 4), 0u);
  StpImage image;
  ASSERT_TRUE(DecodeStp(file, image));
  EXPECT_EQ(std::make_pair(image.width, image.height), std::make_pair(p.width, p.height));
  EXPECT_EQ(image.pixelCount, static_cast<std::size_t>(p.width) * p.height);
  EXPECT_FALSE(image.damaged);
  // Pixel value 0 means see-through, so counting the other values shows that the frame is neither
  // empty nor completely covered.
  std::size_t drawn = 0;
  for (auto v : image.pixels) drawn += v != 0;
  EXPECT_GT(drawn, 0u);                   // something is drawn
  EXPECT_LT(drawn, image.pixels.size());  // on a see-through background
}

INSTANTIATE_TEST_SUITE_P(Forward, EmbeddedStp,
                         ::testing::Values(Picture{true, 157, 184, 89, 44}, Picture{true, 158, 632, 183, 104},
                                           Picture{true, 159, 2408, 320, 200}, Picture{true, 160, 10568, 640, 480},
                                           Picture{true, 161, 2408, 320, 200}, Picture{true, 162, 10568, 640, 480}),
                         [](const auto& info) { return std::to_string(info.param.id); });

// Reads count signed 32-bit values starting at byte offset from. It does no bounds check, so the
// caller must know that from + 4 * count bytes are there.
std::vector<std::int32_t> Values(Bytes b, std::size_t from, std::size_t count) {
  std::vector<std::int32_t> v;
  for (std::size_t i = 0; i < count; ++i) v.push_back(LoadI32(b.data() + from + 4 * i));
  return v;
}

// Each record is 32 values of four bytes, which is the full 128 bytes, so a change anywhere in one
// of these files shows up here.
TEST(EmbeddedFiles, ForwardSetupRecordsHoldTheirValues) {
  using V = std::vector<std::int32_t>;
  const std::vector<std::pair<std::uint32_t, V>> records = {
      {164, {0,  42, 0,  39, 0,    36,  0,   39,  1500, 1500, 1600,    0, -180, -130, -110, -180,
             50, 25, 25, 50, 1190, 910, 760, 640, 560,  520,  1114116, 4, 4,    775,  0,    930}},
      {165, {0,  42, 0,  39, 0,    36,  0,   39,  4000, 1500, 1600,    0, -180, -130, -110, -180,
             50, 25, 25, 50, 1190, 910, 760, 640, 560,  510,  1114116, 4, 4,    775,  0,    930}},
      {166, {0,  42, 0,  39, 0,    36,  0,   39,  4000, 1500, 1600,    0, -180, -130, -110, -180,
             50, 25, 25, 50, 1190, 910, 760, 640, 560,  510,  1114116, 4, 4,    775,  0,    930}},
      {167, {0,  35, 0,  38, 0,    38,  0,   36,  500, 345, 330,     700, -180, -130, 10, -70,
             65, 65, 70, 85, 1190, 810, 630, 530, 470, 430, 1048580, 6,   6,    775,  0,  930}},
      {168, {2,  35, 1,  38, 0,    38,  0,   36,  4000, 345, 330,     700, -170, -130, 10, -70,
             65, 65, 70, 85, 1190, 810, 630, 530, 470,  430, 1048580, 6,   6,    775,  0,  930}},
      {169, {2,  35, 1,  38, 0,    38,  0,   36,  4000, 350, 350,     700, -170, -130, 10, -70,
             65, 65, 70, 85, 1190, 810, 630, 530, 470,  440, 1048580, 6,   6,    775,  0,  930}},
      {170, {0,  36, 0,  34, 0,    37,  0,   41,  400, 1740, 1100,    1000, -170, -150, -10, -60,
             35, 75, 85, 95, 1190, 920, 790, 670, 600, 550,  1048580, 5,    6,    775,  0,   930}},
      {171, {2,  36, 1,  34, 0,    37,  0,   41,  4000, 1740, 1100,    1000, -170, -150, -10, -60,
             35, 75, 85, 95, 1190, 920, 790, 670, 600,  550,  1048580, 5,    6,    775,  0,   930}},
      {172, {2,  36, 1,  34, 0,    37,  0,   41,  4000, 1740, 1500,    1000, -170, -150, -10, -60,
             35, 75, 85, 95, 1190, 920, 790, 670, 610,  560,  1048580, 5,    6,    775,  0,   930}},
  };
  for (const auto& [id, values] : records) {
    const Bytes file = File(ForwardEmbeddedFiles(), id);
    // Stops the test before Values can read past the end of a short or missing file.
    ASSERT_EQ(file.size(), 128u) << id;
    EXPECT_EQ(Values(file, 0, 32), values) << id;
  }
}

TEST(EmbeddedFiles, ReverseSetupRecordHoldsItsValuesAndName) {
  const Bytes file = File(ReverseEmbeddedFiles(), 135);
  ASSERT_EQ(file.size(), 144u);
  EXPECT_EQ(ByteBuffer(file.begin(), file.begin() + 4), (ByteBuffer{0x02, 0x00, 0xEF, 0xCD}));
  // The 31 values start after the four leading bytes and end at 4 + 31 * 4 = 128, exactly where
  // the name begins.
  EXPECT_EQ(Values(file, 4, 31), (std::vector<std::int32_t>{980, 690,  580,  500, 370, 330,  65538, 65537, 50,  51, 50,
                                                            49,  -240, -193, -84, -20, 90,   36,    35,    100, 2,  1,
                                                            400, 7000, 1500, 5,   12,  2200, 1900,  1700,  25}));
  // The comparison includes the terminating zero, so a longer name with the same start would fail.
  // The 11 bytes behind it are not compared.
  EXPECT_EQ(ByteBuffer(file.begin() + 128, file.begin() + 133), (ByteBuffer{'E', 'a', 's', 'y', 0}));
}

// The palette starts out zeroed, so it holds defined values even when the read fails and the test
// goes on.
Palette PaletteOf(Bytes pcx) {
  Palette p{};
  EXPECT_TRUE(ReadPcxPalette(pcx, p));
  return p;
}

// Packs the upper five bits of each component into one number. Colours that differ only in the
// lower three bits become equal: red 8 and red 15 both give 1024.
int Top5(const Rgb& c) { return (c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3); }

// Every entry is a colour of its own (no two alike), and the fixed colours stay apart even at
// the five bits a component that matching compares.
void ExpectComplete(const Palette& p, int fixedFrom, int fixedTo) {
  EXPECT_EQ(p[0], (Rgb{0, 0, 0}));
  std::set<std::tuple<int, int, int>> all;
  for (const Rgb& c : p) all.insert({c.r, c.g, c.b});
  EXPECT_EQ(all.size(), 256u);
  std::set<int> fixed;
  // The range is half open: 24 to 176 checks entries 24 through 175. Entries outside it may share
  // a five-bit value, as long as their full colours differ.
  for (int i = fixedFrom; i < fixedTo; ++i) EXPECT_TRUE(fixed.insert(Top5(p[i])).second) << "entry " << i;
}

TEST(EmbeddedFiles, DefaultPalettesAreCompleteInTheirLayouts) {
  // Pictures 154 and 132 serve as the references; the loops below compare all 256 entries of the
  // other pictures with them.
  const Palette belvane = PaletteOf(File(ForwardEmbeddedFiles(), 154));
  ExpectComplete(belvane, 24, 176);
  const Palette tarrock = PaletteOf(File(ReverseEmbeddedFiles(), 132));
  ExpectComplete(tarrock, 24, 196);
  // Every picture of a program carries its default palette.
  for (std::uint32_t id : {152u, 153u}) EXPECT_EQ(PaletteOf(File(ForwardEmbeddedFiles(), id)), belvane) << id;
  for (std::uint32_t id : {138u, 139u, 140u, 141u, 146u, 147u})
    EXPECT_EQ(PaletteOf(File(ReverseEmbeddedFiles(), id)), tarrock) << id;
}

TEST(EmbeddedFiles, CloudTexturesAreFlatOneLevelTextures) {
  const Bytes mip = File(ReverseEmbeddedFiles(), 129);
  ASSERT_EQ(mip.size(), 66084u);
  // The first word is the file size less its own four bytes: 66084 - 4 = 66080.
  EXPECT_EQ(Values(mip, 0, 5), (std::vector<std::int32_t>{66080, 0, 256, 256, 1}));
  EXPECT_LT(LoadU32(mip.data() + 20), 256u);  // the base colour is an index
  EXPECT_EQ(Values(mip, 24, 3), (std::vector<std::int32_t>{255, -512, 288}));
  // The body follows a 36-byte header and has 258 rows, not 256: 36 + 258 * 256 = 66084. Comparing
  // two rows from row 256 on therefore reads exactly to the end of the file.
  const std::size_t body = 36, row = 256;
  // Rows 256 and 257 repeat rows 0 and 1.
  EXPECT_TRUE(std::equal(mip.begin() + body, mip.begin() + body + 2 * row, mip.begin() + body + 256 * row));

  const Bytes mi4 = File(ReverseEmbeddedFiles(), 134);
  // Two pixels share a byte, so a row takes 128 bytes: 36 for the header, 32768 for pixels, 32 for
  // sixteen colours and 4 for the last word make 32840.
  ASSERT_EQ(mi4.size(), 32840u);
  EXPECT_EQ(Values(mi4, 0, 5), (std::vector<std::int32_t>{32836, 0, 256, 256, 1}));
  EXPECT_EQ(Values(mi4, 24, 3), (std::vector<std::int32_t>{255, 255, 32}));
  EXPECT_EQ(LoadU32(mi4.data() + 32836), 0u);  // RGB565 tables
  std::set<std::uint16_t> colours;
  // The colour table starts right behind the pixels, at 36 + 32768 = 32804. The set drops repeats,
  // so its size is the number of different colours.
  for (std::size_t k = 0; k < 16; ++k) colours.insert(LoadU16(mi4.data() + 36 + 128 * 256 + 2 * k));
  EXPECT_GT(colours.size(), 8u);  // a table of real shades, not one colour
}

}  // namespace
}  // namespace tc
