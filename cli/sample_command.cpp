// trackconv sample t2 and sample blv2: the synthetic sample track of either game, with a game
// folder of the other beside it.
#include <cctype>
#include <cstdio>
#include <memory>
#include <optional>

#include "cli/commands.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "samples/sample_blv2.h"
#include "samples/sample_scaled.h"
#include "samples/sample_writer.h"

namespace tc::cli {

namespace {

// A track name becomes the folder and archive name and prefixes member names such as
// "<name>.trk", which must fit the archive's 12 characters: 1 to 8 letters, digits, '_' or '-'.
std::string CheckTrackName(const std::string& name) {
  if (name.empty() || name.size() > 8) return "a track name has 1 to 8 characters";
  // The loop variable is unsigned because std::isalnum is undefined for negative values, which a
  // plain char can hold for bytes above 127.
  for (const unsigned char c : name)
    if (!std::isalnum(c) && c != '_' && c != '-') return "a track name has only letters, digits, '_' and '-'";
  // The empty text means the name is accepted: CLI::Validator takes any other returned text as the
  // reason to refuse the argument.
  return {};
}

// Writes the sample into `folder`, creating it and the folders above it when missing.
std::optional<SampleLayout> WriteSampleInto(const SampleTrack& track, const SampleGame& game, const std::string& folder,
                                            std::string* error) {
  // The separator goes before the split, so "out/demo/" and "out/demo" have the same parent,
  // "out". Only the folders above are made here; the last one is left to WriteSample.
  const std::string parent = WithoutTrailingSep(FolderPart(WithoutTrailingSep(folder)));
  if (!parent.empty() && !CreateFolderPath(parent)) {
    *error = "Cannot create the folder " + parent;
    return std::nullopt;
  }
  return WriteSample(track, game, folder, error);
}

}  // namespace

// Climbs by recursion to the first folder that exists, then creates downwards on the way back: for
// a/b/c with only a present, b is made, then c. An empty path counts as present. After a failure
// the folders already made stay.
bool CreateFolderPath(const std::string& folder) {
  const std::string path = WithoutTrailingSep(folder);
  if (path.empty() || FolderExists(path)) return true;
  const std::string parent = WithoutTrailingSep(FolderPart(path));
  // A root can be its own parent; comparing the two ends the recursion there.
  if (!parent.empty() && parent != path && !CreateFolderPath(parent)) return false;
  // The second look accepts a folder that something else created after the check above.
  return CreateFolder(path) || FolderExists(path);
}

// The option keeps a reference to `scale` and writes it during parsing, so the variable must
// outlive this call.
CLI::Option* AddScaleOption(CLI::App& cmd, int& scale) {
  return cmd
      .add_option("--scale", scale,
                  "Write the track scaled to K times a realistic make-up (per K about 6 MB of archive: 80 "
                  "textures, 40 sprites, 80 objects) instead of the small sample")
      ->check(CLI::Range(1, kMaxRealisticScale));
}

CLI::App& AddSampleCommand(CLI::App& app, CommandContext& context) {
  auto* cmd =
      app.add_subcommand("sample", "Write a synthetic sample track of one of the games: sample t2 or sample blv2");
  // Without one of its two kinds the command names them, instead of the library's "a subcommand
  // is required".
  cmd->require_subcommand(0, 1);
  // With extras allowed, "sample foo" gets past the parser and reaches the callback's message
  // instead of failing as an unexpected argument.
  cmd->allow_extras();
  cmd->callback([&context, cmd] {
    // This callback runs for "sample t2" and "sample blv2" as well; without the return they would
    // also end with the usage exit code.
    if (!cmd->get_subcommands().empty()) return;
    std::fprintf(stderr,
                 "sample takes the game of the track: trackconv sample t2 <folder> (a Tarrock 2 track) or "
                 "trackconv sample blv2 <folder> (a Belvane track)\n");
    context.exitCode = kExitUsage;
  });
  return *cmd;
}

void AddSampleT2Command(CLI::App& sample, CommandContext& context) {
  // Parsing happens after this function has returned, so the values live on the heap and the
  // callback's copies of the pointers keep them alive. `context` is captured by reference and must
  // outlive the parse.
  auto folder = std::make_shared<std::string>();
  auto name = std::make_shared<std::string>(kSampleT2TrackName);
  // 0 stands for "not given": the option's range starts at 1, so a user cannot enter it, and the
  // callback then makes the small sample.
  auto scale = std::make_shared<int>(0);
  auto* cmd = sample.add_subcommand(
      "t2", "A Tarrock 2 track folder, a Belvane game folder beside it and the sample's patch folder");
  cmd->add_option("folder", *folder, "Where to write the sample (created when missing)")->required();
  cmd->add_option("--name", *name, "The track's folder name")
      ->capture_default_str()
      ->check(CLI::Validator(CheckTrackName, "NAME"));
  AddScaleOption(*cmd, *scale);
  cmd->callback([&context, folder, name, scale] {
    std::string error;
    const SampleTrack track = *scale > 0 ? MakeLargeT2(RealisticScale(*scale), *name) : MakeSampleT2(*name);
    // The name was checked during parsing, so a failure here comes from creating or writing the
    // sample, and `error` holds its message.
    const auto layout = WriteSampleInto(track, {kSampleBelvaneFolder, kSampleTracksFolder}, *folder, &error);
    if (!layout) {
      std::fprintf(stderr, "%s\n", error.c_str());
      context.exitCode = kExitFailed;
      return;
    }
    std::printf("Tarrock 2 track folder: %s\nBelvane game folder: %s\nPatch folder: %s\n", layout->trackFolder.c_str(),
                layout->gameFolder.c_str(), layout->patchFolder.c_str());
    context.exitCode = kExitOk;
  });
}

// Follows the same pattern as AddSampleT2Command, with shared values that outlast this call, but
// takes the neighbouring game folder from SampleTarrockGame.
void AddSampleBlv2Command(CLI::App& sample, CommandContext& context) {
  auto folder = std::make_shared<std::string>();
  auto name = std::make_shared<std::string>(kSampleBlv2TrackName);
  auto scale = std::make_shared<int>(0);
  auto* cmd = sample.add_subcommand("blv2", "A Belvane track folder and a Tarrock 2 game folder beside it");
  cmd->add_option("folder", *folder, "Where to write the sample (created when missing)")->required();
  cmd->add_option("--name", *name, "The track's folder name (LORASHHQ becomes the track lorash)")
      ->capture_default_str()
      ->check(CLI::Validator(CheckTrackName, "NAME"));
  AddScaleOption(*cmd, *scale);
  cmd->callback([&context, folder, name, scale] {
    std::string error;
    // Without --scale the value is still 0 and the small sample is built; --scale 1 already gives
    // the large one.
    const SampleTrack track = *scale > 0 ? MakeLargeBlv2(RealisticScale(*scale), *name) : MakeSampleBlv2(*name);
    const auto layout = WriteSampleInto(track, SampleTarrockGame(), *folder, &error);
    if (!layout) {
      std::fprintf(stderr, "%s\n", error.c_str());
      context.exitCode = kExitFailed;
      return;
    }
    std::printf("Belvane track folder: %s\nTarrock 2 game folder: %s\n", layout->trackFolder.c_str(),
                layout->gameFolder.c_str());
    context.exitCode = kExitOk;
  });
}

}  // namespace tc::cli
