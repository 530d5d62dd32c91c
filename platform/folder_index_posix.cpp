// The folder index's view of a POSIX folder: its device and inode, and the names readdir returns.
#include <dirent.h>
#include <sys/stat.h>

#include "platform/folder_index.h"

namespace tc {

// Names are appended to what the vector already holds; on failure neither output is touched.
bool ListFolder(const std::string& folder, FolderIdentity& identity, std::vector<std::string>& names) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  struct stat st {};
  // Asked of the open handle, not the path, so identity and names come from the same folder even
  // if the path is replaced meanwhile.
  if (::fstat(::dirfd(dir), &st) != 0) {
    ::closedir(dir);
    return false;
  }
  identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return true;
}

// Follows links as opendir does, so its pair can be compared with ListFolder's.
bool IdentifyFolder(const std::string& folder, FolderIdentity& identity) {
  struct stat st {};
  if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return true;
}

}  // namespace tc
