#include "platform/fs.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/file.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace tc {

namespace {

bool StatPath(const std::string& path, struct stat& st) { return ::stat(ResolvePath(path).c_str(), &st) == 0; }

// What is at a path: 0 nothing, 1 a file, 2 a folder.
int KindAt(const std::string& path) {
  const std::string p = ResolvePath(path);
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return 0;
  return S_ISDIR(st.st_mode) ? 2 : 1;
}

}  // namespace

Expected<std::vector<FoundFile>> ListFiles(const std::string& folder, const std::string& pattern) {
  std::vector<FoundFile> found;
  const std::string dirPath = ResolvePath(folder.empty() ? std::string(".") : folder);
  const auto failed = [&] { return Status::Failed(Format(messages::kFailedToOpenForReading, dirPath.c_str())); };
  DIR* dir = ::opendir(dirPath.c_str());
  if (!dir) {
    if (errno == ENOENT || errno == ENOTDIR) return found;
    return failed();
  }
  for (;;) {
    // readdir ends the listing with NULL both at its end and on an error; only errno tells them apart.
    errno = 0;
    const dirent* e = ::readdir(dir);
    if (!e) {
      const int error = errno;
      ::closedir(dir);
      if (error != 0) return failed();
      break;
    }
    const std::string name = e->d_name;
    if (name == "." || name == ".." || !WildcardMatch(pattern, name)) continue;
    FoundFile f;
    f.name = name;
    struct stat st {};
    if (::stat((WithTrailingSep(dirPath) + name).c_str(), &st) == 0) {
      f.isFolder = S_ISDIR(st.st_mode);
      f.readOnly = (st.st_mode & S_IWUSR) == 0;
      f.size = static_cast<std::uint64_t>(st.st_size);
    }
    found.push_back(std::move(f));
  }
  std::sort(found.begin(), found.end(),
            [](const FoundFile& a, const FoundFile& b) { return LessNoCase(a.name, b.name); });
  return found;
}

std::vector<FoundFile> FindFiles(const std::string& folder, const std::string& pattern) {
  auto found = ListFiles(folder, pattern);
  return found ? std::move(*found) : std::vector<FoundFile>();
}

bool FileExists(const std::string& path) { return KindAt(path) == 1; }

bool FolderExists(const std::string& path) { return KindAt(path) == 2; }

bool PathExists(const std::string& path) { return KindAt(path) != 0; }

bool CopyFile(const std::string& src, const std::string& dst) {
  // False when src is not there (the callers' silent case) and when the copy failed.
  const auto bytes = ReadWholeFile(src);
  if (!bytes) return false;
  struct stat st {};
  const bool haveMode = StatPath(src, st);
  if (!WriteWholeFile(dst, *bytes)) return false;
  // Like the platform's copy, the copy carries the source's read-only attribute.
  return !haveMode || (st.st_mode & S_IWUSR) != 0 || SetReadOnly(dst);
}

bool DeleteFile(const std::string& path) {
  const std::string p = ResolvePath(path);
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return ::unlink(p.c_str()) == 0;
}

namespace {
// Changes the permission bits.
bool ChangeMode(const std::string& path, bool writable) {
  const std::string p = ResolvePath(path);
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return false;
  const mode_t mode = writable ? (st.st_mode | S_IWUSR) : (st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH));
  if (mode == st.st_mode) return true;
  if (::chmod(p.c_str(), mode) != 0) {
    return false;
  }
  return true;
}
}  // namespace

bool ClearReadOnly(const std::string& path) { return ChangeMode(path, true); }

bool SetReadOnly(const std::string& path) { return ChangeMode(path, false); }

bool IsLink(const std::string& path) {
  struct stat st {};
  return ::lstat(ResolvePath(WithoutTrailingSep(path)).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string AbsoluteFolder(const std::string& path) {
  std::string p = WithoutTrailingSep(path);
  if (p.empty()) return p;
  if (p[0] != kSep) p = WithTrailingSep(CurrentFolder()) + p;
  // "." and ".." name folders of the disk, not of the text: such a path is taken as the folder
  // the system opens for it. Any other path keeps its own names (links among them).
  bool dotted = false;
  std::size_t start = 0;
  while (start <= p.size()) {
    std::size_t end = p.find(kSep, start);
    if (end == std::string::npos) end = p.size();
    const std::string part = p.substr(start, end - start);
    if (part == "." || part == "..") dotted = true;
    start = end + 1;
  }
  if (!dotted) return p;
  std::vector<char> buf(PATH_MAX + 1);
  if (::realpath(ResolvePath(p).c_str(), buf.data())) return std::string(buf.data());
  return p;
}

std::string PhysicalPath(const std::string& path) {
  // The deepest part that exists is asked of the system; the names below it are kept.
  std::string head = WithoutTrailingSep(ResolvePath(WithoutTrailingSep(path)));
  std::string tail;
  std::vector<char> buf(PATH_MAX + 1);
  while (!head.empty()) {
    if (::realpath(head.c_str(), buf.data())) return WithoutTrailingSep(std::string(buf.data()) + tail);
    const auto pos = head.find_last_of(kSep);
    if (pos == std::string::npos) break;
    tail = head.substr(pos) + tail;
    head = head.substr(0, pos);
  }
  return WithoutTrailingSep(path);
}

bool FolderWithin(const std::string& inner, const std::string& outer) {
  const std::string a = PhysicalPath(inner), b = PhysicalPath(outer);
  return a.size() > b.size() && a.compare(0, b.size(), b) == 0 && (a[b.size()] == kSep || b == kSepText);
}

bool CreateFolder(const std::string& path) {
  const std::string p = ResolvePath(WithoutTrailingSep(path));
  if (::mkdir(p.c_str(), 0755) != 0) return false;
  return true;
}

bool RemoveFolder(const std::string& path) {
  const std::string p = ResolvePath(WithoutTrailingSep(path));
  if (::rmdir(p.c_str()) != 0) return false;
  return true;
}

std::string MakeTempFolder(const std::string& prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = WithTrailingSep(base && *base ? base : "/tmp") + prefix + "XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back(0);
  if (!::mkdtemp(buf.data())) return std::string();
  return std::string(buf.data());
}

std::string ProgramFolder() {
  std::vector<char> buf(4096);
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return WithTrailingSep(CurrentFolder());
  return FolderPart(std::string(buf.data(), static_cast<std::size_t>(n)));
}

std::string CurrentFolder() {
  std::vector<char> buf(4096);
  if (!::getcwd(buf.data(), buf.size())) return ".";
  return std::string(buf.data());
}

std::string ShortPathName(const std::string& path) { return path; }

}  // namespace tc
