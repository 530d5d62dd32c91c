// CLargeBuffer's memory on POSIX: a buffer of a huge page or more is a mapping of its own, aligned to
// huge pages and advised to use them; a smaller one comes from the heap.
#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "platform/large_buffer.h"

namespace tc {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

constexpr std::size_t RoundUp(std::size_t n, std::size_t unit) { return (n + unit - 1) / unit * unit; }

}  // namespace

void* AllocateLarge(std::size_t bytes) {
  if (bytes < kHugePage) return ::operator new(bytes, std::nothrow);
  if (bytes > SIZE_MAX - 2 * kHugePage) return nullptr;
  // One huge page more than needed, so an aligned start lies inside; the ends beyond go back.
  const std::size_t length = RoundUp(bytes, kHugePage);
  const std::size_t mapped = length + kHugePage;
  void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t aligned = RoundUp(start, kHugePage);
  if (aligned > start) ::munmap(p, aligned - start);
  const std::uintptr_t end = start + mapped;
  if (end > aligned + length) ::munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
#ifdef MADV_HUGEPAGE
  // Only advice: where the system declines, the buffer is the same on ordinary pages.
  ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(aligned);
}

void FreeLarge(void* memory, std::size_t bytes) {
  if (!memory) return;
  if (bytes < kHugePage) {
    ::operator delete(memory);
    return;
  }
  ::munmap(memory, RoundUp(bytes, kHugePage));
}

}  // namespace tc
