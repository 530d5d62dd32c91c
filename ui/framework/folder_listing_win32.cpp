// The folder and drive listings on Windows: drives are the system's ("[-c-]"), a folder below a
// drive's root offers "[..]", and a drive opens at its current folder.
#include <direct.h>

#include <cctype>

#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/win32_text.h"
#include "ui/framework/folder_listing.h"

namespace tc {

namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool HasDrive(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

}  // namespace

std::vector<std::string> FolderListEntries(const std::string& pathSpec) {
  const std::string folder = WithoutTrailingSep(FolderPart(pathSpec));
  const std::string pattern = LastComponent(pathSpec);
  std::vector<std::string> entries;
  if (!folder.empty() && RootLength(folder) < folder.size() && folder.find_first_of("\\/") != std::string::npos)
    entries.push_back("[..]");
  for (const FoundFile& f : FindFiles(folder, pattern))
    if (f.isFolder && !f.name.empty()) entries.push_back("[" + f.name + "]");
  return entries;
}

std::vector<std::string> DriveListEntries() {
  std::vector<std::string> entries;
  const DWORD drives = GetLogicalDrives();
  for (int i = 0; i < 26; ++i)
    if (drives & (1u << i)) entries.push_back(std::string("[-") + static_cast<char>('a' + i) + "-]");
  return entries;
}

char DriveOfPath(const std::string& path) {
  if (HasDrive(path)) return Lower(path[0]);
  const std::string current = CurrentFolder();
  return HasDrive(current) ? Lower(current[0]) : 'c';
}

std::string DriveFolder(char drive) {
  wchar_t folder[MAX_PATH];
  if (std::isalpha(static_cast<unsigned char>(drive)) && _wgetdcwd(Lower(drive) - 'a' + 1, folder, MAX_PATH))
    return win32::Narrow(folder);
  return std::string(1, drive) + ":\\";
}

// "c:\games" gives the drive's root "c:\", not the drive's current folder "c:".
std::string ParentFolder(const std::string& folder) {
  const auto cut = folder.find_last_of("\\/");
  if (cut == std::string::npos) return folder;
  const std::size_t root = RootLength(folder);
  return cut < root ? folder.substr(0, root) : folder.substr(0, cut);
}

std::string WithoutTrailingSeparator(const std::string& path) { return WithoutTrailingSep(path); }

}  // namespace tc
