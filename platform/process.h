// Child processes: a batch runs each track in a process of its own, so the process-wide state of
// a conversion (the external-object counter, the unseeded random generator) starts afresh for
// every track and a track converted in a batch gets exactly the bytes of a single run.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tc {

struct ChildProcess {
  long long id = -1;
};

// Starts `program` with `arguments` (not including the program itself); standard input reads
// nothing, standard output and standard error both go to the file `outputPath` (created or
// truncated). Nothing when the file cannot be created or the process cannot be started.
std::optional<ChildProcess> StartProcess(const std::string& program, const std::vector<std::string>& arguments,
                                         const std::string& outputPath);

struct FinishedProcess {
  std::size_t index = 0;  // position in the list given to WaitForAnyProcess
  int exitCode = -1;      // -1 when the process did not exit by itself (killed by a signal)
};

// Waits until one of the running children ends. Nothing when the list is empty.
std::optional<FinishedProcess> WaitForAnyProcess(std::span<const ChildProcess> running);

// The running program's own executable file.
std::string OwnExecutable();

}  // namespace tc
