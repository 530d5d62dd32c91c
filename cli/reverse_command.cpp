// trackconv reverse: one Belvane track folder into a Tarrock 2 game folder, then the reverse
// program's patch installer.
#include <cstdio>
#include <memory>

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/run_report.h"
#include "cli/track_check.h"
#include "convert/messages.h"
#include "platform/ordered_work.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "resources/embedded_files.h"
#include "reverse/reverse_converter.h"

namespace tc::cli {

std::string ReverseTargetName(const std::string& trackFolder) {
  return CReverseConverter::ArchiveNameFor(ToLower(LastComponent(WithoutTrailingSep(trackFolder))));
}

int RunReverse(const ReverseArguments& args) {
  CConsole console(stderr, !args.quiet && StderrIsTerminal());
  ReverseOptions options;
  options.sourceDir = args.trackFolder;
  options.targetDir = args.gameFolder;
  options.convertTrees = args.trees;
  options.palettePcxPath = args.pcxPalette;
  options.progress = &console;
  options.patches = args.patches;
  options.skipDamaged = args.skipDamaged;
  options.threads = args.threads;
  CDiagnostics notes;
  options.notes = &notes;
  console.SetStatus(messages::kConverting);
  console.ShowProgress(true);
  // The reverse program's installer always takes its patch folder from its own folder (or the one
  // chosen here), never from a profile.
  const ConverterServices services{&console, &ReverseEmbeddedFiles(), nullptr};
  const bool converted = RunReverseConversion(options, services);
  console.ShowProgress(false);
  if (args.verbose) ShowNotes(console, notes);
  console.ShowMessage(LastLine(converted, notes));
  if (!converted) return kExitFailed;
  if (!args.check) return kExitOk;
  return RunCheck(
      ResolvePath(WithTrailingSep(args.gameFolder) + "tracks" + kSepText + ReverseTargetName(args.trackFolder)),
      Game::T2, false);
}

void AddReverseCommand(CLI::App& app, CommandContext& context) {
  auto args = std::make_shared<ReverseArguments>();
  auto* cmd = app.add_subcommand("reverse", "Convert Belvane track folders into Tarrock 2 tracks");
  auto folders = std::make_shared<std::vector<std::string>>();
  auto all = std::make_shared<bool>(false);
  auto jobs = std::make_shared<int>(DefaultJobs());
  cmd->add_option("folders", *folders,
                  "Belvane track folders (each named after its track), then the Tarrock 2 game folder (the one "
                  "holding tarrock2.exe)")
      ->required()
      ->expected(2, -1);
  cmd->add_flag("--all", *all, "The first folder holds Belvane track folders: convert every one");
  cmd->add_option("-j,--jobs", *jobs, "Convert this many tracks at a time (default: the number of cores)")
      ->check(CLI::PositiveNumber);
  cmd->add_flag("--check", args->check, "Check each converted track as Tarrock 2 would load it");
  cmd->add_flag("--trees", args->trees, "Convert trees (objects that use sprites)");
  cmd->add_option("--pcx-palette", args->pcxPalette, "A PCX picture whose palette becomes the target palette");
  auto patchFolder = std::make_shared<std::string>();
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
  cmd->callback([&context, cmd, args, patchFolder, noPatchesSet, folders, all, jobs] {
    const auto plan = PlanBatch(*folders, *all, {"Belvane", "Tarrock 2", "tarrock2.exe", ReverseTargetName});
    if (!plan) {
      context.exitCode = kExitUsage;
      return;
    }
    if (plan->tracks.size() > 1) {
      context.exitCode = RunBatch("reverse", *plan, GivenOptions(*cmd, {"--all", "--jobs"}), *jobs);
      return;
    }
    args->trackFolder = plan->tracks.front();
    args->gameFolder = plan->gameFolder;
    // An empty folder names none: the program's own folder is used.
    if (!patchFolder->empty()) {
      args->patches = {PatchChoice::Source::Folder, WithTrailingSep(*patchFolder)};
    } else if (*noPatchesSet) {
      args->patches = {PatchChoice::Source::None, {}};
    }
    context.exitCode = RunReverse(*args);
  });
}

}  // namespace tc::cli
