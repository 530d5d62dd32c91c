// The dialog layer: controls by id, notifications, modal runs, the window menu, and the progress
// bar behind the progress sink.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "tests/ui/support/layer_dialog.h"
#include "ui/framework/run_display.h"
#include "ui/framework/worker_run.h"

namespace tc::test {
namespace {

TEST_F(DialogLayer, DataExchangeLoadsOnInitAndSavesOnOk) {
  CLayerDlg dlg(Ui());
  host.Expect([](CDialog& d) {
    EXPECT_TRUE(d.IsChecked(8));  // loaded from option = 1
    EXPECT_TRUE(d.Click(8));      // the user clears it
    EXPECT_TRUE(d.Click(1));
  });
  EXPECT_EQ(dlg.DoModal(), kIdOk);
  EXPECT_EQ(dlg.option, 0);

  // The same object runs again with a new window.
  host.Expect([](CDialog& d) {
    EXPECT_FALSE(d.IsChecked(8));
    d.SysCommand(kScClose);  // the window menu's Close is Cancel
  });
  EXPECT_EQ(dlg.DoModal(), kIdCancel);
  EXPECT_EQ(host.dialogsRun, (std::vector<int>{50, 50}));
}

TEST_F(DialogLayer, HiddenButtonsCannotBeClickedUntilShown) {
  CLayerDlg dlg(Ui());
  host.Expect([&](CDialog& d) {
    EXPECT_FALSE(d.IsItemVisible(7));
    EXPECT_FALSE(d.Click(7));
    d.ShowItem(7, true);
    EXPECT_TRUE(d.Click(7));
    EXPECT_FALSE(d.Click(999));  // no such control
    d.EnableItem(7, false);
    EXPECT_FALSE(d.Click(7));  // a disabled button takes no click
    RequestClose(d);           // the close box is Cancel
  });
  EXPECT_EQ(dlg.DoModal(), kIdCancel);
  EXPECT_EQ(dlg.hiddenClicks, 1);
}

TEST_F(DialogLayer, ListsSortWithoutRegardToCaseAndNotifyOnlyForTheUsersSelection) {
  CLayerDlg dlg(Ui());
  host.Expect([&](CDialog& d) {
    CListBox list = d.ListBox(11);
    for (const char* entry : {"[b]", "[A]", "[..]", "[c]", "[a]"}) list.AddString(entry);
    ASSERT_EQ(list.GetCount(), 5);
    std::vector<std::string> order;
    for (int i = 0; i < list.GetCount(); ++i) order.push_back(list.GetText(i));
    EXPECT_EQ(order, (std::vector<std::string>{"[..]", "[A]", "[a]", "[b]", "[c]"}));
    list.SetCurSel(2);  // the program's own selection sends nothing
    EXPECT_TRUE(dlg.selections.empty());
    EXPECT_TRUE(d.SelectItem(11, "[C]"));  // found without regard to case
    EXPECT_FALSE(d.SelectItem(11, "[z]"));
    EXPECT_EQ(dlg.selections, (std::vector<std::string>{"[c]"}));

    d.ListBox(13).AddString("only");
    EXPECT_TRUE(d.SelectItem(13, 0));  // selected, but the list does not report it
    EXPECT_EQ(d.ListBox(13).GetCurSel(), 0);
    EXPECT_EQ(dlg.selections.size(), 1u);
    d.Click(1);
  });
  dlg.DoModal();
}

TEST_F(DialogLayer, TextsKeepTheirBytesAndStaticsBreakLinesAtCarriageReturns) {
  CLayerDlg dlg(Ui());
  host.Expect([&](CDialog& d) {
    d.SetItemText(9, "Converting...\rNow");
    EXPECT_EQ(d.GetItemText(9), "Converting...\rNow");

    const std::string latin1Folder = "/tracks/\xC4rger";  // a name from an old install, not UTF-8
    d.SetItemText(10, latin1Folder);
    EXPECT_EQ(d.GetItemText(10), latin1Folder);
    d.TypeText(10, "/typed/path");
    EXPECT_EQ(d.GetItemText(10), "/typed/path");
    d.Click(1);
  });
  dlg.DoModal();
}

TEST_F(DialogLayer, ProgressBarClampsAndShowsAnEmptyRangeAsAnEmptyBar) {
  CLayerDlg dlg(Ui());
  host.Expect([&](CDialog& d) {
    CStatusDisplay display(d, 9, 12);
    CProgressCtrl bar = d.ProgressBar(12);
    bar.SetRange(0, 10);
    bar.SetPos(7);
    display.ShowProgress(true);
    EXPECT_TRUE(d.IsItemVisible(12));
    EXPECT_EQ(bar.GetPos(), 0);
    bar.StepIt();
    EXPECT_EQ(bar.GetPos(), 1);  // step 1
    bar.DeltaPos(-100);
    EXPECT_EQ(bar.GetPos(), 0);
    bar.SetRange(0, 0);
    bar.DeltaPos(1);
    EXPECT_EQ(bar.GetPos(), 0);
    display.ShowProgress(false);
    EXPECT_FALSE(d.IsItemVisible(12));
    d.Click(1);
  });
  dlg.DoModal();
}

// A run's worker sets the bar and the status; the dialog thread shows what it set last, clamped
// to the range, before each message box the worker waits on.
TEST_F(DialogLayer, AWorkersProgressAndStatusReachTheDialogBeforeEachMessage) {
  CLayerDlg dlg(Ui());
  struct Seen {
    std::string status;
    bool barVisible;
    int position, upper;
  };
  std::vector<Seen> seen;
  host.onMessage = [&](const std::string&, CDialog* owner) {
    ASSERT_NE(owner, nullptr);
    seen.push_back({owner->GetItemText(9), owner->IsItemVisible(12), owner->ProgressBar(12).GetPos(),
                    owner->ProgressBar(12).GetUpper()});
  };
  host.Expect([&](CDialog& d) {
    CWorkerRun run(d, 9, 12);
    const bool result = run.Run([&] {
      run.Display().SetStatus("Converting...");
      run.Display().ShowProgress(true);
      run.Progress().SetRange(4);
      for (int i = 0; i < 1000; ++i) run.Progress().Advance(1);  // a run's steps may add up to more
      run.Notifier().ShowMessage("a");
      run.Progress().Advance(-10);
      run.Display().SetStatus("Patching...");
      run.Notifier().ShowMessage("b");
      run.Progress().SetRange(0);
      run.Progress().Advance(1);
      run.Display().ShowProgress(false);
      return true;
    });
    EXPECT_TRUE(result);
    EXPECT_FALSE(d.IsItemVisible(12));  // shown once the run has finished
    EXPECT_EQ(d.ProgressBar(12).GetPos(), 0);
    d.Click(1);
  });
  dlg.DoModal();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].status, "Converting...");
  EXPECT_TRUE(seen[0].barVisible);
  EXPECT_EQ(seen[0].position, 4);
  EXPECT_EQ(seen[0].upper, 4);
  EXPECT_EQ(seen[1].status, "Patching...");
  EXPECT_EQ(seen[1].position, 0);
}

