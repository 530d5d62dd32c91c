// What the staged run (staged_run.cpp) asks of the system, implemented once per system in
// staged_run_posix.cpp and staged_run_win32.cpp. Internal to the platform layer. Apart from the
// synced new file, whose create, write and sync are each a point of failure, none of these calls
// injects test faults: the shared code does, so a fault sweep counts the same steps everywhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bytes.h"

namespace tc::staging {

enum class Kind { File, Folder, Link, Other };

struct Entry {
  Kind kind = Kind::Other;
  // Which file or folder it is: the same after a rename, so the commit record can tell the
  // staged folder from the old one wherever a cut-short commit left them.
  std::uint64_t volume = 0;
  std::uint64_t id = 0;
  std::uint32_t links = 1;
  std::uint32_t mode = 0;  // what a file written in its place keeps (permissions or attributes)
};

// Looks at the name itself, never through a link. False when nothing is there.
bool Stat(const std::string& path, Entry& entry);
// A folder, also when reached through a link (the folders above the track may be links).
bool IsFolder(const std::string& path);
bool ListFolder(const std::string& folder, std::vector<std::string>& names);
// keepPrivate: readable by the user only until its permissions are set from the folder it clones.
bool MakeFolder(const std::string& path, bool keepPrivate);
// The folder takes the permissions of the one it stands for, where the system has them.
void KeepFolderMode(const std::string& path, const Entry& like);
bool SyncFolder(const std::string& folder);

// A new file (never an existing one, never through a link) holding the bytes, flushed to disk
// unless sync is false (then, where the system can, its writing to the disk starts at once, so a
// later flush finds it done). like: the file it replaces, whose permissions it keeps; none: the
// defaults.
bool WriteNewFile(const std::string& path, Bytes bytes, const Entry* like, bool sync = true);
// Flushes a file written with sync false to the disk.
bool SyncFile(const std::string& path);
bool ReadFileBytes(const std::string& path, ByteBuffer& out);
// A new file under `to` with the bytes and the permissions of `from`.
bool CopyNewFile(const std::string& from, const std::string& to, const Entry& like);
// A second name for the file in the staging folder (a copy where the system cannot link it).
bool CloneFile(const std::string& from, const std::string& to, const Entry& like);
bool Writable(const std::string& path, const Entry& entry);

// Moves a file in one step, replacing a file of that name.
bool MoveOver(const std::string& from, const std::string& to);
// Moves a folder to a name that is free.
bool MoveFolder(const std::string& from, const std::string& to);
enum class Exchange { Done, Failed, Unsupported };
// Swaps two folders in one step where the system can.
Exchange ExchangeFolders(const std::string& a, const std::string& b);
// A file or a link (also a link to a folder), never what a link points to.
bool RemoveFile(const std::string& path);
bool RemoveEmptyFolder(const std::string& path);
// Flushes a file to the disk (no injected fault), when it needs it: a file with a second name is
// one of the old track's, linked in unchanged and on the disk since that track was made (its name
// here is made durable by the sync of its folder), and on Windows a read-only one is a copy
// flushed when it was made.
bool FlushIfWritten(const std::string& path, const Entry& entry);

std::string ProcessNumber();

// An unnamed scratch file beside the folder (in the system's temporary folder where a file cannot
// lose its name while open), gone when closed or when the process ends; -1 when none can be made.
std::intptr_t OpenScratch(const std::string& folder);
bool WriteScratch(std::intptr_t scratch, std::uint64_t at, const std::uint8_t* p, std::size_t n);
bool ReadScratch(std::intptr_t scratch, std::uint64_t at, std::uint8_t* p, std::size_t n);
void CloseScratch(std::intptr_t scratch);

}  // namespace tc::staging
