// One fuzz input as a whole track on disk, for the whole-conversion targets: the input is a
// sequence of files, each a kind byte, a name part and a bytes part (see CFuzzParts). Kind 0 is an
// archive member, 1 a loose file of the track folder, 2 a file of the patch folder, 3 the archive's
// own bytes (in place of the archive built from the members). Names are cut to what a file of one
// folder level can be called, so every file lands inside the scratch folder.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/bytes.h"
#include "tests/support/archive_builder.h"

namespace tc::fuzz {

enum class FileKind : std::uint8_t { Member = 0, Loose = 1, Patch = 2, Archive = 3 };

struct FuzzFile {
  FileKind kind = FileKind::Member;
  std::string name;
  ByteBuffer bytes;
};

// Up to 12 characters of letters, digits, '.', '_', '-' and '!'; nothing but dots is no name.
inline std::string FuzzFileName(Bytes raw) {
  std::string name;
  for (const std::uint8_t c : raw) {
    if (name.size() == 12) break;
    if (std::isalnum(c) || c == '.' || c == '_' || c == '-' || c == '!') name.push_back(static_cast<char>(c));
  }
  if (name.find_first_not_of('.') == std::string::npos) return {};
  return name;
}

// The files of an input; at most 64 (more only make a run slower, not deeper).
inline std::vector<FuzzFile> ReadFuzzFiles(CFuzzParts& in) {
  std::vector<FuzzFile> files;
  while (!in.AtEnd() && files.size() < 64) {
    FuzzFile f;
    f.kind = static_cast<FileKind>(in.Byte() & 3);
    f.name = FuzzFileName(in.Part());
    const Bytes bytes = in.Part();
    f.bytes.assign(bytes.begin(), bytes.end());
    if (!f.name.empty() || f.kind == FileKind::Archive) files.push_back(std::move(f));
  }
  return files;
}

// The inverse, for the seed corpus.
inline void AppendFuzzFile(ByteBuffer& out, FileKind kind, const std::string& name, Bytes bytes) {
  out.push_back(static_cast<std::uint8_t>(kind));
  AppendPart(out, Bytes(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
  AppendPart(out, bytes);
}

// Empties the folder (made when missing) and everything below it.
inline void ResetFolder(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
  std::filesystem::create_directories(path, ignored);
}

// The track folder, patch folder and archive of the files: members are packed into
// <track>/<archiveFile> unless an Archive file gives its bytes.
inline void LayOutTrack(const std::vector<FuzzFile>& files, const std::string& trackFolder,
                        const std::string& archiveFile, const std::string& patchFolder) {
  std::vector<test::Member> members;
  const FuzzFile* raw = nullptr;
  for (const auto& f : files) {
    switch (f.kind) {
      case FileKind::Member:
        if (members.size() < 0xFFFF) members.push_back({f.name, f.bytes});
        break;
      case FileKind::Loose:
        PutScratchFile(trackFolder + "/" + f.name, f.bytes);
        break;
      case FileKind::Patch:
        PutScratchFile(patchFolder + "/" + f.name, f.bytes);
        break;
      case FileKind::Archive:
        raw = &f;
        break;
    }
  }
  PutScratchFile(trackFolder + "/" + archiveFile, raw ? raw->bytes : test::BuildArchive(members));
}

// Every file below the folder with its bytes and its permissions, so a run can be checked to
// have left the source as it was.
inline std::vector<std::pair<std::string, ByteBuffer>> FolderSnapshot(const std::string& folder) {
  std::vector<std::pair<std::string, ByteBuffer>> out;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    ByteBuffer bytes;
    if (it->is_regular_file()) {
      std::ifstream in(it->path(), std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto perms = static_cast<std::uint32_t>(it->status().permissions());
    PutU32(bytes, perms);
    out.emplace_back(it->path().string(), std::move(bytes));
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace tc::fuzz
