// Fault sweeps of a whole run: the points at which a run is failed (or ended) in turn, through the
// fault-injecting files of platform_fault_files.h.
#pragma once

#include <vector>

namespace tc::test {

// The N to try for a run of `total` operations: every one when CI=true (in the Linux build),
// otherwise every one of the last `tail` (the commit's) and an even sample of the others.
std::vector<int> SweepPoints(int total, int sample = 40, int tail = 30);

}  // namespace tc::test
