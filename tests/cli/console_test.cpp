/*
 * Drives a CConsole against a temporary file and checks the exact characters it leaves there. The
 * second constructor argument decides whether status and progress are drawn or only messages
 * appear. The timing tests also pass a clock lambda reading a local variable, so redraws depend on
 * the time set by the test and not on real time.
 */
#include "cli/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace tc::cli {
namespace {

struct CapturedStream {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file{std::tmpfile(), &std::fclose};
  std::string Text() {
    // Flushing makes buffered output readable. Reading on to EOF leaves the position at the end,
    // so a console still in use appends after a call to Text().
    std::fflush(file.get());
    std::rewind(file.get());
    std::string text;
    for (int c; (c = std::fgetc(file.get())) != EOF;) text += static_cast<char>(c);
    return text;
  }
};

TEST(Console, EachMessageIsOneLineAndATextWithItsOwnBreakGetsNoBlankLine) {
  // Declared outside the block so the file outlives the console; the block ends first, so anything
  // the destructor writes is compared too.
  CapturedStream out;
  {
    CConsole console(out.file.get(), false);
    console.SetStatus("Converting...");
    console.ShowProgress(true);
    console.SetRange(4);
    console.Advance(9);
    console.ShowMessage("Failed to find resource 157");
    console.ShowMessage("Disk full writing /t/map.pcx\n");
    console.ShowMessage("Conversion Failed");
  }
  EXPECT_EQ(out.Text(), "Failed to find resource 157\nDisk full writing /t/map.pcx\nConversion Failed\n");
}

TEST(Console, TheBarClampsAtItsEndAndAMessageStartsOnAFreshLine) {
  CapturedStream out;
  {
    CConsole console(out.file.get(), true);
    console.SetStatus("Converting...");
    console.ShowProgress(true);
    console.SetRange(4);
    console.Advance(9);  // the steps may add up to more than the range
    console.ShowMessage("Conversion Completed");
  }
  const std::string text = out.Text();
  EXPECT_NE(text.find("4/4"), std::string::npos) << text;
  EXPECT_EQ(text.find("9/4"), std::string::npos) << text;
  const std::string tail = "\nConversion Completed\n";
  // A shorter text would make the unsigned subtraction below wrap and substr throw.
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

// Counts redraws by their carriage returns, so the tests compare differences from a starting
// count.
long Drawings(const std::string& text) { return static_cast<long>(std::count(text.begin(), text.end(), '\r')); }

TEST(Console, TheBarIsRedrawnAtMostTwentyTimesASecondAndNamesThePackingWhenFull) {
  using namespace std::chrono_literals;
  CapturedStream out;
  auto now = std::chrono::steady_clock::time_point{} + 1h;
  CConsole console(out.file.get(), true, [&] { return now; });
  console.SetStatus("Converting...");
  console.ShowProgress(true);
  console.SetRange(1000);
  const long start = Drawings(out.Text());
  for (int i = 0; i < 500; ++i) console.Advance(1);  // all within one moment: not one redraw
  EXPECT_EQ(Drawings(out.Text()), start);
  now += 60ms;
  console.Advance(1);
  EXPECT_EQ(Drawings(out.Text()), start + 1);
  EXPECT_NE(out.Text().find("501/1000"), std::string::npos);
  // With 50 ms between redraws, counted from the one just made, they fall at 50, 100, 150 and 200
  // ms. The position ends at 501 + 200 = 701.
  for (int i = 0; i < 200; ++i) {
    now += 1ms;  // 200 advances over 200 ms: four redraws
    console.Advance(1);
  }
  // One redraw at 501 plus these four.
  EXPECT_EQ(Drawings(out.Text()), start + 5);
  // The bar filling is drawn at once, with the step that follows it.
  console.Advance(299);
  EXPECT_EQ(Drawings(out.Text()), start + 6);
  // Text from the last carriage return on is the latest drawing alone.
  const std::string full = out.Text().substr(out.Text().rfind('\r'));
  EXPECT_NE(full.find("Packing..."), std::string::npos) << full;
  EXPECT_NE(full.find("1000/1000"), std::string::npos) << full;
  // A later step names itself again.
  console.SetStatus("Patching...");
  EXPECT_NE(out.Text().substr(out.Text().rfind('\r')).find("Patching..."), std::string::npos);
}

TEST(Console, TheBarEndsShowingTheLastPosition) {
  CapturedStream out;
  auto now = std::chrono::steady_clock::time_point{};
  {
    CConsole console(out.file.get(), true, [&] { return now; });
    console.ShowProgress(true);
    console.SetRange(10);
    console.Advance(3);  // not drawn yet: within the redraw interval
    console.ShowMessage("Conversion Failed");
  }
  const std::string text = out.Text();
  // The message first brings the withheld 3/10 onto the screen, erases the rest of that line, then
  // starts its own.
  EXPECT_NE(text.find("3/10\x1b[K\nConversion Failed\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace tc::cli
