#include "platform/random.h"

#include <cstdint>

namespace tc {

namespace {
std::uint32_t state = 1;
}

int RunTimeRandom() {
  state = state * 214013u + 2531011u;
  return static_cast<int>((state >> 16) & 0x7FFF);
}

void ResetRunTimeRandom() { state = 1; }

}  // namespace tc
