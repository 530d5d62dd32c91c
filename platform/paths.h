// Paths. The games' tools write "\" between folders; we use the native separator ("/" on POSIX,
// "\" on Windows, where "/" is accepted as well). Track folders come from Windows and DOS
// installs, so every path that is opened, tested, copied, deleted or created is first resolved
// without regard to letter case, component by component: an exact match wins, else the first
// case-insensitive match in name order. A name that matches nothing is kept as given, so a file
// created under it gets exactly that name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tc {

#ifdef _WIN32
inline constexpr bool kWindowsPaths = true;
inline constexpr char kSep = '\\';
inline constexpr const char* kSepText = "\\";
#else
inline constexpr bool kWindowsPaths = false;
inline constexpr char kSep = '/';
inline constexpr const char* kSepText = "/";
#endif

// A folder separator of this system: '/' everywhere, and '\' as well on Windows.
constexpr bool IsSep(char c) { return c == '/' || (kWindowsPaths && c == '\\'); }

std::string ResolvePath(const std::string& path);

// Length of the part of `path` that names a root and is never split or trimmed: "/" on POSIX;
// on Windows a drive ("C:" or "C:\"), a UNC share ("\\server\share"), a "\\?\" prefix with the
// drive or share after it, or a lone leading separator. 0 for a relative path.
std::size_t RootLength(std::string_view path);
// The part after the last separator (the whole text when there is none).
std::string LastComponent(std::string_view path);
// Everything up to and including the last separator (empty when there is none; the root when
// the only separator is part of it).
std::string FolderPart(std::string_view path);
// Appends a separator unless the text already ends with one.
std::string WithTrailingSep(std::string_view folder);
// Drops trailing separators, but never those that belong to the root.
std::string WithoutTrailingSep(std::string_view folder);

}  // namespace tc
