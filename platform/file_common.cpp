// The parts of the file layer that every system shares: the failures' texts and the whole-file
// helpers.

#include <type_traits>

#include "platform/file.h"
#include "platform/messages.h"
#include "platform/text.h"

namespace tc {

Status CFile::NotThere(const std::string& path) {
  return Status::NotFound(Format(messages::kFailedToOpenForReading, path.c_str()));
}

Status CFile::CannotOpen(const std::string& path, Mode mode) {
  return Status::CannotOpen(
      Format(mode == Mode::Read ? messages::kFailedToOpenForReading : messages::kFailedToOpenForWriting, path.c_str()));
}

// The file as the system knows it: the drivers' "Disk full writing" text for every read, write or
// seek error of an open file.
Status CFile::Failed() const { return Status::Failed(Format(messages::kDiskFullWriting, path_.c_str())); }

namespace {

// The file read whole into a buffer of its length; one that has shrunk since its length was taken
// is what could be read of it. A large buffer is read from the start in pieces at once.
template <class Buffer>
Expected<Buffer> ReadWhole(const std::string& path) {
  constexpr bool kLarge = std::is_same_v<Buffer, CLargeBuffer>;
  CFile f;
  if (Status opened = f.Open(path, CFile::Mode::Read); !opened) return opened;
  Buffer bytes(static_cast<std::size_t>(f.Length()));
  const auto read = kLarge ? f.ReadFromStart(bytes.data(), bytes.size()) : f.Read(bytes.data(), bytes.size());
  if (!read) return read.status();
  if constexpr (kLarge)
    bytes.Shrink(*read);
  else
    bytes.resize(*read);
  return bytes;
}

}  // namespace

Expected<ByteBuffer> ReadWholeFile(const std::string& path) { return ReadWhole<ByteBuffer>(path); }

Expected<CLargeBuffer> ReadWholeLargeFile(const std::string& path) { return ReadWhole<CLargeBuffer>(path); }

Status WriteWholeFile(const std::string& path, Bytes bytes) {
  CFile f;
  if (Status opened = f.Open(path, CFile::Mode::Write); !opened) return opened;
  if (Status written = f.Write(bytes); !written) return written;
  f.Close();
  return Status::Ok();
}

}  // namespace tc
