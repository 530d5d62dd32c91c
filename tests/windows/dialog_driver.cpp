// Drives a desktop program's dialogs from outside, by window messages, as a user clicks:
//
//   dialog_driver <program.exe> <profile folder> <source folder> <target folder> [--trees]
//
// Starts the program with %APPDATA% at the profile folder, presses its convert button, types the
// two folders into the folder prompts and presses OK, answers the trees question (Yes with
// --trees, else No) when it comes, and reads every message box. The outcome's text is printed,
// with the seconds from the convert press and from the last answer to the moment the driver finds
// the outcome's box. Then it presses OK and Exit and waits for the program to end. Exits 0 when the
// outcome is "Conversion Completed".
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After <windows.h>, which it needs.
#include <shellapi.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kPathEdit = 1003;
constexpr int kMessageText = 0xFFFF;  // the text of a system message box
constexpr DWORD kPatienceMilliseconds = 120000;

std::wstring Text(HWND hwnd) {
  const int length = static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  text.resize(static_cast<std::size_t>(got < 0 ? 0 : got));
  return text;
}

std::string Utf8(const std::wstring& text) {
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
  return bytes;
}

struct Search {
  DWORD process = 0;
  std::vector<HWND> dialogs;
};

BOOL CALLBACK Collect(HWND hwnd, LPARAM found) {
  auto* search = reinterpret_cast<Search*>(found);
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  wchar_t name[16] = {};
  if (process == search->process && IsWindowVisible(hwnd) && GetClassNameW(hwnd, name, 16) &&
      std::wstring(name) == L"#32770")
    search->dialogs.push_back(hwnd);
  return TRUE;
}

// The program's visible dialogs: its main dialog (owned by no window) and the one it runs now.
std::vector<HWND> Dialogs(DWORD process) {
  Search search{process, {}};
  EnumWindows(Collect, reinterpret_cast<LPARAM>(&search));
  return search.dialogs;
}

// A click on a dialog's button, posted: the program's handler may run a long time.
void Press(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Waits until an answered dialog has gone (hidden or destroyed), so it is answered once.
bool WaitGone(HWND dialog, HANDLE process) {
  for (int i = 0; i < 30000; ++i) {
    if (!IsWindow(dialog) || !IsWindowVisible(dialog)) return true;
    if (WaitForSingleObject(process, 2) != WAIT_TIMEOUT) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char**) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: dialog_driver <program.exe> <profile folder> <source> <target> [--trees]\n");
    return 2;
  }
  // The command line as UTF-8 comes through the wide one.
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide || count < 5) return 2;
  const std::wstring program = wide[1], profile = wide[2], source = wide[3], target = wide[4];
  const bool trees = count > 5 && std::wstring(wide[5]) == L"--trees";

  SetEnvironmentVariableW(L"APPDATA", profile.c_str());
  std::wstring commandLine = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started)) {
    std::fprintf(stderr, "dialog_driver: cannot start %s\n", Utf8(program).c_str());
    return 2;
  }

  HWND main = nullptr;
  int prompts = 0;
  bool pressedConvert = false, pressedExit = false;
  std::string outcome;
  auto pressed = std::chrono::steady_clock::now(), answered = pressed;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMilliseconds);
  while (WaitForSingleObject(started.hProcess, 5) == WAIT_TIMEOUT) {
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "dialog_driver: the program did not end in time\n");
      TerminateProcess(started.hProcess, 3);
      return 3;
    }
    for (HWND dialog : Dialogs(started.dwProcessId)) {
      const HWND owner = GetWindow(dialog, GW_OWNER);
      if (!owner) {
        if (!main) main = dialog;
        continue;
      }
      const std::wstring caption = Text(dialog);
      if (GetDlgItem(dialog, kPathEdit)) {  // a folder prompt
        const std::wstring& folder = prompts == 0 ? source : target;
        SendMessageW(GetDlgItem(dialog, kPathEdit), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
        ++prompts;
        answered = std::chrono::steady_clock::now();
        Press(dialog, IDOK);
      } else if (caption == L"Convert Trees???") {
        answered = std::chrono::steady_clock::now();
        Press(dialog, trees ? IDOK : IDCANCEL);
      } else if (HWND text = GetDlgItem(dialog, kMessageText)) {  // a message box
        const std::string message = Utf8(Text(text));
        const auto now = std::chrono::steady_clock::now();
        const auto seconds = [now](std::chrono::steady_clock::time_point from) {
          return std::chrono::duration<double>(now - from).count();
        };
        if (message.rfind("Conversion ", 0) == 0) {
          outcome = message;
          std::printf("%s\n%.3f seconds from the convert press\n%.3f seconds from the last answer\n", message.c_str(),
                      seconds(pressed), seconds(answered));
        } else {
          std::printf("message: %s\n", message.c_str());
        }
        Press(dialog, IDOK);
      } else {
        continue;
      }
      if (!WaitGone(dialog, started.hProcess)) std::fprintf(stderr, "dialog_driver: a dialog stays after its answer\n");
    }
    if (main && !pressedConvert) {
      pressedConvert = true;
      pressed = std::chrono::steady_clock::now();
      Press(main, IDOK);
    }
    // The outcome's box has gone: the command has ended, and Exit closes the program.
    if (main && !outcome.empty() && !pressedExit && Dialogs(started.dwProcessId).size() == 1) {
      pressedExit = true;
      Press(main, IDCANCEL);
    }
  }
  DWORD exitCode = 1;
  GetExitCodeProcess(started.hProcess, &exitCode);
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  LocalFree(wide);
  if (exitCode != 0) std::fprintf(stderr, "dialog_driver: the program ended with %lu\n", exitCode);
  return outcome == "Conversion Completed" && exitCode == 0 ? 0 : 1;
}
