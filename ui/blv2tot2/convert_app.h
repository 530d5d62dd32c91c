// BLV2TOT2's application object: reads the command line (the "PcxPalette" switch and a picture
// whose palette becomes the target palette), runs the main dialog modally and ends the program
// when it closes.
#pragma once

#include <string>
#include <vector>

#include "platform/profile.h"
#include "ui/blv2tot2/reverse_engine.h"
#include "ui/framework/command_line.h"
#include "ui/framework/dialog.h"

namespace tc::blv2tot2 {

inline constexpr const char* kProgramName = "BLV2TOT2";

const std::vector<std::string>& ResourceScripts();

// The standard parser, extended by the flag "PcxPalette" (exact, case-sensitive).
class CPcxCommandLineInfo : public CCommandLineInfo {
 public:
  void ParseParam(const std::string& param, bool isFlag, bool isLast) override;
  bool pcxPaletteSwitch = false;
};

class CConvertApp {
 public:
  CConvertApp(const UiContext& ui, IProfile& profile, IReverseEngine& engine)
      : ui_(ui), profile_(profile), engine_(engine) {}
  // params: the command line without the program's name. Returns false: the program ends when
  // the dialog closes.
  bool InitInstance(const std::vector<std::string>& params);

  std::string commandLineFile;
  bool pcxPaletteSwitch = false;

 private:
  UiContext ui_;
  IProfile& profile_;
  IReverseEngine& engine_;
};

}  // namespace tc::blv2tot2
