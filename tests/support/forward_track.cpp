/*
 * Sets up on disk and in memory what a whole forward run needs: a resource table that can lack one
 * chosen id, and a source and game folder under one temporary root. The constructor makes the
 * folders, the write methods then add the archive or sky, and snapshots before and after a run can
 * be compared.
 */
#include "tests/support/forward_track.h"

#include <algorithm>
#include <filesystem>

namespace tc::test {

namespace {
constexpr std::uint32_t kForwardIds[] = {152, 153, 154, 157, 158, 159, 160, 161, 162,
                                         164, 165, 166, 167, 168, 169, 170, 171, 172};
}

CForwardResources::CForwardResources(std::uint32_t missingId) {
  for (auto id : kForwardIds)
    if (id != missingId) bytes_.push_back(BytesOf(id));
  // Entries point into bytes_, so they are made only once it has stopped growing. The index counts
  // kept ids only: without 153, id 154 takes bytes_[1].
  std::size_t i = 0;
  for (auto id : kForwardIds)
    if (id != missingId) {
      files_.push_back({id, bytes_[i].data(), bytes_[i].size()});
      ++i;
    }
  // Built last, because another push_back could move the entries the span covers.
  table_ = ResourceTable(std::span<const EmbeddedFile>(files_));
}

ByteBuffer CForwardResources::BytesOf(std::uint32_t id) {
  const std::string text = "res" + std::to_string(id);
  return ByteBuffer(text.begin(), text.end());
}

ForwardTrack::ForwardTrack()
    : sourceDir(root / "Brambel"),
      gameDir(root / "Belvane"),
      sourceFolder(root / "Brambel/"),
      targetFolder(root / "Belvane/tracks/brambel/") {
  std::filesystem::create_directories(root / "Brambel");
  std::filesystem::create_directories(root / "Belvane/Tracks");
  WriteTestFile(root / "Belvane/BELVANE.EXE", "MZ");
}

void ForwardTrack::WriteArchive(const std::vector<Member>& members) const { WriteArchiveBytes(BuildArchive(members)); }

void ForwardTrack::WriteArchiveBytes(const ByteBuffer& image) const {
  WriteTestFile(root / "Brambel/BRAMBEL.DAT", std::vector<unsigned char>(image.begin(), image.end()));
}

void ForwardTrack::PlaceSky() const { WriteTestFile(root / "Belvane/Tracks/brambel/sky.3do", "sky"); }

std::vector<std::pair<std::string, std::vector<unsigned char>>> ForwardTrack::Snapshot(const std::string& folder) {
  std::vector<std::pair<std::string, std::vector<unsigned char>>> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files.emplace_back(e.path().string(), ReadTestFile(e.path().string()));
  // Directory iteration order is unspecified; sorting lets equal trees compare equal. Empty
  // folders do not show.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace tc::test
