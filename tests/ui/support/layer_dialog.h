// A small dialog with one control of each kind, for the dialog layer's own tests on both
// backends, and its fixture: the script's resources and a scripted host.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/support/scripted_host.h"
#include "ui/framework/dialog.h"
#include "ui/framework/worker_run.h"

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

// The worker of the real hosts' worker-loop tests, on a CLayerDlg: it puts 6 of 10 on the bar,
// asks the user half way and succeeds; then the dialog's OK ends the loop. The run's result.
inline bool RunWorkerThatAsksHalfWay(CDialog& dlg) {
  CWorkerRun run(dlg, 9, 12);
  const bool result = run.Run([&] {
    run.Progress().SetRange(10);
    run.Progress().Advance(6);
    run.Notifier().ShowMessage("half way");
    return true;
  });
  dlg.Click(kIdOk);
  return result;
}

}  // namespace tc::test
