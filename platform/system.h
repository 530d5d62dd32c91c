// What the programs need from the system around them: environment variables, the folder of the
// user's profile files, and the console of the command-line tool.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tc {

// Environment variables, in UTF-8. Setting std::nullopt removes the variable.
std::optional<std::string> GetEnvironment(const std::string& name);
void SetEnvironment(const std::string& name, const std::optional<std::string>& value);

// The variable that names the folder MakeTempFolder creates its folders in.
#ifdef _WIN32
inline constexpr const char* kTempFolderVariable = "TMP";
#else
inline constexpr const char* kTempFolderVariable = "TMPDIR";
#endif

// True where the command line is split into arguments by the Windows rules, which read \" as a
// quote inside an argument (a quoted path that ends in \ then swallows the next argument).
#ifdef _WIN32
inline constexpr bool kWindowsCommandLine = true;
#else
inline constexpr bool kWindowsCommandLine = false;
#endif

// The folder the application profiles live in: $XDG_CONFIG_HOME (default ~/.config) on POSIX,
// %APPDATA% on Windows.
std::string ProfileFolder();

// The command line as UTF-8 texts, the program's name first. On Windows they come from the
// wide command line (argv is in the ANSI code page there), and the console is switched to
// UTF-8 output so the paths printed read as given.
std::vector<std::string> ConsoleArguments(int argc, char** argv);
bool StderrIsTerminal();

}  // namespace tc
