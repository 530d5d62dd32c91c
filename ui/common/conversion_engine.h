// The conversion as a main dialog starts it: one interface for both programs, implemented per
// direction by the converter's run wrapper. A dialog holds it as an interface so that tests can
// put a recording engine in its place.
#pragma once

#include "convert/converter_base.h"

namespace tc {

// Options: the direction's run options (ForwardOptions or ReverseOptions).
template <class Options>
class IConversionEngine {
 public:
  virtual ~IConversionEngine() = default;
  // The whole run, patches and commit included; true when the track is in place. services: the
  // dialog's notifier and profile; the engine adds the embedded files.
  virtual bool Run(const Options& options, ConverterServices services) = 0;
};

}  // namespace tc
