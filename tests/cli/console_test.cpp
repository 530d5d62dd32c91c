/*
 * Drives the console through a temporary file and checks the text it leaves there, once with its
 * second constructor argument false and once with true. The console goes out of scope before the
 * text is read, so anything its destructor writes is included.
 */
#include "cli/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace tc::cli {
namespace {

struct CapturedStream {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file{std::tmpfile(), &std::fclose};
  std::string Text() {
    std::fflush(file.get());
    std::rewind(file.get());
    std::string text;
    // An int keeps EOF apart from a byte of 0xFF.
    for (int c; (c = std::fgetc(file.get())) != EOF;) text += static_cast<char>(c);
    return text;
  }
};

TEST(Console, EachMessageIsOneLineAndATextWithItsOwnBreakGetsNoBlankLine) {
  CapturedStream out;
  {
    CConsole console(out.file.get(), false);
    console.SetStatus("Converting...");
    console.ShowProgress(true);
    console.SetRange(4);
    // With false, neither this call nor the three before it may leave any text.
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

}  // namespace
}  // namespace tc::cli
