/*
 * Checks the readers and writers of two settings formats, a binary file of counted three-integer
 * records and plain text lines, plus the number helpers for text values. Expected binary images
 * are put together by hand from the stored count and the record fields, so the parser is tested on
 * its own before the serializer is checked against the same bytes and read back. The number tests
 * pin clamping and truncation at the 32-bit limits.
 */
#include "formats/settings_files.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "platform/text_file.h"

namespace tc {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

using Values = std::vector<std::array<std::int32_t, 3>>;

// The records' values, comparable and printable.
Values ValuesOf(const std::vector<LineRecord>& records) {
  Values out;
  for (const auto& r : records) out.push_back({r.value0, r.value1, r.value2});
  return out;
}

// The count is written as given, not taken from the records, so a case can make the two disagree.
// Extra bytes of 0xEE follow the last record as a tail that is not a whole record.
ByteBuffer LineBytes(std::uint32_t count, const std::vector<LineRecord>& records, std::size_t extra = 0) {
  ByteBuffer out;
  PutU32(out, count);
  for (const auto& r : records) {
    PutI32(out, r.value0);
    PutI32(out, r.value1);
    PutI32(out, r.value2);
  }
  out.resize(out.size() + extra, 0xEE);
  return out;
}

TEST(LineFile, ReadsOnlyTheWholeRecordsTheCountAndTheBytesAllow) {
  const LineRecord a{1, -2, kMin};
  const LineRecord b{kMax, 0, 7};
  struct Case {
    const char* what;
    ByteBuffer bytes;
    std::uint32_t count;
    std::vector<LineRecord> records;
  };
  // In the third case the count asks for 5 records, but after the first only 7 bytes remain, fewer
  // than the 12 a record takes. One record comes back while storedCount still reports 5.
  const Case cases[] = {
      {"count and records agree", LineBytes(2, {a, b}), 2, {a, b}},
      {"no records", LineBytes(0, {}), 0, {}},
      {"count larger than the records present", LineBytes(5, {a}, 7), 5, {a}},
      {"records after the counted ones", LineBytes(1, {a, b}), 1, {a}},
  };
  for (const auto& c : cases) {
    const auto file = ParseLineFile(c.bytes);
    ASSERT_TRUE(file) << c.what;
    EXPECT_EQ(file->storedCount, c.count) << c.what;
    EXPECT_EQ(ValuesOf(file->records), ValuesOf(c.records)) << c.what;
  }
  // Three bytes cannot hold the 4-byte count, so parsing fails; a bare count of 0 above is a valid
  // file.
  EXPECT_FALSE(ParseLineFile(ByteBuffer{1, 0, 0}));
  EXPECT_FALSE(ParseLineFile(ByteBuffer{}));
}

TEST(LineFile, SerializesTheCountThenTheRecords) {
  const std::vector<LineRecord> records{{1, -2, 3}, {kMax, kMin, 0}};
  const ByteBuffer bytes = SerializeLineFile(records);
  EXPECT_EQ(bytes, LineBytes(2, records));
  const auto back = ParseLineFile(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(ValuesOf(back->records), ValuesOf(records));
}

TEST(SettingsText, LinesSplitAtCrLfOrLfAndAreWrittenWithCrLf) {
  // The lone LF ends an empty line, which is kept, and the last line counts without a terminator.
  const std::string text = "first\r\n\nthird";
  EXPECT_EQ(SplitLines(Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())),
            (std::vector<std::string>{"first", "", "third"}));
  EXPECT_TRUE(SplitLines(Bytes()).empty());
  const ByteBuffer written = CrLfBytes("a\nb\n");
  EXPECT_EQ(std::string(written.begin(), written.end()), "a\r\nb\r\n");
  // A terminator at the very end adds no empty line.
  EXPECT_EQ(SplitLines(written), (std::vector<std::string>{"a", "b"}));
}

TEST(SettingsNumbers, ScanStopsAtTheFirstNonNumberAndClampsTo32Bits) {
  struct Case {
    const char* text;
    std::size_t max;
    std::vector<long> numbers;
  };
  // In the second case the scan takes 5 and then stops at x, so 6 is never reached although the
  // maximum allows it.
  const Case cases[] = {
      {"1 2 3", 2, {1, 2}},
      {"  -4\t+5x 6", 5, {-4, 5}},
      {"abc 1", 3, {}},
      {"", 3, {}},
      {"99999999999 -99999999999 2147483647", 3, {kMax, kMin, kMax}},
  };
  for (const auto& c : cases) EXPECT_EQ(ScanNumbers(c.text, c.max), c.numbers) << c.text;
}

TEST(SettingsNumbers, TruncationSaturatesAndTurnsNanIntoZero) {
  // Converting an out-of-range double or NaN to an integer is undefined in C++, so these results
  // must come from explicit checks. Fractions drop towards zero: -2.9 gives -2, not -3.
  const struct {
    double value;
    std::int32_t result;
  } cases[] = {
      {2.9, 2},
      {-2.9, -2},
      {1e10, kMax},
      {-1e10, kMin},
      {2147483647.0, kMax},
      {-2147483648.0, kMin},
      {std::numeric_limits<double>::infinity(), kMax},
      {-std::numeric_limits<double>::infinity(), kMin},
      {std::nan(""), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TruncToInt32(c.value), c.result) << c.value;
  EXPECT_EQ(ClampToInt32(std::numeric_limits<long>::max()), kMax);
  EXPECT_EQ(ClampToInt32(std::numeric_limits<long>::min()), kMin);
  EXPECT_EQ(ClampToInt32(-12), -12);
}

}  // namespace
}  // namespace tc
