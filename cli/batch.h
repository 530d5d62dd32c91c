// Several tracks in one command: the folders are checked before anything is written, then each
// track is converted in a child process of trackconv itself, `jobs` at a time, with one outcome
// line per track and a summary.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace tc::cli {

struct BatchPlan {
  std::vector<std::string> tracks;
  std::string gameFolder;
};

struct GameFolderKind {
  const char* trackGame;     // "Tarrock 2" or "Belvane": the game of the track folders
  const char* targetGame;    // the game of the game folder
  const char* program;       // the game's program that a game folder holds
  const char* otherProgram;  // the other game's
  // The name of the track folder a conversion of the track folder writes in the game folder.
  std::function<std::string(const std::string& trackFolder)> targetName;
};

// The folders as given: track folders and, last, the game folder; with `all`, one folder whose
// subfolders holding a track archive are the tracks. Prints one line and gives nothing for a
// folder that does not exist (a usage error); warns, and goes on, when the game folder does not
// hold the game's program. Two tracks that would be written to one track folder are a usage
// error too: their runs side by side would write the same files.
std::optional<BatchPlan> PlanBatch(const std::vector<std::string>& folders, bool all, const GameFolderKind& kind);

// The options given to `command` on this command line, in a form a child takes again; options
// named in `skip` (the batch's own) are left out.
std::vector<std::string> GivenOptions(const CLI::App& command, std::initializer_list<const char*> skip);

// Runs `trackconv <subcommand> <track> <game> <options...>` for every track. Exit code 1 when
// any failed.
int RunBatch(const std::string& subcommand, const BatchPlan& plan, const std::vector<std::string>& options, int jobs);
// The threads each conversion of a batch converts its members on, unless told: the cores shared
// among the conversions that run at once, at least one each.
int ThreadsPerTrack(int cores, int jobs, std::size_t tracks);

// The default -j: the number of cores.
int DefaultJobs();

}  // namespace tc::cli
