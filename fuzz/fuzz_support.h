// Pieces shared by the fuzz targets: one scratch folder per process for the files the writers and
// the file-based readers need, and a splitter that turns one fuzz input into several files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

#include "platform/bytes.h"
#include "platform/file.h"
#include "platform/fs.h"
#include "platform/user.h"

namespace tc::fuzz {

// The scratch folder, made on first use below $TMPDIR and removed with everything in it when the
// process ends normally. Every run overwrites the same few names in it, so it never grows.
class CScratchFolder {
 public:
  CScratchFolder() : path_(MakeTempFolder("tc-fuzz-")) {
    if (path_.empty()) std::abort();  // without a folder of our own nothing may be written
  }
  ~CScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  CScratchFolder(const CScratchFolder&) = delete;
  CScratchFolder& operator=(const CScratchFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

inline const std::string& ScratchFolder() {
  static CScratchFolder folder;
  return folder.Path();
}

// A path inside the scratch folder; `relative` may name a subfolder made with ScratchSubfolder.
inline std::string ScratchPath(const std::string& relative) { return ScratchFolder() + "/" + relative; }

// A folder inside the scratch folder (made once), with a trailing separator.
inline std::string ScratchSubfolder(const std::string& relative) {
  const std::string path = ScratchPath(relative);
  std::error_code ignored;
  std::filesystem::create_directories(path, ignored);
  return path + "/";
}

// Writes the bytes as a file of the scratch folder (replacing it) and returns its path.
inline std::string PutScratchFile(const std::string& path, Bytes bytes) {
  if (!WriteWholeFile(path, bytes)) std::abort();
  return path;
}

// Removes a file a previous run may have left, so every run starts from the same folder state.
inline void RemoveScratchFile(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

// A promise of the code under test; a broken one is a finding like a crash, named on stderr.
inline void Require(bool kept, const char* promise) {
  if (kept) return;
  std::fprintf(stderr, "broken promise: %s\n", promise);
  std::abort();
}

// The user of a whole conversion: silent, unless TC_FUZZ_VERBOSE is set when a finding is
// replayed, then every message goes to stderr.
class CFuzzNotifier : public INotifier {
 public:
  void ShowMessage(const std::string& text) override {
    if (verbose_) std::fprintf(stderr, "message: %s\n", text.c_str());
  }
  void Beep() override {}
  void Pause(int) override {}

 private:
  bool verbose_ = std::getenv("TC_FUZZ_VERBOSE") != nullptr;
};

// Reads one fuzz input as a sequence of choice bytes and parts. A part is a 16-bit little-endian
// length and that many bytes, cut to the bytes left; past the end every byte is 0 and every part
// empty, so any input is a valid sequence.
class CFuzzParts {
 public:
  explicit CFuzzParts(Bytes data) : data_(data) {}
  std::uint8_t Byte() { return pos_ < data_.size() ? data_[pos_++] : 0; }
  Bytes Part() {
    const std::size_t low = Byte();
    const std::size_t length = low | (std::size_t{Byte()} << 8);
    const std::size_t n = std::min(length, data_.size() - pos_);
    const Bytes part = data_.subspan(pos_, n);
    pos_ += n;
    return part;
  }
  bool AtEnd() const { return pos_ >= data_.size(); }
  // Everything not yet read.
  Bytes Rest() {
    const Bytes rest = data_.subspan(pos_);
    pos_ = data_.size();
    return rest;
  }

 private:
  Bytes data_;
  std::size_t pos_ = 0;
};

// The inverse of CFuzzParts::Part, for the seed corpus: each part with its 16-bit length (parts
// are cut to 65535 bytes).
inline void AppendPart(ByteBuffer& out, Bytes part) {
  const std::size_t n = std::min<std::size_t>(part.size(), 0xFFFF);
  PutU16(out, static_cast<std::uint16_t>(n));
  out.insert(out.end(), part.begin(), part.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace tc::fuzz
