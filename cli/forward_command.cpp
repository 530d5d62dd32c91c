#include <memory>
#include <optional>

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/run_report.h"
#include "cli/track_check.h"
#include "forward/forward_converter.h"
#include "platform/ordered_work.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "resources/embedded_files.h"

namespace tc::cli {

std::string ForwardTargetName(const std::string& trackFolder) {
  return ToLower(LastComponent(WithoutTrailingSep(trackFolder)));
}

int RunForward(const ForwardArguments& args) {
  CConsole console(stderr, !args.quiet && StderrIsTerminal());
  // The patch folder comes from the forward program's own profile only when none was chosen here.
  std::optional<CIniProfile> profile;
  if (args.patches.source == PatchChoice::Source::Default) profile.emplace(CIniProfile::PathForProgram("t2toblv2"));

  ForwardOptions options;
  options.sourceDir = args.trackFolder;
  options.targetDir = args.gameFolder;
  options.fourBitTextures = args.fourBit;
  options.peopleTextures = args.people;
  options.progress = &console;
  options.display = &console;
  options.patches = args.patches;
  options.skipDamaged = args.skipDamaged;
  options.threads = args.threads;
  CDiagnostics notes;
  options.notes = &notes;
  const ConverterServices services{&console, &ForwardEmbeddedFiles(), profile ? &*profile : nullptr};
  const bool converted = RunForwardConversion(options, services);
  console.ShowProgress(false);
  if (args.verbose) ShowNotes(console, notes);
  console.ShowMessage(LastLine(converted, notes));
  if (!converted) return kExitFailed;
  if (!args.check) return kExitOk;
  return RunCheck(
      ResolvePath(WithTrailingSep(args.gameFolder) + "tracks" + kSepText + ForwardTargetName(args.trackFolder)),
      Game::Blv2, false);
}

void AddForwardCommand(CLI::App& app, CommandContext& context) {
  auto args = std::make_shared<ForwardArguments>();
  auto patchFolder = std::make_shared<std::string>();
  auto* cmd = app.add_subcommand("forward", "Convert Tarrock 2 track folders into Belvane tracks");
  auto folders = std::make_shared<std::vector<std::string>>();
  auto all = std::make_shared<bool>(false);
  auto jobs = std::make_shared<int>(DefaultJobs());
  cmd->add_option("folders", *folders,
                  "Tarrock 2 track folders (each named after its track), then the Belvane game folder (the one "
                  "holding belvane.exe)")
      ->required()
      ->expected(2, -1);
  cmd->add_flag("--all", *all, "The first folder holds Tarrock 2 track folders: convert every one");
  cmd->add_option("-j,--jobs", *jobs, "Convert this many tracks at a time (default: the number of cores)")
      ->check(CLI::PositiveNumber);
  cmd->add_flag("--check", args->check, "Check each converted track as Belvane would load it");
  cmd->add_flag("--four-bit", args->fourBit, "Write 4-bit textures for the Rendition edition of Belvane");
  cmd->add_flag("--people", args->people, "People/Tree Mips");
  auto* patches = cmd->add_option("--patches", *patchFolder, "Take the patch files from this folder");
  auto noPatchesSet = std::make_shared<bool>(false);
  auto* noPatches = cmd->add_flag("--no-patches", *noPatchesSet, "Install no patch files");
  patches->excludes(noPatches);
  cmd->add_option("--threads", args->threads,
                  "Convert the members of a track on this many threads (default: the number of cores, at most 8)")
      ->check(CLI::PositiveNumber);
  cmd->add_flag("--quiet", args->quiet, "Draw no progress bar");
  cmd->add_flag("--skip-damaged", args->skipDamaged, "Leave damaged members out (one warning each) instead of failing");
  cmd->add_flag("--verbose", args->verbose, "Print every note about damaged or cut members");
  cmd->callback([&context, cmd, args, patchFolder, patches, noPatchesSet, folders, all, jobs] {
    const auto plan = PlanBatch(*folders, *all, {"Tarrock 2", "Belvane", "belvane.exe", ForwardTargetName});
    if (!plan) {
      context.exitCode = kExitUsage;
      return;
    }
    if (plan->tracks.size() > 1) {
      context.exitCode = RunBatch("forward", *plan, GivenOptions(*cmd, {"--all", "--jobs"}), *jobs);
      return;
    }
    args->trackFolder = plan->tracks.front();
    args->gameFolder = plan->gameFolder;
    if (patches->count() > 0) {
      args->patches = {PatchChoice::Source::Folder, WithTrailingSep(*patchFolder)};
    } else if (*noPatchesSet) {
      args->patches = {PatchChoice::Source::None, {}};
    }
    context.exitCode = RunForward(*args);
  });
}

}  // namespace tc::cli
