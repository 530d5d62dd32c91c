#include "platform/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/paths.h"

extern char** environ;

namespace tc {

std::optional<ChildProcess> StartProcess(const std::string& program, const std::vector<std::string>& arguments,
                                         const std::string& outputPath) {
  // The output is created without following a link, so it is always our own file.
  int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (out < 0) return std::nullopt;
  // With a standard stream closed the file may have been given its number; it moves above them
  // so the child's streams can all be laid over it.
  if (out <= STDERR_FILENO) {
    const int moved = ::fcntl(out, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(out);
    if (moved < 0) return std::nullopt;
    out = moved;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out, STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int started = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out);
  if (started != 0) return std::nullopt;
  return ChildProcess{pid};
}

std::optional<FinishedProcess> WaitForAnyProcess(std::span<const ChildProcess> running) {
  if (running.empty()) return std::nullopt;
  for (;;) {
    int status = 0;
    const pid_t pid = ::waitpid(-1, &status, 0);
    if (pid < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    for (std::size_t i = 0; i < running.size(); ++i)
      if (running[i].id == pid) return FinishedProcess{i, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    // A child that is not in the list (none is started elsewhere) is passed over.
  }
}

std::string OwnExecutable() {
  std::vector<char> buf(4096);
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  return std::string(buf.data(), static_cast<std::size_t>(n));
}

}  // namespace tc
