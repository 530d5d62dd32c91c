// trackconv reverse: Belvane track folders into a Tarrock 2 game folder, then the reverse
// program's patch installer.
#include <memory>

#include "cli/conversion_command.h"
#include "convert/messages.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "resources/embedded_files.h"
#include "reverse/reverse_converter.h"

namespace tc::cli {

// Passed to PlanBatch and used again by RunReverse to find the result for --check, so both agree
// on the track's name. The trailing separator goes first, so that the last component is the
// folder's own name.
std::string ReverseTargetName(const std::string& trackFolder) {
  return CReverseConverter::ArchiveNameFor(ToLower(LastComponent(WithoutTrailingSep(trackFolder))));
}

int RunReverse(const ReverseArguments& args) {
  return RunOneTrack(args, Flavour::Reverse, args.pcxPalette, [&](CConsole& console, const RunOptions& shared) {
    ReverseOptions options;
    static_cast<RunOptions&>(options) = shared;
    options.convertTrees = args.trees;
    options.palettePcxPath = args.pcxPalette;
    console.SetStatus(messages::kConverting);
    console.ShowProgress(true);
    // The reverse program's installer always takes its patch folder from its own
    // folder (or the one chosen here), never from a profile.
    const ConverterServices services{&console, &ReverseEmbeddedFiles(), nullptr};
    return RunReverseConversion(options, services);
  });
}

void AddReverseCommand(CLI::App& app, CommandContext& context) {
  auto args = std::make_shared<ReverseArguments>();
  const ConversionCommand command{"reverse",
                                  "Convert Belvane track folders into Tarrock 2 tracks",
                                  Flavour::Reverse,
                                  {"Belvane", "Tarrock 2", "tarrock2.exe", "belvane.exe", ReverseTargetName},
                                  "the program's own folder",
                                  [args] { return args->pcxPalette; }};
  auto* cmd = AddConversionCommand(app, context, command, args, [args] { return RunReverse(*args); });
  cmd->add_flag("--trees", args->trees, "Convert trees (objects that use sprites)");
  cmd->add_option("--pcx-palette", args->pcxPalette, "A PCX picture whose palette becomes the target palette");
}

}  // namespace tc::cli
