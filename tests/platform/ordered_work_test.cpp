// Work spread over threads with its results taken in order: what the calling thread sees must be
// exactly what the plain loop gives, whatever the number of workers, and a worker's exception
// must come out where the plain loop would have thrown it.
#include "platform/ordered_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tc {
namespace {

// Counts the results alive at once, to show that the loop holds only a bounded window of them.
struct Counted {
  static inline std::atomic<int> alive{0};
  static inline std::atomic<int> most{0};
  explicit Counted(std::size_t v) : value(v) { Note(++alive); }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  ~Counted() { --alive; }
  static void Note(int now) {
    int seen = most.load();
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
  }
  std::size_t value;
};

TEST(OrderedWork, ResultsAreTakenInOrderOnTheCallingThreadWithABoundedWindow) {
  for (unsigned workers : {1u, 2u, 8u}) {
    SCOPED_TRACE(workers);
    Counted::most = 0;
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::size_t> taken;
    std::atomic<int> offCaller{0};
    ForEachInOrder<std::unique_ptr<Counted>>(
        500, workers,
        [&](std::size_t i) {
          if (std::this_thread::get_id() != caller) ++offCaller;
          // Uneven work, so later items often finish first.
          volatile std::size_t spin = 0;
          for (std::size_t k = 0; k < (i % 7) * 2000; ++k) spin = spin + k;
          return std::make_unique<Counted>(i * 3);
        },
        [&](std::size_t i, std::unique_ptr<Counted>& result) {
          EXPECT_EQ(std::this_thread::get_id(), caller);
          EXPECT_EQ(result->value, i * 3);
          taken.push_back(i);
        });
    ASSERT_EQ(taken.size(), 500u);
    for (std::size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], i);
    EXPECT_EQ(Counted::alive.load(), 0);
    if (workers == 1) {
      EXPECT_EQ(offCaller.load(), 0);
      EXPECT_EQ(Counted::most.load(), 1);
    } else {
      EXPECT_EQ(offCaller.load(), 500);
      // The window, plus the one being taken.
      EXPECT_LE(Counted::most.load(), static_cast<int>(4 * workers + 1));
    }
  }
}

TEST(OrderedWork, AWorkersExceptionComesOutInItsTurnAndNothingAfterItIsTaken) {
  for (unsigned workers : {1u, 4u}) {
    SCOPED_TRACE(workers);
    std::vector<std::size_t> taken;
    try {
      ForEachInOrder<int>(
          100, workers,
          [](std::size_t i) -> int {
            if (i == 37 || i == 60) throw std::runtime_error("item " + std::to_string(i));
            return static_cast<int>(i);
          },
          [&](std::size_t i, int&) { taken.push_back(i); });
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "item 37");
    }
    ASSERT_EQ(taken.size(), 37u);
    EXPECT_EQ(taken.back(), 36u);
  }
}

TEST(OrderedWork, AnExceptionFromTakeStopsTheWorkersAndLeavesTheLoop) {
  std::atomic<int> started{0};
  EXPECT_THROW(ForEachInOrder<int>(
                   10000, 4,
                   [&](std::size_t i) {
                     ++started;
                     return static_cast<int>(i);
                   },
                   [](std::size_t i, int&) {
                     if (i == 5) throw std::logic_error("stop");
                   }),
               std::logic_error);
  // The workers ran ahead only as far as the window lets them.
  EXPECT_LE(started.load(), 6 + 4 * 4);
}

TEST(OrderedWork, NoItemsTakeNothing) {
  int calls = 0;
  ForEachInOrder<int>(
      0, 0, [&](std::size_t) { return ++calls; }, [&](std::size_t, int&) { ++calls; });
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace tc
