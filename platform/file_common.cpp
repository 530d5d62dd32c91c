// The parts of the file layer that every system shares: the whole-file helpers.

#include "platform/file.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace tc {

std::string FileErrorMessage(const FileError& error) {
  return error.userMessage.empty() ? Format(messages::kDiskFullWriting, error.fileName.c_str()) : error.userMessage;
}

// A failed read, write or seek, raised for the caller's one handler.
void CFile::Fail(const char* what, const std::string& message) { throw FileError(path_, what, message); }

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

bool WriteWholeFile(const std::string& path, Bytes bytes) {
  CFile f;
  if (!f.Open(path, CFile::Mode::Write)) return false;
  f.Write(bytes);
  f.Close();
  return true;
}

}  // namespace tc
