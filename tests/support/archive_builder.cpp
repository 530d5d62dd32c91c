#include "tests/support/archive_builder.h"

#include <cstring>
#include <stdexcept>

namespace tc::test {

ByteBuffer BuildArchive(const std::vector<Member>& members) {
  ByteBuffer out;
  PutU16(out, static_cast<std::uint16_t>(members.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(2 + 27 * members.size());
  for (const auto& m : members) {
    // The directory holds names of at most 12 characters; a longer one is a mistake in the fixture.
    if (m.name.size() > 12) throw std::invalid_argument("archive member name longer than 12 characters: " + m.name);
    PutU16(out, 5);
    PutU32(out, static_cast<std::uint32_t>(m.bytes.size()));
    PutU32(out, static_cast<std::uint32_t>(m.bytes.size()));
    std::uint8_t name[13] = {};
    std::memcpy(name, m.name.data(), m.name.size());
    out.insert(out.end(), name, name + 13);
    PutU32(out, offset);
    offset += static_cast<std::uint32_t>(m.bytes.size());
  }
  for (const auto& m : members) PutBytes(out, m.bytes);
  return out;
}

}  // namespace tc::test
