#include <memory>
#include <optional>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/run_report.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "resources/embedded_files.h"

namespace tc::cli {

int RunForward(const ForwardArguments& args) {
  CConsole console(stderr, !args.quiet && StderrIsTerminal());
  // The patch folder comes from the forward program's own profile only when none was chosen here.
  std::optional<CIniProfile> profile;
  if (args.patches.source == PatchChoice::Source::Profile) profile.emplace(CIniProfile::PathForProgram("t2toblv2"));

  RunOptions options;
  options.fourBitTextures = args.fourBit;
  options.peopleTextures = args.people;
  options.progress = &console;
  options.display = &console;
  options.patches = args.patches;
  options.skipDamaged = args.skipDamaged;
  CDiagnostics notes;
  options.notes = &notes;
  const ConverterServices services{&console, &ForwardEmbeddedFiles(), profile ? &*profile : nullptr};
  const bool converted = RunConversion(args.trackFolder, args.gameFolder, options, services);
  console.ShowProgress(false);
  if (args.verbose) ShowNotes(console, notes);
  console.ShowMessage(LastLine(converted, notes));
  return converted ? kExitOk : kExitFailed;
}

void AddForwardCommand(CLI::App& app, CommandContext& context) {
  auto args = std::make_shared<ForwardArguments>();
  auto patchFolder = std::make_shared<std::string>();
  auto* cmd = app.add_subcommand("forward", "Convert a Tarrock 2 track folder into a Belvane track");
  cmd->add_option("t2-track-folder", args->trackFolder, "The Tarrock 2 track folder (its name is the track's)")
      ->required();
  cmd->add_option("blv2-game-folder", args->gameFolder, "The Belvane game folder (the one holding belvane.exe)")
      ->required();
  cmd->add_flag("--four-bit", args->fourBit, "Write 4-bit textures for the Rendition edition of Belvane");
  cmd->add_flag("--people", args->people, "People/Tree Mips");
  auto* patches = cmd->add_option("--patches", *patchFolder, "Take the patch files from this folder");
  auto noPatchesSet = std::make_shared<bool>(false);
  auto* noPatches = cmd->add_flag("--no-patches", *noPatchesSet, "Install no patch files");
  patches->excludes(noPatches);
  cmd->add_flag("--quiet", args->quiet, "Draw no progress bar");
  cmd->add_flag("--skip-damaged", args->skipDamaged, "Leave damaged members out (one warning each) instead of failing");
  cmd->add_flag("--verbose", args->verbose, "Print every note about damaged or cut members");
  cmd->callback([&context, args, patchFolder, patches, noPatchesSet] {
    if (patches->count() > 0) {
      args->patches = {PatchChoice::Source::Folder, WithTrailingSep(*patchFolder)};
    } else if (*noPatchesSet) {
      args->patches = {PatchChoice::Source::None, {}};
    }
    context.exitCode = RunForward(*args);
  });
}

}  // namespace tc::cli
