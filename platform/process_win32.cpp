// Child processes on Windows: CreateProcessW with the output file as both standard streams, and
// the process handle kept as the child's id.
#include <algorithm>
#include <cstdint>

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/win32_text.h"

namespace tc {

using win32::Narrow;
using win32::Wide;

namespace {

// One argument as the C run-time's command-line parser reads it back: quoted when it holds a
// blank or a quote (or is empty), with backslashes doubled only where they come before a quote.
std::wstring QuoteArgument(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

HANDLE ProcessHandle(const ChildProcess& child) {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(child.id));
}

}  // namespace

std::optional<ChildProcess> StartProcess(const std::string& program, const std::vector<std::string>& arguments,
                                         const std::string& outputPath) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  // The output is created without following a link, so it is always our own file.
  const HANDLE out = CreateFileW(Wide(outputPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (out == INVALID_HANDLE_VALUE) return std::nullopt;
  const HANDLE in =
      CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  std::wstring command = QuoteArgument(Wide(program));
  for (const auto& a : arguments) command += L" " + QuoteArgument(Wide(a));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in == INVALID_HANDLE_VALUE ? nullptr : in;
  si.hStdOutput = si.hStdError = out;
  PROCESS_INFORMATION pi{};
  const BOOL started = CreateProcessW(Wide(program).c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                      nullptr, nullptr, &si, &pi);
  CloseHandle(out);
  if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
  if (!started) return std::nullopt;
  CloseHandle(pi.hThread);
  return ChildProcess{static_cast<long long>(reinterpret_cast<std::intptr_t>(pi.hProcess))};
}

std::optional<FinishedProcess> WaitForAnyProcess(std::span<const ChildProcess> running) {
  if (running.empty()) return std::nullopt;
  // The system waits on at most MAXIMUM_WAIT_OBJECTS at once: the list is waited on in groups,
  // each for a moment, until one has ended.
  for (;;) {
    for (std::size_t first = 0; first < running.size(); first += MAXIMUM_WAIT_OBJECTS) {
      const std::size_t count = std::min<std::size_t>(MAXIMUM_WAIT_OBJECTS, running.size() - first);
      std::vector<HANDLE> handles;
      for (std::size_t i = 0; i < count; ++i) handles.push_back(ProcessHandle(running[first + i]));
      const DWORD timeout = running.size() <= MAXIMUM_WAIT_OBJECTS ? INFINITE : 50;
      const DWORD r = WaitForMultipleObjects(static_cast<DWORD>(count), handles.data(), FALSE, timeout);
      if (r == WAIT_TIMEOUT) continue;
      if (r >= WAIT_OBJECT_0 + count) return std::nullopt;
      const std::size_t index = first + (r - WAIT_OBJECT_0);
      DWORD code = 0;
      const HANDLE h = ProcessHandle(running[index]);
      const bool known = GetExitCodeProcess(h, &code);
      CloseHandle(h);
      return FinishedProcess{index, known ? static_cast<int>(code) : -1};
    }
  }
}

std::string OwnExecutable() {
  std::wstring buffer(MAX_PATH + 1, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return Narrow(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace tc
