/*
 * Reads and changes the process environment through the C library and works out the profile folder
 * from it, so a variable set here also changes what a later lookup returns.
 */
#include <unistd.h>

#include <cstdlib>

#include "platform/paths.h"
#include "platform/system.h"

namespace tc {

std::optional<std::string> GetEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

void SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
  if (value)
    ::setenv(name.c_str(), value->c_str(), 1);
  else
    ::unsetenv(name.c_str());
}

std::string ProfileFolder() {
  const auto xdg = GetEnvironment("XDG_CONFIG_HOME");
  // An empty XDG_CONFIG_HOME counts as unset; when HOME is missing or empty too, the result is the
  // relative "./.config".
  if (xdg && !xdg->empty()) return *xdg;
  const auto home = GetEnvironment("HOME");
  return (home && !home->empty() ? *home : std::string(".")) + "/.config";
}

std::vector<std::string> ConsoleArguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

bool StderrIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

}  // namespace tc
