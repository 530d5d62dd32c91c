// The system's files as one object (see os_files.h): each operation is the system's own.
#include "platform/os_files.h"

namespace tc {

namespace {

// Forwards each call made through IOsFiles to the free function of the same name in os, passing
// arguments and results on unchanged. The os:: in front of each call is needed: without it the
// name would be looked up in the class first, and the method would call itself without end. The
// class is visible in this file only, so other code gets at it through SystemFiles, as an
// IOsFiles.
class CSystemFiles final : public IOsFiles {
 public:
  bool Stat(const std::string& path, os::Entry& entry) override { return os::Stat(path, entry); }
  bool StatTarget(const std::string& path, os::Entry& entry) override { return os::StatTarget(path, entry); }
  bool IsFolder(const std::string& path) override { return os::IsFolder(path); }
  bool ListFolder(const std::string& folder, std::vector<std::string>& names) override {
    return os::ListFolder(folder, names);
  }
  bool MakeFolder(const std::string& path, bool keepPrivate) override { return os::MakeFolder(path, keepPrivate); }
  void KeepFolderMode(const std::string& path, const os::Entry& like) override { os::KeepFolderMode(path, like); }
  bool SyncFolder(const std::string& folder) override { return os::SyncFolder(folder); }
  // A null like means the default permissions. This override hides the base's single-Bytes
  // overload, which stays reachable through an IOsFiles reference and ends up here.
  bool WriteNewFile(const std::string& path, std::span<const Bytes> parts, const os::Entry* like, bool sync) override {
    return os::WriteNewFile(path, parts, like, sync);
  }
  Status WriteFile(const std::string& path, std::span<const Bytes> parts) override {
    return os::WriteFile(path, parts);
  }
  bool SyncFile(const std::string& path) override { return os::SyncFile(path); }
  bool ReadFileBytes(const std::string& path, ByteBuffer& out) override { return os::ReadFileBytes(path, out); }
  Status ReadFile(const std::string& path, ByteBuffer& out) override { return os::ReadFile(path, out); }
  Status ReadFile(const std::string& path, CLargeBuffer& out, unsigned readers) override {
    return os::ReadFile(path, out, readers);
  }
  bool CopyNewFile(const std::string& from, const std::string& to, const os::Entry& like) override {
    return os::CopyNewFile(from, to, like);
  }
  bool CloneFile(const std::string& from, const std::string& to, const os::Entry& like) override {
    return os::CloneFile(from, to, like);
  }
  bool Writable(const std::string& path, const os::Entry& entry) override { return os::Writable(path, entry); }
  bool SetReadOnly(const std::string& path, bool readOnly) override { return os::SetReadOnly(path, readOnly); }
  bool MoveOver(const std::string& from, const std::string& to) override { return os::MoveOver(from, to); }
  bool MoveFolder(const std::string& from, const std::string& to) override { return os::MoveFolder(from, to); }
  // Three results, so that a caller can tell a swap that failed from a system that has none.
  os::Exchange ExchangeFolders(const std::string& a, const std::string& b) override {
    return os::ExchangeFolders(a, b);
  }
  bool RemoveFile(const std::string& path) override { return os::RemoveFile(path); }
  bool RemoveEmptyFolder(const std::string& path) override { return os::RemoveEmptyFolder(path); }
  bool RemoveTree(const std::string& path) override { return os::RemoveTree(path); }
  // The entry decides whether anything is flushed: on POSIX links = 2 returns true without opening
  // the file, while a default Entry (links = 1) forces the fsync.
  bool FlushIfWritten(const std::string& path, const os::Entry& entry) override {
    return os::FlushIfWritten(path, entry);
  }
  // Nothing is remembered here: the caller keeps the handle and gives it back to ReleaseLockFile
  // with the same path.
  bool TakeLockFile(const std::string& path, std::intptr_t& handle, bool& busy) override {
    return os::TakeLockFile(path, handle, busy);
  }
  void ReleaseLockFile(const std::string& path, std::intptr_t handle) override { os::ReleaseLockFile(path, handle); }
};

}  // namespace

// Built on the first call, which C++ makes safe from several threads at once; callers borrow the
// object and must not delete it.
IOsFiles& SystemFiles() {
  static CSystemFiles files;  // no state: one object stands for the system
  return files;
}

}  // namespace tc
