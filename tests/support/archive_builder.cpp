#include "tests/support/archive_builder.h"

#include <cstring>

namespace tc::test {

ByteBuffer BuildArchive(const std::vector<Member>& members) {
  ByteBuffer out;
  PutU16(out, static_cast<std::uint16_t>(members.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(2 + 27 * members.size());
  for (const auto& m : members) {
    PutU16(out, 5);
    PutU32(out, static_cast<std::uint32_t>(m.bytes.size()));
    PutU32(out, static_cast<std::uint32_t>(m.bytes.size()));
    std::uint8_t name[13] = {};
    std::memcpy(name, m.name.data(), std::min<std::size_t>(m.name.size(), 12));
    out.insert(out.end(), name, name + 13);
    PutU32(out, offset);
    offset += static_cast<std::uint32_t>(m.bytes.size());
  }
  for (const auto& m : members) PutBytes(out, m.bytes);
  return out;
}

}  // namespace tc::test
