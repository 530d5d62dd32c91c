/*
 * Carries out file operations directly on the disk through the platform functions and turns their
 * results into the statuses and messages a run shows. Each operation is tried first, or for a
 * folder looked up first, and the reason for a failure is worked out afterwards. Whole-file reads
 * and writes share OpenFailure for this, while copying and deleting ask FileExists themselves. The
 * class keeps no data, so no call depends on an earlier one, and the accounting calls at the end
 * do nothing.
 */
#include "convert/run_files.h"

#include "convert/transaction.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "platform/os_files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace tc {

namespace {
Status Reading(const std::string& path) {
  return Status::CannotOpen(Format(messages::kFailedToOpenForReading, path.c_str()));
}
Status Writing(const std::string& path) {
  return Status::CannotOpen(Format(messages::kFailedToOpenForWriting, path.c_str()));
}
}  // namespace

// NotFound and CannotOpen as the view tells them (a file that is there but cannot be opened), the
// open file's read or write error as Failed.
Status CRunFiles::OpenFailure(const std::string& path, const Status& failure, bool reading) {
  // A Failed status already carries its text, so it must go back before the code below replaces it
  // with an open message.
  if (failure.code() == Status::Code::Failed) return failure;
  if (!reading) return Writing(path);
  // FileExists is virtual, so a derived view that uses this read decides by its own idea of which
  // files are there.
  return FileExists(path) ? Reading(path) : Status::NotFound();
}

Expected<ByteBuffer> CRunFiles::Read(const std::string& path) {
  auto read = ReadWholeFile(path);
  if (!read) return OpenFailure(path, read.status(), true);
  return read;
}

Expected<CLargeBuffer> CRunFiles::ReadLarge(const std::string& path) {
  auto read = ReadWholeLargeFile(path);
  if (!read) return OpenFailure(path, read.status(), true);
  return read;
}

Status CRunFiles::Write(const std::string& path, Bytes bytes) {
  const Status written = WriteWholeFile(path, bytes);
  return written ? written : OpenFailure(path, written, false);
}

// Goes on to the virtual overload above, so a derived class that overrides only that one receives
// these writes too.
Status CRunFiles::Write(const std::string& path, ByteBuffer&& bytes) { return Write(path, Bytes(bytes)); }

Status CRunFiles::WriteParts(const std::string& path, const std::vector<Bytes>& parts) {
  CFile f;
  if (Status opened = f.Open(path, CFile::Mode::Write); !opened) return OpenFailure(path, opened, false);
  // The first part that fails ends the write, and its status goes back without passing through
  // OpenFailure.
  for (const Bytes part : parts)
    if (Status written = f.Write(part); !written) return written;
  f.Close();
  return Status::Ok();
}

Status CRunFiles::Copy(const std::string& src, const std::string& dst) {
  if (tc::CopyFile(src, dst)) return Status::Ok();
  // With the source there, the failure is put down to the destination and the message names dst.
  return FileExists(src) ? Writing(dst) : Status::NotFound();
}

Status CRunFiles::Delete(const std::string& path) {
  if (tc::DeleteFile(path)) return Status::Ok();
  return FileExists(path) ? Status::Failed(Format(messages::kFailedToDelete, path.c_str())) : Status::NotFound();
}

Status CRunFiles::ClearReadOnly(const std::string& path) {
  if (tc::ClearReadOnly(path)) return Status::Ok();
  return Status::Failed(Format(messages::kFailedToChangeAttributes, path.c_str()));
}

Status CRunFiles::CreateFolder(const std::string& path) {
  // Without tc:: both names would find the members, and CreateFolder would call itself.
  if (tc::FolderExists(path) || tc::CreateFolder(path)) return Status::Ok();
  return Writing(path);
}

Status CRunFiles::ReplaceGameFile(const std::string& path, Bytes bytes) {
  // The replacement works on the resolved path, while a failure names the path as the caller gave
  // it.
  if (ReplaceFileNow(SystemFiles(), ResolvePath(path), bytes)) return Status::Ok();
  return Writing(path);
}

bool CRunFiles::FileExists(const std::string& path) { return tc::FileExists(path); }
bool CRunFiles::FolderExists(const std::string& path) { return tc::FolderExists(path); }
Expected<std::vector<FoundFile>> CRunFiles::Find(const std::string& folder, const std::string& pattern) {
  return ListFiles(folder, pattern);
}
std::string CRunFiles::ShownPath(const std::string& path) { return kWindowsPaths ? path : ResolvePath(path); }

// Outside a run nothing is capped, no new file waits in memory, a lock stays with its caller and
// a failure is the caller's alone.
void CRunFiles::SetCaps(std::uint64_t, std::uint64_t) {}
void CRunFiles::AllowMemory(std::uint64_t) {}
Status CRunFiles::HoldUntilRunEnds(std::unique_ptr<CFileLock>&) { return Status::Ok(); }
void CRunFiles::NoteFailure(const std::string&, const std::string&) {}
void CRunFiles::MarkReported(const std::string&) {}

CRunFiles& DirectFiles() {
  // Made on the first call and shared by all callers, which is possible because the class has no
  // fields.
  static CRunFiles files;
  return files;
}

}  // namespace tc
