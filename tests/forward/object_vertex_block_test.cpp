// The vertex block of a translated object: markers, the placeholder block, horizon scaling, and
// the sizes sprite records get from their converter.
#include <gtest/gtest.h>

#include <algorithm>

#include "convert/converter_base.h"
#include "forward/object_translation.h"
#include "tests/support/fwd_objects_output.h"
#include "tests/support/object_builder.h"
#include "tests/support/platform_recording.h"

namespace tc {
namespace {

using test::CT2ObjectBuilder;
using test::CWrittenObject;
using test::WriteOptions;
using Words = std::vector<std::uint32_t>;

constexpr std::uint32_t U(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// The base keeps company with the notifier whose address it is given. Members are built in the
// order declared and destroyed in reverse, so the notifier must stay first to exist for as long as
// the base does.
struct Converter {
  explicit Converter(const std::string& track) : base(Flavour::Forward, {&notifier, nullptr, nullptr}) {
    base.trackName = track;
  }
  test::RecordingNotifier notifier;
  CConverterBase base;
};

// Copies n bytes of the output. Nothing checks the range, so offset + n must lie within the file's
// data.
ByteBuffer Bytes(const CWrittenObject& w, std::uint32_t offset, std::size_t n) {
  return ByteBuffer(w.file.data.begin() + offset, w.file.data.begin() + offset + n);
}

TEST(VertexBlock, MarkersStandBeforeVertices10And20OfEvery500) {
  const auto marker = MarkerBytes();
  ByteBuffer reversed(marker.rbegin(), marker.rend());
  // A marker appears only once the vertex it precedes exists: 10 vertices end at index 9 and have
  // none, 11 have one. The pattern starts again at 500, so 511 vertices have the markers before
  // 10, 20 and 510.
  const std::pair<std::size_t, int> cases[] = {{10, 0}, {11, 1}, {20, 1}, {21, 2}, {510, 2}, {511, 3}, {521, 4}};
  for (const auto& [count, expectedMarkers] : cases) {
    SCOPED_TRACE(count);
    CT2ObjectBuilder b;
    for (std::size_t i = 0; i < count; ++i)
      b.Vertex(static_cast<int>(i), 2 * static_cast<int>(i), -3 * static_cast<int>(i));
    std::vector<int> corners{0, static_cast<int>(count - 1)};
    // Adds the vertices that directly follow a marker, where an offset that ignored the inserted
    // bytes would first go wrong.
    for (int marked : {10, 20, 510, 520})
      if (count > static_cast<std::size_t>(marked)) corners.push_back(marked);
    const int polygon = b.Polygon(0, 1, corners);
    CWrittenObject w(b.Build());
    ASSERT_TRUE(w.file.ok);
    EXPECT_EQ(w.file.Word(0), 0u);

    // Walks the block byte by byte as it should be laid out, starting behind the zero word that
    // opens it.
    std::uint32_t at = 4;
    int markers = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (i % 500 == 10 || i % 500 == 20) {
        EXPECT_EQ(w.file.Word(at), 0u);
        EXPECT_EQ(Bytes(w, at + 4, kMarkerSize), i % 500 == 10 ? ByteBuffer(marker.begin(), marker.end()) : reversed)
            << "before vertex " << i;
        // A marker takes a zero word of its own besides its bytes.
        at += 4 + kMarkerSize;
        ++markers;
      }
      // Stops at the first wrong offset, since every later one would be wrong as well.
      ASSERT_EQ(w.VertexOut(i), at) << "vertex " << i;
      const std::int32_t v = static_cast<std::int32_t>(i);
      ASSERT_EQ(w.file.Words(at, 5), (Words{0, U(v), U(2 * v), U(-3 * v), 0}));
      at += 20;
    }
    EXPECT_EQ(markers, expectedMarkers);
    // The placeholder follows the last vertex directly. With 10 or 20 vertices this also shows
    // that no marker is written for a vertex that is not there.
    EXPECT_EQ(w.PlaceholderOut(), at);
    const auto placeholder = PlaceholderBlock();
    EXPECT_EQ(Bytes(w, at, kPlaceholderBlockSize), ByteBuffer(placeholder.begin(), placeholder.end()));
    // Corners refer to the vertices themselves, never to the inserted bytes.
    const Words words = w.RecordAt(w.Out(b.OffsetOf(polygon)));
    // Code, colour and corner count less one come before the corners. The size must hold before
    // the loop indexes the words.
    ASSERT_EQ(words.size(), 3 + corners.size());
    for (std::size_t k = 0; k < corners.size(); ++k) EXPECT_EQ(words[3 + k], w.VertexOut(corners[k]));
  }
}

// Record codes have the form 0x800000nn. The mask drops the low byte, so no four-byte step through
// either block may give 0x80000000, whatever the code would be.
TEST(VertexBlock, MarkerAndPlaceholderHoldNoRecordStart) {
  const auto marker = MarkerBytes();
  const auto placeholder = PlaceholderBlock();
  for (std::size_t i = 0; i + 4 <= kMarkerSize; i += 4)
    EXPECT_NE(LoadU32(marker.data() + i) & 0xFFFFFF00u, 0x80000000u);
  for (std::size_t i = 0; i + 4 <= kPlaceholderBlockSize; i += 4)
    EXPECT_NE(LoadU32(placeholder.data() + i) & 0xFFFFFF00u, 0x80000000u);
  EXPECT_EQ(LoadI32(placeholder.data() + 8), 2618176);
  EXPECT_EQ(LoadI32(placeholder.data() + 56), 103285);
  EXPECT_EQ(LoadU16(placeholder.data() + 60), 298);
  EXPECT_EQ(LoadU16(placeholder.data() + 62), 385);
}

struct HorizonCase {
  const char* track;  // nullptr: no converter
  const char* name;
  std::vector<std::int32_t> xs;
  // The smallest power of ten that brings the largest x to 100000 or less, without rounding:
  // 1000000 needs 10, but 1000001 needs 100 although integer division by 10 would give 100000.
  std::int32_t divisor;
  // A further division by 4, expected for the horizon object of "ravensby" even where the divisor
  // is 1.
  bool quarter;
};

TEST(VertexBlock, HorizonObjectsAreScaledDown) {
  const HorizonCase cases[] = {
      {"oval", "horiz.3do", {100000, -5}, 1, false},
      {"oval", "horiz.3do", {100001, 3}, 10, false},
      {"oval", "horiz.3do", {1000001}, 100, false},
      {"oval", "horiz.3do", {1000000, 7}, 10, false},
      {"oval", "horiz.3do", {2147483647}, 100000, false},
      {"oval", "horiz.3do", {-5000000, 50}, 1, false},  // negative x values do not count
      {nullptr, "horiz.3do", {200000}, 10, false},
      {"ravensby", "horiz.3do", {100001, -9}, 10, true},
      {"ravensby", "horiz.3do", {99999}, 1, true},
      {"ravensby", "tower.3do", {100001}, 1, false},
      {"oval", "tower.3do", {5000000}, 1, false},
  };
  for (const HorizonCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.track ? c.track : "-") << " " << c.name << " " << c.xs.front());
    Converter converter(c.track ? c.track : "");
    CT2ObjectBuilder b;
    // The same y and z in every case show that only x picks the divisor: z is above 100000 even in
    // the rows that expect 1.
    for (std::int32_t x : c.xs) b.Vertex(x, -7777, 123457);
    b.FourValues(1, 2, 3, 4);
    WriteOptions options;
    options.name = c.name;
    // Without a track the converter is still built but not handed over, so the object is written
    // with none.
    options.converter = c.track ? &converter.base : nullptr;
    CWrittenObject w(b.Build(), options);
    ASSERT_TRUE(w.file.ok);
    for (std::size_t i = 0; i < c.xs.size(); ++i) {
      // Both divisions cut towards zero: with divisor 10 and the quarter, -7777 becomes -777 and
      // then -194.
      auto scaled = [&](std::int32_t v) { return U(v / c.divisor / (c.quarter ? 4 : 1)); };
      EXPECT_EQ(w.file.Words(w.VertexOut(i), 4), (Words{0, scaled(c.xs[i]), scaled(-7777), scaled(123457)}));
    }
  }
}

