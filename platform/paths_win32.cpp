// Case resolution on Windows. The system already finds a name without regard to case; resolving
// still gives each component that exists its spelling on disk, so a path reads the same as on
// POSIX. The root (drive, share, "\\?\" prefix) and the separators are kept as given.
#include "platform/paths.h"
#include "platform/win32_text.h"

namespace tc {

std::string ResolvePath(const std::string& path) {
  if (path.empty()) return path;
  const std::size_t root = RootLength(path);
  std::string resolved = path.substr(0, root);
  std::size_t pos = root;
  bool stillResolving = true;
  while (pos <= path.size()) {
    std::size_t next = pos;
    while (next < path.size() && !IsSep(path[next])) ++next;
    std::string part = path.substr(pos, next - pos);
    // A wildcard would make the search below match other names; such a name cannot exist.
    if (part.find_first_of("*?") != std::string::npos) stillResolving = false;
    if (!part.empty() && part != "." && part != ".." && stillResolving) {
      WIN32_FIND_DATAW d;
      const HANDLE h = FindFirstFileExW(win32::Wide(resolved + part).c_str(), FindExInfoBasic, &d,
                                        FindExSearchNameMatch, nullptr, 0);
      if (h != INVALID_HANDLE_VALUE) {
        FindClose(h);
        part = win32::Narrow(d.cFileName);
      } else {
        stillResolving = false;  // nothing below a missing folder can exist
      }
    }
    resolved += part;
    if (next < path.size()) resolved += path[next];
    pos = next + 1;
  }
  return resolved;
}

}  // namespace tc
