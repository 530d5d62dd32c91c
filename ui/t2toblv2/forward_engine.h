// The conversion as t2toblv2's main dialog starts it: the forward converter's run wrapper. The
// dialog holds it as an interface so that tests can put a recording engine in its place.
#pragma once

#include <string>

#include "forward/forward_converter.h"

namespace tc::t2toblv2 {

class IForwardEngine {
 public:
  virtual ~IForwardEngine() = default;
  // services: the dialog's notifier and profile; the engine adds the embedded files.
  virtual bool RunConversion(const std::string& sourceDir, const std::string& targetDir, const RunOptions& options,
                             ConverterServices services) = 0;
};

class CForwardEngine : public IForwardEngine {
 public:
  bool RunConversion(const std::string& sourceDir, const std::string& targetDir, const RunOptions& options,
                     ConverterServices services) override;
};

}  // namespace tc::t2toblv2
