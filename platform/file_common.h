// For the file implementations of each system: the state of the current thread's run, which
// the shared parts of the file layer (file_common.cpp) and each system's CFile both use.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tc {

// The current thread's run: its unreported file failures and what it has written so far.
struct RunFileState {
  int depth = 0;
  std::vector<std::pair<std::string, std::string>> failures;  // path as shown, message
  std::uint64_t maxBytes = 0;
  std::uint64_t maxFiles = 0;
  std::uint64_t bytes = 0;
  std::uint64_t files = 0;
};
RunFileState& CurrentRunFileState();

std::string ReadingMessage(const std::string& path);
std::string WritingMessage(const std::string& path);

}  // namespace tc
