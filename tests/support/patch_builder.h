// Fixtures of the patch installer: a profile held in memory, a converted track in a game folder,
// a patch folder, and the members of an archive on disk.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "tests/support/archive_builder.h"
#include "tests/support/platform_recording.h"

namespace tc::test {

class MemoryProfile : public IProfile {
 public:
  int GetInt(const std::string& section, const std::string& key, int fallback) const override;
  std::string GetString(const std::string& section, const std::string& key, const std::string& fallback) const override;
  void WriteInt(const std::string& section, const std::string& key, int value) override;
  void WriteString(const std::string& section, const std::string& key, const std::string& value) override;
  std::map<std::string, std::string> values;  // "section/key" → value
};

// The members of the archive at path, in directory order; empty when it is missing or damaged.
std::vector<Member> ReadArchiveMembers(const std::string& path);
std::vector<std::string> MemberNames(const std::vector<Member>& members);
ByteBuffer Text(const std::string& text);

// <temp>/T2/<diskName> as the source track folder, <temp>/BLV2 as the game folder with
// tracks/<track>/<track>.dat, and <temp>/patches/ as the patch folder.
struct PatchFixture {
  PatchFixture(const std::string& track, const std::string& diskName, const std::vector<Member>& archive);
  std::string PatchPath(const std::string& name) const;  // in the patch folder
  std::string TrackPath(const std::string& name) const;  // in the converted track folder
  void AddPatch(const std::string& name, const ByteBuffer& bytes) const;
  TempFolder temp;
  std::string sourceTrackFolder;
  std::string gameFolder;
  std::string patchFolder;  // with a trailing separator
  std::string trackFolder;  // with a trailing separator
};

}  // namespace tc::test
