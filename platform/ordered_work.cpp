#include "platform/ordered_work.h"

#include <algorithm>
#include <atomic>

namespace tc {

namespace {

std::atomic<unsigned> loopsRunning{0};
std::atomic<unsigned> workerLimit{0};

// Beyond 8 threads a run's loops gain little: the calling thread, which writes every result, is
// then the one that waits.
constexpr unsigned kMostWorkers = 8;

}  // namespace

CWorkerShare::CWorkerShare() {
  const unsigned running = loopsRunning.fetch_add(1) + 1;
  const unsigned limit = workerLimit.load();
  const unsigned cores = limit != 0 ? limit : std::min(std::max(std::thread::hardware_concurrency(), 1u), kMostWorkers);
  workers_ = std::max(cores / running, 1u);
}

CWorkerShare::~CWorkerShare() { loopsRunning.fetch_sub(1); }

void SetWorkerLimit(unsigned workers) { workerLimit.store(workers); }

}  // namespace tc
