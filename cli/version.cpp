/*
 * Returns the program's version text, taken from the TRACKCONV_VERSION macro.
 */
#include "cli/commands.h"

namespace tc::cli {

const char* Version() { return TRACKCONV_VERSION; }

}  // namespace tc::cli
