// What trackconv makes of its command line before the commands see it.
#include "cli/commands.h"

namespace tc::cli {

std::string StrayQuoteMessage(const std::vector<std::string>& args) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::size_t quote = args[i].find('"');
    if (quote == std::string::npos) continue;
    // The backslash before the quote was taken with it: the path is what comes before the quote.
    const std::string path = args[i].substr(0, quote);
    return "The argument " + args[i] + " holds a quote: a quoted path must not end in \\ (Windows takes \\\" as a " +
           "quote inside the argument); write \"" + path + "\", not \"" + path + "\\\"";
  }
  return {};
}

}  // namespace tc::cli
