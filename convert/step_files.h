// How a step of a run reads and writes through the run's view of the files. A step goes on
// without a file that is not there; any other failure of the view (a file that is there but cannot
// be opened or read, one that cannot be created, written, copied, changed or deleted, a folder
// that cannot be listed) ends the run at once, in both directions, with the view's text ("Failed
// To Open … For Reading/Writing", "Disk full writing …"): FileError, the one exception of a run,
// which abandons it and which the run's driver catches and shows.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "convert/run_files.h"
#include "formats/settings_files.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace tc {

// A file failure that abandons the whole run, with the text the run ends with.
class FileError : public std::runtime_error {
 public:
  explicit FileError(std::string name, const std::string& what = "file error", std::string message = "")
      : std::runtime_error(what + ": " + name), fileName(std::move(name)), userMessage(std::move(message)) {}
  std::string fileName;
  std::string userMessage;  // empty: the drivers' "Disk full writing" text
};

// The text a driver shows for a file error that ends its run.
inline std::string FileErrorMessage(const FileError& error) {
  return error.userMessage.empty() ? Format(messages::kDiskFullWriting, error.fileName.c_str()) : error.userMessage;
}

// The file, or nothing when it is not there.
template <class Buffer = ByteBuffer>
std::optional<Buffer> ReadStepFile(CRunFiles& files, const std::string& path) {
  auto read = [&] {
    if constexpr (std::is_same_v<Buffer, CLargeBuffer>)
      return files.ReadLarge(path);
    else
      return files.Read(path);
  }();
  if (read) return std::move(*read);
  if (read.status().IsNotFound()) return std::nullopt;
  throw FileError(path, "read", read.status().message());
}

// Goes on after success and after NotFound; any other failure ends the run with its text.
inline void RequireStepFile(const Status& status, const std::string& path) {
  if (!status.ok() && !status.IsNotFound()) throw FileError(path, "file error", status.message());
}

// The entries of the folder that match the pattern; a folder that cannot be listed ends the run.
inline std::vector<FoundFile> FindStepFiles(CRunFiles& files, const std::string& folder, const std::string& pattern) {
  auto found = files.Find(folder, pattern);
  if (!found) throw FileError(folder, "list", found.status().message());
  return std::move(*found);
}

template <class Data>
void WriteStepFile(CRunFiles& files, const std::string& path, Data&& bytes) {
  const Status written = files.Write(path, std::forward<Data>(bytes));
  if (!written) throw FileError(path, "write", written.message());
}

// Copies src over dst (dst takes src's read-only attribute); nothing when src is not there.
inline void CopyStepFile(CRunFiles& files, const std::string& src, const std::string& dst) {
  const Status copied = files.Copy(src, dst);
  if (!copied && !copied.IsNotFound()) throw FileError(dst, "copy", copied.message());
}

// A racing-line file, or nothing when it is not there or has no whole count.
inline std::optional<LineFile> ReadLineFile(CRunFiles& files, const std::string& path) {
  const auto bytes = ReadStepFile(files, path);
  if (!bytes) return std::nullopt;
  return ParseLineFile(*bytes);
}

// The lines of a text file without their breaks, or nothing when it is not there.
inline std::optional<std::vector<std::string>> ReadTextLines(CRunFiles& files, const std::string& path) {
  const auto bytes = ReadStepFile(files, path);
  if (!bytes) return std::nullopt;
  return SplitLines(*bytes);
}

}  // namespace tc
