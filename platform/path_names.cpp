// Splitting and joining path texts; the same code for every system, with the separators and
// roots of the one it runs on (see paths.h).
#include "platform/paths.h"

namespace tc {

namespace {

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::size_t SkipComponent(std::string_view path, std::size_t pos) {
  while (pos < path.size() && !IsSep(path[pos])) ++pos;
  return pos;
}

// "server\share" from `pos`: the end of the share name (its trailing separator is not root).
std::size_t ShareEnd(std::string_view path, std::size_t pos) {
  pos = SkipComponent(path, pos);
  if (pos < path.size()) pos = SkipComponent(path, pos + 1);
  return pos;
}

std::size_t DriveRootLength(std::string_view path, std::size_t pos) {
  if (path.size() >= pos + 2 && IsDriveLetter(path[pos]) && path[pos + 1] == ':')
    return pos + 2 + (path.size() > pos + 2 && IsSep(path[pos + 2]) ? 1 : 0);
  return 0;
}

std::size_t WindowsRootLength(std::string_view path) {
  if (path.size() >= 2 && IsSep(path[0]) && IsSep(path[1])) {
    // "\\?\C:\", "\\?\UNC\server\share", "\\.\device": the prefix, then a drive or a share.
    if (path.size() >= 4 && (path[2] == '?' || path[2] == '.') && IsSep(path[3])) {
      const std::string_view rest = path.substr(4);
      if (rest.size() >= 4 && (rest.substr(0, 3) == "UNC" || rest.substr(0, 3) == "unc") && IsSep(rest[3]))
        return ShareEnd(path, 8);
      const std::size_t drive = DriveRootLength(path, 4);
      return drive ? drive : SkipComponent(path, 4);
    }
    return ShareEnd(path, 2);
  }
  if (const std::size_t drive = DriveRootLength(path, 0)) return drive;
  return !path.empty() && IsSep(path[0]) ? 1 : 0;
}

std::size_t LastSep(std::string_view path) {
  for (std::size_t i = path.size(); i > 0; --i)
    if (IsSep(path[i - 1])) return i - 1;
  return std::string_view::npos;
}

}  // namespace

std::size_t RootLength(std::string_view path) {
  if constexpr (kWindowsPaths) return WindowsRootLength(path);
  return !path.empty() && path[0] == '/' ? 1 : 0;
}

std::string LastComponent(std::string_view path) {
  const std::size_t root = RootLength(path);
  const std::size_t sep = LastSep(path);
  const std::size_t start = sep == std::string_view::npos || sep + 1 < root ? root : sep + 1;
  return std::string(path.substr(start));
}

std::string FolderPart(std::string_view path) {
  const std::size_t root = RootLength(path);
  const std::size_t sep = LastSep(path);
  if (sep == std::string_view::npos || sep + 1 < root) return std::string(path.substr(0, root));
  return std::string(path.substr(0, sep + 1));
}

std::string WithTrailingSep(std::string_view folder) {
  std::string r(folder);
  if (r.empty() || !IsSep(r.back())) r += kSep;
  return r;
}

std::string WithoutTrailingSep(std::string_view folder) {
  std::string r(folder);
  const std::size_t keep = RootLength(r) > 0 ? RootLength(r) : 1;
  while (r.size() > keep && IsSep(r.back())) r.pop_back();
  return r;
}

}  // namespace tc
