// A small dialog with one control of each kind, for the dialog layer's own tests on both
// backends, and its fixture: the script's resources and a scripted host.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/support/scripted_host.h"
#include "ui/framework/dialog.h"

namespace tc::test {

inline const char* kScript =
    "DIALOG 50, 120, 80\n"
    "STYLE modalframe | sysmenu | minimizebox\n"
    "CAPTION \"Layer\"\n"
    "FONT 8, \"DejaVu Sans\"\n"
    "BEGIN\n"
    "  DEFPUSHBUTTON \"OK\", 1, 5, 5, 40, 14, tabstop\n"
    "  PUSHBUTTON \"Hidden\", 7, 5, 25, 40, 14, hidden\n"
    "  AUTOCHECKBOX \"Check\", 8, 5, 45, 40, 10\n"
    "  LTEXT \"\", 9, 50, 5, 60, 20\n"
    "  EDITTEXT 10, 50, 30, 60, 14\n"
    "  LISTBOX 11, 50, 50, 60, 25, sort | notify\n"
    "  PROGRESS 12, 5, 60, 40, 8, hidden\n"
    "  LISTBOX 13, 50, 60, 60, 10\n"
    "END\n";

class CLayerDlg : public CDialog {
 public:
  explicit CLayerDlg(const UiContext& ui) : CDialog(ui, 50) {
    OnClicked(7, [this] { ++hiddenClicks; });
    OnSelChange(11, [this] { selections.push_back(ListBox(11).GetText(ListBox(11).GetCurSel())); });
    OnSelChange(13, [this] { selections.push_back("list without notify"); });
  }
  int option = 1;
  int hiddenClicks = 0;
  std::vector<std::string> selections;

 protected:
  void DoDataExchange(CDataExchange& dx) override { ExchangeCheck(dx, 8, option); }
};

class DialogLayer : public ::testing::Test {
 protected:
  DialogLayer() {
    std::string error;
    EXPECT_TRUE(resources.Parse(kScript, "layer.dlg", &error)) << error;
  }
  ~DialogLayer() override { EXPECT_TRUE(host.AllAnswered()); }
  UiContext Ui() { return {&resources, &host, "layer"}; }
  CResourceScript resources;
  CScriptedHost host;
};

}  // namespace tc::test
