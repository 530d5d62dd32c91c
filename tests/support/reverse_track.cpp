#include "tests/support/reverse_track.h"

#include <algorithm>
#include <filesystem>

#include "formats/track_archive.h"
#include "platform/paths.h"
#include "tests/support/image_builders.h"
#include "tests/support/rev_settings_fixture.h"
#include "tests/support/texture_builder.h"

namespace tc::test {

namespace {
constexpr std::uint32_t kReverseIds[] = {129, 132, 134, 135, 138, 139, 140, 141, 146, 147};
}

// The default id 0 matches nothing in the list, so the table is then complete.
CReverseResources::CReverseResources(std::uint32_t missingId) {
  for (auto id : kReverseIds)
    if (id != missingId) bytes_.push_back(BytesOf(id));
  // The entries point into bytes_, so every buffer is in place before the first address is taken.
  // The index counts stored buffers, not ids: with 134 missing, 135 takes bytes_[2].
  std::size_t i = 0;
  for (auto id : kReverseIds) {
    if (id == missingId) continue;
    files_.push_back({id, bytes_[i].data(), bytes_[i].size()});
    ++i;
  }
  table_ = ResourceTable(std::span<const EmbeddedFile>(files_));
}

Palette CReverseResources::DefaultT2Palette() {
  // Distinct colours everywhere but the free entries, which the fill replaces anyway.
  Palette p = LatticePalette();
  for (int i = 196; i < 240; ++i) p[i] = {0, 0, 0};
  for (int i = 8; i < 24; ++i) p[i] = {0, 0, 0};
  return p;
}

ByteBuffer CReverseResources::BytesOf(std::uint32_t id) {
  switch (id) {
    case 129:
      return BuildFlat8({PatternLevel(4, 4, [](std::uint32_t x, std::uint32_t y) { return x + 4 * y; })});
    case 134: {
      Level4 level{PatternLevel(4, 4, [](std::uint32_t x, std::uint32_t) { return x; }), {}};
      return BuildFlat4({level});
    }
    case 135:
      return ByteBuffer(144, 35);
    case 132:
      return BuildPcx(DefaultT2Palette(), {{1, 2, 3, 4}, {5, 6, 7, 8}});
    default: {
      // The menu pictures: a few pixels of their own id over the lattice palette.
      const auto v = static_cast<std::uint8_t>(id);
      // The listed ids stay below 256, so the cast keeps them whole and each picture differs in
      // its pixels.
      return BuildPcx(LatticePalette(), {{v, v, v}, {v, v, v}});
    }
  }
}

ReverseTrack::ReverseTrack(const std::string& folder, const std::string& archiveName)
    : folderName(folder),
      sourceDir(root / ("Belvane/Tracks/" + folder)),
      gameDir(root / "T2"),
      targetFolder(root / ("T2/tracks/" + archiveName + "/")) {
  std::filesystem::create_directories(sourceDir);
  // The folder is upper case while targetFolder says "tracks", so where letter case matters the
  // target must be looked up through Disk().
  std::filesystem::create_directories(root / "T2/TRACKS");
  WriteTestFile(root / "T2/TARROCK2.EXE", "MZ");
}

void ReverseTrack::WriteArchive(const std::vector<Member>& members) const { WriteArchiveBytes(BuildArchive(members)); }

void ReverseTrack::WriteArchiveBytes(const ByteBuffer& image) const {
  std::string upper = folderName;
  // Taking unsigned char keeps toupper defined for bytes above 127. "Cedar" gives "CEDAR.DAT"; the
  // folder itself keeps its case.
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  WriteSource(upper + ".DAT", image);
}

void ReverseTrack::WriteSource(const std::string& name, const ByteBuffer& bytes) const {
  WriteTestFile(sourceDir + "/" + name, std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

void ReverseTrack::WriteSourceText(const std::string& name, const std::vector<std::string>& lines) const {
  WriteTestFile(sourceDir + "/" + name, CrLf(lines));
}

std::string ReverseTrack::Disk(const std::string& name) const {
  return kWindowsPaths ? targetFolder + name : ResolvePath(targetFolder + name);
}

std::vector<std::pair<std::string, std::vector<unsigned char>>> ReverseTrack::Snapshot(const std::string& folder) {
  std::vector<std::pair<std::string, std::vector<unsigned char>>> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files.emplace_back(e.path().string(), ReadTestFile(e.path().string()));
  // Directory iteration has no fixed order, so sorting makes two snapshots comparable. Paths
  // include the folder, and empty subfolders leave no trace.
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> ArchiveMemberNames(const std::string& path) {
  CTrackArchive archive;
  std::vector<std::string> names;
  if (archive.Load(path) != CTrackArchive::LoadResult::Loaded) return names;
  for (std::size_t i = 0; i < archive.Count(); ++i) names.push_back(archive.EntryName(i));
  return names;
}

ByteBuffer ArchiveMember(const std::string& path, const std::string& name) {
  CTrackArchive archive;
  if (archive.Load(path) != CTrackArchive::LoadResult::Loaded) return {};
  const auto data = archive.FindEntryData(name);
  // The bytes are copied out before the local archive is destroyed. An empty result can also mean
  // an empty member or a failed load.
  return data ? ByteBuffer(data->begin(), data->end()) : ByteBuffer{};
}

}  // namespace tc::test
