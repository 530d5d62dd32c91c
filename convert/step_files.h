// How a step of a run reads and writes through the run's view of the files when it goes on
// without a file it cannot open or create: the view has noted such a failure, so the run still
// fails at its end unless the step reports it itself. A failure once the file is open (a read or
// write error, a cap of the run reached) ends the run at once, as FileError with the view's text.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "convert/run_files.h"
#include "formats/settings_files.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace tc {

// True when the failure is the view's "cannot open" of the path for reading or writing.
inline bool CannotOpenForReading(const Status& status, const std::string& path) {
  return status.IsNotFound() || status.message() == Format(messages::kFailedToOpenForReading, path.c_str());
}
inline bool CannotOpenForWriting(const Status& status, const std::string& path) {
  return status.message() == Format(messages::kFailedToOpenForWriting, path.c_str());
}

// The file, or nothing when it is not there or cannot be opened.
template <class Buffer = ByteBuffer>
std::optional<Buffer> ReadStepFile(CRunFiles& files, const std::string& path) {
  auto read = [&] {
    if constexpr (std::is_same_v<Buffer, CLargeBuffer>)
      return files.ReadLarge(path);
    else
      return files.Read(path);
  }();
  if (read) return std::move(*read);
  if (CannotOpenForReading(read.status(), path)) return std::nullopt;
  throw FileError(path, "read", read.status().message());
}

// False when the file cannot be created.
template <class Data>
bool WriteStepFile(CRunFiles& files, const std::string& path, Data&& bytes) {
  const Status written = files.Write(path, std::forward<Data>(bytes));
  if (written) return true;
  if (CannotOpenForWriting(written, path)) return false;
  throw FileError(path, "write", written.message());
}

// A racing-line file, or nothing when it cannot be opened or has no whole count.
inline std::optional<LineFile> ReadLineFile(CRunFiles& files, const std::string& path) {
  const auto bytes = ReadStepFile(files, path);
  if (!bytes) return std::nullopt;
  return ParseLineFile(*bytes);
}

// The lines of a text file without their breaks, or nothing when it cannot be opened.
inline std::optional<std::vector<std::string>> ReadTextLines(CRunFiles& files, const std::string& path) {
  const auto bytes = ReadStepFile(files, path);
  if (!bytes) return std::nullopt;
  return SplitLines(*bytes);
}

}  // namespace tc
