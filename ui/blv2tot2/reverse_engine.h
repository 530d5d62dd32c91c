// BLV2TOT2's conversion engine: the reverse converter's run wrapper, with the reverse program's
// patch installer.
#pragma once

#include "reverse/reverse_converter.h"
#include "ui/common/conversion_engine.h"

namespace tc::blv2tot2 {

using IReverseEngine = IConversionEngine<ReverseOptions>;

class CReverseEngine : public IReverseEngine {
 public:
  bool Run(const ReverseOptions& options, ConverterServices services) override;
};

}  // namespace tc::blv2tot2
