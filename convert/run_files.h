// The run's view of the files: every file a conversion reads or writes goes through the one
// CRunFiles its run gives it, from any thread. A path names the folder the user knows (the
// target track folder, never its hidden stage); the view resolves letter case, sends what the
// run writes into the target to the run's stage, keeps the run's caps and records every failure.
// Results are Status / Expected: NotFound is the quiet "no such file", Failed carries the text
// the run shows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/bytes.h"
#include "platform/file_lock.h"
#include "platform/fs.h"
#include "platform/large_buffer.h"
#include "platform/status.h"

namespace tc {

class CRunFiles {
 public:
  virtual ~CRunFiles() = default;

  // The whole file. NotFound when there is no such file; Failed ("Failed To Open … For Reading")
  // when it is there but cannot be read whole.
  virtual Expected<ByteBuffer> Read(const std::string& path);
  // The same into a large buffer that is never zero-filled first (a source archive).
  virtual Expected<CLargeBuffer> ReadLarge(const std::string& path);
  // Creates or replaces the file with the bytes. Failed ("Failed To Open … For Writing") when it
  // cannot be created, ("Disk full writing …") when a write fails or a cap of the run is reached.
  virtual Status Write(const std::string& path, Bytes bytes);
  virtual Status Write(const std::string& path, ByteBuffer&& bytes);
  // The same for a file made of several pieces in order (an archive: its directory, then each
  // member from where it is), without joining them first.
  virtual Status WriteParts(const std::string& path, const std::vector<Bytes>& parts);
  // Copies src over dst (dst takes src's read-only attribute). NotFound when src is not there.
  virtual Status Copy(const std::string& src, const std::string& dst);
  // NotFound when there is no such file.
  virtual Status Delete(const std::string& path);
  virtual Status ClearReadOnly(const std::string& path);
  // One folder level; Ok when it exists already.
  virtual Status CreateFolder(const std::string& path);
  // Replaces a file of the game folder (the calendar): a synced temporary beside it renamed over
  // it, at the run's commit when a run is staged.
  virtual Status ReplaceGameFile(const std::string& path, Bytes bytes);

  virtual bool FileExists(const std::string& path);
  virtual bool FolderExists(const std::string& path);
  // Entries of the folder whose names match the pattern, sorted case-insensitively; none when the
  // folder is not there, CannotOpen ("Failed To Open … For Reading") when it cannot be listed.
  virtual Expected<std::vector<FoundFile>> Find(const std::string& folder, const std::string& pattern);
  // The path as a message names it. Where the system tells letter case apart, each part that is
  // there is spelt as on the disk and a name that is not keeps its spelling under the real folder,
  // so the message names the file the run used; elsewhere the path as given.
  virtual std::string ShownPath(const std::string& path);

  // The run's accounting of its files, kept with the view.
  // What the run may write: more bytes, or more new files, fails the write (0: no cap).
  virtual void SetCaps(std::uint64_t maxBytes, std::uint64_t maxFiles);
  // A run that holds a source of this many bytes in memory may keep as many bytes of new files.
  virtual void AllowMemory(std::uint64_t bytes);
  // Takes the lock until the run has ended, after its commit; outside a run it stays with the
  // caller. The lock is the game folder's, for a read-modify-write of its files: failed with the
  // message when a pending commit of another track cannot be completed before they are read.
  [[nodiscard]] virtual Status HoldUntilRunEnds(std::unique_ptr<CFileLock>& lock);
  // The check that no failure is dropped on its way to a step: a failure a view in between
  // found is noted as the view notes its own; one its caller has shown the rules' message for
  // and gone on from is marked reported.
  virtual void NoteFailure(const std::string& path, const std::string& message);
  virtual void MarkReported(const std::string& path);

 private:
  Status OpenFailure(const std::string& path, const Status& failure, bool reading);
};

// A view that passes every call to another one: what a test derives from to stand between a run
// and its view (RunOptions::filesProxy) and fail one of its operations there.
class CRunFilesProxy : public CRunFiles {
 public:
  void SetInner(CRunFiles& inner) { inner_ = &inner; }
  Expected<ByteBuffer> Read(const std::string& path) override { return inner_->Read(path); }
  Expected<CLargeBuffer> ReadLarge(const std::string& path) override { return inner_->ReadLarge(path); }
  Status Write(const std::string& path, Bytes bytes) override { return inner_->Write(path, bytes); }
  Status Write(const std::string& path, ByteBuffer&& bytes) override { return inner_->Write(path, std::move(bytes)); }
  Status WriteParts(const std::string& path, const std::vector<Bytes>& parts) override {
    return inner_->WriteParts(path, parts);
  }
  Status Copy(const std::string& src, const std::string& dst) override { return inner_->Copy(src, dst); }
  Status Delete(const std::string& path) override { return inner_->Delete(path); }
  Status ClearReadOnly(const std::string& path) override { return inner_->ClearReadOnly(path); }
  Status CreateFolder(const std::string& path) override { return inner_->CreateFolder(path); }
  Status ReplaceGameFile(const std::string& path, Bytes bytes) override { return inner_->ReplaceGameFile(path, bytes); }
  bool FileExists(const std::string& path) override { return inner_->FileExists(path); }
  bool FolderExists(const std::string& path) override { return inner_->FolderExists(path); }
  Expected<std::vector<FoundFile>> Find(const std::string& folder, const std::string& pattern) override {
    return inner_->Find(folder, pattern);
  }
  std::string ShownPath(const std::string& path) override { return inner_->ShownPath(path); }
  void SetCaps(std::uint64_t maxBytes, std::uint64_t maxFiles) override { inner_->SetCaps(maxBytes, maxFiles); }
  void AllowMemory(std::uint64_t bytes) override { inner_->AllowMemory(bytes); }
  Status HoldUntilRunEnds(std::unique_ptr<CFileLock>& lock) override { return inner_->HoldUntilRunEnds(lock); }
  void NoteFailure(const std::string& path, const std::string& message) override { inner_->NoteFailure(path, message); }
  void MarkReported(const std::string& path) override { inner_->MarkReported(path); }

 protected:
  CRunFiles& Inner() { return *inner_; }

 private:
  CRunFiles* inner_ = nullptr;
};

// The view outside any run (tools, tests of a single codec): the files as they are.
CRunFiles& DirectFiles();

}  // namespace tc
