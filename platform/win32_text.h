// For the Windows implementation only: paths and texts cross the API as UTF-16.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// Our own operations carry the names of these API macros.
#undef CopyFile
#undef DeleteFile

#include <string>
#include <string_view>

#include "platform/unicode.h"

namespace tc::win32 {

inline std::wstring Wide(std::string_view text) {
  const std::u16string u = Utf8ToUtf16(text);
  return std::wstring(u.begin(), u.end());
}

inline std::string Narrow(const wchar_t* text) {
  const std::wstring_view w(text);
  return Utf16ToUtf8(std::u16string(w.begin(), w.end()));
}

inline std::string Narrow(const wchar_t* text, std::size_t n) {
  const std::wstring_view w(text, n);
  return Utf16ToUtf8(std::u16string(w.begin(), w.end()));
}

}  // namespace tc::win32
