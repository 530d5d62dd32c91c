/*
 * Builds the command line both conversion directions share and carries out the run of a single
 * track. The callback registered by AddConversionCommand turns the parsed folders into a plan: one
 * track goes to runOne in this process, several go to RunBatch after a check of what they have in
 * common. RunOneTrack checks its request, calls the given convert with the shared options and
 * turns the outcome into messages and an exit code. In the callback the code travels back through
 * context.exitCode.
 */
#include "cli/conversion_command.h"

#include <charconv>
#include <cstdio>

#include "cli/run_report.h"
#include "convert/messages.h"
#include "convert/preflight.h"
#include "platform/paths.h"
#include "platform/stop_signals.h"
#include "platform/text.h"

namespace tc::cli {

namespace {

// The track folder a run wrote, for its check.
std::string WrittenTrack(const ConversionArguments& args, Flavour direction) {
  // The path is worked out afresh, since convert reports only success or failure. These name
  // functions must therefore agree with the folder name the conversion really uses, or the check
  // would look in the wrong place.
  const std::string name =
      direction == Flavour::Forward ? ForwardTargetName(args.trackFolder) : ReverseTargetName(args.trackFolder);
  return ResolvePath(WithTrailingSep(args.gameFolder) + "tracks" + kSepText + name);
}

// A count of at least 1, said in those words (the library's own check names its whole range).
CLI::Validator AtLeastOne() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        unsigned long long n = 0;
        const char* end = value.data() + value.size();
        const auto [stop, error] = std::from_chars(value.data(), end, n);
        // from_chars takes no sign or leading space for an unsigned number, and stop must reach
        // the end, so "-2", "4x" and a number too large for n are refused. "0" parses but fails n
        // < 1.
        if (error != std::errc() || stop != end || n < 1) return "must be a whole number, at least 1";
        return {};
      },
      "N");
}

// False after the one line of a mistake found before a run.
bool ClearToRun(const PreflightResult& preflight) {
  if (preflight.Clear()) return true;
  std::fprintf(stderr, "%s\n", preflight.message.c_str());
  // The hint belongs to this verdict alone, the one about the other game's folder, which is what
  // --force is for.
  if (preflight.verdict == PreflightResult::Verdict::OtherGameFolder)
    std::fprintf(stderr, "(--force converts into it all the same)\n");
  return false;
}

}  // namespace

int RunOneTrack(const ConversionArguments& args, Flavour direction, const std::string& pcxPalette,
                const ConvertTrack& convert) {
  CatchStopSignals();
  PreflightRequest request;
  request.direction = direction;
  request.trackFolder = args.trackFolder;
  request.gameFolder = args.gameFolder;
  request.patches = args.patches;
  request.pcxPalette = pcxPalette;
  request.acceptOtherGameFolder = args.force;
  // A refused request ends here, before the console exists and before convert is called.
  if (!ClearToRun(CheckBeforeRun(request))) return kExitUsage;

  CConsole console(stderr, !args.quiet && StderrIsTerminal());
  CDiagnostics notes;
  // These options point at console and notes, which live in this call. Whatever convert starts
  // must have finished with them by the time it returns.
  RunOptions shared;
  shared.sourceDir = args.trackFolder;
  shared.targetDir = args.gameFolder;
  shared.progress = &console;
  shared.patches = args.patches;
  shared.skipDamaged = args.skipDamaged;
  shared.threads = args.threads;
  shared.notes = &notes;
  shared.cancel = &StopFlag();
  const bool converted = convert(console, shared);
  // Hiding the bar draws a postponed last position and ends its line, so the output below starts
  // on a fresh one.
  console.ShowProgress(false);
  if (args.verbose) ShowNotes(console, notes);
  // Both conditions count: a stop request that comes too late to prevent a successful conversion
  // is ignored here, and the run ends as converted. This test stands before the hint, so a
  // cancelled run doesn't suggest --skip-damaged.
  if (!converted && StopRequested()) {
    console.ShowMessage(messages::kConversionCancelled);
    return kExitCancelled;
  }
  if (!converted && !args.skipDamaged && notes.Count(DiagnosticNote::Kind::Refused) > 0)
    console.ShowMessage(kSkipDamagedHint);
  console.ShowMessage(LastLine(converted, notes));
  if (!converted) return kExitFailed;
  // The check runs only on a converted track, and its result replaces the exit code: a conversion
  // that succeeded can still end non-zero.
  if (!args.check) return kExitOk;
  return RunCheck(WrittenTrack(args, direction), direction == Flavour::Forward ? Game::Blv2 : Game::T2, false);
}

