#include "platform/fs.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/file.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace tc {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool Match(const char* p, const char* n) {
  // Iterative wildcard match with backtracking on the last '*'.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n) {
    if (*p == '?' || (*p && *p != '*' && Lower(*p) == Lower(*n))) {
      ++p;
      ++n;
    } else if (*p == '*') {
      star = p++;
      resume = n;
    } else if (star) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == 0;
}

bool StatPath(const std::string& path, struct stat& st) { return ::stat(ResolvePath(path).c_str(), &st) == 0; }

}  // namespace

bool WildcardMatch(const std::string& pattern, const std::string& name) {
  if (pattern == "*.*") return true;
  return Match(pattern.c_str(), name.c_str());
}

std::vector<FoundFile> FindFiles(const std::string& folder, const std::string& pattern) {
  std::vector<FoundFile> found;
  const std::string dirPath = ResolvePath(folder.empty() ? std::string(".") : folder);
  DIR* dir = ::opendir(dirPath.c_str());
  if (!dir) return found;
  while (dirent* e = ::readdir(dir)) {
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
  ::closedir(dir);
  std::sort(found.begin(), found.end(), [](const FoundFile& a, const FoundFile& b) { return LessNoCase(a.name, b.name); });
  return found;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return StatPath(path, st) && !S_ISDIR(st.st_mode);
}

bool FolderExists(const std::string& path) {
  struct stat st {};
  return StatPath(path, st) && S_ISDIR(st.st_mode);
}

bool PathExists(const std::string& path) {
  struct stat st {};
  return StatPath(path, st);
}

bool CopyFile(const std::string& src, const std::string& dst) {
  ByteBuffer bytes;
  try {
    if (!ReadWholeFile(src, bytes)) return false;
    struct stat st {};
    const bool haveMode = StatPath(src, st);
    if (!WriteWholeFile(dst, bytes)) return false;
    // Like the platform's copy, the copy carries the source's read-only attribute.
    if (haveMode && (st.st_mode & S_IWUSR) == 0) SetReadOnly(dst);
  } catch (const FileError&) {
    return false;
  }
  return true;
}

bool DeleteFile(const std::string& path) {
  const std::string p = ResolvePath(path);
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return ::unlink(p.c_str()) == 0;
}

bool ClearReadOnly(const std::string& path) {
  const std::string p = ResolvePath(path);
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return false;
  return ::chmod(p.c_str(), st.st_mode | S_IWUSR) == 0;
}

bool SetReadOnly(const std::string& path) {
  const std::string p = ResolvePath(path);
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return false;
  return ::chmod(p.c_str(), st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool CreateFolder(const std::string& path) { return ::mkdir(ResolvePath(WithoutTrailingSep(path)).c_str(), 0755) == 0; }

bool RemoveFolder(const std::string& path) { return ::rmdir(ResolvePath(WithoutTrailingSep(path)).c_str()) == 0; }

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
