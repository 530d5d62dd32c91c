// What the benchmarks share: their large generated inputs (the scaled-up sample tracks and single
// large textures, objects and archives of samples/sample_scaled.h, sizes chosen in TrackScale), a
// scratch folder and the peak memory counter.
#pragma once

#include <string>

#include "samples/sample_scaled.h"

namespace tc::bench {

// A fresh temporary folder below $TMPDIR, removed with everything in it by the destructor.
class CBenchFolder {
 public:
  CBenchFolder();
  ~CBenchFolder();
  CBenchFolder(const CBenchFolder&) = delete;
  CBenchFolder& operator=(const CBenchFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Removes a folder and everything in it (for clearing a target between runs).
void RemoveTree(const std::string& path);

// Writes the sample below folder/run, replacing the previous run's copy (ends the program when it
// cannot, since no figure would mean anything).
SampleLayout FreshSample(const SampleTrack& track, const SampleGame& game, const std::string& folder);

// The peak resident memory of the process so far, in MiB (the benchmarks run one family per
// process in scripts/bench, so it is that family's peak).
double PeakMemoryMiB();

}  // namespace tc::bench
