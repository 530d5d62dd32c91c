// The system's files on Windows (see os_files.h). Windows
// cannot swap two folders in one step, so the commit moves the old track aside first; every move
// is written through to the disk before it returns.
#include <algorithm>
#include <type_traits>

#include "platform/messages.h"
#include "platform/os_files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/win32_text.h"

namespace tc {

using win32::Wide;

namespace os {

namespace {

// Attributes a file written in place of another keeps; read-only is not among them, since a
// read-only file is never replaced.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

DWORD AttributesOf(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()); }

bool WriteAll(HANDLE h, const std::uint8_t* p, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    DWORD put = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(n - done, std::size_t{1} << 30));
    if (!::WriteFile(h, p + done, want, &put, nullptr) || put == 0) return false;
    done += put;
  }
  return true;
}

HANDLE CreateNew(const std::string& path, DWORD attributes) {
  return CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                     (attributes ? attributes : FILE_ATTRIBUTE_NORMAL) | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Flushes a file that is not read-only; one that cannot be opened for writing fails.
bool FlushFile(const std::string& path) {
  const HANDLE h =
      CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool flushed = FlushFileBuffers(h);
  return CloseHandle(h) && flushed;
}

}  // namespace

bool Stat(const std::string& path, Entry& entry) {
  // No access asked for, so a file another program holds open is still looked at.
  const HANDLE h = CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  BY_HANDLE_FILE_INFORMATION info{};
  if (h != INVALID_HANDLE_VALUE) {
    const bool disk = GetFileType(h) == FILE_TYPE_DISK;
    const bool known = disk && GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    if (!known) {
      entry = {};  // a device in place of a file
      return true;
    }
  } else {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) return false;
    info.dwFileAttributes = data.dwFileAttributes;
    info.nNumberOfLinks = 1;
  }
  const DWORD a = info.dwFileAttributes;
  entry.kind = (a & FILE_ATTRIBUTE_REPARSE_POINT) ? Kind::Link
               : (a & FILE_ATTRIBUTE_DIRECTORY)   ? Kind::Folder
                                                  : Kind::File;
  entry.volume = info.dwVolumeSerialNumber;
  entry.id = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  entry.links = info.nNumberOfLinks;
  entry.mode = a;
  entry.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  entry.readOnly = (a & FILE_ATTRIBUTE_READONLY) != 0;
  return true;
}

bool StatTarget(const std::string& path, Entry& entry) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) return false;
  const DWORD a = data.dwFileAttributes;
  entry = {};
  entry.kind = (a & FILE_ATTRIBUTE_DIRECTORY) ? Kind::Folder : Kind::File;
  entry.mode = a;
  entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  entry.readOnly = (a & FILE_ATTRIBUTE_READONLY) != 0;
  return true;
}

bool IsFolder(const std::string& path) {
  const DWORD a = AttributesOf(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool ListFolder(const std::string& folder, std::vector<std::string>& names) {
  WIN32_FIND_DATAW d;
  const HANDLE h = FindFirstFileExW(Wide(WithTrailingSep(folder) + "*").c_str(), FindExInfoBasic, &d,
                                    FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) return false;
  do {
    const std::string name = win32::Narrow(d.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(h, &d));
  // The search ends with ERROR_NO_MORE_FILES; any other error cut it short.
  const bool whole = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(h);
  return whole;
}

bool MakeFolder(const std::string& path, bool) { return CreateDirectoryW(Wide(path).c_str(), nullptr); }

void KeepFolderMode(const std::string&, const Entry&) {
  // Folders keep no permissions of ours here; their attributes are left as the system made them.
}

bool SyncFolder(const std::string&) {
  // A folder's entries need no flush of their own here: every file is flushed before it is
  // moved, and every move is written through to the disk (MOVEFILE_WRITE_THROUGH).
  return true;
}

bool WriteNewFile(const std::string& path, std::span<const Bytes> parts, const Entry* like, bool sync) {
  const HANDLE h = CreateNew(path, like ? like->mode & kKeptAttributes : 0);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  for (const Bytes part : parts) ok = ok && WriteAll(h, part.data(), part.size());
  ok = ok && (!sync || FlushFileBuffers(h));
  ok = CloseHandle(h) && ok;
  if (!ok) DeleteFileW(Wide(path).c_str());
  return ok;
}

Status WriteFile(const std::string& path, std::span<const Bytes> parts) {
  const DWORD a = AttributesOf(path);
  if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT))
    return Status::Failed(Format(messages::kWriteThroughLink, path.c_str()));
  const HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Status::Failed(Format(messages::kFailedToOpenForWriting, path.c_str()));
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return Status::Failed(Format(messages::kWriteNotARegularFile, path.c_str()));
  }
  bool ok = true;
  for (const Bytes part : parts) ok = ok && WriteAll(h, part.data(), part.size());
  ok = CloseHandle(h) && ok;
  if (!ok) return Status::Failed(Format(messages::kDiskFullWriting, path.c_str()));
  return Status::Ok();
}

