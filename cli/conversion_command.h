// What the forward and reverse commands share: one builder for their command line (the folders,
// batches, patches, checks and the run's switches, with the same meaning and help in both) and
// one run of a track (the checks before it, the stop signals, the messages and the last line).
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <memory>

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/track_check.h"
#include "convert/run_options.h"
#include "formats/diagnostics.h"
#include "formats/flavour.h"

namespace tc::cli {

struct ConversionCommand {
  const char* name;         // "forward"
  const char* description;  // the one line of the command list
  Flavour direction;
  GameFolderKind kind;
  const char* defaultPatches;  // where the patches come from without --patches
  // The palette picture the command was given (reverse only; may be absent).
  std::function<std::string()> palette;
};

// Adds the command with the shared options bound to `args`; the command adds its own options to
// the result. `runOne` converts the one track of a command line that names one.
CLI::App* AddConversionCommand(CLI::App& app, CommandContext& context, const ConversionCommand& command,
                               std::shared_ptr<ConversionArguments> args, std::function<int()> runOne);

// One run of a track as both commands do it: `convert` makes the run from the options both
// directions share (the folders, the console as progress, the patches, the switches, the notes
// sink and the stop flag) and says whether it converted.
using ConvertTrack = std::function<bool(CConsole& console, const RunOptions& shared)>;
int RunOneTrack(const ConversionArguments& args, Flavour direction, const std::string& pcxPalette,
                const ConvertTrack& convert);

}  // namespace tc::cli
