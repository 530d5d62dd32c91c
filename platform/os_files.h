// The system's files and folders as a run's transaction and file view use them: look at a name,
// list a folder, read a file whole, write a new file, sync a file or a folder, rename, exchange,
// hard link, remove, take a lock file. Each system implements the free functions once
// (os_files_posix.cpp, os_files_win32.cpp); IOsFiles is the same set as one object, so a run is
// handed the system it works on, and tests wrap it to fail an operation or to cut the power.
// Nothing here knows a track, a run or a rule of a conversion, and nothing injects faults.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/large_buffer.h"
#include "platform/status.h"

namespace tc {

namespace os {

enum class Kind { File, Folder, Link, Other };

struct Entry {
  Kind kind = Kind::Other;
  // Which file or folder it is: the same after a rename, so the commit record can tell the
  // staged folder from the old one wherever a cut-short commit left them.
  std::uint64_t volume = 0;
  std::uint64_t id = 0;
  std::uint32_t links = 1;
  std::uint32_t mode = 0;  // what a file written in its place keeps (permissions or attributes)
  std::uint64_t size = 0;
  bool readOnly = false;
};

// Looks at the name itself, never through a link. False when nothing is there.
bool Stat(const std::string& path, Entry& entry);
// The same through links: what a name used as a file or folder is.
bool StatTarget(const std::string& path, Entry& entry);
// A folder, also when reached through a link (the folders above the track may be links).
bool IsFolder(const std::string& path);
// False when the folder cannot be opened or its listing ends in an error part-way (names then
// holds what was read, never to be taken for the whole folder).
bool ListFolder(const std::string& folder, std::vector<std::string>& names);
// keepPrivate: readable by the user only until its permissions are set from the folder it clones.
bool MakeFolder(const std::string& path, bool keepPrivate);
// The folder takes the permissions of the one it stands for, where the system has them.
void KeepFolderMode(const std::string& path, const Entry& like);
bool SyncFolder(const std::string& folder);

// A new file (never an existing one, never through a link) holding the parts in order, flushed
// to disk unless sync is false (then, where the system can, its writing to the disk starts at
// once, so a later flush finds it done). like: the file it replaces, whose permissions it keeps;
// none: the defaults. A file that fails is removed.
bool WriteNewFile(const std::string& path, std::span<const Bytes> parts, const Entry* like, bool sync = true);
inline bool WriteNewFile(const std::string& path, Bytes bytes, const Entry* like, bool sync = true) {
  return WriteNewFile(path, std::span<const Bytes>(&bytes, 1), like, sync);
}
// Creates or truncates a file (never through a link) with the parts. Failed with the user's text
// ("Failed To Open … For Writing", "Refused to write … : it is a link", "Disk full writing …").
Status WriteFile(const std::string& path, std::span<const Bytes> parts);
// Flushes a file written with sync false to the disk.
bool SyncFile(const std::string& path);
// A regular file whole, never through a link (the transaction's own files).
bool ReadFileBytes(const std::string& path, ByteBuffer& out);
// A regular file whole, through links; reading never waits on a FIFO or a device. NotFound when
// there is no such file; Failed ("Failed To Open … For Reading", "Refused to open …: it is not a
// regular file") when it is there but cannot be read.
Status ReadFile(const std::string& path, ByteBuffer& out);
// readers: how many threads may read a large file side by side (1: this one only).
Status ReadFile(const std::string& path, CLargeBuffer& out, unsigned readers);
// A new file under `to` with the bytes and the permissions of `from`.
bool CopyNewFile(const std::string& from, const std::string& to, const Entry& like);
// A second name for the file in the staging folder (a copy where the system cannot link it).
bool CloneFile(const std::string& from, const std::string& to, const Entry& like);
bool Writable(const std::string& path, const Entry& entry);
// Sets or clears the read-only permission (all write bits on POSIX, the attribute on Windows).
bool SetReadOnly(const std::string& path, bool readOnly);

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
// Removes a file, a link or a folder with everything in it, in a folder others may write to while
// it runs: each folder is opened relative to the one above it without following a link, checked
// to be the folder that was looked at, listed and emptied through what was opened, so a folder
// swapped for a link part-way never leads outside. Links inside are removed, never followed.
// False when something was left (nothing there is true).
bool RemoveTree(const std::string& path);
// Flushes a file to the disk when it needs it: a file with a second name is one of the old
// track's, linked in unchanged and on the disk since that track was made (its name here is made
// durable by the sync of its folder), and on Windows a read-only one is a copy flushed when it
// was made.
bool FlushIfWritten(const std::string& path, const Entry& entry);

// A lock file held while the process lives: a lock of the system's that ends with the process,
// so a file left by a process that is gone is taken over. busy: another process holds it.
bool TakeLockFile(const std::string& path, std::intptr_t& handle, bool& busy);
// Removes the file (while still locked, where the system allows) and releases the lock.
void ReleaseLockFile(const std::string& path, std::intptr_t handle);

std::string ProcessNumber();

}  // namespace os

// The same operations as one object (see above for each): what a run is given to reach the disk.
class IOsFiles {
 public:
  virtual ~IOsFiles() = default;
  virtual bool Stat(const std::string& path, os::Entry& entry) = 0;
  virtual bool StatTarget(const std::string& path, os::Entry& entry) = 0;
  virtual bool IsFolder(const std::string& path) = 0;
  virtual bool ListFolder(const std::string& folder, std::vector<std::string>& names) = 0;
  virtual bool MakeFolder(const std::string& path, bool keepPrivate) = 0;
  virtual void KeepFolderMode(const std::string& path, const os::Entry& like) = 0;
  virtual bool SyncFolder(const std::string& folder) = 0;
  virtual bool WriteNewFile(const std::string& path, std::span<const Bytes> parts, const os::Entry* like,
                            bool sync) = 0;
  bool WriteNewFile(const std::string& path, Bytes bytes, const os::Entry* like, bool sync = true) {
    return WriteNewFile(path, std::span<const Bytes>(&bytes, 1), like, sync);
  }
  virtual Status WriteFile(const std::string& path, std::span<const Bytes> parts) = 0;
  virtual bool SyncFile(const std::string& path) = 0;
  virtual bool ReadFileBytes(const std::string& path, ByteBuffer& out) = 0;
  virtual Status ReadFile(const std::string& path, ByteBuffer& out) = 0;
  virtual Status ReadFile(const std::string& path, CLargeBuffer& out, unsigned readers) = 0;
  virtual bool CopyNewFile(const std::string& from, const std::string& to, const os::Entry& like) = 0;
  virtual bool CloneFile(const std::string& from, const std::string& to, const os::Entry& like) = 0;
  virtual bool Writable(const std::string& path, const os::Entry& entry) = 0;
  virtual bool SetReadOnly(const std::string& path, bool readOnly) = 0;
  virtual bool MoveOver(const std::string& from, const std::string& to) = 0;
  virtual bool MoveFolder(const std::string& from, const std::string& to) = 0;
  virtual os::Exchange ExchangeFolders(const std::string& a, const std::string& b) = 0;
  virtual bool RemoveFile(const std::string& path) = 0;
  virtual bool RemoveEmptyFolder(const std::string& path) = 0;
  virtual bool RemoveTree(const std::string& path) = 0;
  virtual bool FlushIfWritten(const std::string& path, const os::Entry& entry) = 0;
  virtual bool TakeLockFile(const std::string& path, std::intptr_t& handle, bool& busy) = 0;
  virtual void ReleaseLockFile(const std::string& path, std::intptr_t handle) = 0;
};

// The system itself.
IOsFiles& SystemFiles();

}  // namespace tc
