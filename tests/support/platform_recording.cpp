/*
 * Provides temporary folders and plain binary file access for the other fixtures. Text goes
 * through the byte overload of WriteTestFile, so line ends reach the disk unchanged.
 */
#include "tests/support/platform_recording.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/fs.h"
#include "platform/paths.h"

namespace tc::test {

TempFolder::TempFolder() : path_(MakeTempFolder("tctest")) {}

TempFolder::~TempFolder() {
  std::error_code ec;
  // Give read-only files back their write bit so the folder can be removed.
  for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec))
    std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

// The scan starts at the end of path_, so the folder's own path stays as it was; a trailing "/" in
// the relative part survives as a trailing separator.
std::string TempFolder::operator/(const std::string& relative) const {
  std::string path = path_ + kSepText + relative;
  for (std::size_t i = path_.size(); i < path.size(); ++i)
    if (path[i] == '/') path[i] = kSep;
  return path;
}

std::string WriteTestFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string WriteTestFile(const std::string& path, const std::string& text) {
  return WriteTestFile(path, std::vector<unsigned char>(text.begin(), text.end()));
}

// A missing file gives an empty vector, the same as an empty file; callers that must tell them
// apart ask TestFileExists.
std::vector<unsigned char> ReadTestFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TestFileExists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace tc::test
