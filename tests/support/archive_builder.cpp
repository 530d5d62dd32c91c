#include "tests/support/archive_builder.h"

#include <stdexcept>

#include "formats/track_archive.h"

namespace tc::test {

ByteBuffer BuildArchive(const std::vector<Member>& members) {
  std::vector<ArchiveMember> parts;
  parts.reserve(members.size());
  for (const auto& m : members) {
    // The directory holds names of at most 12 characters; a longer one is a mistake in the fixture.
    if (m.name.size() >= kArchiveNameField)
      throw std::invalid_argument("archive member name longer than 12 characters: " + m.name);
    parts.push_back({m.name, m.bytes});
  }
  auto image = BuildArchiveImage(parts);
  if (!image) throw std::invalid_argument("archive members beyond what one archive holds");
  return std::move(*image);
}

}  // namespace tc::test
