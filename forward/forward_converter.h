// The forward conversion driver: one Tarrock 2 track folder into one Belvane track folder.
#pragma once

#include <optional>
#include <string>

#include "formats/converter_base.h"
#include "forward/forward_settings.h"
#include "platform/user.h"

namespace tc {

struct ConversionOptions {
  std::string sourceDir;  // the T2 track folder; its last component is the track name
  std::string targetDir;  // the Belvane game folder
  bool fourBitTextures = false;
  bool peopleTextures = false;
  IProgressSink* progress = nullptr;
};

class CForwardConverter : public CConverterBase {
 public:
  explicit CForwardConverter(ConverterServices services);
  // True when the track was converted; every failure has been shown before it returns false.
  bool Convert(const ConversionOptions& options);

  // Settings, racing lines and lap records, with lapRecordTime, trackType, trackLength,
  // trackExtent and the per-track tables.
  CForwardSettings settings;
};

// Where the patch installer takes its patch folder from.
struct PatchChoice {
  enum class Source { Profile, Folder, None } source = Source::Profile;
  std::string folder;  // with Source::Folder: the folder, ending with a separator
};

struct RunOptions {
  bool fourBitTextures = false;
  bool peopleTextures = false;
  IProgressSink* progress = nullptr;
  IRunDisplay* display = nullptr;  // may be absent
  PatchChoice patches;
};

// The run wrapper: Convert, then on success the patch installer, then the converter is destroyed
// (which deletes the packed loose files). Returns Convert's result.
bool RunConversion(const std::string& sourceDir, const std::string& targetDir, const RunOptions& options,
                   ConverterServices services);

}  // namespace tc
