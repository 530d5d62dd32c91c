#include "platform/ordered_work.h"

#include <algorithm>
#include <atomic>

namespace tc {

namespace {

std::atomic<unsigned> loopsRunning{0};

// Beyond 8 threads a run's loops gain little: the calling thread, which writes every result, is
// then the one that waits.
constexpr unsigned kMostWorkers = 8;

}  // namespace

CWorkerShare::CWorkerShare(unsigned asked) {
  const unsigned running = loopsRunning.fetch_add(1) + 1;
  const unsigned cores = asked != 0 ? asked : std::min(std::max(std::thread::hardware_concurrency(), 1u), kMostWorkers);
  workers_ = std::max(cores / running, 1u);
}

CWorkerShare::~CWorkerShare() { loopsRunning.fetch_sub(1); }

}  // namespace tc
