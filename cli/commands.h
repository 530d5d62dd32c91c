// The commands of trackconv, one file each; main.cpp wires them together.
#pragma once

#include <CLI/CLI.hpp>

namespace tc::cli {

// Exit codes: 0 success, 1 conversion failed, 2 usage error.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

}  // namespace tc::cli
