// The "Convert Trees???" question: Yes (OK) converts the objects that use sprites, No (Cancel)
// leaves them out.
#pragma once

#include "ui/framework/dialog.h"

namespace tc::blv2tot2 {

class CTreesDlg : public CDialog {
 public:
  enum { kTemplate = 135 };
  CTreesDlg(const UiContext& ui, CDialog* parent) : CDialog(ui, kTemplate, parent) {}
};

}  // namespace tc::blv2tot2
