/*
 * Records a folder tree as a sorted map, writes it back, and describes how two such maps differ.
 * Links are recorded as links with their target text, so a dangling one is no error. Both reading
 * and restoring go through the byte helpers of the recording fixtures.
 */
#include "tests/support/platform_snapshot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/platform_recording.h"

namespace tc::test {

namespace fs = std::filesystem;

FolderSnapshot SnapshotFolder(const std::string& folder) {
  FolderSnapshot snapshot;
  std::error_code ec;
  // A missing folder gives an empty snapshot, the same as an empty folder.
  if (!fs::exists(fs::symlink_status(folder, ec))) return snapshot;
  for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator(); ++it) {
    const std::string relative = fs::relative(it->path(), folder).string();
    FolderEntry entry;
    const auto status = it->symlink_status();
    if (fs::is_symlink(status)) {
      entry.kind = 'l';
      const std::string target = fs::read_symlink(it->path()).string();
      entry.bytes.assign(target.begin(), target.end());
    } else if (fs::is_directory(status)) {
      entry.kind = 'd';
    } else if (fs::is_regular_file(status)) {
      // The kind stays at its default 'f' here.
      entry.bytes = ReadTestFile(it->path().string());
    } else {
      entry.kind = 'o';
    }
    snapshot[relative] = std::move(entry);
  }
  return snapshot;
}

void RestoreFolder(const std::string& folder, const FolderSnapshot& snapshot) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) fs::remove_all(e.path(), ec);
  // The order matters because a folder's path is a prefix of its children's and so sorts first:
  // "a" is made before "a/b" is written.
  for (const auto& [relative, entry] : snapshot) {  // in path order: folders before what they hold
    const fs::path path = fs::path(folder) / relative;
    if (entry.kind == 'd') fs::create_directories(path, ec);
    if (entry.kind == 'f') WriteTestFile(path.string(), entry.bytes);
    if (entry.kind == 'l') fs::create_symlink(std::string(entry.bytes.begin(), entry.bytes.end()), path, ec);
  }
}

// Equal snapshots give an empty string. If x vanished, y changed and z is new, the text is " only
// before: x changed: y only after: z".
std::string SnapshotDifference(const FolderSnapshot& a, const FolderSnapshot& b) {
  std::string text;
  for (const auto& [path, entry] : a) {
    const auto other = b.find(path);
    if (other == b.end())
      text += " only before: " + path;
    else if (!(other->second == entry))
      text += " changed: " + path;
  }
  for (const auto& [path, entry] : b)
    if (!a.count(path)) text += " only after: " + path;
  return text;
}

}  // namespace tc::test
