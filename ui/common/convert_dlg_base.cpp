/*
 * Leads the About button and the window menu's About command to one method, and adds that menu
 * entry only when its text is found in the resources.
 */
#include "ui/common/convert_dlg_base.h"

#include "platform/paths.h"
#include "ui/common/about_dlg.h"

namespace tc {

std::string NativePath(std::string_view gamePath) {
  std::string path(gamePath);
  for (char& c : path)
    if (c == '\\') c = kSep;
  return path;
}

CConvertDlgBase::CConvertDlgBase(const UiContext& ui, int aboutButtonId) : CDialog(ui, kMainTemplate) {
  OnClicked(aboutButtonId, [this] { OnAbout(); });
}

bool CConvertDlgBase::OnInitDialog() {
  CDialog::OnInitDialog();
  const std::string aboutText = LoadString(kAboutMenuText);
  if (!aboutText.empty()) {
    AppendSystemMenu(0, "");
    AppendSystemMenu(kAboutCommand, aboutText);
  }
  SetIcon(kProgramIcon, true);
  SetIcon(kProgramIcon, false);
  return true;
}

void CConvertDlgBase::OnSysCommand(int command) {
  // Clearing the low four bits maps 0x0010 to 0x001F onto kAboutCommand; 0x0013, for example,
  // becomes 0x0010.
  if ((command & 0xFFF0) == kAboutCommand)
    OnAbout();
  else
    CDialog::OnSysCommand(command);
}

void CConvertDlgBase::OnAbout() {
  CAboutDlg about(Ui(), this);
  about.DoModal();
}

}  // namespace tc
