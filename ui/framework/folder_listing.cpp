#include "ui/framework/folder_listing.h"

#include <cstdlib>

#include "platform/fs.h"
#include "platform/paths.h"

namespace tc {

namespace {

const std::string kRoot(1, kSep);

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return std::string();
  const std::string folder = WithoutTrailingSeparator(home);
  return folder == kRoot ? std::string() : folder;
}

bool IsBelowOrAt(const std::string& path, const std::string& folder) {
  return path == folder ||
         (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == kSep);
}

}  // namespace

std::vector<std::string> FolderListEntries(const std::string& pathSpec) {
  std::string folder = FolderPart(pathSpec);
  const std::string pattern = LastComponent(pathSpec);
  if (folder.size() > 1) folder.pop_back();
  std::vector<std::string> entries;
  // A folder with no separator in its path has no parent to cut to, so only folders below the
  // root whose path holds a separator offer "[..]".
  if (folder != kRoot && folder.find(kSep) != std::string::npos) entries.push_back("[..]");
  for (const FoundFile& f : FindFiles(folder, pattern)) {
    // Names starting with a dot are this platform's hidden folders, which an exclusive folder
    // listing leaves out as it leaves out hidden folders elsewhere.
    if (!f.isFolder || f.name.empty() || f.name[0] == '.') continue;
    entries.push_back("[" + f.name + "]");
  }
  return entries;
}

std::vector<std::string> DriveListEntries() {
  std::vector<std::string> entries{"[-/-]"};
  if (!HomeFolder().empty()) entries.push_back("[-~-]");
  return entries;
}

char DriveOfPath(const std::string& path) {
  const std::string home = HomeFolder();
  std::string absolute = path;
  if (absolute.empty() || absolute[0] != kSep) absolute = WithTrailingSep(CurrentFolder()) + absolute;
  return !home.empty() && IsBelowOrAt(WithoutTrailingSeparator(absolute), home) ? '~' : '/';
}

std::string DriveFolder(char drive) {
  const std::string home = HomeFolder();
  return drive == '~' && !home.empty() ? home : kRoot;
}

std::string ParentFolder(const std::string& folder) {
  const auto cut = folder.find_last_of(kSep);
  if (cut == std::string::npos) return folder;
  if (cut == 0) return kRoot;
  return folder.substr(0, cut);
}

std::string WithoutTrailingSeparator(const std::string& path) {
  if (path.size() > 1 && path.back() == kSep) return path.substr(0, path.size() - 1);
  return path;
}

}  // namespace tc
