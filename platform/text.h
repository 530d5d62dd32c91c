// Small text helpers shared by every layer: ASCII case folding, case-insensitive comparison and
// printf-style formatting of the system's fixed messages.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

namespace tc {

std::string ToLower(std::string_view s);
std::string ToUpper(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);
// Case-insensitive ordering (ASCII), ties broken by the exact bytes so the order is total.
bool LessNoCase(std::string_view a, std::string_view b);
bool StartsWith(std::string_view s, std::string_view prefix);
bool Contains(std::string_view s, std::string_view part);
// True when `part` occurs in `s` and its first occurrence is not at the very start.
bool ContainsAfterStart(std::string_view s, std::string_view part);

// printf-style formatting into a std::string.
#ifdef _WIN32
// MinGW's own printf family (not the system's), which knows every C99 conversion such as %zu.
std::string Format(const char* fmt, ...) __attribute__((format(gnu_printf, 1, 2)));
#else
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
#endif

// Decimal number as the C library's integer conversion reads it: leading blanks skipped, an
// optional sign, digits; 0 when none.
long ParseLong(std::string_view s);

}  // namespace tc
