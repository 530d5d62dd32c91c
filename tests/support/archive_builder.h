// Builds track archives in memory from a list of members for the tests.
#pragma once

#include <string>
#include <vector>

#include "platform/bytes.h"

namespace tc::test {

struct Member {
  std::string name;
  ByteBuffer bytes;
};

// A well-formed archive, built by the archive codec. Throws std::invalid_argument for a name longer
// than the directory's 12 characters or members beyond what one archive holds.
ByteBuffer BuildArchive(const std::vector<Member>& members);

}  // namespace tc::test