// CLI11 writes the parsed values through references, long after this function has returned. That
// is why they sit in shared pointers, which the callback's copies keep alive, and why command is
// captured by value. context is captured by reference and must outlive the parsing.
CLI::App* AddConversionCommand(CLI::App& app, CommandContext& context, const ConversionCommand& command,
                               std::shared_ptr<ConversionArguments> args, std::function<int()> runOne) {
  const GameFolderKind& kind = command.kind;
  auto* cmd = app.add_subcommand(command.name, command.description);
  auto folders = std::make_shared<std::vector<std::string>>();
  auto all = std::make_shared<bool>(false);
  auto jobs = std::make_shared<int>(DefaultJobs());
  auto patchFolder = std::make_shared<std::string>();
  auto noPatches = std::make_shared<bool>(false);
  cmd->add_option("folders", *folders,
                  Format("%s track folders (each named after its track), then the %s game folder (the one holding %s)",
                         kind.trackGame, kind.targetGame, kind.program))
      ->required()
      ->expected(2, -1);
  cmd->add_flag("--all", *all, Format("The first folder holds %s track folders: convert every one", kind.trackGame));
  cmd->add_option("-j,--jobs", *jobs, "Convert this many tracks at a time, at least 1 (default: the number of cores)")
      ->check(AtLeastOne());
  cmd->add_flag("--check", args->check, Format("Check each converted track as %s would load it", kind.targetGame));
  auto* patches = cmd->add_option(
      "--patches", *patchFolder,
      Format(
          "Take the patch files from this folder, which must exist; --patches \"\" takes the default one, as without "
          "the option: %s",
          command.defaultPatches));
  auto* none = cmd->add_flag("--no-patches", *noPatches, "Install no patch files");
  patches->excludes(none);
  cmd->add_flag(
      "--force", args->force,
      Format("Convert into the %s game folder given even when it holds the other game's program", kind.targetGame));
  cmd->add_option("--threads", args->threads,
                  "Convert the members of a track on this many threads, at least 1 (default: the number of cores, at "
                  "most 8)")
      ->check(AtLeastOne());
  cmd->add_flag("--quiet", args->quiet, "Draw no progress bar");
  cmd->add_flag("--skip-damaged", args->skipDamaged, "Leave damaged members out (one warning each) instead of failing");
  cmd->add_flag("--verbose", args->verbose, "Print every note about damaged or cut members");
  cmd->callback([&context, cmd, args, runOne, command, folders, all, jobs, patchFolder, noPatches] {
    // PlanBatch has already printed its reason when it gives nothing, so only the exit code is
    // left to set.
    const auto plan = PlanBatch(*folders, *all, command.kind);
    if (!plan) {
      context.exitCode = kExitUsage;
      return;
    }
    // With neither option given, args->patches keeps its initial value. The two options exclude
    // each other, so the order of these branches settles no conflict.
    if (!patchFolder->empty()) {
      args->patches = {PatchChoice::Source::Folder, WithTrailingSep(*patchFolder)};
    } else if (*noPatches) {
      args->patches = {PatchChoice::Source::None, {}};
    }
    if (plan->tracks.size() > 1) {
      // What every track shares is looked at once, before any conversion starts.
      PreflightRequest request;
      request.direction = command.direction;
      request.gameFolder = plan->gameFolder;
      request.patches = args->patches;
      // palette may be unset, and calling an empty std::function throws, so it is tested first.
      request.pcxPalette = command.palette ? command.palette() : std::string();
      request.acceptOtherGameFolder = args->force;
      // Each child gets one track and the game folder, so --all and --jobs must not reach it: with
      // --all it would take its track for a folder of tracks. The remaining options are passed on,
      // so --force, for one, also holds in the child.
      context.exitCode = ClearToRun(CheckGameFolderAndFiles(request))
                             ? RunBatch(command.name, *plan, GivenOptions(*cmd, {"--all", "--jobs"}), *jobs)
                             : kExitUsage;
      return;
    }
    args->trackFolder = plan->tracks.front();
    args->gameFolder = plan->gameFolder;
    context.exitCode = runOne();
  });
  return cmd;
}

}  // namespace tc::cli
