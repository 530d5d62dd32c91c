// Helpers shared by the parts of the reverse settings: temporary files beside a result (the file layouts and number
// conversions are in formats/settings_files.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert/run_files.h"
#include "formats/settings_files.h"
#include "platform/bytes.h"

namespace tc::reverse_detail {

// The temporary file `path`, or when something of that name exists already (one we did not make),
// the first of path + "1", path + "2", ... that does not, so no file of the user's is replaced.
std::string FreeTemporaryName(CRunFiles& files, const std::string& path);

// Writes text (each "\n" stored as CR LF) into a temporary file, copies it over target and
// deletes it again (also when the copy failed). False when the temporary file cannot be created
// or the copy fails; a write that fails once it is created ends the run (FileError), the
// temporary file deleted first.
bool ReplaceThroughTemporary(CRunFiles& files, const std::string& temporary, const std::string& text,
                             const std::string& target);

}  // namespace tc::reverse_detail