bool SyncFile(const std::string& path) { return FlushFile(path); }

namespace {

template <class Buffer>
Status ReadWhole(const std::string& path, Buffer& out) {
  const HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Status::NotFound();
    const DWORD a = AttributesOf(path);
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) return Status::NotFound();
    return Status::Failed(Format(messages::kFailedToOpenForReading, path.c_str()));
  }
  LARGE_INTEGER size{};
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size)) {
    CloseHandle(h);
    return Status::Failed(Format(messages::kNotARegularFile, path.c_str()));
  }
  Buffer bytes(static_cast<std::size_t>(size.QuadPart));
  std::size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    DWORD got = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, std::size_t{1} << 30));
    if (!::ReadFile(h, bytes.data() + done, want, &got, nullptr)) ok = false;
    if (!ok || got == 0) break;
    done += got;
  }
  CloseHandle(h);
  if (!ok) return Status::Failed(Format(messages::kFailedToOpenForReading, path.c_str()));
  if constexpr (std::is_same_v<Buffer, CLargeBuffer>)
    bytes.Shrink(done);
  else
    bytes.resize(done);
  out = std::move(bytes);
  return Status::Ok();
}

}  // namespace

Status ReadFile(const std::string& path, ByteBuffer& out) { return ReadWhole(path, out); }

// One reader on Windows: the system reads ahead on its own.
Status ReadFile(const std::string& path, CLargeBuffer& out, unsigned) { return ReadWhole(path, out); }

bool ReadFileBytes(const std::string& path, ByteBuffer& out) {
  const HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  FILE_ATTRIBUTE_TAG_INFO tag{};
  bool ok = GetFileType(h) == FILE_TYPE_DISK &&
            GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
            !(tag.FileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY));
  out.clear();
  std::uint8_t buffer[65536];
  while (ok) {
    DWORD got = 0;
    if (!::ReadFile(h, buffer, sizeof buffer, &got, nullptr)) ok = false;
    if (!ok || got == 0) break;
    out.insert(out.end(), buffer, buffer + got);
  }
  CloseHandle(h);
  return ok;
}

bool CopyNewFile(const std::string& from, const std::string& to, const Entry& like) {
  ByteBuffer bytes;
  if (!ReadFileBytes(from, bytes)) return false;
  const HANDLE h = CreateNew(to, like.mode & kKeptAttributes);
  if (h == INVALID_HANDLE_VALUE) return false;
  // Flushed here, since a read-only copy cannot be opened for writing when the tree is synced.
  bool ok = WriteAll(h, bytes.data(), bytes.size()) && FlushFileBuffers(h);
  ok = CloseHandle(h) && ok;
  if (ok && (like.mode & FILE_ATTRIBUTE_READONLY))
    ok = SetFileAttributesW(Wide(to).c_str(), (like.mode & kKeptAttributes) | FILE_ATTRIBUTE_READONLY);
  return ok;
}

bool CloneFile(const std::string& from, const std::string& to, const Entry& like) {
  // A read-only file is copied, not linked: the old folder's name of it could not be removed
  // after the commit without clearing the attribute that both names share.
  if (!(like.mode & FILE_ATTRIBUTE_READONLY) && CreateHardLinkW(Wide(to).c_str(), Wide(from).c_str(), nullptr))
    return true;
  return CopyNewFile(from, to, like);
}

bool Writable(const std::string&, const Entry& entry) { return !(entry.mode & FILE_ATTRIBUTE_READONLY); }

bool SetReadOnly(const std::string& path, bool readOnly) {
  const DWORD a = AttributesOf(path);
  if (a == INVALID_FILE_ATTRIBUTES) return false;
  const DWORD next = readOnly ? (a | FILE_ATTRIBUTE_READONLY) : (a & ~DWORD{FILE_ATTRIBUTE_READONLY});
  return next == a || SetFileAttributesW(Wide(path).c_str(), next);
}

bool MoveOver(const std::string& from, const std::string& to) {
  return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

bool MoveFolder(const std::string& from, const std::string& to) {
  return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_WRITE_THROUGH);
}

Exchange ExchangeFolders(const std::string&, const std::string&) { return Exchange::Unsupported; }

