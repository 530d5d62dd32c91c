// Reading a file from its start on POSIX, a large one by a few threads at once, each a piece of at
// least 16 MiB: filling fresh memory is bound by its page faults, which then run side by side.
// Shared by the file layers of the system (os_files) and of CFile.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

namespace tc {

// Up to n bytes from offset `at`: the count read (short only at the end of the file), or -1.
inline std::int64_t ReadUpTo(int fd, std::uint8_t* p, std::size_t n, std::uint64_t at) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t r = ::pread(fd, p + done, n - done, static_cast<off_t>(at + done));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  return static_cast<std::int64_t>(done);
}

// Up to n bytes from the start by up to `readers` threads: the count read (up to the first piece
// that came out short: a file that shrank meanwhile), or -1 when a piece failed. A thread that
// cannot be started leaves its piece to the calling thread.
inline std::int64_t ReadInPieces(int fd, std::uint8_t* p, std::size_t n, unsigned readers) {
  constexpr std::size_t kPiece = std::size_t{16} << 20;
  constexpr std::size_t kMostPieces = 4;
  const std::size_t pieces = std::min({n / kPiece, kMostPieces, std::size_t{readers}});
  if (pieces < 2) return ReadUpTo(fd, p, n, 0);
  std::vector<std::int64_t> got(pieces, 0);
  const auto from = [&](std::size_t k) { return n / pieces * k; };
  const auto to = [&](std::size_t k) { return k + 1 == pieces ? n : from(k + 1); };
  const auto read = [&](std::size_t k) { got[k] = ReadUpTo(fd, p + from(k), to(k) - from(k), from(k)); };
  {
    std::vector<std::thread> threads;
    std::size_t k = 1;
    for (; k < pieces; ++k) {
      try {
        threads.emplace_back(read, k);
      } catch (const std::system_error&) {
        break;
      }
    }
    read(0);
    for (std::size_t rest = k; rest < pieces; ++rest) read(rest);
    for (std::thread& t : threads) t.join();
  }
  std::int64_t done = 0;
  for (std::size_t k = 0; k < pieces; ++k) {
    if (got[k] < 0) return -1;
    done += got[k];
    if (static_cast<std::size_t>(got[k]) < to(k) - from(k)) break;
  }
  return done;
}

}  // namespace tc
