/*
 * Supplies the list of dialog scripts and turns the command line into the two public fields that
 * the main dialog reads back through its reference to the application object.
 */
#include "ui/blv2tot2/convert_app.h"

#include "ui/blv2tot2/convert_dlg.h"
#include "ui/framework/program_setup.h"

namespace tc::blv2tot2 {

const std::vector<std::string>& ResourceScripts() {
  static const std::vector<std::string> scripts{":/blv2tot2/choose_path.dlg", ":/blv2tot2/blv2tot2.dlg"};
  return scripts;
}

void CPcxCommandLineInfo::ParseParam(const std::string& param, bool isFlag, bool isLast) {
  if (isFlag && param == "PcxPalette")
    pcxPaletteSwitch = true;
  else
    CCommandLineInfo::ParseParam(param, isFlag, isLast);
}

bool CConvertApp::InitInstance(const std::vector<std::string>& params) {
  CPcxCommandLineInfo commandLine;
  // ParseCommandLine takes the base class by reference; the virtual ParseParam is what lets it set
  // pcxPaletteSwitch here.
  ParseCommandLine(params, commandLine);
  commandLineFile = commandLine.fileName;
  pcxPaletteSwitch = commandLine.pcxPaletteSwitch;
  EnableThreeDimensionalControls();
  CConvertDlg dlg(ui_, profile_, engine_, *this);
  dlg.DoModal();
  return false;
}

}  // namespace tc::blv2tot2
