// Helpers shared by the parts of the reverse settings: writing text files and temporary files
// beside a result (the file layouts and number conversions are in formats/settings_files.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/settings_files.h"
#include "platform/bytes.h"

namespace tc::reverse_detail {

// Writes the text (each "\n" stored as CR LF); false when the file cannot be created. A
// temporary file is only ever created new, never one that is there already.
bool WriteText(const std::string& path, const std::string& text, bool temporary = false);

// The temporary file `path`, or when a file of that name exists already (one we did not make),
// the first of path + "1", path + "2", ... that does not, so no file of the user's is replaced.
std::string FreeTemporaryName(const std::string& path);

// Writes text into a temporary file, copies it over target and deletes it again (also when the
// copy failed). False when the temporary file cannot be created or the copy fails.
bool ReplaceThroughTemporary(const std::string& temporary, const std::string& text, const std::string& target);

}  // namespace tc::reverse_detail
