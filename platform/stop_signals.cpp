// The stop flag and the children a stop is passed on to, on every system; the handlers are in
// stop_signals_posix.cpp and stop_signals_win32.cpp.
#include "platform/stop_signals.h"

#include <array>
#include <mutex>

namespace tc {

namespace {

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<long long>::is_always_lock_free &&
                  std::atomic<int>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

std::atomic<bool> stop{false};
// The children running, 0 in a free slot; a batch runs fewer at once than there are slots, and a
// child that finds none is still reached by the terminal's Ctrl+C, which goes to the whole group.
std::array<std::atomic<long long>, 1024> children{};

}  // namespace

void stop_signals::Stop() {
  stop.store(true);
  for (auto& slot : children)
    if (const long long id = slot.load(); id != 0) PassOn(id);
}

void CatchStopSignals() {
  static std::once_flag installed;
  std::call_once(installed, stop_signals::Install);
}

const std::atomic<bool>& StopFlag() { return stop; }
bool StopRequested() { return stop.load(); }

void WatchChild(long long id) {
  for (auto& slot : children) {
    long long free = 0;
    if (slot.compare_exchange_strong(free, id)) break;
  }
  if (StopRequested()) stop_signals::PassOn(id);
}

void UnwatchChild(long long id) {
  for (auto& slot : children) {
    long long same = id;
    if (slot.compare_exchange_strong(same, 0)) return;
  }
}

}  // namespace tc
