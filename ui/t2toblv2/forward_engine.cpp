/*
 * Runs a forward conversion with the embedded files as its resources, replacing whatever the
 * caller supplied there.
 */
#include "ui/t2toblv2/forward_engine.h"

#include "resources/embedded_files.h"

namespace tc::t2toblv2 {

bool CForwardEngine::Run(const ForwardOptions& options, ConverterServices services) {
  services.resources = &ForwardEmbeddedFiles();
  return RunForwardConversion(options, services);
}

}  // namespace tc::t2toblv2
