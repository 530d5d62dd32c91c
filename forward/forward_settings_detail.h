// Helpers shared by the parts of the forward settings translation (the file layouts and number
// conversions are in formats/settings_files.h).
#pragma once

#include <optional>
#include <string>

#include "convert/converter_base.h"
#include "formats/settings_files.h"

namespace tc::settings_detail {

// A racing-line file as the run has made it (a file of the track folder) or as the source holds
// it; nothing when it cannot be opened or has no whole count.
std::optional<LineFile> ReadLines(CConverterBase& converter, const std::string& path);

}  // namespace tc::settings_detail
