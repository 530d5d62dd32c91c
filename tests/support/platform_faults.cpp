#include "tests/support/platform_faults.h"

#include <cstdlib>
#include <cstring>

#include "platform/paths.h"

namespace tc::test {

std::vector<int> SweepPoints(int total, int sample, int tail) {
  std::vector<int> points;
  const char* ci = std::getenv("CI");
  // The Windows suites run under Wine, where a whole run costs some tenths of a second: there
  // the sample is tried in CI as well, so scripts/test-windows stays within a few minutes.
  const bool every = ci && std::strcmp(ci, "true") == 0 && !kWindowsPaths;
  const int head = total - tail;
  const int stride = every || head <= sample ? 1 : (head + sample - 1) / sample;
  for (int n = 1; n <= total; ++n)
    if (n > head || (n - 1) % stride == 0) points.push_back(n);
  return points;
}

}  // namespace tc::test
