// File-system services the conversions need: wildcard search, copy, delete, attributes, folders,
// temporary folders and the program's own folder. Every path is resolved without regard to case.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/status.h"

namespace tc {

struct FoundFile {
  std::string name;  // as stored on disk
  bool isFolder = false;
  bool readOnly = false;
  std::uint64_t size = 0;
};

// Entries of `folder` whose names match `pattern` ("*" and "?", without regard to case; "*.*"
// matches every name), sorted case-insensitively so the order is stable. "." and ".." are never
// returned. A folder that is not there holds nothing; one that is there but cannot be opened, or
// whose listing ends in an error part-way, is Failed ("Failed To Open <folder> For Reading"):
// part of a folder is never taken for all of it.
Expected<std::vector<FoundFile>> ListFiles(const std::string& folder, const std::string& pattern);
// The same where a listing is only looked at (a dialog's list, a test): a folder that cannot be
// listed whole shows nothing.
std::vector<FoundFile> FindFiles(const std::string& folder, const std::string& pattern);
bool WildcardMatch(const std::string& pattern, const std::string& name);

bool FileExists(const std::string& path);    // a file (not a folder) exists
bool FolderExists(const std::string& path);  // a folder exists
bool PathExists(const std::string& path);

// Copies src over dst, replacing it; false when src is not there or the copy failed.
bool CopyFile(const std::string& src, const std::string& dst);
// False when there is no such file or it cannot be deleted.
bool DeleteFile(const std::string& path);
bool ClearReadOnly(const std::string& path);
bool SetReadOnly(const std::string& path);
// One folder level; false when it cannot be created (also when it exists already).
bool CreateFolder(const std::string& path);
bool RemoveFolder(const std::string& path);

// True when the path itself is a symbolic link.
bool IsLink(const std::string& path);
// An absolute form of a folder the user names: relative to the current folder; a path with "."
// or ".." in it becomes the folder the system opens for it, so its own name is the real one.
std::string AbsoluteFolder(const std::string& path);
// The path with every existing part as the system resolves it (links followed).
std::string PhysicalPath(const std::string& path);
// True when inner lies below outer on the disk (not when they are the same folder).
bool FolderWithin(const std::string& inner, const std::string& outer);

// A new, empty, uniquely named folder below the system's temporary folder (no trailing separator).
std::string MakeTempFolder(const std::string& prefix);
// The folder of the running executable, with a trailing separator.
std::string ProgramFolder();
std::string CurrentFolder();
// Short (8.3) path names do not exist on POSIX: the identity.
std::string ShortPathName(const std::string& path);

}  // namespace tc
