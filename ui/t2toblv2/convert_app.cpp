/*
 * Shows the main dialog with both options taken from the profile, 0 where none is stored, and
 * returns once it closes.
 */
#include "ui/t2toblv2/convert_app.h"

#include "ui/framework/program_setup.h"
#include "ui/t2toblv2/convert_dlg.h"

namespace tc::t2toblv2 {

const std::vector<std::string>& ResourceScripts() {
  static const std::vector<std::string> scripts{":/t2toblv2/choose_path.dlg", ":/t2toblv2/t2toblv2.dlg"};
  return scripts;
}

bool CConvertApp::InitInstance() {
  EnableThreeDimensionalControls();
  CConvertDlg dlg(ui_, profile_, engine_);
  dlg.renditionOption = profile_.GetInt("Options", "Rendition", 0);
  dlg.peopleOption = profile_.GetInt("Options", "People", 0);
  // The options must be set before this call.
  dlg.DoModal();
  return false;
}

}  // namespace tc::t2toblv2
