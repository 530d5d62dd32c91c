#include "platform/random.h"

#include <atomic>
#include <cstdint>

namespace tc {

namespace {
// Process-wide, as the run-time generator is; atomic, so runs on several threads of one process
// (batch conversion) each take a whole step of the sequence without a data race.
std::atomic<std::uint32_t> state{1};
}  // namespace

int RunTimeRandom() {
  std::uint32_t current = state.load();
  std::uint32_t next = 0;
  do {
    next = current * 214013u + 2531011u;
  } while (!state.compare_exchange_weak(current, next));
  return static_cast<int>((next >> 16) & 0x7FFF);
}

void ResetRunTimeRandom() { state.store(1); }

}  // namespace tc