// Message boxes and the beep come from the dialog thread, owned by the dialog, while the worker
// waits; the pause is the worker's.
TEST_F(DialogLayer, AWorkersMessagesAreShownByTheDialogThread) {
  CLayerDlg dlg(Ui());
  const std::thread::id dialogThread = std::this_thread::get_id();
  std::vector<bool> onDialogThread;
  std::vector<CDialog*> owners;
  host.onMessage = [&](const std::string&, CDialog* owner) {
    onDialogThread.push_back(std::this_thread::get_id() == dialogThread);
    owners.push_back(owner);
  };
  std::thread::id workerThread;
  host.Expect([&](CDialog& d) {
    CWorkerRun run(d, 9, 12);
    EXPECT_FALSE(run.Run([&] {
      workerThread = std::this_thread::get_id();
      run.Notifier().ShowMessage("Disk full writing x\n");
      run.Notifier().Beep();
      run.Notifier().Pause(500);
      return false;
    }));
    d.Click(1);
  });
  dlg.DoModal();
  EXPECT_NE(workerThread, dialogThread);
  EXPECT_EQ(host.messages, (std::vector<std::string>{"Disk full writing x\n"}));
  EXPECT_EQ(host.captions, (std::vector<std::string>{"layer"}));
  EXPECT_EQ(onDialogThread, (std::vector<bool>{true}));
  EXPECT_EQ(owners, (std::vector<CDialog*>{&dlg}));
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(host.pauses, (std::vector<int>{500}));
}

TEST_F(DialogLayer, CancelSetsTheRunsFlagAndAThrowingJobFails) {
  CLayerDlg dlg(Ui());
  host.Expect([&](CDialog& d) {
    CWorkerRun cancelled(d, 9, 12);
    host.onMessage = [&](const std::string&, CDialog*) { cancelled.Cancel(); };
    bool seen = false;
    EXPECT_FALSE(cancelled.Run([&] {
      cancelled.Notifier().ShowMessage("member");
      seen = cancelled.CancelFlag()->load();
      return !seen;
    }));
    EXPECT_TRUE(seen);
    EXPECT_TRUE(cancelled.IsCancelled());
    CWorkerRun throwing(d, 9, 12);
    EXPECT_FALSE(throwing.Run([]() -> bool { throw std::runtime_error("lost"); }));
    d.Click(1);
  });
  dlg.DoModal();
}

TEST_F(DialogLayer, AMissingTemplateFailsTheRunWithAMessage) {
  CDialog dlg(Ui(), 77);
  EXPECT_EQ(dlg.DoModal(), -1);
  EXPECT_EQ(host.messages, (std::vector<std::string>{"Dialog template 77 is missing"}));
  EXPECT_TRUE(host.dialogsRun.empty());
}

TEST_F(DialogLayer, WindowMenuHoldsTheStandardEntriesAndTheAppendedOnes) {
  CLayerDlg dlg(Ui());
  host.Expect([&](CDialog& d) {
    d.AppendSystemMenu(0, "");
    d.AppendSystemMenu(16, "&About");
    std::vector<int> commands;
    for (const auto& e : d.SystemMenu()) commands.push_back(e.command);
    EXPECT_EQ(commands, (std::vector<int>{kScMinimize, kScClose, 0, 16}));
    d.SysCommand(16);  // the plain dialog has no handler for it
    EXPECT_FALSE(d.IsEnded());
    d.Click(1);
  });
  dlg.DoModal();
}

}  // namespace
}  // namespace tc::test
