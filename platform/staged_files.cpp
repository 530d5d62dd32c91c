// The run's files kept in memory (see staged_files.h), the same on every system.
#include "platform/staged_files.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/file.h"
#include "platform/folder_index.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/stage_redirect.h"
#include "platform/staged_run_os.h"
#include "platform/text.h"

namespace tc::staged_files {

namespace {

// What one thread's run keeps: files looked up by key, held in memory until the budget is reached
// and in one shared scratch file after that. bytes counts only files that are both kept and not
// scratched, so each change of those two states has to adjust it.
struct Store {
  std::string stage;                               // without a trailing separator
  std::string stageKey;                            // its key, with a trailing separator
  std::unordered_map<std::string, FilePtr> files;  // by the key of the path
  std::uint64_t bytes = 0;                         // the kept files' bytes in memory together
  std::uint64_t budget = kMemoryBudget;            // what they may take
  std::intptr_t scratch = -1;                      // made when first needed
  std::uint64_t scratchEnd = 0;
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

// The trailing separator makes a prefix test stop at a whole folder name: "x/ab/f" does not start
// with "x/a/".
std::string FolderKey(const std::string& folder) { return Key(WithTrailingSep(WithoutTrailingSep(folder))); }

// Stops keeping the file under the key (when it is that file).
void Forget(const std::string& key, const File* only = nullptr) {
  const auto kept = store.files.find(key);
  if (kept == store.files.end() || (only && kept->second.get() != only)) return;
  // Others may still hold the File through its shared pointer. Clearing kept stops their later
  // writes from being counted in store.bytes.
  kept->second->kept = false;
  // A scratched file's bytes were already taken off the count when it moved.
  if (!kept->second->scratched) store.bytes -= kept->second->bytes.size();
  store.files.erase(kept);
}

// Moves a file's bytes to the end of the scratch file.
bool ToScratchEnd(File& file) {
  if (store.scratch < 0 && (store.scratch = staging::OpenScratch(store.stage)) < 0) return false;
  ByteBuffer holder;
  Bytes bytes;
  // For a file in memory this is a view of file.bytes itself, so the buffer may be released only
  // after the write has succeeded. A failure up to there leaves the file as it was.
  if (!View(file, holder, bytes)) return false;
  if (!bytes.empty() && !staging::WriteScratch(store.scratch, store.scratchEnd, bytes.data(), bytes.size()))
    return false;
  if (!file.scratched && file.kept) store.bytes -= file.bytes.size();
  ByteBuffer().swap(file.bytes);
  file.scratched = true;
  file.scratchAt = store.scratchEnd;
  file.scratchSize = bytes.size();
  store.scratchEnd += bytes.size();
  return true;
}

}  // namespace

// Reading at or past the end succeeds with got 0; false means the scratch file could not be read.
// With 10 bytes in the file, asking for 5 at 8 gives got 2.
bool ReadAt(const File& file, std::uint64_t at, void* buffer, std::size_t n, std::size_t& got) {
  got = 0;
  if (at >= file.Size()) return true;
  got = static_cast<std::size_t>(std::min<std::uint64_t>(n, file.Size() - at));
  if (!file.scratched) {
    std::memcpy(buffer, file.bytes.data() + at, got);
    return true;
  }
  return store.scratch >= 0 &&
         staging::ReadScratch(store.scratch, file.scratchAt + at, static_cast<std::uint8_t*>(buffer), got);
}

// Writes in memory while the budget allows. The write that would exceed it first moves the whole
// file to scratch and then goes on there.
bool WriteAt(File& file, std::uint64_t at, const void* buffer, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(buffer);
  const std::uint64_t end = at + n;
  if (!file.scratched) {
    ByteBuffer& bytes = file.bytes;
    // Growth includes a gap before the write: 5 bytes at 12 in a 10-byte file grow it by 7. A file
    // no longer kept is not held to the budget.
    const std::uint64_t grow = end > bytes.size() ? end - bytes.size() : 0;
    if (!file.kept || store.bytes + grow <= store.budget) {
      const std::size_t from = static_cast<std::size_t>(at);
      if (from > bytes.size()) bytes.resize(from);
      // The part over existing bytes is copied, the rest appended: 5 bytes at 8 in a 10-byte file
      // overwrite 2 and add 3.
      const std::size_t overlap = std::min(n, bytes.size() - from);
      if (overlap > 0) std::memcpy(bytes.data() + from, p, overlap);
      bytes.insert(bytes.end(), p + overlap, p + n);
      if (file.kept) store.bytes += grow;
      return true;
    }
    if (!ToScratchEnd(file)) return false;
  }
  // A file grows only at the end of the scratch file, so it never runs into the next one.
  if (end > file.scratchSize && file.scratchAt + file.scratchSize != store.scratchEnd && !ToScratchEnd(file))
    return false;
  // scratchAt may just have changed. With file A at 0 to 100 and B at 100 to 150, writing 20 bytes
  // at 90 of A moves A to 150, writes at 240 and leaves scratchEnd at 260. A's old range is not
  // reused.
  if (!staging::WriteScratch(store.scratch, file.scratchAt + at, p, n)) return false;
  file.scratchSize = std::max(file.scratchSize, end);
  store.scratchEnd = std::max(store.scratchEnd, file.scratchAt + file.scratchSize);
  return true;
}

bool Contents(const File& file, ByteBuffer& out) {
  if (!file.scratched) {
    out = file.bytes;
    return true;
  }
  out.resize(static_cast<std::size_t>(file.scratchSize));
  std::size_t got = 0;
  return ReadAt(file, 0, out.data(), out.size(), got);
}

// Copies only when the file is scratched. The view then points into holder, otherwise into the
// file's own buffer, so it lasts only while that buffer is unchanged.
bool View(const File& file, ByteBuffer& holder, Bytes& bytes) {
  if (!file.scratched) {
    bytes = file.bytes;
    return true;
  }
  if (!Contents(file, holder)) return false;
  bytes = holder;
  return true;
}

void Begin(const std::string& stageFolder) {
  End();
  store.stage = WithoutTrailingSep(stageFolder);
  store.stageKey = FolderKey(store.stage);
}

// Only ever raises the budget. Begin and End put it back to kMemoryBudget, so this has to come
// after Begin.
void AllowMemory(std::uint64_t bytes) { store.budget = std::max(store.budget, bytes); }

void End() {
  // The handle must be closed before the reset below overwrites it.
  if (store.scratch >= 0) staging::CloseScratch(store.scratch);
  store = {};
}

FilePtr Find(const std::string& resolvedPath) {
  if (store.files.empty()) return nullptr;
  const auto found = store.files.find(Key(resolvedPath));
  return found == store.files.end() ? nullptr : found->second;
}

// A file already kept under the same key is dropped first, which also takes its bytes off the
// count.
FilePtr Create(const std::string& resolvedPath) {
  const std::string key = Key(resolvedPath);
  Forget(key);
  auto file = std::make_shared<File>();
  file->path = resolvedPath;
  store.files[key] = file;
  return file;
}

void Remove(const std::string& resolvedPath) { Forget(Key(resolvedPath)); }

// Direct children only: a key with another separator after the folder prefix lies deeper and is
// left out.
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

// Sorted by path because the map has no fixed order. The list holds its own pointers, so WriteOut
// can drop entries while a caller walks it.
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
    entry.size = file->Size();
    found.push_back(std::move(entry));
  }
}

bool ParentExists(const std::string& resolvedPath) {
  const std::string parent = FolderPart(resolvedPath);
  if (FolderKey(parent) == store.stageKey) return true;  // the staging folder is there while it is used
  staging::Entry entry;
  return staging::Stat(WithoutTrailingSep(parent), entry) && entry.kind == staging::Kind::Folder;
}

// handled tells whether the path was a kept file at all. False with handled set means the deletion
// failed and the file is still kept.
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
  ByteBuffer holder;
  Bytes bytes;
  if (!View(*file, holder, bytes) || !staging::WriteNewFile(file->path, bytes, nullptr, sync)) return false;
  // Only this very file is dropped; a newer one created under the same path stays. After a failed
  // write the file remains kept.
  Forget(Key(file->path), file.get());
  return true;
}

}  // namespace tc::staged_files
