// What the conversion commands print after a run: the readers' notes of a verbose run, and the
// last line, which names how many refused members a --skip-damaged run left out.
#pragma once

#include <string>

#include "cli/console.h"
#include "formats/diagnostics.h"

namespace tc::cli {

// The line before "Conversion Failed" when members the readers refused stopped the run.
inline constexpr char kSkipDamagedHint[] =
    "Damaged members stopped the conversion: --skip-damaged leaves them out and converts the rest";

// Every note on a line of its own ("cut: grass.mip: 1 of 3 levels within 100 bytes").
void ShowNotes(CConsole& console, const CDiagnostics& notes);
// "Conversion Failed", "Conversion Completed", or the completed line with the count left out.
std::string LastLine(bool converted, const CDiagnostics& notes);

}  // namespace tc::cli
