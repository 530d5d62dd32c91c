// t2toblv2's conversion engine: the forward converter's run wrapper.
#pragma once

#include "forward/forward_converter.h"
#include "ui/common/conversion_engine.h"

namespace tc::t2toblv2 {

using IForwardEngine = IConversionEngine<ForwardOptions>;

class CForwardEngine : public IForwardEngine {
 public:
  bool Run(const ForwardOptions& options, ConverterServices services) override;
};

}  // namespace tc::t2toblv2
