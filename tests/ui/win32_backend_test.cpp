// The Win32 backend: what its controls show, the window menu, and the real host's modal and
// worker loops, with a timer on the dialog thread standing in for the user.
#include "ui/framework/win32_window.h"
// After <windows.h> and its #undefs, so the dialog layer's members keep their names.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "tests/ui/support/layer_dialog.h"
#include "ui/framework/modal_host.h"

namespace tc::test {
namespace {

// What the user does next, from a timer on the dialog thread: it fires in every modal loop,
// the system's message boxes included.
std::function<void()> nextAction;
void CALLBACK RunNextAction(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  if (auto action = std::move(nextAction)) action();
}
void Soon(std::function<void()> action) {
  nextAction = std::move(action);
  SetTimer(nullptr, 0, 10, RunNextAction);
}

// The message box the host shows on this thread (any dialog window other than `except`).
struct ShownBox {
  HWND box = nullptr;
  HWND except = nullptr;
};
BOOL CALLBACK FindBox(HWND hwnd, LPARAM found) {
  auto* shown = reinterpret_cast<ShownBox*>(found);
  wchar_t name[16];
  if (hwnd != shown->except && IsWindowVisible(hwnd) && GetClassNameW(hwnd, name, 16) &&
      std::wstring(name) == L"#32770") {
    shown->box = hwnd;
    return FALSE;
  }
  return TRUE;
}
HWND MessageBoxShown(HWND except) {
  ShownBox shown{nullptr, except};
  EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&shown));
  return shown.box;
}

// Answers the next message box with OK once it shows; `seen` learns its owner first.
void AnswerTheMessageBox(HWND dialog, std::function<void(HWND owner)> seen) {
  Soon([dialog, seen] {
    HWND box = MessageBoxShown(dialog);
    if (!box) return AnswerTheMessageBox(dialog, seen);
    seen(GetWindow(box, GW_OWNER));
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
}

TEST_F(DialogLayer, Win32ControlsShowTabStopsLineBreaksAndTheWindowMenu) {
  CLayerDlg dlg(Ui());
  host.Expect([&](CDialog& d) {
    EXPECT_TRUE(GetWindowLongW(GetDlgItem(d.Window(), 1), GWL_STYLE) & WS_TABSTOP);
    EXPECT_FALSE(GetWindowLongW(GetDlgItem(d.Window(), 8), GWL_STYLE) & WS_TABSTOP);
    d.SetItemText(9, "Converting...\rNow");
    EXPECT_EQ(WindowText(GetDlgItem(d.Window(), 9)), L"Converting...\r\nNow");
    EXPECT_EQ(d.GetItemText(9), "Converting...\rNow");
    d.AppendSystemMenu(16, "&About");
    wchar_t entry[32] = {};
    GetMenuStringW(GetSystemMenu(d.Window(), FALSE), 16, entry, 32, MF_BYCOMMAND);
    EXPECT_EQ(std::wstring(entry), L"&About");
    // The close box arrives as the window menu's Close, which is Cancel.
    SendMessageW(d.Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
  });
  EXPECT_EQ(dlg.DoModal(), kIdCancel);
}

// The real host: the dialog's loop ends with the result given to EndDialog, and a message box is
// owned by the dialog that is running.
TEST_F(DialogLayer, Win32HostRunsModalLoopsUntilTheDialogOrTheMessageBoxEnds) {
  CWin32ModalHost realHost;
  CLayerDlg dlg({&resources, &realHost, "layer"});
  HWND owner = nullptr;
  Soon([&] {
    AnswerTheMessageBox(dlg.Window(), [&](HWND boxOwner) { owner = boxOwner; });
    realHost.MessageBox("Conversion Completed", "layer", nullptr);
    dlg.Click(8);
    dlg.Click(kIdOk);
  });
  EXPECT_EQ(dlg.DoModal(), kIdOk);
  EXPECT_EQ(dlg.option, 0);
  EXPECT_NE(owner, nullptr);
}

// The worker loop: the worker's message box is shown by the dialog thread with the worker's
// progress already on the bar, and the loop ends when the worker has finished.
TEST_F(DialogLayer, Win32HostRunsAWorkerWhileTheDialogHandlesMessages) {
  CWin32ModalHost realHost;
  CLayerDlg dlg({&resources, &realHost, "layer"});
  const std::thread::id dialogThread = std::this_thread::get_id();
  int barWhenAsked = -1;
  bool onDialogThread = false;
  bool result = false;
  Soon([&] {
    AnswerTheMessageBox(dlg.Window(), [&](HWND) {
      onDialogThread = std::this_thread::get_id() == dialogThread;
      barWhenAsked = dlg.ProgressBar(12).GetPos();
    });
    result = RunWorkerThatAsksHalfWay(dlg);
  });
  EXPECT_EQ(dlg.DoModal(), kIdOk);
  EXPECT_TRUE(result);
  EXPECT_TRUE(onDialogThread);
  EXPECT_EQ(barWhenAsked, 6);
}

}  // namespace
}  // namespace tc::test
