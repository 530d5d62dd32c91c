// The run wrapper both directions share: the folders checked, the outputs staged, the conversion,
// on success the patch installer, the converter destroyed, then the staged track committed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "convert/converter_base.h"
#include "convert/run_options.h"

namespace tc {

// A direction's parts of one run.
struct ConversionRun {
  std::unique_ptr<CConverterBase> converter;
  std::function<bool()> prepareFolders;  // the names and folders; false after a message
  std::function<bool()> convert;         // the conversion of the prepared run; false after a message
  // The direction's patch installer; patchFolder absent: the direction's own folder. Failed with
  // the message of a file it could not read, write, copy, list or delete.
  std::function<Status(const std::optional<std::string>& patchFolder)> installPatches;
};

// The outputs are staged beside the target track folder and become the track only when the whole
// run (patches included) has succeeded: a failed or stopped run leaves the game folder as it was.
// The converter deletes its outputs' loose copies after the installer and is destroyed before the
// commit. Returns whether the track is in place; every failure has been shown.
bool RunStagedConversion(ConversionRun run, const RunOptions& options);

}  // namespace tc
