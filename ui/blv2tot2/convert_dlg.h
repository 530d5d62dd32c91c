// BLV2TOT2's main dialog: the convert button asks for the two folders and the trees question,
// runs one conversion (patches included), stores the folders when it succeeded and reports the
// outcome; and the About box.
#pragma once

#include "platform/profile.h"
#include "ui/blv2tot2/reverse_engine.h"
#include "ui/common/convert_dlg_base.h"

namespace tc::blv2tot2 {

class CConvertApp;

class CConvertDlg : public CConvertDlgBase {
 public:
  enum { kProgress = 1000, kAbout = 1001, kStatus = 1004 };

  CConvertDlg(const UiContext& ui, IProfile& profile, IReverseEngine& engine, const CConvertApp& app);

 protected:
  // The default button converts; the dialog stays open.
  void OnOK() override;

 private:
  void OnConvert();

  IProfile& profile_;
  IReverseEngine& engine_;
  const CConvertApp& app_;
};

}  // namespace tc::blv2tot2
