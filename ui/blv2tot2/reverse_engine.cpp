/*
 * Adds the reverse program's embedded files to its own copy of services, then runs the conversion.
 */
#include "ui/blv2tot2/reverse_engine.h"

#include "resources/embedded_files.h"

namespace tc::blv2tot2 {

bool CReverseEngine::Run(const ReverseOptions& options, ConverterServices services) {
  services.resources = &ReverseEmbeddedFiles();
  return RunReverseConversion(options, services);
}

}  // namespace tc::blv2tot2
