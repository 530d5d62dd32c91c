// The About box: the program icon, its name and version, and an OK button.
#pragma once

#include "ui/framework/dialog.h"

namespace tc {

class CAboutDlg : public CDialog {
 public:
  enum { kTemplate = 100 };
  CAboutDlg(const UiContext& ui, CDialog* parent) : CDialog(ui, kTemplate, parent) {}
};

}  // namespace tc
