// trackconv forward: Tarrock 2 track folders into a Belvane game folder, then the forward
// program's patch installer.
#include <memory>
#include <optional>

#include "cli/conversion_command.h"
#include "forward/forward_converter.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "resources/embedded_files.h"

namespace tc::cli {

// The trailing separator is dropped before the last component is taken, so that "Tracks/Alpine/"
// and "Tracks/Alpine" both give "alpine".
std::string ForwardTargetName(const std::string& trackFolder) {
  return ToLower(LastComponent(WithoutTrailingSep(trackFolder)));
}

// RunOneTrack supplies the console and the options shared by both directions; the lambda adds what
// only the forward conversion knows and starts it.
int RunForward(const ForwardArguments& args) {
  return RunOneTrack(args, Flavour::Forward, {}, [&](CConsole& console, const RunOptions& shared) {
    // The patch folder comes from the forward program's own profile only when none was chosen here.
    std::optional<CIniProfile> profile;
    // The optional is declared outside this condition because services carries a plain pointer to
    // the profile, which has to stay valid until RunForwardConversion returns. With a patch folder
    // chosen here it stays empty and the pointer is null.
    if (args.patches.source == PatchChoice::Source::Default) profile.emplace(CIniProfile::PathForProgram("t2toblv2"));
    ForwardOptions options;
    // Assigns just the RunOptions base part of options; the forward-only fields are set one by one
    // after it.
    static_cast<RunOptions&>(options) = shared;
    options.fourBitTextures = args.fourBit;
    options.peopleTextures = args.people;
    options.display = &console;
    const ConverterServices services{&console, &ForwardEmbeddedFiles(), profile ? &*profile : nullptr};
    return RunForwardConversion(options, services);
  });
}

void AddForwardCommand(CLI::App& app, CommandContext& context) {
  auto args = std::make_shared<ForwardArguments>();
  const ConversionCommand command{"forward",
                                  "Convert Tarrock 2 track folders into Belvane tracks",
                                  Flavour::Forward,
                                  {"Tarrock 2", "Belvane", "belvane.exe", "tarrock2.exe", ForwardTargetName},
                                  "[Directories] Patches of t2toblv2.ini, else the program's own folder",
                                  {}};
  // The lambda shares ownership of args, as the flags added below write into the same object that
  // RunForward later reads.
  auto* cmd = AddConversionCommand(app, context, command, args, [args] { return RunForward(*args); });
  cmd->add_flag("--four-bit", args->fourBit, "Write 4-bit textures for the Rendition edition of Belvane");
  cmd->add_flag("--people", args->people,
                "Keep the objects' people and tree polygons (modes 8 and 15, left out otherwise) and install the "
                "track's people/tree patch (.zcd, or .zcr with --four-bit); the desktop program's \"People/Tree "
                "Mips\" box");
}

}  // namespace tc::cli
