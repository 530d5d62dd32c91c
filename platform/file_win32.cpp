// CFile on Windows: a handle opened with CreateFileW and kept as a C run-time descriptor, so the
// class looks the same on every system.
#include <fcntl.h>
#include <io.h>

#include <algorithm>

#include "platform/file.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/win32_text.h"

namespace tc {

namespace {

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// One API call moves at most this much, so a count never overflows a DWORD.
constexpr std::size_t kChunk = std::size_t{1} << 30;

}  // namespace

CFile::~CFile() { Close(); }

Status CFile::Open(const std::string& path, Mode mode) {
  Close();
  const std::string os = ResolvePath(path);
  path_ = os;
  const std::wstring wide = win32::Wide(os);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (!exists && mode == Mode::Read) return NotThere(path);
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return CannotOpen(path, mode);
  DWORD access = GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  // Not followed: a link (reparse point) is opened as itself and then refused below.
  DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
  if (mode != Mode::Read) {
    if (exists && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return CannotOpen(path, mode);
    // A read-only file is never written, as the system refuses it; said here as well so the
    // answer does not depend on who runs us (under Wine a root user could write it).
    if (exists && mode != Mode::CreateNew && (attributes & FILE_ATTRIBUTE_READONLY)) return CannotOpen(path, mode);
    // Write opens or creates and then truncates: unlike CREATE_ALWAYS this also works on a file
    // that carries the hidden or system attribute, as truncating does on POSIX.
    access = mode == Mode::ReadWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE;
    disposition = mode == Mode::CreateNew ? CREATE_NEW : mode == Mode::Write ? OPEN_ALWAYS : OPEN_EXISTING;
  }
  // Shared for reading, writing and deleting, as an open file is on POSIX: an open reader never
  // stops a later replace.
  const HANDLE h = CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               disposition, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return CannotOpen(path, mode);
  // Only regular files on a disk: a name such as "aux.mip" opens a device, and a link is refused.
  FILE_ATTRIBUTE_TAG_INFO tag{};
  const bool isLink = GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
                      (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
  if (GetFileType(h) != FILE_TYPE_DISK || isLink) {
    CloseHandle(h);
    return CannotOpen(path, mode);
  }
  if (mode == Mode::Write && !SetEndOfFile(h)) {
    CloseHandle(h);
    return CannotOpen(path, mode);
  }
  fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY | (mode == Mode::Read ? _O_RDONLY : 0));
  if (fd_ < 0) {
    CloseHandle(h);
    return CannotOpen(path, mode);
  }
  return Status::Ok();
}

Expected<std::size_t> CFile::ReadFromStart(void* buffer, std::size_t n) {
  if (Status sought = Seek(0); !sought) return sought;
  return Read(buffer, n);
}

Expected<std::size_t> CFile::Read(void* buffer, std::size_t n) {
  auto* p = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    DWORD got = 0;
    const auto want = static_cast<DWORD>(std::min(n - done, kChunk));
    if (!ReadFile(HandleOf(fd_), p + done, want, &got, nullptr)) return Failed();
    if (got == 0) break;
    done += got;
  }
  return done;
}

Status CFile::Write(const void* buffer, std::size_t n) {
  if (n == 0) return Status::Ok();
  const auto* p = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    DWORD put = 0;
    const auto want = static_cast<DWORD>(std::min(n - done, kChunk));
    if (!WriteFile(HandleOf(fd_), p + done, want, &put, nullptr) || put == 0) return Failed();
    done += put;
  }
  return Status::Ok();
}

Status CFile::Seek(std::uint64_t position) {
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(position);
  if (position > static_cast<std::uint64_t>(INT64_MAX) || !SetFilePointerEx(HandleOf(fd_), to, nullptr, FILE_BEGIN))
    return Failed();
  return Status::Ok();
}

std::uint64_t CFile::Position() const {
  LARGE_INTEGER zero{}, at{};
  if (!SetFilePointerEx(HandleOf(fd_), zero, &at, FILE_CURRENT)) return 0;
  return static_cast<std::uint64_t>(at.QuadPart);
}

std::uint64_t CFile::Length() const {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(HandleOf(fd_), &size)) return 0;
  return static_cast<std::uint64_t>(size.QuadPart);
}

void CFile::Close() {
  if (fd_ >= 0) {
    _close(fd_);  // closes the handle as well
    fd_ = -1;
  }
}

}  // namespace tc
