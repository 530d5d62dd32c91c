// The parts of the file layer that every system shares: the run's failure notes and output
// caps, fault injection and the whole-file helpers.
#include "platform/file_common.h"

#include "platform/file.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace tc {

namespace {
thread_local RunFileState runState;
}  // namespace

RunFileState& CurrentRunFileState() { return runState; }

std::string ReadingMessage(const std::string& path) { return Format(messages::kFailedToOpenForReading, path.c_str()); }
std::string WritingMessage(const std::string& path) { return Format(messages::kFailedToOpenForWriting, path.c_str()); }

std::string FileErrorMessage(const FileError& error) {
  return error.userMessage.empty() ? Format(messages::kDiskFullWriting, error.fileName.c_str()) : error.userMessage;
}

FileFaults& TestFileFaults() {
  static FileFaults faults;
  return faults;
}

bool InjectedFault(FileOp op, const std::string& path) {
  const auto& faults = TestFileFaults();
  return faults.failOperation && faults.failOperation(op, path);
}

CFileFailureScope::CFileFailureScope() {
  if (runState.depth == 0) runState = {};
  ++runState.depth;
}

CFileFailureScope::~CFileFailureScope() {
  if (--runState.depth == 0) runState = {};
}

// A failed read, write or seek: noted for the run, then raised for the driver's one handler.
void CFile::Fail(const char* what, const std::string& message) {
  FileError error(path_, what, message);
  NoteFileFailure(path_, FileErrorMessage(error));
  throw error;
}

void NoteFileFailure(const std::string& path, const std::string& message) {
  if (runState.depth > 0) runState.failures.emplace_back(path, message);
}

void MarkFileFailureReported(const std::string& path) {
  const std::string shown = ResolvePath(path);
  std::erase_if(runState.failures, [&](const auto& failure) {
    return EqualsNoCase(failure.first, path) || EqualsNoCase(failure.first, shown);
  });
}

std::optional<std::string> UnreportedFileFailure() {
  if (runState.failures.empty()) return std::nullopt;
  return runState.failures.front().second;
}

void SetRunOutputCaps(std::uint64_t maxBytes, std::uint64_t maxFiles) {
  if (runState.depth == 0) return;
  runState.maxBytes = maxBytes;
  runState.maxFiles = maxFiles;
}

bool ReadWholeFile(const std::string& path, ByteBuffer& out) {
  CFile f;
  if (!f.Open(path, CFile::Mode::Read)) return false;
  out.resize(static_cast<std::size_t>(f.Length()));
  out.resize(f.Read(out.data(), out.size()));
  return true;
}

bool ReadWholeFile(const std::string& path, CLargeBuffer& out) {
  CFile f;
  if (!f.Open(path, CFile::Mode::Read)) return false;
  CLargeBuffer bytes(static_cast<std::size_t>(f.Length()));
  // A file that has shrunk since its length was taken is what could be read of it.
  bytes.Shrink(f.ReadFromStart(bytes.data(), bytes.size()));
  out = std::move(bytes);
  return true;
}

bool WriteWholeFile(const std::string& path, ByteBuffer&& bytes) { return WriteWholeFile(path, Bytes(bytes)); }

void CFile::CountWrite(std::size_t n) {
  if (failWrites_ || InjectedFault(FileOp::Write, path_)) Fail("write error");
  runState.bytes += n;
  if (runState.maxBytes && runState.bytes > runState.maxBytes)
    Fail("output cap", Format(messages::kTooMuchOutput, path_.c_str()));
}

bool WriteWholeFile(const std::string& path, Bytes bytes) {
  CFile f;
  if (!f.Open(path, CFile::Mode::Write)) return false;
  f.Write(bytes);
  f.Close();
  return true;
}

}  // namespace tc
