#include "ui/blv2tot2/reverse_engine.h"

#include "forward/patch_installer.h"
#include "resources/embedded_files.h"
#include "reverse/reverse_converter.h"

namespace tc::blv2tot2 {

namespace {

class CReverseConversion : public IReverseConversion {
 public:
  explicit CReverseConversion(ConverterServices services) : converter_(services) {}
  void SetPalettePcxPath(const std::string& path) override { converter_.palettePcxPath = path; }
  bool Convert(const std::string& trackFolder, const std::string& gameFolder, bool convertTrees,
               IProgressSink* progress) override {
    return converter_.Convert(trackFolder, gameFolder, convertTrees, progress);
  }

 private:
  CReverseConverter converter_;
};

}  // namespace

std::unique_ptr<IReverseConversion> CReverseEngine::CreateConverter(ConverterServices services) {
  services.resources = &ReverseEmbeddedFiles();
  return std::make_unique<CReverseConversion>(services);
}

void CReverseEngine::InstallPatches(const std::string& trackFolder, const std::string& gameFolder, IProfile& profile) {
  CPatchInstaller installer(Flavour::Reverse, &profile);
  installer.Install(trackFolder, gameFolder, false, false);
}

}  // namespace tc::blv2tot2
