// Windows only: child processes (arguments, output, exit code) and the cross-process lock.
#define WIN32_LEAN_AND_MEAN
// clang-format off
#include <windows.h>
#include <shellapi.h>  // after windows.h
// clang-format on

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/file_lock.h"
#include "platform/process.h"
#include "platform/unicode.h"
#include "tests/support/platform_recording.h"

namespace tc {
namespace {

// The child: prints each argument it got after "--", one per line in brackets, and exits with 3.
TEST(WindowsProcess, DISABLED_EchoChild) {
  int count = 0;
  // The arguments are taken from the process's own wide command line, so they are seen as Windows
  // splits them and without loss to a code page.
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  bool after = false;
  for (int i = 0; i < count; ++i) {
    const std::wstring_view w(args[i]);
    const std::string arg = Utf16ToUtf8(std::u16string(w.begin(), w.end()));
    // Printing comes before the flag is updated, so the "--" itself is not printed.
    if (after) std::printf("[%s]\n", arg.c_str());
    after = after || arg == "--";
  }
  std::fflush(stdout);
  // Leaving here keeps the test framework from setting the exit code; 3 can then have come from
  // this child alone.
  std::exit(3);
}

TEST(WindowsProcess, AChildGetsItsArgumentsWholeAndItsOutputAndExitCodeComeBack) {
  test::TempFolder t;
  // Each entry strains the quoting differently: a space, a quote, a backslash that would end up
  // before a closing quote, an empty argument that must not vanish, and a non-ASCII letter.
  const std::vector<std::string> odd = {"plain", "with space", "quote\"inside", "C:\\Track Folder\\",
                                        "",      "caf\xC3\xA9"};
  std::vector<std::string> args = {"--gtest_filter=WindowsProcess.DISABLED_EchoChild",
                                   "--gtest_also_run_disabled_tests", "--"};
  args.insert(args.end(), odd.begin(), odd.end());
  const auto child = StartProcess(OwnExecutable(), args, t / "out.txt");
  ASSERT_TRUE(child.has_value());
  const std::vector<ChildProcess> running = {*child};
  const auto done = WaitForAnyProcess(running);
  ASSERT_TRUE(done.has_value());
  EXPECT_EQ(done->index, 0u);
  EXPECT_EQ(done->exitCode, 3);
  const auto bytes = test::ReadTestFile(t / "out.txt");
  std::string out(bytes.begin(), bytes.end());
  // Text-mode output on Windows ends lines in \r\n, while the expected text has \n.
  std::erase(out, '\r');
  std::string expected;
  for (const auto& a : odd) expected += "[" + a + "]\n";
  // A search rather than a comparison, because the test framework prints its own lines ahead of
  // the child's.
  EXPECT_NE(out.find(expected), std::string::npos) << out;
  EXPECT_FALSE(StartProcess(t / "missing.exe", {}, t / "out2.txt").has_value());
}

TEST(WindowsFileLock, ASecondHolderWaitsUntilTheFirstLetsGo) {
  test::TempFolder t;
  std::mutex m;
  std::vector<std::string> order;
  // Held by pointer so that the lock can be released in the middle of the test.
  auto first = std::make_unique<CFileLock>(t.path());
  ASSERT_TRUE(first->Locked());
  std::thread second([&] {
    CFileLock lock(t.path() + "\\");  // the same folder, named another way
    std::lock_guard<std::mutex> g(m);
    order.push_back(lock.Locked() ? "second locked" : "second unlocked");
  });
  // Gives the second thread time to reach the lock. Were it let in too early, its entry would come
  // first and the order check would fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  {
    std::lock_guard<std::mutex> g(m);
    // Recorded before the release: afterwards the second thread could add its entry first.
    order.push_back("first lets go");
  }
  first.reset();
  second.join();
  EXPECT_EQ(order, (std::vector<std::string>{"first lets go", "second locked"}));
  EXPECT_FALSE(CFileLock(t / "missing").Locked());
}

}  // namespace
}  // namespace tc
