// Paths. The games' tools write "\" between folders; we use the native separator. Track folders
// come from Windows and DOS installs, so every path that is opened, tested, copied, deleted or
// created is first resolved without regard to letter case, component by component: an exact
// match wins, else the first case-insensitive match in name order. A name that matches nothing
// is kept as given, so a file created under it gets exactly that name.
#pragma once

#include <string>
#include <string_view>

namespace tc {

inline constexpr char kSep = '/';
inline constexpr const char* kSepText = "/";

std::string ResolvePath(const std::string& path);

// The part after the last separator (the whole text when there is none).
std::string LastComponent(std::string_view path);
// Everything up to and including the last separator (empty when there is none).
std::string FolderPart(std::string_view path);
// Appends a separator unless the text already ends with one.
std::string WithTrailingSep(std::string_view folder);
std::string WithoutTrailingSep(std::string_view folder);

}  // namespace tc
