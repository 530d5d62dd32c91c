/*
 * Prepares and clears the folders the benchmarks write to and reads the process's peak memory; a
 * folder or sample that cannot be made ends the program.
 */
#include "bench/bench_tracks.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/fs.h"

namespace tc::bench {

CBenchFolder::CBenchFolder() : path_(MakeTempFolder("tc-bench-")) {
  if (path_.empty()) {
    std::fprintf(stderr, "cannot make a temporary folder\n");
    std::abort();
  }
}

CBenchFolder::~CBenchFolder() { RemoveTree(path_); }

void RemoveTree(const std::string& path) {
  // Given an error code, remove_all reports failures without throwing, which matters in the
  // destructor; a folder that is not there yet is no error.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

SampleLayout FreshSample(const SampleTrack& track, const SampleGame& game, const std::string& folder) {
  const std::string run = folder + "/run";
  RemoveTree(run);
  std::string error;
  const auto layout = WriteSample(track, game, run, &error);
  if (!layout) {
    std::fprintf(stderr, "cannot write the sample: %s\n", error.c_str());
    std::abort();
  }
  return *layout;
}

double PeakMemoryMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // The value is a high-water mark that never falls: 524288 gives 512 MiB.
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace tc::bench
