// Fault injection as a wrapping implementation of the system's files: a run is handed one of these
// in place of SystemFiles(). CFaultFiles fails the Nth operation (or ends the process there, as a
// run killed at that point would end); CPowerCutFiles records what of the files' bytes and of the
// folders' names was synced, cuts the power at the Nth operation (it and every later one then do
// nothing and fail) and puts the folder back as the disk would hold it after the cut: bytes not
// synced and names not synced into their folder are dropped.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/os_files.h"

namespace tc::test {

// Counts the operations that act on the disk or read it (not the looks at a name) and fails one.
class CCountingFiles : public IOsFiles {
 public:
  explicit CCountingFiles(IOsFiles& inner) : inner_(inner) {}
  int calls = 0;
  std::string failedOp, failedPath;

  bool Stat(const std::string& path, os::Entry& entry) override { return inner_.Stat(path, entry); }
  bool StatTarget(const std::string& path, os::Entry& entry) override { return inner_.StatTarget(path, entry); }
  bool IsFolder(const std::string& path) override { return inner_.IsFolder(path); }
  bool Writable(const std::string& path, const os::Entry& entry) override { return inner_.Writable(path, entry); }
  void KeepFolderMode(const std::string& path, const os::Entry& like) override { inner_.KeepFolderMode(path, like); }
  bool ListFolder(const std::string& folder, std::vector<std::string>& names) override;
  bool MakeFolder(const std::string& path, bool keepPrivate) override;
  bool SyncFolder(const std::string& folder) override;
  bool WriteNewFile(const std::string& path, std::span<const Bytes> parts, const os::Entry* like, bool sync) override;
  using IOsFiles::WriteNewFile;
  Status WriteFile(const std::string& path, std::span<const Bytes> parts) override;
  bool SyncFile(const std::string& path) override;
  bool ReadFileBytes(const std::string& path, ByteBuffer& out) override;
  Status ReadFile(const std::string& path, ByteBuffer& out) override;
  Status ReadFile(const std::string& path, CLargeBuffer& out, unsigned readers) override;
  bool CopyNewFile(const std::string& from, const std::string& to, const os::Entry& like) override;
  bool CloneFile(const std::string& from, const std::string& to, const os::Entry& like) override;
  bool SetReadOnly(const std::string& path, bool readOnly) override;
  bool MoveOver(const std::string& from, const std::string& to) override;
  bool MoveFolder(const std::string& from, const std::string& to) override;
  os::Exchange ExchangeFolders(const std::string& a, const std::string& b) override;
  bool RemoveFile(const std::string& path) override;
  bool RemoveEmptyFolder(const std::string& path) override;
  bool RemoveTree(const std::string& path) override;
  bool FlushIfWritten(const std::string& path, const os::Entry& entry) override;
  bool TakeLockFile(const std::string& path, std::intptr_t& handle, bool& busy) override;
  void ReleaseLockFile(const std::string& path, std::intptr_t handle) override;

 protected:
  // Whether the operation goes ahead (counted once per call).
  virtual bool Allow(const char* op, const std::string& path) = 0;
  // What the wrapper learns of an operation that went ahead and succeeded.
  virtual void Done(const char*, const std::string&, const std::string& = {}) {}
  IOsFiles& inner_;
  // What a write or a flush carries into Done: the bytes written, and whether they were synced.
  ByteBuffer written_;
  bool synced_ = false;
};

class CFaultFiles final : public CCountingFiles {
 public:
  enum class At { Fail, Exit };
  static constexpr int kExitCode = 86;
  // failAt 0: only count.
  CFaultFiles(IOsFiles& inner, int failAt = 0, At at = At::Fail) : CCountingFiles(inner), failAt_(failAt), at_(at) {}

 private:
  bool Allow(const char* op, const std::string& path) override;
  int failAt_;
  At at_;
};

// A listing cut short by an error part-way, as a failing disk cuts one: the nth listing of a
// folder whose path ends with `folder` (ignoring case and a trailing separator) hands back the
// first half of its names and fails. Every other operation goes ahead. listed: every folder
// listed, in order.
class CCutListingFiles final : public CCountingFiles {
 public:
  CCutListingFiles(IOsFiles& inner, std::string folder, int nth = 1)
      : CCountingFiles(inner), folder_(std::move(folder)), nth_(nth) {}
  bool ListFolder(const std::string& folder, std::vector<std::string>& names) override;
  int cut = 0;  // listings cut short (0 or 1)
  std::vector<std::string> listed;

 private:
  bool Allow(const char*, const std::string&) override { return true; }
  std::string folder_;
  int nth_;
  int seen_ = 0;
};

class CPowerCutFiles final : public CCountingFiles {
 public:
  // root: the folder whose files and names are followed (everything below it is taken as on the
  // disk to begin with); the power goes at operation cutAt (0: never).
  CPowerCutFiles(IOsFiles& inner, const std::string& root, int cutAt);
  // After the run: the root as the disk holds it after the cut. holding: an empty folder on the
  // same disk outside the root, used while the names are put back (each file and folder keeps
  // its identity where it survives).
  void DropUnsynced(const std::string& holding);
  bool Cut() const { return cut_; }

 private:
  struct Node {
    bool folder = false;
    ByteBuffer bytes, synced;
    std::map<std::string, int> names, syncedNames;
  };
  bool Allow(const char* op, const std::string& path) override;
  void Done(const char* op, const std::string& path, const std::string& other) override;
  // The node holding a path's last name and that name; -1 outside the root.
  int Parent(const std::string& path, std::string& name) const;
  int NodeAt(const std::string& path) const;
  int Load(const std::string& path);
  void Empty(int node, const std::string& path, const std::string& holding, std::vector<bool>& held);
  void Fill(int node, const std::string& path, const std::string& holding, std::vector<bool>& held,
            std::vector<std::string>& placed);

  std::string root_;
  int cutAt_;
  bool cut_ = false;
  std::vector<Node> nodes_;
};

}  // namespace tc::test
