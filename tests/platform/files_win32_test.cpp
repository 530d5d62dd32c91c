// Windows only: drive-letter and backslash paths, the read-only attribute, and a file that
// another process holds open without sharing it.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#undef CopyFile
#undef DeleteFile

#include <gtest/gtest.h>

#include <cstring>

#include "platform/file.h"
#include "platform/fs.h"
#include "platform/os_files.h"
#include "platform/paths.h"
#include "platform/system.h"
#include "platform/unicode.h"
#include "tests/support/platform_recording.h"

namespace tc {
namespace {

using test::TempFolder;
using test::WriteTestFile;

Bytes Text(const char* s) { return Bytes(reinterpret_cast<const std::uint8_t*>(s), std::strlen(s)); }

std::wstring Wide(const std::string& text) {
  const std::u16string u = Utf8ToUtf16(text);
  return std::wstring(u.begin(), u.end());
}

std::string Slashes(std::string path) {
  for (char& c : path) c = c == '\\' ? '/' : c;
  return path;
}

TEST(WindowsPaths, DriveLettersAndEitherSeparatorReachTheSameFiles) {
  TempFolder t;
  ASSERT_EQ(RootLength(t.path()), 3u) << t.path();  // "C:\..."
  ASSERT_TRUE(CreateFolder(t / "Games\\"));
  ASSERT_TRUE(WriteWholeFile(Slashes(t.path()) + "/games/KESTONE.DAT", Text("dat")));
  // Another case, the other separator and a lower-case drive letter: the same file.
  std::string lowerDrive = t / "GAMES\\kestone.dat";
  lowerDrive[0] = static_cast<char>(lowerDrive[0] | 0x20);
  EXPECT_TRUE(FileExists(lowerDrive));
  EXPECT_TRUE(FolderExists(Slashes(t / "games/")));
  EXPECT_FALSE(FileExists(t / "games\\kestone.dat\\"));  // a trailing separator names a folder
  const auto found = FindFiles(t / "GAMES\\", "*.dat");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "KESTONE.DAT");
  EXPECT_EQ(found[0].size, 3u);
  // Resolving keeps the separators as given and takes each name's spelling from the disk.
  EXPECT_EQ(ResolvePath(Slashes(t.path()) + "/games\\kestone.dat"), Slashes(t.path()) + "/Games\\KESTONE.DAT");
  EXPECT_EQ(ResolvePath(t / "Games\\new\\file.txt"), t / "Games\\new\\file.txt");
  // The program's own folder is a full path with its separator.
  const std::string program = ProgramFolder();
  EXPECT_GT(RootLength(program), 0u) << program;
  EXPECT_EQ(program.back(), '\\');
}

TEST(WindowsPaths, NamesOutsideAsciiAreUtf8InsideAndStayDistinct) {
  TempFolder t;
  const std::string accented = t / "Circuit \xC3\xA9t\xC3\xA9.txt";
  ASSERT_TRUE(WriteWholeFile(accented, Text("x")));
  ASSERT_TRUE(WriteWholeFile(t / "r\xE9.lp", Text("1")));  // 8-bit names from old archives
  ASSERT_TRUE(WriteWholeFile(t / "r\xE8.lp", Text("22")));
  std::vector<std::string> names;
  for (const auto& f : FindFiles(t.path(), "*.*")) names.push_back(f.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Circuit \xC3\xA9t\xC3\xA9.txt", "r\xC3\xA8.lp", "r\xC3\xA9.lp"}));
  EXPECT_TRUE(FileExists(accented));
}

// Windows refuses to re-create a hidden file (CREATE_ALWAYS); Wine does not enforce that, so
// under Wine this shows only that the rewrite keeps the file and its attributes.
TEST(WindowsFiles, AHiddenFileIsRewrittenInPlace) {
  TempFolder t;
  WriteTestFile(t / "qual.stg", "old contents");
  const std::u16string name = Utf8ToUtf16(t / "qual.stg");
  const std::wstring wide(name.begin(), name.end());
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(WriteWholeFile(t / "QUAL.STG", Text("new")));
  EXPECT_EQ(test::ReadTestFile(t / "qual.stg"), (std::vector<unsigned char>{'n', 'e', 'w'}));
  EXPECT_NE(GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);  // still the same file
}

TEST(WindowsFiles, ReadOnlyAttributeIsReportedCarriedAndGuardsTheFile) {
  TempFolder t;
  WriteTestFile(t / "records.txt", "old");
  ASSERT_TRUE(SetReadOnly(t / "records.txt"));
  ASSERT_EQ(FindFiles(t.path(), "records.txt").size(), 1u);
  EXPECT_TRUE(FindFiles(t.path(), "records.txt")[0].readOnly);
  CFile f;
  EXPECT_FALSE(f.Open(t / "records.txt", CFile::Mode::Write));
  EXPECT_FALSE(DeleteFile(t / "RECORDS.TXT"));  // the system refuses it, as it does for any program
  ASSERT_TRUE(CopyFile(t / "records.txt", t / "copy.txt"));
  EXPECT_TRUE(FindFiles(t.path(), "copy.txt")[0].readOnly);
  EXPECT_EQ(test::ReadTestFile(t / "records.txt"), (std::vector<unsigned char>{'o', 'l', 'd'}));
  ASSERT_TRUE(ClearReadOnly(t / "records.txt"));
  EXPECT_FALSE(FindFiles(t.path(), "records.txt")[0].readOnly);
  EXPECT_TRUE(DeleteFile(t / "records.txt"));
  EXPECT_TRUE(ClearReadOnly(t / "copy.txt"));
}

TEST(WindowsFiles, DevicesAreNotFiles) {
  TempFolder t;
  CFile f;
  // An old DOS device name opens the device, never a file of the track.
  EXPECT_FALSE(f.Open(t / "nul.lp", CFile::Mode::Write));
  EXPECT_FALSE(f.Open(t / "CON", CFile::Mode::Read));
  const Bytes some(reinterpret_cast<const std::uint8_t*>("new"), 3);
  const Status device = os::WriteFile(t / "nul.lp", std::span<const Bytes>(&some, 1));
  EXPECT_NE(device.message().find("not a regular file"), std::string::npos) << device.message();
}

TEST(WindowsFiles, AnOutputIsNeverWrittenThroughALink) {
  TempFolder t;
  CFile f;
  const std::string outside = WriteTestFile(t / "outside.txt", "keep");
  const std::u16string link = Utf8ToUtf16(t / "link.txt"), target = Utf8ToUtf16(outside);
  if (!CreateSymbolicLinkW(std::wstring(link.begin(), link.end()).c_str(),
                           std::wstring(target.begin(), target.end()).c_str(), 0) ||
      !IsLink(t / "link.txt"))
    GTEST_SKIP() << "this system does not let us create a symbolic link";
  EXPECT_FALSE(f.Open(t / "link.txt", CFile::Mode::Write));
  EXPECT_EQ(test::ReadTestFile(outside), (std::vector<unsigned char>{'k', 'e', 'e', 'p'}));
}

// A tree goes whole, read-only files with it; a link to a folder in it goes as a link, and what
// it leads to stays.
TEST(WindowsFiles, ATreeIsRemovedWithoutFollowingALinkInIt) {
  TempFolder t;
  WriteTestFile(t / "outside/keep.txt", "keep");
  WriteTestFile(t / "tree/a.txt", "a");
  const std::string locked = WriteTestFile(t / "tree/one/two/b.txt", "b");
  ASSERT_TRUE(SetFileAttributesW(Wide(locked).c_str(), FILE_ATTRIBUTE_READONLY));
  const std::wstring link = Wide(t / "tree/one/to-outside"), target = Wide(t / "outside");
  const bool linked = CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
  EXPECT_TRUE(os::RemoveTree(t / "tree"));
  EXPECT_EQ(GetFileAttributesW(Wide(t / "tree").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(test::ReadTestFile(t / "outside/keep.txt"), (std::vector<unsigned char>{'k', 'e', 'e', 'p'}));
  EXPECT_TRUE(os::RemoveTree(t / "none"));
  if (!linked) GTEST_SKIP() << "this system does not let us create a symbolic link";
}

// The holder: run in a child process of this test program, it opens the file named in
// TC_HOLD_FILE without sharing, says so by creating "<file>.held", and lets go once that marker
// is gone.
TEST(WindowsFiles, DISABLED_HolderProcess) {
  const auto path = GetEnvironment("TC_HOLD_FILE");
  ASSERT_TRUE(path.has_value());
  const std::u16string utf16 = Utf8ToUtf16(*path);
  const std::wstring wide(utf16.begin(), utf16.end());
  const HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(WriteWholeFile(*path + ".held", Text("")));
  for (int i = 0; i < 3000 && FileExists(*path + ".held"); ++i) Sleep(10);
  CloseHandle(h);
}

TEST(WindowsFiles, AFileHeldOpenByAnotherProcessFailsEveryStepCleanly) {
  TempFolder t;
  const std::string held = t / "brambel.dat";
  WriteTestFile(held, "archive");
  SetEnvironment("TC_HOLD_FILE", held);
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  std::wstring command = std::wstring(L"\"") + self +
                         L"\" --gtest_filter=WindowsFiles.DISABLED_HolderProcess --gtest_also_run_disabled_tests";
  // The holder's own test report goes nowhere, so it does not mix with this one.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE nul =
      CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = si.hStdError = nul;
  PROCESS_INFORMATION pi{};
  const BOOL started = CreateProcessW(self, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  CloseHandle(nul);
  ASSERT_TRUE(started);
  SetEnvironment("TC_HOLD_FILE", std::nullopt);
  for (int i = 0; i < 3000 && !FileExists(held + ".held"); ++i) Sleep(10);
  ASSERT_TRUE(FileExists(held + ".held")) << "the holder process did not start";

  CFile f;
  EXPECT_FALSE(f.Open(held, CFile::Mode::Read));
  EXPECT_FALSE(f.Open(held, CFile::Mode::Write));
  EXPECT_FALSE(ReadWholeFile(held).ok());
  EXPECT_FALSE(CopyFile(held, t / "copy.dat"));
  EXPECT_FALSE(CopyFile(t / "brambel.dat.held", held));
  EXPECT_FALSE(DeleteFile(held));

  ASSERT_TRUE(DeleteFile(held + ".held"));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
  DWORD exitCode = 1;
  GetExitCodeProcess(pi.hProcess, &exitCode);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_EQ(exitCode, 0u);
  // Once it is let go, the same file reads and goes as any other.
  const auto bytes = ReadWholeFile(held);
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "archive");
  EXPECT_TRUE(DeleteFile(held));
}

}  // namespace
}  // namespace tc
