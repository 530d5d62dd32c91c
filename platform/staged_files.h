// The files a staged run creates in its staging folder are kept until the commit, in memory (beyond
// a budget, in one scratch file of the run) instead of as files of their own: most
// of them (the loose members of the new archive, the 4-bit mode's level files) are packed and
// deleted within the run, so writing them to the disk, reading them back and unlinking them would
// be most of the run's system calls. Every file operation of the platform layer (CFile, the
// folder searches and tests, copy, delete, the folder index) sees these files as it sees the ones
// on disk. The commit writes the ones still there to their places, each synced, before the swap;
// a run that fails drops them. The store belongs to the thread of the run, like its redirect.
// Internal to the platform layer.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/fs.h"
#include "platform/large_buffer.h"
#include "platform/os_files.h"

namespace tc::staged_files {

// The memory the kept files take their bytes from: a few large buffers (on huge pages where the
// system has them) instead of an allocation of fresh pages per file, each page faulted in on its
// first write. A file gone gives its room back for the next ones (a run deletes many of its files
// soon after writing them: the 4-bit mode's 8-bit steps); a block goes when its last file does.
struct Block {
  explicit Block(std::size_t size) : memory(size) {}
  // Room for n bytes: the smallest free place it fits, else after all given out; nullptr when
  // neither has room.
  std::uint8_t* Take(std::size_t n);
  void Give(std::uint8_t* at, std::size_t n);

  CLargeBuffer memory;
  std::size_t used = 0;                                 // given out below this, apart from the holes
  std::map<std::size_t, std::size_t> holes;             // offset, length; never next to another or to `used`
  std::multimap<std::size_t, std::size_t> holesBySize;  // length, offset
};

struct File {
  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  std::string path;  // resolved, as created
  // In memory, unless scratched: `size` bytes at `data`, with room for `room`, inside `block`.
  std::shared_ptr<Block> block;
  ByteBuffer owned;  // or, without a block, the buffer the file took over whole (Adopt)
  std::uint8_t* data = nullptr;
  std::size_t size = 0, room = 0;
  bool kept = true;  // false once deleted or written out (an open file keeps its bytes)
  // Beyond the budget the bytes are in the run's scratch file instead.
  bool scratched = false;
  std::uint64_t scratchAt = 0, scratchSize = 0;
  std::uint64_t Size() const { return scratched ? scratchSize : size; }
  Bytes InMemory() const { return Bytes(data, size); }
};
using FilePtr = std::shared_ptr<File>;

// A file that grows past this goes to the disk at once and continues there: only the new archive
// is this large, it ends on the disk anyway, and holding it as well as the members it is packed
// from would take twice their size in memory.
inline constexpr std::uint64_t kMemoryLimit = std::uint64_t{8} << 20;
// The memory all kept files may take together, at least (a run that holds its source archive
// while it writes them may keep as much as the source: AllowMemory). Beyond it a file's bytes go
// to one scratch file of the run (one write and one read each, without the names, opens and
// deletes of a file of its own).
inline constexpr std::uint64_t kMemoryBudget = std::uint64_t{64} << 20;
// Raises this run's budget to the bytes (never below kMemoryBudget); Begin resets it.
void AllowMemory(std::uint64_t bytes);

// Reads up to n bytes from `at` (got: how many); false when the scratch file cannot be read.
bool ReadAt(const File& file, std::uint64_t at, void* buffer, std::size_t n, std::size_t& got);
// Writes n bytes at `at` (past the end leaves zeros between); false when the scratch file cannot
// take them.
bool WriteAt(File& file, std::uint64_t at, const void* buffer, std::size_t n);
// Whether an empty kept file can take over a buffer of n bytes as its contents (in memory, within
// the budget and the size a kept file may have).
bool CanAdopt(const File& file, std::size_t n);
// Room for n bytes in a file in memory, for a file whose size is known before it is written.
void Reserve(File& file, std::size_t n);
// Makes the buffer the contents of such a file, without copying it.
void Adopt(File& file, ByteBuffer&& bytes);
bool Contents(const File& file, ByteBuffer& out);
// The file's bytes without a copy of those in memory (holder takes those read from the scratch
// file); the view lasts while the file and holder are unchanged.
bool View(const File& file, ByteBuffer& holder, Bytes& bytes);

// stageFolder: the staging folder as resolved, without a trailing separator.
void Begin(const std::string& stageFolder);
// Drops every file kept.
void End();

// The file kept under the resolved path, or none (also when no run stages on this thread).
FilePtr Find(const std::string& resolvedPath);
// A new empty file under the resolved path (a file kept there before is replaced; one that is
// open keeps its bytes, as an unlinked file does).
FilePtr Create(const std::string& resolvedPath);
void Remove(const std::string& resolvedPath);
// The files directly in a resolved folder (with or without its trailing separator).
std::vector<FilePtr> InFolder(const std::string& resolvedFolder);
// True when a file is kept anywhere below the resolved folder.
bool AnyBelow(const std::string& resolvedFolder);
// Every file kept, in the order of their paths.
std::vector<FilePtr> All();
// The memory the blocks of the kept files take: what they have given out, free places between
// files included.
std::uint64_t BlockBytes();

// Adds the kept files of a resolved folder whose names match the pattern to a folder search.
void AddFound(const std::string& resolvedFolder, const std::string& pattern, std::vector<FoundFile>& found);

// True when the parent folder of a resolved path in the staging folder exists on the disk.
bool ParentExists(const std::string& resolvedPath);

// Deletes a kept file for DeleteFile (as on disk: fault injection, a failure noted with the path
// as shown, the folder index told). False when none is kept there (handled = false).
bool Delete(const std::string& resolvedPath, bool& handled);

// os::WriteNewFile and os::SyncFile with the staged run's fault points: the create, the write and
// the sync of a new file are each one.
bool WriteNew(const std::string& path, Bytes bytes, const os::Entry* like, bool sync = true);
bool SyncNew(const std::string& path);

// Writes a kept file to its place on the disk and stops keeping it; false when that fails. The
// commit syncs it with the run's other files; sync: at once.
bool WriteOut(const FilePtr& file, bool sync);

}  // namespace tc::staged_files
