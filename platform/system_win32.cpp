// clang-format off
#include "platform/win32_text.h"  // windows.h, before the other system headers
#include <io.h>
#include <shellapi.h>
#include <shlobj.h>
// clang-format on

#include <cstdio>

#include "platform/system.h"

namespace tc {

using win32::Narrow;
using win32::Wide;

std::optional<std::string> GetEnvironment(const std::string& name) {
  const std::wstring key = Wide(name);
  std::wstring buffer(256, L'\0');
  for (;;) {
    // A return of 0 means either a missing variable or an empty one, and only the last error tells
    // them apart. It is cleared first so that an old ERROR_ENVVAR_NOT_FOUND cannot make an empty
    // variable look missing.
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableW(key.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    // On success n leaves out the terminating null, but for a short buffer it counts it. A value
    // of 300 characters first gives 301, the buffer grows to 301, and the next call gives 300,
    // which ends the loop.
    if (n < buffer.size()) return Narrow(buffer.data(), n);
    buffer.resize(n);
  }
}

void SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
  const std::wstring key = Wide(name);
  // Both the process environment and the C run-time's copy, so getenv and child processes agree.
  SetEnvironmentVariableW(key.c_str(), value ? Wide(*value).c_str() : nullptr);
  _wputenv_s(key.c_str(), value ? Wide(*value).c_str() : L"");
}

std::string ProfileFolder() {
  const auto appData = GetEnvironment("APPDATA");
  if (appData && !appData->empty()) return *appData;
  PWSTR known = nullptr;
  std::string folder = ".";
  if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known) == S_OK) folder = Narrow(known);
  CoTaskMemFree(known);
  return folder;
}

std::vector<std::string> ConsoleArguments(int argc, char** argv) {
  SetConsoleOutputCP(CP_UTF8);
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) args.push_back(Narrow(wide[i]));
  // The pointers and their strings share one block, so it is freed once, after every argument has
  // been copied.
  LocalFree(wide);
  return args;
}

bool StderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

}  // namespace tc
