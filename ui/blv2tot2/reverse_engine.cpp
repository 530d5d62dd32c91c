#include "ui/blv2tot2/reverse_engine.h"

#include "convert/patch_installer.h"
#include "resources/embedded_files.h"
#include "reverse/reverse_converter.h"

namespace tc::blv2tot2 {

namespace {

class CReverseConversion : public IReverseConversion {
 public:
  explicit CReverseConversion(ConverterServices services) : converter_(std::make_unique<CReverseConverter>(services)) {}
  void SetPalettePcxPath(const std::string& path) override { converter_->palettePcxPath = path; }
  bool Convert(const std::string& trackFolder, const std::string& gameFolder, bool convertTrees,
               IProgressSink* progress) override {
    return converter_->Convert(trackFolder, gameFolder, convertTrees, progress);
  }
  std::unique_ptr<CReverseConverter> Release() { return std::move(converter_); }

 private:
  std::unique_ptr<CReverseConverter> converter_;
};

}  // namespace

std::unique_ptr<IReverseConversion> CReverseEngine::CreateConverter(ConverterServices services) {
  services.resources = &ReverseEmbeddedFiles();
  return std::make_unique<CReverseConversion>(services);
}

bool CReverseEngine::Run(std::unique_ptr<IReverseConversion>& converter, const std::string& trackFolder,
                         const std::string& gameFolder, bool convertTrees, IProgressSink* progress, IProfile& profile) {
  auto* own = dynamic_cast<CReverseConversion*>(converter.get());
  if (!own) return IReverseEngine::Run(converter, trackFolder, gameFolder, convertTrees, progress, profile);
  ReverseRunOptions options;
  options.convertTrees = convertTrees;
  options.progress = progress;
  const bool converted = RunReverseConversion(own->Release(), trackFolder, gameFolder, options);
  if (converted) {
    profile.WriteString("Directories", "T2", gameFolder);
    profile.WriteString("Directories", "BLV2", trackFolder);
  }
  return converted;
}

void CReverseEngine::InstallPatches(const std::string& trackFolder, const std::string& gameFolder, IProfile& profile) {
  CPatchInstaller installer(Flavour::Reverse, &profile);
  installer.Install(trackFolder, gameFolder, false, false);
}

}  // namespace tc::blv2tot2
