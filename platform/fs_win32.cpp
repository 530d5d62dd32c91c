// The file-system services on Windows, through the wide API.
#include <algorithm>
#include <atomic>

#include "platform/file.h"
#include "platform/fs.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/win32_text.h"

namespace tc {

using win32::Narrow;
using win32::Wide;

namespace {

// The attributes of a path, or INVALID_FILE_ATTRIBUTES when it does not exist. As on POSIX, a
// trailing separator names a folder only.
DWORD AttributesOf(const std::string& path) {
  const std::string p = ResolvePath(path);
  return GetFileAttributesW(Wide(p).c_str());
}

bool IsFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string Utf8FromApi(DWORD (*call)(DWORD, LPWSTR)) {
  std::wstring buffer(MAX_PATH + 1, L'\0');
  for (;;) {
    const DWORD n = call(static_cast<DWORD>(buffer.size()), buffer.data());
    if (n == 0) return std::string();
    if (n < buffer.size()) return Narrow(buffer.data(), n);
    buffer.resize(n + 1);
  }
}

}  // namespace

Expected<std::vector<FoundFile>> ListFiles(const std::string& folder, const std::string& pattern) {
  std::vector<FoundFile> found;
  const std::string dirPath = ResolvePath(folder.empty() ? std::string(".") : folder);
  const auto failed = [&] { return Status::Failed(Format(messages::kFailedToOpenForReading, dirPath.c_str())); };
  // Every entry is listed and matched by our own matcher, so "*" and "?" mean the same as on
  // POSIX (the system's search would also match short 8.3 names).
  WIN32_FIND_DATAW d;
  const HANDLE h = FindFirstFileExW(Wide(WithTrailingSep(dirPath) + "*").c_str(), FindExInfoBasic, &d,
                                    FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY) return found;
    return failed();
  }
  do {
    const std::string name = Narrow(d.cFileName);
    if (name == "." || name == ".." || !WildcardMatch(pattern, name)) continue;
    FoundFile f;
    f.name = name;
    f.isFolder = (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    f.readOnly = (d.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    f.size = (static_cast<std::uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
    found.push_back(std::move(f));
  } while (FindNextFileW(h, &d));
  // The search ends with ERROR_NO_MORE_FILES; any other error cut it short.
  const DWORD ended = GetLastError();
  FindClose(h);
  if (ended != ERROR_NO_MORE_FILES) return failed();
  std::sort(found.begin(), found.end(),
            [](const FoundFile& a, const FoundFile& b) { return LessNoCase(a.name, b.name); });
  return found;
}

std::vector<FoundFile> FindFiles(const std::string& folder, const std::string& pattern) {
  auto found = ListFiles(folder, pattern);
  return found ? std::move(*found) : std::vector<FoundFile>();
}

bool FileExists(const std::string& path) {
  const DWORD a = AttributesOf(path);
  return a != INVALID_FILE_ATTRIBUTES && !IsFolder(a);
}

bool FolderExists(const std::string& path) { return IsFolder(AttributesOf(path)); }

bool PathExists(const std::string& path) { return AttributesOf(path) != INVALID_FILE_ATTRIBUTES; }

bool CopyFile(const std::string& src, const std::string& dst) {
  // Through our own files, as on POSIX, so fault injection, case resolution and the run's notes
  // apply alike. False when src is not there and when the copy failed.
  const auto bytes = ReadWholeFile(src);
  if (!bytes) return false;
  const DWORD a = AttributesOf(src);
  if (!WriteWholeFile(dst, *bytes)) return false;
  // Like the platform's copy, the copy carries the source's read-only attribute.
  return a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_READONLY) || SetReadOnly(dst);
}

bool DeleteFile(const std::string& path) {
  const std::string p = ResolvePath(path);
  const DWORD a = GetFileAttributesW(Wide(p).c_str());
  if (a == INVALID_FILE_ATTRIBUTES || IsFolder(a)) return false;
  // A read-only file is not deleted, as the system's own delete refuses it.
  return DeleteFileW(Wide(p).c_str()) != 0;
}

namespace {
bool ChangeReadOnly(const std::string& path, bool readOnly) {
  const std::string p = ResolvePath(WithoutTrailingSep(path));
  const DWORD a = GetFileAttributesW(Wide(p).c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return false;
  DWORD changed = readOnly ? (a | FILE_ATTRIBUTE_READONLY) : (a & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  if (changed == a) return true;
  if (changed & ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL)) changed &= ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL);
  if (!SetFileAttributesW(Wide(p).c_str(), changed)) {
    return false;
  }
  return true;
}

bool IsDotted(const std::string& p) {
  std::size_t start = 0;
  while (start <= p.size()) {
    std::size_t end = start;
    while (end < p.size() && !IsSep(p[end])) ++end;
    const std::string part = p.substr(start, end - start);
    if (part == "." || part == "..") return true;
    start = end + 1;
  }
  return false;
}

// The system's own name of an existing path: links followed, names as on disk, the "\\?\"
// prefix of the answer taken off again.
bool FinalPath(const std::string& path, std::string& out) {
  const HANDLE h = CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  std::wstring buffer(MAX_PATH + 1, L'\0');
  DWORD n = GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
  if (n >= buffer.size()) {
    buffer.resize(n + 1);
    n = GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
  }
  CloseHandle(h);
  if (n == 0 || n >= buffer.size()) return false;
  out = Narrow(buffer.data(), n);
  if (out.rfind("\\\\?\\UNC\\", 0) == 0)
    out = "\\\\" + out.substr(8);
  else if (out.rfind("\\\\?\\", 0) == 0)
    out = out.substr(4);
  return true;
}
}  // namespace

bool ClearReadOnly(const std::string& path) { return ChangeReadOnly(path, false); }

bool SetReadOnly(const std::string& path) { return ChangeReadOnly(path, true); }

bool CreateFolder(const std::string& path) {
  const std::string p = ResolvePath(WithoutTrailingSep(path));
  return CreateDirectoryW(Wide(p).c_str(), nullptr) != 0;
}

bool RemoveFolder(const std::string& path) {
  const std::string p = ResolvePath(WithoutTrailingSep(path));
  return RemoveDirectoryW(Wide(p).c_str()) != 0;
}

bool IsLink(const std::string& path) {
  const DWORD a = GetFileAttributesW(Wide(ResolvePath(WithoutTrailingSep(path))).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::string AbsoluteFolder(const std::string& path) {
  std::string p = WithoutTrailingSep(path);
  if (p.empty()) return p;
  // A relative path, or one on a drive without its root ("C:games"), is taken from the current
  // folder; "." and ".." are settled as the system settles them, by their names.
  if (RootLength(p) == 0) p = WithTrailingSep(CurrentFolder()) + p;
  const bool onDriveWithoutRoot = RootLength(p) == 2 && p[1] == ':' && p.size() > 2;
  if (!IsDotted(p) && !onDriveWithoutRoot) return p;
  const std::wstring wide = Wide(p);
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return p;
  std::wstring buffer(n, L'\0');
  const DWORD m = GetFullPathNameW(wide.c_str(), n, buffer.data(), nullptr);
  if (m == 0 || m >= n) return p;
  return WithoutTrailingSep(Narrow(buffer.data(), m));
}

std::string PhysicalPath(const std::string& path) {
  // The deepest part that exists is asked of the system; the names below it are kept.
  std::string head = WithoutTrailingSep(ResolvePath(WithoutTrailingSep(path)));
  std::string tail;
  while (!head.empty()) {
    std::string final;
    if (FinalPath(head, final)) return WithoutTrailingSep(final + tail);
    std::size_t pos = head.size();
    while (pos > 0 && !IsSep(head[pos - 1])) --pos;
    if (pos == 0 || pos <= RootLength(head)) break;
    tail = head.substr(pos - 1) + tail;
    head = head.substr(0, pos - 1);
  }
  return WithoutTrailingSep(path);
}

bool FolderWithin(const std::string& inner, const std::string& outer) {
  // Names on Windows are the same without regard to case.
  const std::string a = PhysicalPath(inner), b = PhysicalPath(outer);
  return a.size() > b.size() && EqualsNoCase(std::string_view(a).substr(0, b.size()), b) &&
         (IsSep(a[b.size()]) || IsSep(b.back()));
}

std::string MakeTempFolder(const std::string& prefix) {
  // GetTempPathW follows %TMP%, then %TEMP%; it ends with a separator.
  std::string base = Utf8FromApi(+[](DWORD n, LPWSTR b) { return GetTempPathW(n, b); });
  if (base.empty()) return std::string();
  // The temporary folder may be given in short 8.3 names; messages read better in long ones.
  std::wstring longBase(MAX_PATH + 1, L'\0');
  const DWORD n = GetLongPathNameW(Wide(base).c_str(), longBase.data(), static_cast<DWORD>(longBase.size()));
  if (n > 0 && n < longBase.size()) base = Narrow(longBase.data(), n);
  // A name that is new each time: the process, the clock and a counter; an existing name is
  // never reused, it only makes us draw again.
  static std::atomic<unsigned> counter{0};
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (int attempt = 0; attempt < 1000; ++attempt) {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    std::uint64_t seed = (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32) ^
                         static_cast<std::uint64_t>(now.QuadPart) ^ (std::uint64_t{++counter} * 0x9E3779B97F4A7C15ull);
    std::string name = WithTrailingSep(base) + prefix;
    for (int i = 0; i < 6; ++i, seed /= 36) name += kDigits[seed % 36];
    if (CreateDirectoryW(Wide(name).c_str(), nullptr)) return name;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return std::string();
  }
  return std::string();
}

std::string ProgramFolder() {
  std::wstring buffer(MAX_PATH + 1, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return WithTrailingSep(CurrentFolder());
    if (n < buffer.size()) return FolderPart(Narrow(buffer.data(), n));
    buffer.resize(buffer.size() * 2);
  }
}

std::string CurrentFolder() {
  const std::string folder = Utf8FromApi(+[](DWORD n, LPWSTR b) { return GetCurrentDirectoryW(n, b); });
  return folder.empty() ? std::string(".") : folder;
}

std::string ShortPathName(const std::string& path) {
  const std::wstring wide = Wide(ResolvePath(path));
  const DWORD n = GetShortPathNameW(wide.c_str(), nullptr, 0);
  if (n == 0) return path;  // a path that does not exist has no short name
  std::wstring buffer(n, L'\0');
  const DWORD m = GetShortPathNameW(wide.c_str(), buffer.data(), n);
  if (m == 0 || m >= n) return path;
  return Narrow(buffer.data(), m);
}

}  // namespace tc
