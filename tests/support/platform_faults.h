// Fault sweeps through the platform layer: count the file operations of a whole run, then fail
// (or end the process at) the Nth one.
#pragma once

#include <string>
#include <vector>

#include "platform/file.h"

namespace tc::test {

class CFaultSweep {
 public:
  enum class At { Fail, Exit };
  // failAt 0: only count. At::Exit ends the process with kExitCode at the Nth operation, as a
  // run killed there would end.
  explicit CFaultSweep(int failAt = 0, At at = At::Fail);
  ~CFaultSweep();
  CFaultSweep(const CFaultSweep&) = delete;
  CFaultSweep& operator=(const CFaultSweep&) = delete;

  static constexpr int kExitCode = 86;
  int calls = 0;
  FileOp failedOp = FileOp::Open;
  std::string failedPath;
};

// The N to try for a run of `total` operations: every one when CI=true (in the Linux build),
// otherwise every one of the last `tail` (the commit's) and an even sample of the others.
std::vector<int> SweepPoints(int total, int sample = 40, int tail = 30);

}  // namespace tc::test
