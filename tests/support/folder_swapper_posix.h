// What someone who can write next to a folder being removed may do to it: swaps two names in one
// step (a folder and a link to a folder elsewhere), over and over, until it is stopped.
#pragma once

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace tc::test {

#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE (1 << 1)
#endif

inline bool ExchangeNames(const std::string& a, const std::string& b) {
  return ::syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

class CFolderSwapper {
 public:
  CFolderSwapper(std::string a, std::string b)
      : a_(std::move(a)), b_(std::move(b)), thread_([this] {
          while (!stop_.load(std::memory_order_relaxed))
            if (ExchangeNames(a_, b_)) swaps_.fetch_add(1, std::memory_order_relaxed);
        }) {}
  ~CFolderSwapper() { Stop(); }
  CFolderSwapper(const CFolderSwapper&) = delete;
  CFolderSwapper& operator=(const CFolderSwapper&) = delete;
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // How many swaps went through (a file system without the exchange gives none).
  long Swaps() const { return swaps_.load(); }

 private:
  std::string a_, b_;
  std::atomic<bool> stop_{false};
  std::atomic<long> swaps_{0};
  std::thread thread_;
};

}  // namespace tc::test
