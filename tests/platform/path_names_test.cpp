/*
 * Checks how paths split and how names convert between UTF-8 and UTF-16, working on literal
 * strings with no files created. Path rows go through CheckSplits, which compares three results
 * for each one. The system decides which rows run: drives and shares are skipped unless
 * kWindowsPaths holds, and the backslash as an ordinary character is checked when it does not.
 */
#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/unicode.h"

namespace tc {
namespace {

// In each row folder followed by last gives path back, so a path ending in a separator has an
// empty last. withoutSep drops trailing separators but keeps one that belongs to the root, as in
// "/" or "C:\".
struct PathCase {
  const char* path;
  const char* last;
  const char* folder;
  const char* withoutSep;
};

void CheckSplits(const std::vector<PathCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(LastComponent(c.path), c.last);
    EXPECT_EQ(FolderPart(c.path), c.folder);
    EXPECT_EQ(WithoutTrailingSep(c.path), c.withoutSep);
  }
}

TEST(PathNames, SplitAndTrimOnThisSystemsSeparators) {
  CheckSplits({
      {"kestone", "kestone", "", "kestone"},
      {"/games/t2/kestone", "kestone", "/games/t2/", "/games/t2/kestone"},
      {"/games/t2/kestone/", "", "/games/t2/kestone/", "/games/t2/kestone"},
      {"/games//", "", "/games//", "/games"},
      {"/", "", "/", "/"},
  });
  EXPECT_EQ(WithTrailingSep("/games"), std::string("/games") + kSep);
  EXPECT_EQ(WithTrailingSep("/games/"), "/games/");
  if (!kWindowsPaths) {
    // A backslash is an ordinary character of a POSIX name.
    CheckSplits({{"/games/a\\b", "a\\b", "/games/", "/games/a\\b"}});
    EXPECT_EQ(RootLength("C:\\games"), 0u);
  }
}

TEST(PathNames, WindowsDrivesSharesAndBothSeparators) {
  if (!kWindowsPaths) GTEST_SKIP() << "drive letters and shares are Windows paths";
  CheckSplits({
      {"C:\\Games\\T2\\Kestone\\", "", "C:\\Games\\T2\\Kestone\\", "C:\\Games\\T2\\Kestone"},
      {"C:\\Games/T2\\Kestone", "Kestone", "C:\\Games/T2\\", "C:\\Games/T2\\Kestone"},
      {"C:\\", "", "C:\\", "C:\\"},
      {"C:/", "", "C:/", "C:/"},
      {"C:kestone", "kestone", "C:", "C:kestone"},
      {"\\\\server\\share\\kestone", "kestone", "\\\\server\\share\\", "\\\\server\\share\\kestone"},
      {"\\\\server\\share\\", "", "\\\\server\\share\\", "\\\\server\\share"},
      {"\\\\server\\share", "", "\\\\server\\share", "\\\\server\\share"},
      {"\\\\?\\C:\\Games\\", "", "\\\\?\\C:\\Games\\", "\\\\?\\C:\\Games"},
      {"\\\\?\\UNC\\server\\share\\t2", "t2", "\\\\?\\UNC\\server\\share\\", "\\\\?\\UNC\\server\\share\\t2"},
      {"\\kestone\\", "", "\\kestone\\", "\\kestone"},
  });
  EXPECT_EQ(RootLength("D:\\x"), 3u);
  EXPECT_EQ(RootLength("\\\\server\\share\\x"), 14u);
  EXPECT_EQ(RootLength("\\\\?\\C:\\x"), 7u);
  EXPECT_EQ(WithTrailingSep("C:\\Games"), "C:\\Games\\");
  EXPECT_EQ(WithTrailingSep("C:/Games/"), "C:/Games/");
}

TEST(Unicode, Utf8AndUtf16RoundTripEveryName) {
  const std::string names[] = {"kestone.dat", "Piste d'\xC3\xA9t\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC",
                               "\xF0\x9F\x8F\x81 flag"};
  for (const std::string& name : names) EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(name)), name);
  // U+1F3C1 lies above U+FFFF and needs a surrogate pair: less 0x10000 it is 0xF3C1, whose top
  // bits 0x3C give 0xD83C and low ten bits 0x3C1 give 0xDFC1.
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x8F\x81"), (std::u16string{0xD83C, 0xDFC1}));
  // An unpaired surrogate, which a Windows name may hold, survives both directions.
  const std::u16string lone{u'a', 0xD800, u'b'};
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(lone)), lone);
}

TEST(Unicode, BytesThatAreNotUtf8ReadAsLatin1AndStayDistinct) {
  // 8-bit names from old archives: each byte is its own character, never U+FFFD for all.
  EXPECT_EQ(Utf8ToUtf16("caf\xE9"), (std::u16string{u'c', u'a', u'f', 0xE9}));
  EXPECT_NE(Utf8ToUtf16("r\xE9"), Utf8ToUtf16("r\xE8"));
  // A sequence cut short, an overlong form and a value beyond U+10FFFF are not UTF-8 either.
  EXPECT_EQ(Utf8ToUtf16("\xC3"), (std::u16string{0xC3}));
  // C0 AF would spell "/" in two bytes and F4 90 80 80 would be U+110000; each byte becomes one
  // unit instead, giving two and four.
  EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), (std::u16string{0xC0, 0xAF}));
  EXPECT_EQ(Utf8ToUtf16("\xF4\x90\x80\x80").size(), 4u);
}

}  // namespace
}  // namespace tc