TEST(SpriteRecord, SizeComesFromTheConverterExceptOnYarne) {
  struct Case {
    const char* track;
    bool knownWidth;
    std::int32_t size;
  };
  // On "yarne" the size is 240000 whether or not the width is known; elsewhere an unknown width
  // gives 0.
  const Case cases[] = {{"oval", true, 1234}, {"yarne", true, 240000}, {"yarne", false, 240000}, {"oval", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.track << " " << c.knownWidth);
    Converter converter(c.track);
    // The key is lower case with an extension while the sprite is called "Tree", so the width is
    // found only if the lookup adapts the name.
    if (c.knownWidth) converter.base.spriteWidths["tree.srb"] = 1234;
    CT2ObjectBuilder b;
    b.Vertex(0, 0, 0);
    const int sprite = b.Sprite(0, "Tree");
    WriteOptions options;
    options.converter = &converter.base;
    CWrittenObject w(b.Build(), options);
    ASSERT_TRUE(w.file.ok);
    // Byte 8 is the record's third word, after the code and the vertex offset.
    EXPECT_EQ(w.file.Word(w.Out(b.OffsetOf(sprite)) + 8), U(c.size));
    EXPECT_EQ(w.file.names[1], std::vector<std::string>{"Tree"});
  }
}

}  // namespace
}  // namespace tc
