// Builds track archives in memory from a list of members, in the layout the games use.
#pragma once

#include <string>
#include <vector>

#include "platform/bytes.h"

namespace tc::test {

struct Member {
  std::string name;
  ByteBuffer bytes;
};

// A well-formed archive: count, directory (5, size, size, name, offset) and the data in order.
// Throws std::invalid_argument for a name longer than the directory's 12 characters.
ByteBuffer BuildArchive(const std::vector<Member>& members);

}  // namespace tc::test
