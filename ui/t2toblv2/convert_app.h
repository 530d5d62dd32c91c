// t2toblv2's application object: reads the two stored options, runs the main dialog modally and
// ends the program when it closes.
#pragma once

#include <string>
#include <vector>

#include "platform/profile.h"
#include "ui/framework/dialog.h"
#include "ui/t2toblv2/forward_engine.h"

namespace tc::t2toblv2 {

inline constexpr const char* kProgramName = "t2toblv2";

// The program's resource scripts, as built into it.
const std::vector<std::string>& ResourceScripts();

class CConvertApp {
 public:
  CConvertApp(const UiContext& ui, IProfile& profile, IForwardEngine& engine)
      : ui_(ui), profile_(profile), engine_(engine) {}
  // Returns false: the program ends when the dialog closes.
  bool InitInstance();

 private:
  UiContext ui_;
  IProfile& profile_;
  IForwardEngine& engine_;
};

}  // namespace tc::t2toblv2
