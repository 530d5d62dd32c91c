// Runs the built trackconv with its own profile folder and standard input closed, and collects
// its exit code, standard output and standard error.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/support/platform_recording.h"

namespace tc::test {

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline Outcome Trackconv(const TempFolder& folder, const std::string& arguments) {
  const std::string out = folder / "stdout.txt", err = folder / "stderr.txt";
  const std::string command = "XDG_CONFIG_HOME=" + Quote(folder / "config") + " " + Quote(TRACKCONV_BINARY) + " " +
                              arguments + " <&- >" + Quote(out) + " 2>" + Quote(err);
  const int status = std::system(command.c_str());
  Outcome o;
  o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const auto o1 = ReadTestFile(out), e1 = ReadTestFile(err);
  o.out.assign(o1.begin(), o1.end());
  o.err.assign(e1.begin(), e1.end());
  return o;
}

}  // namespace tc::test
