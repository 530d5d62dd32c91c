// Work on the members of a run spread over the machine's cores, with every effect in member order.
//
// ForEachInOrder(n, workers, work, take) calls work(i) for i = 0 .. n-1 on worker threads (at most
// `workers` of them, the run's thread count; 0: the default) and take(i, result) on the calling
// thread, strictly in index order, as the loop `for i: take(i, work(i))` would. So work(i) must
// only read what nothing changes while the loop runs (the source archive, a palette, settings);
// what has an order (the run's messages, its output list) goes into its result, and take does it.
// An exception from work(i) is thrown again by the loop in place of take(i), as the plain loop
// would have thrown there; the results after it are dropped. At most a few results per worker wait
// at any time, so the memory held stays a few members' worth.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tc {

// Holds a share of the workers while a loop runs: the count asked for (0: the machine's cores, at
// most 8) is shared among the loops running at the same time in the process, so each gets at least
// one thread; with one, the calling thread does the work alone.
class CWorkerShare {
 public:
  explicit CWorkerShare(unsigned asked = 0);
  ~CWorkerShare();
  CWorkerShare(const CWorkerShare&) = delete;
  CWorkerShare& operator=(const CWorkerShare&) = delete;
  unsigned Workers() const { return workers_; }

 private:
  unsigned workers_;
};

template <class Result, class Work, class Take>
void ForEachInOrder(std::size_t n, unsigned asked, Work&& work, Take&& take) {
  const CWorkerShare share(asked);
  const std::size_t workers = std::min<std::size_t>(share.Workers(), n);
  if (workers <= 1) {
    for (std::size_t i = 0; i < n; ++i) {
      Result result = work(i);
      take(i, result);
    }
    return;
  }
  struct Slot {
    std::optional<Result> result;
    std::exception_ptr error;
    bool ready = false;
  };
  const std::size_t window = 4 * workers;
  std::vector<Slot> results(window);
  std::mutex lock;
  std::condition_variable readyChanged, roomChanged;
  std::size_t next = 0, taken = 0;
  bool stop = false;
  // Who sleeps, so that a thread wakes another only when one is waiting (each wake is a system call).
  std::size_t awaited = n;  // the result the calling thread waits for; n: none
  std::size_t blocked = 0;  // workers waiting for room in the window

  auto body = [&] {
    for (;;) {
      std::size_t i;
      {
        std::unique_lock<std::mutex> guard(lock);
        const auto mayGo = [&] { return stop || next >= n || next < taken + window; };
        if (!mayGo()) {
          ++blocked;
          roomChanged.wait(guard, mayGo);
          --blocked;
        }
        if (stop || next >= n) return;
        i = next++;
      }
      std::optional<Result> result;
      std::exception_ptr error;
      try {
        result.emplace(work(i));
      } catch (...) {
        error = std::current_exception();
      }
      bool wake;
      {
        std::lock_guard<std::mutex> guard(lock);
        Slot& slot = results[i % window];
        slot.result = std::move(result);
        slot.error = error;
        slot.ready = true;
        wake = awaited == i;
      }
      if (wake) readyChanged.notify_one();
    }
  };

  // The workers are stopped and joined however the loop ends, also when take throws.
  struct Crew {
    std::vector<std::thread> threads;
    std::mutex& lock;
    std::condition_variable& roomChanged;
    bool& stop;
    ~Crew() {
      {
        std::lock_guard<std::mutex> guard(lock);
        stop = true;
      }
      roomChanged.notify_all();
      for (std::thread& t : threads) t.join();
    }
  } crew{{}, lock, roomChanged, stop};
  for (std::size_t k = 0; k < workers; ++k) {
    try {
      crew.threads.emplace_back(body);
    } catch (const std::system_error&) {
      break;  // fewer threads than asked for: those there are do the work
    }
  }
  if (crew.threads.empty()) {
    for (std::size_t i = 0; i < n; ++i) {
      Result result = work(i);
      take(i, result);
    }
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    Slot slot;
    bool wake;
    {
      std::unique_lock<std::mutex> guard(lock);
      Slot& waiting = results[i % window];
      if (!waiting.ready) {
        awaited = i;
        readyChanged.wait(guard, [&] { return waiting.ready; });
        awaited = n;
      }
      slot = std::move(waiting);
      waiting = Slot{};
      ++taken;
      wake = blocked > 0;
    }
    if (wake) roomChanged.notify_one();
    if (slot.error) std::rethrow_exception(slot.error);
    take(i, *slot.result);
  }
}

}  // namespace tc
