#include "platform/folder_index.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/paths.h"
#include "platform/text.h"

namespace tc {

namespace {

// The names of one folder as this run knows them, grouped by their lower-case form.
struct FolderNames {
  FolderIdentity identity;
  std::unordered_map<std::string, std::vector<std::string>> byLowerName;  // each group in byte order
};

struct FolderIndex {
  int runs = 0;
  std::unordered_map<std::string, FolderNames> folders;  // by the folder as spelled, with its separator
};

// Per thread, like the staging redirect: a run is one thread's work, and runs on other threads
// (batch conversions) neither see nor disturb its index.
FolderIndex& Index() {
  thread_local FolderIndex index;
  return index;
}

void AddName(FolderNames& folder, const std::string& name) {
  auto& names = folder.byLowerName[ToLower(name)];
  const auto at = std::lower_bound(names.begin(), names.end(), name);
  if (at == names.end() || *at != name) names.insert(at, name);
}

void RemoveName(FolderNames& folder, const std::string& name) {
  const auto group = folder.byLowerName.find(ToLower(name));
  if (group == folder.byLowerName.end()) return;
  std::erase(group->second, name);
  if (group->second.empty()) folder.byLowerName.erase(group);
}

// Reads every name of the folder; false when it cannot be listed (missing, not a folder, or not
// readable), which leaves the look-up to the disk.
bool ReadFolder(const std::string& folder, FolderNames& out) {
  std::vector<std::string> names;
  if (!ListFolder(folder, out.identity, names)) return false;
  for (const auto& name : names) AddName(out, name);
  return true;
}

// The path without trailing separators, split into its folder (as a key) and its last name.
bool SplitPath(const std::string& path, std::string& folderKey, std::string& name) {
  const std::string trimmed = WithoutTrailingSep(path);
  name = LastComponent(trimmed);
  folderKey = FolderPart(trimmed);
  return !name.empty() && name != "." && name != "..";
}

// Applies a change to every indexed spelling of the path's folder.
template <typename Change>
void ChangeFolder(FolderIndex& index, const std::string& path, Change change) {
  if (index.runs == 0 || index.folders.empty()) return;
  std::string key, name;
  if (!SplitPath(path, key, name)) return;
  FolderIdentity identity;
  if (const auto known = index.folders.find(key); known != index.folders.end())
    identity = known->second.identity;
  else if (!IdentifyFolder(key, identity))
    return;  // not a folder this run has read
  for (auto& [spelling, folder] : index.folders)
    if (folder.identity == identity) change(folder, name);
}

// Forgets a folder that is gone or moved, and everything indexed below it.
void ForgetFolder(FolderIndex& index, const std::string& path) {
  const std::string key = WithTrailingSep(WithoutTrailingSep(path));
  const auto known = index.folders.find(key);
  const bool haveIdentity = known != index.folders.end();
  const FolderIdentity identity = haveIdentity ? known->second.identity : FolderIdentity{};
  std::erase_if(index.folders, [&](const auto& entry) {
    return StartsWith(entry.first, key) || (haveIdentity && entry.second.identity == identity);
  });
}

}  // namespace

CFolderIndexRun::CFolderIndexRun() {
  FolderIndex& index = Index();
  ++index.runs;
}

CFolderIndexRun::~CFolderIndexRun() {
  FolderIndex& index = Index();
  if (--index.runs == 0) index.folders.clear();
}

FolderLookup LookUpInFolderIndex(const std::string& folder, const std::string& name, std::string& found) {
  FolderIndex& index = Index();
  if (index.runs == 0) return FolderLookup::NotIndexed;
  auto known = index.folders.find(folder);
  if (known == index.folders.end()) {
    FolderNames names;
    if (!ReadFolder(folder, names)) return FolderLookup::NotIndexed;
    known = index.folders.emplace(folder, std::move(names)).first;
  }
  const auto group = known->second.byLowerName.find(ToLower(name));
  if (group == known->second.byLowerName.end()) return FolderLookup::Missing;
  if (std::binary_search(group->second.begin(), group->second.end(), name)) return FolderLookup::Exact;
  found = group->second.front();
  return FolderLookup::Found;
}

void NoteCreated(const std::string& path) {
  FolderIndex& index = Index();
  ChangeFolder(index, path, [](FolderNames& folder, const std::string& name) { AddName(folder, name); });
}

void NoteRemoved(const std::string& path) {
  FolderIndex& index = Index();
  ChangeFolder(index, path, [](FolderNames& folder, const std::string& name) { RemoveName(folder, name); });
  ForgetFolder(index, path);
}

void NoteRenamed(const std::string& from, const std::string& to) {
  FolderIndex& index = Index();
  ChangeFolder(index, from, [](FolderNames& folder, const std::string& name) { RemoveName(folder, name); });
  ForgetFolder(index, from);
  ForgetFolder(index, to);  // a folder replaced by the rename is read afresh
  ChangeFolder(index, to, [](FolderNames& folder, const std::string& name) { AddName(folder, name); });
}

}  // namespace tc
