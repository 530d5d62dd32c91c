// The run's files kept in memory (see staged_files.h), the same on every system.
#include "platform/staged_files.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/file.h"
#include "platform/folder_index.h"
#include "platform/messages.h"
#include "platform/os_files.h"
#include "platform/paths.h"
#include "platform/stage_redirect.h"
#include "platform/text.h"

namespace tc::staged_files {

namespace {

// Kept files take their bytes from blocks of this size; a file larger than kOwnBlock gets a block
// of its own, so the end of a shared block left too small for it is not lost.
constexpr std::size_t kBlockSize = std::size_t{32} << 20;
constexpr std::size_t kOwnBlock = std::size_t{1} << 20;

struct Store {
  std::string stage;                               // without a trailing separator
  std::string stageKey;                            // its key, with a trailing separator
  std::unordered_map<std::string, FilePtr> files;  // by the key of the path
  std::uint64_t bytes = 0;                         // the kept files' bytes in memory together
  std::uint64_t budget = kMemoryBudget;            // what they may take
  std::intptr_t scratch = -1;                      // made when first needed
  std::uint64_t scratchEnd = 0;
  std::shared_ptr<Block> block;  // the one new files take their bytes from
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
  kept->second->kept = false;
  if (!kept->second->scratched) store.bytes -= kept->second->size;
  store.files.erase(kept);
}

// Moves a file's bytes to the end of the scratch file.
bool ToScratchEnd(File& file) {
  if (store.scratch < 0 && (store.scratch = os::OpenScratch(store.stage)) < 0) return false;
  ByteBuffer holder;
  Bytes bytes;
  if (!View(file, holder, bytes)) return false;
  if (!bytes.empty() && !os::WriteScratch(store.scratch, store.scratchEnd, bytes.data(), bytes.size())) return false;
  if (!file.scratched && file.kept) store.bytes -= file.size;
  if (file.block) file.block->Give(file.data, file.room);
  file.block.reset();
  ByteBuffer().swap(file.owned);
  file.data = nullptr;
  file.size = file.room = 0;
  file.scratched = true;
  file.scratchAt = store.scratchEnd;
  file.scratchSize = bytes.size();
  store.scratchEnd += bytes.size();
  return true;
}

// Room for `need` bytes in the file: further into its block where it lies at the end of what the
// block has given out (the usual case: a file is written whole before the next one), else a new
// place (twice as large for a file that grows), its bytes copied there and its old room given
// back. Throws std::bad_alloc when there is no memory.
void MakeRoom(File& file, std::size_t need) {
  Block* block = file.block.get();
  if (block) {
    const auto offset = static_cast<std::size_t>(file.data - block->memory.data());
    if (offset + file.room == block->used && need <= block->memory.size() - offset) {
      block->used = offset + need;
      file.room = need;
      return;
    }
  }
  const std::size_t room = std::max(need, 2 * file.room);
  std::shared_ptr<Block> into;
  std::uint8_t* data = nullptr;
  if (room > kOwnBlock) {
    into = std::make_shared<Block>(room);
    data = into->Take(room);
  } else {
    if (store.block) data = store.block->Take(room);
    if (!data) {
      store.block = std::make_shared<Block>(kBlockSize);
      data = store.block->Take(room);
    }
    into = store.block;
  }
  if (file.size > 0) std::memcpy(data, file.data, file.size);
  if (block) block->Give(file.data, file.room);
  ByteBuffer().swap(file.owned);
  file.block = std::move(into);
  file.data = data;
  file.room = room;
}

}  // namespace

std::uint8_t* Block::Take(std::size_t n) {
  const auto fit = holesBySize.lower_bound(n);
  if (fit != holesBySize.end()) {
    const std::size_t length = fit->first, offset = fit->second;
    holesBySize.erase(fit);
    holes.erase(offset);
    if (length > n) {
      holes.emplace(offset + n, length - n);
      holesBySize.emplace(length - n, offset + n);
    }
    return memory.data() + offset;
  }
  if (memory.size() - used < n) return nullptr;
  used += n;
  return memory.data() + used - n;
}

void Block::Give(std::uint8_t* at, std::size_t n) {
  if (n == 0) return;
  std::size_t offset = static_cast<std::size_t>(at - memory.data());
  const auto drop = [&](std::map<std::size_t, std::size_t>::iterator hole) {
    const auto range = holesBySize.equal_range(hole->second);
    for (auto it = range.first; it != range.second; ++it)
      if (it->second == hole->first) {
        holesBySize.erase(it);
        break;
      }
    return holes.erase(hole);
  };
  // Joined with the free places on either side, and with the free end.
  auto next = holes.lower_bound(offset);
  if (next != holes.begin()) {
    const auto before = std::prev(next);
    if (before->first + before->second == offset) {
      offset = before->first;
      n += before->second;
      next = drop(before);
    }
  }
  if (next != holes.end() && offset + n == next->first) {
    n += next->second;
    drop(next);
  }
  if (offset + n == used) {
    used = offset;
    return;
  }
  holes.emplace(offset, n);
  holesBySize.emplace(n, offset);
}

File::~File() {
  if (block && !scratched) block->Give(data, room);
}

bool ReadAt(const File& file, std::uint64_t at, void* buffer, std::size_t n, std::size_t& got) {
  got = 0;
  if (at >= file.Size()) return true;
  got = static_cast<std::size_t>(std::min<std::uint64_t>(n, file.Size() - at));
  if (!file.scratched) {
    std::memcpy(buffer, file.data + at, got);
    return true;
  }
  return store.scratch >= 0 &&
         os::ReadScratch(store.scratch, file.scratchAt + at, static_cast<std::uint8_t*>(buffer), got);
}

bool WriteAt(File& file, std::uint64_t at, const void* buffer, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(buffer);
  const std::uint64_t end = at + n;
  if (!file.scratched) {
    const std::uint64_t grow = end > file.size ? end - file.size : 0;
    if (!file.kept || store.bytes + grow <= store.budget) {
      const auto from = static_cast<std::size_t>(at);
      const auto to = static_cast<std::size_t>(end);
      if (to > file.room) MakeRoom(file, to);
      if (from > file.size) std::memset(file.data + file.size, 0, from - file.size);
      if (n > 0) std::memcpy(file.data + from, p, n);
      file.size = std::max(file.size, to);
      if (file.kept) store.bytes += grow;
      return true;
    }
    if (!ToScratchEnd(file)) return false;
  }
  // A file grows only at the end of the scratch file, so it never runs into the next one.
  if (end > file.scratchSize && file.scratchAt + file.scratchSize != store.scratchEnd && !ToScratchEnd(file))
    return false;
  if (!os::WriteScratch(store.scratch, file.scratchAt + at, p, n)) return false;
  file.scratchSize = std::max(file.scratchSize, end);
  store.scratchEnd = std::max(store.scratchEnd, file.scratchAt + file.scratchSize);
  return true;
}

bool CanAdopt(const File& file, std::size_t n) {
  return !file.scratched && file.size == 0 && n <= kMemoryLimit && (!file.kept || store.bytes + n <= store.budget);
}

void Reserve(File& file, std::size_t n) {
  if (!file.scratched && n > file.room) MakeRoom(file, n);
}

void Adopt(File& file, ByteBuffer&& bytes) {
  if (file.block) file.block->Give(file.data, file.room);
  file.block.reset();
  file.owned = std::move(bytes);
  file.data = file.owned.data();
  file.size = file.room = file.owned.size();
  if (file.kept) store.bytes += file.size;
}

bool Contents(const File& file, ByteBuffer& out) {
  if (!file.scratched) {
    out.assign(file.data, file.data + file.size);
    return true;
  }
  out.resize(static_cast<std::size_t>(file.scratchSize));
  std::size_t got = 0;
  return ReadAt(file, 0, out.data(), out.size(), got);
}

bool View(const File& file, ByteBuffer& holder, Bytes& bytes) {
  if (!file.scratched) {
    bytes = file.InMemory();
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
  if (store.scratch >= 0) os::CloseScratch(store.scratch);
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

std::uint64_t BlockBytes() {
  std::vector<const Block*> blocks;
  for (const auto& entry : store.files)
    if (entry.second->block) blocks.push_back(entry.second->block.get());
  if (store.block) blocks.push_back(store.block.get());
  std::sort(blocks.begin(), blocks.end());
  blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
  std::uint64_t bytes = 0;
  for (const Block* block : blocks) bytes += block->used;
  return bytes;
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
  os::Entry entry;
  return os::Stat(WithoutTrailingSep(parent), entry) && entry.kind == os::Kind::Folder;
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

bool WriteNew(const std::string& path, Bytes bytes, const os::Entry* like, bool sync) {
  if (InjectedFault(FileOp::Create, path)) return false;
  if (!bytes.empty() && InjectedFault(FileOp::Write, path)) return false;
  if (sync && InjectedFault(FileOp::Sync, path)) return false;
  return os::WriteNewFile(path, bytes, like, sync);
}

bool SyncNew(const std::string& path) { return !InjectedFault(FileOp::Sync, path) && os::SyncFile(path); }

bool WriteOut(const FilePtr& file, bool sync) {
  ByteBuffer holder;
  Bytes bytes;
  if (!View(*file, holder, bytes) || !WriteNew(file->path, bytes, nullptr, sync)) return false;
  Forget(Key(file->path), file.get());
  return true;
}

}  // namespace tc::staged_files
