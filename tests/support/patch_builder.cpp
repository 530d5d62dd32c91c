/*
 * Keeps a profile in a map and lays out the folders of a patch run on disk. PatchFixture writes
 * its track archive through BuildArchive, and ReadArchiveMembers reads such a file back, so a test
 * can compare the members before and after a run. The folders live under the fixture's `temp` and
 * go away with it.
 */
#include "tests/support/patch_builder.h"

#include <filesystem>

#include "formats/track_archive.h"

namespace tc::test {

// Numbers are stored as text, so this also reads what WriteString stored. The fallback stands in
// for a missing key alone: text that does not start with a number makes std::stoi throw.
int MemoryProfile::GetInt(const std::string& section, const std::string& key, int fallback) const {
  const auto it = values.find(section + "/" + key);
  return it == values.end() ? fallback : std::stoi(it->second);
}

std::string MemoryProfile::GetString(const std::string& section, const std::string& key,
                                     const std::string& fallback) const {
  const auto it = values.find(section + "/" + key);
  return it == values.end() ? fallback : it->second;
}

void MemoryProfile::WriteInt(const std::string& section, const std::string& key, int value) {
  values[section + "/" + key] = std::to_string(value);
}

void MemoryProfile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  values[section + "/" + key] = value;
}

std::vector<Member> ReadArchiveMembers(const std::string& path) {
  std::vector<Member> members;
  const auto bytes = ReadTestFile(path);
  CTrackArchive archive;
  if (archive.LoadImage(ByteBuffer(bytes.begin(), bytes.end())) != CTrackArchive::LoadResult::Loaded) return members;
  for (std::size_t i = 0; i < archive.Count(); ++i) {
    const Bytes data = archive.EntryData(i);
    // The bytes are copied because the archive they come from ends with this function.
    members.push_back({archive.EntryName(i), ByteBuffer(data.begin(), data.end())});
  }
  return members;
}

std::vector<std::string> MemberNames(const std::vector<Member>& members) {
  std::vector<std::string> names;
  for (const auto& m : members) names.push_back(m.name);
  return names;
}

ByteBuffer Text(const std::string& text) { return ByteBuffer(text.begin(), text.end()); }

// The body can use `temp` because members are built before it runs. With track "cedar" the archive
// lands in BLV2/tracks/cedar/cedar.dat. The patch and track folders keep their trailing separator,
// which PatchPath and TrackPath rely on when they append a bare name.
PatchFixture::PatchFixture(const std::string& track, const std::string& diskName, const std::vector<Member>& archive) {
  sourceTrackFolder = temp / ("T2/" + diskName);
  gameFolder = temp / "BLV2";
  patchFolder = temp / "patches/";
  trackFolder = temp / ("BLV2/tracks/" + track + "/");
  std::filesystem::create_directories(sourceTrackFolder);
  std::filesystem::create_directories(patchFolder);
  std::filesystem::create_directories(trackFolder);
  const ByteBuffer image = BuildArchive(archive);
  WriteTestFile(trackFolder + track + ".dat", std::vector<unsigned char>(image.begin(), image.end()));
}

std::string PatchFixture::PatchPath(const std::string& name) const { return patchFolder + name; }

std::string PatchFixture::TrackPath(const std::string& name) const { return trackFolder + name; }

void PatchFixture::AddPatch(const std::string& name, const ByteBuffer& bytes) const {
  WriteTestFile(PatchPath(name), std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

}  // namespace tc::test
