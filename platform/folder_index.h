// The folder index of a run. Resolving a path without regard to case means looking for each
// component among the names of its folder; without an index every new output file re-reads its
// whole target folder, which makes a run quadratic in the number of members. While a run holds a
// CFolderIndexRun, the first look-up in a folder reads its names once, and later look-ups are
// answered from memory.
//
// The index trusts only what it has read and what the run itself has done, never timestamps: every
// platform operation that creates, removes or renames a name reports it with NoteCreated,
// NoteRemoved or NoteRenamed (with the resolved path it acted on), so the index stays current with
// the run's own writes. Changes made by other programs during a run are not seen until the run ends.
// A folder reached by two spellings (relative and absolute, or through a link) is recognised by its
// identity on disk, so a note made through one spelling updates the other. The index belongs to the
// thread that runs the conversion: runs on several threads each keep their own, so no run sees
// another's names go stale, and a note made on a thread without a run changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tc {

// Keeps this thread's index for as long as it lives; nestable. The index is dropped (and everything
// is read afresh) when the last one of the thread ends.
class CFolderIndexRun {
 public:
  CFolderIndexRun();
  ~CFolderIndexRun();
  CFolderIndexRun(const CFolderIndexRun&) = delete;
  CFolderIndexRun& operator=(const CFolderIndexRun&) = delete;
};

enum class FolderLookup {
  NotIndexed,  // no run holds an index, or the folder cannot be listed: look on disk
  Exact,       // the name exists as given
  Found,       // a name equal but for case exists; the first in byte order is returned
  Missing,     // no such name in the folder
};

// Looks `name` up among the names of `folder` (a resolved folder ending with a separator, or empty
// for the current folder), reading the folder first when this run has not read it yet.
FolderLookup LookUpInFolderIndex(const std::string& folder, const std::string& name, std::string& found);

// What every platform write operation reports after it succeeded, with the resolved path it acted
// on. Cheap, and harmless when no run holds an index.
void NoteCreated(const std::string& path);  // a file or folder now exists under exactly this name
void NoteRemoved(const std::string& path);  // the name is gone (a removed folder takes its contents)
void NoteRenamed(const std::string& from, const std::string& to);

// What each system supplies (folder_index_posix.cpp, folder_index_win32.cpp): a folder's identity
// on disk, and its names (without "." and ".."); false when it cannot be read.
struct FolderIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FolderIdentity&) const = default;
};
bool ListFolder(const std::string& folder, FolderIdentity& identity, std::vector<std::string>& names);
bool IdentifyFolder(const std::string& folder, FolderIdentity& identity);

}  // namespace tc
