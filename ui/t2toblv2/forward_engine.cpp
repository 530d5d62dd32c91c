#include "ui/t2toblv2/forward_engine.h"

#include "resources/embedded_files.h"

namespace tc::t2toblv2 {

bool CForwardEngine::RunConversion(const std::string& sourceDir, const std::string& targetDir,
                                   const RunOptions& options, ConverterServices services) {
  services.resources = &ForwardEmbeddedFiles();
  return tc::RunConversion(sourceDir, targetDir, options, services);
}

}  // namespace tc::t2toblv2
