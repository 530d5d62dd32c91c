// trackconv: the headless converter tool. Never reads standard input.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  using namespace tc::cli;
  CLI::App app{"trackconv: converts race tracks between Tarrock 2 and Belvane"};
  app.set_version_flag("--version", Version());
  app.require_subcommand(1);
  CommandContext context;

  // In the order a newcomer meets them: try the tool, convert, then look inside tracks.
  AddDemoCommand(app, context);
  CLI::App& sample = AddSampleCommand(app, context);
  AddSampleT2Command(sample, context);
  AddSampleBlv2Command(sample, context);
  AddForwardCommand(app, context);
  AddReverseCommand(app, context);
  AddCheckCommand(app, context);
  AddListCommand(app, context);
  AddExtractCommand(app, context);
  AddPreviewCommand(app, context);

  try {
    // The arguments as UTF-8 on every system (on Windows argv is in the ANSI code page).
    std::vector<std::string> args = tc::ConsoleArguments(argc, argv);
    // A quoted path that ends in \ has swallowed the next argument there.
    if (tc::kWindowsCommandLine) {
      if (const std::string stray = StrayQuoteMessage(args); !stray.empty()) {
        std::fprintf(stderr, "%s\n", stray.c_str());
        return kExitUsage;
      }
    }
    std::vector<char*> pointers;
    for (auto& a : args) pointers.push_back(a.data());
    app.parse(static_cast<int>(pointers.size()), pointers.data());
  } catch (const CLI::ParseError& e) {
    // Help and version end with 0; every other parse error is a usage error.
    return app.exit(e) == 0 ? kExitOk : kExitUsage;
  }
  return context.exitCode;
}
