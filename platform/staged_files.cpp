// The run's files kept in memory (see staged_files.h), the same on every system.
#include "platform/staged_files.h"

#include <algorithm>
#include <unordered_map>

#include "formats/messages.h"
#include "platform/file.h"
#include "platform/folder_index.h"
#include "platform/paths.h"
#include "platform/stage_redirect.h"
#include "platform/staged_run_os.h"
#include "platform/text.h"

namespace tc::staged_files {

namespace {

struct Store {
  std::string stage;                               // without a trailing separator
  std::string stageKey;                            // its key, with a trailing separator
  std::unordered_map<std::string, FilePtr> files;  // by the key of the path
  std::uint64_t bytes = 0;                         // the kept files' bytes together
};

thread_local Store store;

// Where the system finds names without regard to case, and takes "/" for "\", a path has one key
// however it is spelled; elsewhere the resolved path is its own key.
std::string Key(const std::string& path) {
  if (!kWindowsPaths) return path;
  std::string key = ToLower(path);
  std::replace(key.begin(), key.end(), '/', kSep);
  return key;
}

std::string FolderKey(const std::string& folder) { return Key(WithTrailingSep(WithoutTrailingSep(folder))); }

// Stops keeping the file under the key (when it is that file).
void Forget(const std::string& key, const File* only = nullptr) {
  const auto kept = store.files.find(key);
  if (kept == store.files.end() || (only && kept->second.get() != only)) return;
  kept->second->kept = false;
  store.bytes -= kept->second->bytes.size();
  store.files.erase(kept);
}

}  // namespace

void Begin(const std::string& stageFolder) {
  store = {};
  store.stage = WithoutTrailingSep(stageFolder);
  store.stageKey = FolderKey(store.stage);
}

void End() { store = {}; }

FilePtr Find(const std::string& resolvedPath) {
  if (store.files.empty()) return nullptr;
  const auto found = store.files.find(Key(resolvedPath));
  return found == store.files.end() ? nullptr : found->second;
}

FilePtr Create(const std::string& resolvedPath) {
  const std::string key = Key(resolvedPath);
  Forget(key);
  auto file = std::make_shared<File>();
  file->path = resolvedPath;
  store.files[key] = file;
  return file;
}

void Remove(const std::string& resolvedPath) { Forget(Key(resolvedPath)); }

bool MayGrow(const File& file, std::uint64_t size) {
  if (!file.kept || size <= file.bytes.size()) return true;
  return size <= kMemoryLimit && store.bytes + (size - file.bytes.size()) <= kMemoryBudget;
}

void Grew(File& file, std::uint64_t from) {
  if (file.kept) store.bytes += file.bytes.size() - from;
}

std::vector<FilePtr> InFolder(const std::string& resolvedFolder) {
  std::vector<FilePtr> found;
  if (store.files.empty()) return found;
  const std::string folder = FolderKey(resolvedFolder);
  for (const auto& [key, file] : store.files)
    if (key.size() > folder.size() && StartsWith(key, folder) && key.find(kSep, folder.size()) == std::string::npos)
      found.push_back(file);
  return found;
}

bool AnyBelow(const std::string& resolvedFolder) {
  const std::string folder = FolderKey(resolvedFolder);
  return std::any_of(store.files.begin(), store.files.end(),
                     [&](const auto& entry) { return StartsWith(entry.first, folder); });
}

std::vector<FilePtr> All() {
  std::vector<FilePtr> all;
  all.reserve(store.files.size());
  for (const auto& entry : store.files) all.push_back(entry.second);
  std::sort(all.begin(), all.end(), [](const FilePtr& a, const FilePtr& b) { return a->path < b->path; });
  return all;
}

void AddFound(const std::string& resolvedFolder, const std::string& pattern, std::vector<FoundFile>& found) {
  for (const auto& file : InFolder(resolvedFolder)) {
    FoundFile entry;
    entry.name = LastComponent(file->path);
    if (!WildcardMatch(pattern, entry.name)) continue;
    entry.size = file->bytes.size();
    found.push_back(std::move(entry));
  }
}

bool ParentExists(const std::string& resolvedPath) {
  const std::string parent = FolderPart(resolvedPath);
  if (FolderKey(parent) == store.stageKey) return true;  // the staging folder is there while it is used
  staging::Entry entry;
  return staging::Stat(WithoutTrailingSep(parent), entry) && entry.kind == staging::Kind::Folder;
}

bool Delete(const std::string& resolvedPath, bool& handled) {
  handled = false;
  if (!Find(resolvedPath)) return false;
  handled = true;
  const std::string shown = ShownPath(resolvedPath);
  if (InjectedFault(FileOp::Delete, shown)) {
    NoteFileFailure(shown, Format(messages::kFailedToDelete, shown.c_str()));
    return false;
  }
  Remove(resolvedPath);
  NoteRemoved(resolvedPath);
  return true;
}

bool WriteOut(const FilePtr& file, bool sync) {
  if (!staging::WriteNewFile(file->path, file->bytes, nullptr, sync)) return false;
  Forget(Key(file->path), file.get());
  return true;
}

}  // namespace tc::staged_files
