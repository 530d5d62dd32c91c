// The converter and the patch installer as BLV2TOT2's main dialog uses them. The dialog holds them
// as interfaces so that tests can put recording ones in their place.
#pragma once

#include <memory>
#include <string>

#include "convert/converter_base.h"
#include "platform/profile.h"
#include "platform/user.h"

namespace tc::blv2tot2 {

// One converter for one run. Destroying it deletes the loose copies of the files it packed.
class IReverseConversion {
 public:
  virtual ~IReverseConversion() = default;
  virtual void SetPalettePcxPath(const std::string& path) = 0;
  virtual bool Convert(const std::string& trackFolder, const std::string& gameFolder, bool convertTrees,
                       IProgressSink* progress) = 0;
};

class IReverseEngine {
 public:
  virtual ~IReverseEngine() = default;
  // services: the dialog's notifier and profile; the engine adds the embedded files.
  virtual std::unique_ptr<IReverseConversion> CreateConverter(ConverterServices services) = 0;
  // The patch installer in the reverse program's form.
  virtual void InstallPatches(const std::string& trackFolder, const std::string& gameFolder, IProfile& profile) = 0;
  // The whole run: Convert, and on success the stored folders and the patch installer; true when
  // the track is in place. The converter is destroyed when the run no longer needs it.
  virtual bool Run(std::unique_ptr<IReverseConversion>& converter, const std::string& trackFolder,
                   const std::string& gameFolder, bool convertTrees, IProgressSink* progress, IProfile& profile) {
    if (!converter->Convert(trackFolder, gameFolder, convertTrees, progress)) return false;
    profile.WriteString("Directories", "T2", gameFolder);
    profile.WriteString("Directories", "BLV2", trackFolder);
    InstallPatches(trackFolder, gameFolder, profile);
    return true;
  }
};

class CReverseEngine : public IReverseEngine {
 public:
  std::unique_ptr<IReverseConversion> CreateConverter(ConverterServices services) override;
  void InstallPatches(const std::string& trackFolder, const std::string& gameFolder, IProfile& profile) override;
  // The run with its staging: the track becomes visible only after the patches, once the
  // converter has deleted its loose copies (the converter is destroyed here).
  bool Run(std::unique_ptr<IReverseConversion>& converter, const std::string& trackFolder,
           const std::string& gameFolder, bool convertTrees, IProgressSink* progress, IProfile& profile) override;
};

}  // namespace tc::blv2tot2
