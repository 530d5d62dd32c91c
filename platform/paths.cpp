/*
 * Rebuilds a path from left to right, looking up each name inside the prefix already corrected, so
 * a folder's real spelling is used for everything below it. A folder is listed only when the exact
 * name fails; after the first name without a match, the rest is copied unchanged.
 */
#include "platform/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

#include "platform/text.h"

namespace tc {

namespace {

bool ExistsExactly(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a dangling link still counts as an exact match.
  return ::lstat(path.c_str(), &st) == 0;
}

// First entry of `folder` equal to `name` without regard to case, in byte order of the names.
bool FindInFolder(const std::string& folder, const std::string& name, std::string& found) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  bool any = false;
  while (dirent* e = ::readdir(dir)) {
    const std::string entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    // readdir gives no fixed order, so the smallest match is kept: "Track" wins over "track".
    if (EqualsNoCase(entry, name) && (!any || entry < found)) {
      found = entry;
      any = true;
    }
  }
  ::closedir(dir);
  return any;
}

}  // namespace

std::string ResolvePath(const std::string& path) {
  if (path.empty()) return path;
  std::string resolved;
  std::size_t pos = 0;
  if (path[0] == kSep) {
    resolved = kSepText;
    pos = 1;
  }
  bool stillResolving = true;
  while (pos <= path.size()) {
    std::size_t next = path.find(kSep, pos);
    if (next == std::string::npos) next = path.size();
    std::string part = path.substr(pos, next - pos);
    const bool hasSep = next < path.size();
    if (!part.empty() && part != "." && part != ".." && stillResolving) {
      std::string found;
      if (!ExistsExactly(resolved + part)) {
        if (FindInFolder(resolved, part, found))
          part = found;
        else
          stillResolving = false;  // nothing below a missing name can exist
      }
    }
    resolved += part;
    if (hasSep) resolved += kSep;
    // After the last component this is size + 1, which ends the loop.
    pos = next + 1;
  }
  return resolved;
}

}  // namespace tc
