// On Windows the file system itself resolves names without regard to case (paths_win32.cpp), so
// the folder index has nothing to answer: it never lists a folder, and every look-up goes to disk.
#include "platform/folder_index.h"

namespace tc {

bool ListFolder(const std::string&, FolderIdentity&, std::vector<std::string>&) { return false; }

bool IdentifyFolder(const std::string&, FolderIdentity&) { return false; }

}  // namespace tc
