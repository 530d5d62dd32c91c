// The whole state of a folder tree, for tests that must show a run left a folder exactly as it
// was: every entry (hidden ones too) with its kind and, for files, its bytes.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tc::test {

struct FolderEntry {
  char kind = 'f';                   // 'f' file, 'd' folder, 'l' link, 'o' anything else
  std::vector<unsigned char> bytes;  // a file's bytes, a link's target
  bool operator==(const FolderEntry&) const = default;
};
using FolderSnapshot = std::map<std::string, FolderEntry>;  // by path relative to the folder

FolderSnapshot SnapshotFolder(const std::string& folder);
// Makes the folder hold exactly the snapshot again (everything else in it is removed).
void RestoreFolder(const std::string& folder, const FolderSnapshot& snapshot);
// The entries of a that b lacks or holds differently, and those only b has, for a failure message.
std::string SnapshotDifference(const FolderSnapshot& a, const FolderSnapshot& b);

}  // namespace tc::test
