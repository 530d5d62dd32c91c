// t2toblv2's main dialog: its two options, the convert button that asks for the two folders and
// runs one conversion, the About box, and the hidden batch buttons.
#pragma once

#include <string>
#include <vector>

#include "platform/profile.h"
#include "ui/common/convert_dlg_base.h"
#include "ui/t2toblv2/forward_engine.h"

namespace tc::t2toblv2 {

class CConvertDlg : public CConvertDlgBase {
 public:
  enum {
    kProgress = 1000,
    kRendition = 1001,
    kPeople = 1005,
    kStatus = 1006,
    kBatch0 = 1007,
    kBatch1 = 1008,
    kBatch2 = 1009,
    kBatch3 = 1010,
    kBatch4 = 1012,
    kAbout = 1015,
  };

  CConvertDlg(const UiContext& ui, IProfile& profile, IForwardEngine& engine);

  int renditionOption = 0;  // check box 1001: 4-bit textures
  int peopleOption = 0;     // check box 1005: people and tree textures

  // The folders a batch button converts, in order.
  static const std::vector<std::string>& BatchFolders(int buttonId);

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  // The default button converts; the dialog stays open.
  void OnOK() override;

 private:
  void OnConvert();
  void ConvertFolderList(const std::vector<std::string>& folders);
  RunOutcome RunConversion(const std::string& sourceDir, const std::string& targetDir);

  IProfile& profile_;
  IForwardEngine& engine_;
};

}  // namespace tc::t2toblv2
