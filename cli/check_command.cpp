// trackconv check: a track folder checked as its game would load it.
#include <cstdio>
#include <memory>

#include "cli/commands.h"
#include "cli/track_check.h"
#include "platform/fs.h"

namespace tc::cli {

int RunCheck(const std::string& folder, Game game, bool quiet) {
  const CheckReport report = CheckTrack(folder, game);
  for (const auto& problem : report.problems) std::printf("%s\n", ProblemLine(problem).c_str());
  // The closing line names the game in the report, not the argument, which may be Unknown.
  if (!quiet || !report.problems.empty())
    std::printf("%s: %zu problem%s (%s track)\n", folder.c_str(), report.problems.size(),
                report.problems.size() == 1 ? "" : "s", GameName(report.game));
  // stdout may be buffered; flushing here keeps these lines ahead of whatever is printed to stderr
  // later.
  std::fflush(stdout);
  return report.problems.empty() ? kExitOk : kExitFailed;
}

void AddCheckCommand(CLI::App& app, CommandContext& context) {
  // The callback runs during parsing, after this function has returned, so the option values live
  // in shared pointers that it holds by value. The context is held by reference and must outlive
  // the parse.
  auto folder = std::make_shared<std::string>();
  auto game = std::make_shared<std::string>();
  auto* cmd = app.add_subcommand("check", "Check a track folder as its game would load it");
  cmd->add_option("track-folder", *folder, "The track folder")->required();
  cmd->add_option("--game", *game, "The game the track is for (default: told by its objects)")
      ->check(CLI::IsMember({"t2", "blv2"}));
  cmd->callback([&context, folder, game] {
    if (!FolderExists(*folder)) {
      std::fprintf(stderr, "No track folder %s\n", folder->c_str());
      context.exitCode = kExitUsage;
      return;
    }
    // Without --game the string is empty and the result is Unknown; IsMember has turned away other
    // words before this runs.
    const Game chosen = *game == "t2" ? Game::T2 : *game == "blv2" ? Game::Blv2 : Game::Unknown;
    context.exitCode = RunCheck(*folder, chosen, false);
  });
}

}  // namespace tc::cli