bool RemoveFile(const std::string& path) {
  const std::wstring wide = Wide(path);
  const DWORD a = GetFileAttributesW(wide.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return false;
  // A link to a folder is removed as a folder entry, never followed.
  if (a & FILE_ATTRIBUTE_DIRECTORY) return RemoveDirectoryW(wide.c_str());
  if (DeleteFileW(wide.c_str())) return true;
  // Only our own files are removed, and ours are read-only only as copies of read-only files.
  return (a & FILE_ATTRIBUTE_READONLY) && SetFileAttributesW(wide.c_str(), a & ~DWORD{FILE_ATTRIBUTE_READONLY}) &&
         DeleteFileW(wide.c_str());
}

bool RemoveEmptyFolder(const std::string& path) { return RemoveDirectoryW(Wide(path).c_str()); }

namespace {

// Deeper than any track; a tree planted deeper is left rather than holding a handle per level.
constexpr int kMaxTreeDepth = 64;

// The name itself, never what a reparse point leads to. Others may read and write it but not
// rename or delete it while it is held, so a folder held open keeps the paths below it.
HANDLE OpenForRemoval(const std::wstring& path) {
  return CreateFileW(path.c_str(), DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool Gone(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// The names in an open folder, read through its handle.
bool ListOpenFolder(HANDLE h, std::vector<std::wstring>& names) {
  std::vector<LONGLONG> buffer(8192);  // 64 KiB, aligned for the records
  for (;;) {
    if (!GetFileInformationByHandleEx(h, FileIdBothDirectoryInfo, buffer.data(),
                                      static_cast<DWORD>(buffer.size() * sizeof(LONGLONG))))
      return GetLastError() == ERROR_NO_MORE_FILES;
    const auto* at = reinterpret_cast<const std::uint8_t*>(buffer.data());
    for (;;) {
      const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
      const std::wstring name(info->FileName, info->FileNameLength / sizeof(WCHAR));
      if (name != L"." && name != L"..") names.push_back(name);
      if (info->NextEntryOffset == 0) break;
      at += info->NextEntryOffset;
    }
  }
}

// Marks what the handle holds for deletion (it goes when the handle is closed); a read-only file
// of ours is a copy of a read-only one, and loses the attribute first.
bool DeleteOpened(HANDLE h, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    FILE_BASIC_INFO basic{};  // times left as they are
    basic.FileAttributes = (attributes & ~DWORD{FILE_ATTRIBUTE_READONLY})
                               ? (attributes & ~DWORD{FILE_ATTRIBUTE_READONLY})
                               : FILE_ATTRIBUTE_NORMAL;
    (void)SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic);
  }
  FILE_DISPOSITION_INFO disposition{TRUE};
  return SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition);
}

// Removes what the handle holds: a folder (not a reparse point) is emptied first, each name in it
// opened as itself below the held folder; anything else goes as it is.
bool RemoveOpened(HANDLE h, const std::wstring& path, int depth) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return false;
  const DWORD attributes = info.dwFileAttributes;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    if (depth >= kMaxTreeDepth) return false;
    std::vector<std::wstring> names;
    bool emptied = ListOpenFolder(h, names);
    for (const auto& name : names) {
      const std::wstring child = path + L"\\" + name;
      const HANDLE c = OpenForRemoval(child);
      if (c == INVALID_HANDLE_VALUE) {
        emptied = Gone(GetLastError()) && emptied;
        continue;
      }
      emptied = RemoveOpened(c, child, depth + 1) && emptied;
      CloseHandle(c);
    }
    if (!emptied) return false;
  }
  return DeleteOpened(h, attributes);
}

}  // namespace

bool RemoveTree(const std::string& path) {
  const std::wstring wide = Wide(WithoutTrailingSep(path));
  const HANDLE h = OpenForRemoval(wide);
  if (h == INVALID_HANDLE_VALUE) return Gone(GetLastError());
  const bool removed = RemoveOpened(h, wide, 0);
  return CloseHandle(h) && removed;
}

bool FlushIfWritten(const std::string& path, const Entry& entry) {
  // No flush of a whole volume without rights of an administrator: each file the run wrote is
  // flushed on its own.
  return entry.links > 1 || (entry.mode & FILE_ATTRIBUTE_READONLY) || FlushFile(path);
}

std::string ProcessNumber() { return std::to_string(GetCurrentProcessId()); }

bool TakeLockFile(const std::string& path, std::intptr_t& handle, bool& busy) {
  // Opened without sharing, so a second process cannot open it, and deleted when closed, so the
  // lock ends with the process that holds it and never outlives a killed one.
  busy = false;
  const HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    busy = GetLastError() == ERROR_SHARING_VIOLATION;
    return false;
  }
  const std::string pid = std::to_string(GetCurrentProcessId()) + "\r\n";
  DWORD put = 0;
  ::WriteFile(h, pid.data(), static_cast<DWORD>(pid.size()), &put, nullptr);
  handle = reinterpret_cast<std::intptr_t>(h);
  return true;
}

void ReleaseLockFile(const std::string&, std::intptr_t handle) { CloseHandle(reinterpret_cast<HANDLE>(handle)); }

}  // namespace os

}  // namespace tc
