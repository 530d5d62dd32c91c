// The reverse conversion driver: one Belvane track folder into one Tarrock 2 track folder.
#pragma once

#include <string>

#include "formats/converter_base.h"
#include "platform/user.h"
#include "reverse/reverse_settings.h"

namespace tc {

class CReverseConverter : public CConverterBase {
 public:
  explicit CReverseConverter(ConverterServices services);
  // True when the conversion completed; every failure has been shown before it returns false.
  bool Convert(const std::string& trackFolder, const std::string& gameFolder, bool convertTrees,
               IProgressSink* progress);

  std::string palettePcxPath;  // a PCX whose palette becomes the target palette; empty: the default
  // Settings, racing lines, calendar and lap records, with keepLineSpeeds.
  CReverseSettings settings;
};

}  // namespace tc
