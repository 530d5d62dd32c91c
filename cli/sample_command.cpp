#include <cstdio>
#include <memory>

#include "cli/commands.h"
#include "samples/sample_writer.h"

namespace tc::cli {

CLI::App& AddSampleCommand(CLI::App& app) {
  auto* cmd = app.add_subcommand("sample", "Write a synthetic sample track of one of the games");
  cmd->require_subcommand(1);
  return *cmd;
}

void AddSampleT2Command(CLI::App& sample, CommandContext& context) {
  auto folder = std::make_shared<std::string>();
  auto name = std::make_shared<std::string>(kSampleT2TrackName);
  auto* cmd = sample.add_subcommand(
      "t2", "A Tarrock 2 track folder, a Belvane game folder beside it and the sample's patch folder");
  cmd->add_option("folder", *folder, "Where to write the sample (created when missing)")->required();
  cmd->add_option("--name", *name, "The track's folder name")->capture_default_str();
  cmd->callback([&context, folder, name] {
    std::string error;
    const auto layout =
        WriteSample(MakeSampleT2(*name), {kSampleBelvaneFolder, kSampleTracksFolder}, *folder, &error);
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

}  // namespace tc::cli
