// The commands of trackconv, one file each; main.cpp wires them together. A new command is one
// file with an Add...Command function declared here, plus one registration line in main.cpp.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "convert/run_options.h"
#include "platform/stop_signals.h"

namespace tc::cli {

// Exit codes: 0 success, 1 conversion failed, 2 usage error (130, a stopped run).
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitCancelled = kStoppedExitCode;

const char* Version();

// What every command shares: the exit code its callback leaves for main.
struct CommandContext {
  int exitCode = kExitOk;
};

void AddForwardCommand(CLI::App& app, CommandContext& context);
// The "sample" group; each game's sample adds its own subcommand to it.
CLI::App& AddSampleCommand(CLI::App& app, CommandContext& context);
void AddSampleT2Command(CLI::App& sample, CommandContext& context);
void AddSampleBlv2Command(CLI::App& sample, CommandContext& context);
// The "--scale K" option both samples take (0, its default, is the small sample).
CLI::Option* AddScaleOption(CLI::App& cmd, int& scale);
void AddDemoCommand(CLI::App& app, CommandContext& context);
void AddReverseCommand(CLI::App& app, CommandContext& context);
void AddListCommand(CLI::App& app, CommandContext& context);
void AddExtractCommand(CLI::App& app, CommandContext& context);
void AddCheckCommand(CLI::App& app, CommandContext& context);
void AddPreviewCommand(CLI::App& app, CommandContext& context);

// What both conversion commands take for one track.
struct ConversionArguments {
  std::string trackFolder;
  std::string gameFolder;
  PatchChoice patches;
  bool quiet = false;
  bool skipDamaged = false;  // leave refused members out, with a warning each
  bool verbose = false;      // print every note of the readers
  bool check = false;        // check the converted track as the game would load it
  bool force = false;        // convert into the other game's folder all the same
  unsigned threads = 0;      // threads for the members; 0: the default
};

// One forward conversion as the forward command runs it: the mistakes that stop it named before
// anything is written (exit 2), messages on stderr, then "Conversion Completed", "Conversion
// Failed" or, when stopped, "Conversion Cancelled". Returns the exit code.
struct ForwardArguments : ConversionArguments {
  bool fourBit = false;
  bool people = false;
};
int RunForward(const ForwardArguments& args);
// The name of the track folder the forward conversion of a track folder writes.
std::string ForwardTargetName(const std::string& trackFolder);

// One reverse conversion as the reverse command runs it, with the same output contract.
struct ReverseArguments : ConversionArguments {
  bool trees = false;
  std::string pcxPalette;  // empty: the default palette
};
int RunReverse(const ReverseArguments& args);
std::string ReverseTargetName(const std::string& trackFolder);

// The message for an argument that holds a double quote, as Windows makes of a quoted path ending
// in a backslash ("C:\My Games\Brambel\" C:\Games, one argument with the next one in it); empty
// when there is none.
std::string StrayQuoteMessage(const std::vector<std::string>& args);

// Creates the folder and every missing folder above it ("created when missing" in the help);
// false when one cannot be created.
bool CreateFolderPath(const std::string& folder);

// Prints one line per problem of the track folder and a closing count (with quiet, only when
// there is a problem); kExitOk when there is none.
enum class Game;
int RunCheck(const std::string& folder, Game game, bool quiet);

}  // namespace tc::cli
