#include "ui/framework/win32_window.h"
// After <windows.h> and its #undefs, so the members keep their names.
#include "ui/framework/dialog.h"
#include "ui/framework/modal_host.h"
#include "ui/framework/worker_run.h"

namespace tc {

namespace {

constexpr UINT kWakeMessage = WM_APP + 1;
constexpr UINT_PTR kRefreshTimer = 1;
// How often the dialog thread shows a run's progress: about 30 times a second.
constexpr UINT kRefreshMilliseconds = 33;
constexpr const wchar_t* kWakeClass = L"tcDialogLayerWake";

LRESULT CALLBACK WakeProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* host = reinterpret_cast<CWin32ModalHost*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (host && message == kWakeMessage) {
    host->OnWake();
    return 0;
  }
  if (host && message == WM_TIMER && wParam == kRefreshTimer) {
    host->OnRefresh();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND AsWindow(void* window) { return static_cast<HWND>(window); }

}  // namespace

CWin32ModalHost::CWin32ModalHost() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW wakeClass{};
  wakeClass.lpfnWndProc = WakeProcedure;
  wakeClass.hInstance = instance;
  wakeClass.lpszClassName = kWakeClass;
  RegisterClassW(&wakeClass);  // fails harmlessly when a second host registers it again
  HWND window = CreateWindowExW(0, kWakeClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  if (window) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  wakeWindow_ = window;
}

CWin32ModalHost::~CWin32ModalHost() {
  if (wakeWindow_) DestroyWindow(AsWindow(wakeWindow_));
}

CDialog* CWin32ModalHost::Owner(CDialog* owner) const {
  if (!owner && !running_.empty()) owner = running_.back();
  return owner;
}

bool CWin32ModalHost::PumpOne() {
  MSG msg;
  const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
  if (got == 0) {  // kept for the outermost loop, which ends the program
    quit_ = true;
    quitCode_ = static_cast<int>(msg.wParam);
    return false;
  }
  if (got < 0) return false;
  HWND dialog = running_.empty() ? nullptr : running_.back()->Window();
  if (!dialog || !IsDialogMessageW(dialog, &msg)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

int CWin32ModalHost::RunModal(CDialog& dialog) {
  HWND window = dialog.Window();
  if (!window) return -1;
  HWND owner = GetWindow(window, GW_OWNER);
  const bool disableOwner = owner && IsWindowEnabled(owner);
  if (disableOwner) EnableWindow(owner, FALSE);
  running_.push_back(&dialog);
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  while (!dialog.IsEnded())
    if (!PumpOne()) dialog.EndDialog(kIdCancel);
  // The owner is enabled again before the dialog goes, so it takes the activation back.
  if (disableOwner) EnableWindow(owner, TRUE);
  ShowWindow(window, SW_HIDE);
  running_.pop_back();
  if (quit_ && running_.empty()) PostQuitMessage(quitCode_);
  return dialog.Result();
}

void CWin32ModalHost::MessageBox(const std::string& text, const std::string& caption, CDialog* owner) {
  owner = Owner(owner);
  MessageBoxW(owner ? owner->Window() : nullptr, ToWide(text).c_str(), ToWide(caption).c_str(), MB_OK);
}

bool CWin32ModalHost::AskYesNo(const std::string& text, const std::string& caption, CDialog* owner) {
  owner = Owner(owner);
  return MessageBoxW(owner ? owner->Window() : nullptr, ToWide(text).c_str(), ToWide(caption).c_str(),
                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void CWin32ModalHost::Beep() { MessageBeep(MB_ICONEXCLAMATION); }

void CWin32ModalHost::Pause(int milliseconds) {
  if (milliseconds > 0) Sleep(static_cast<DWORD>(milliseconds));
}

void CWin32ModalHost::RunWorkerLoop(CWorkerRun& run) {
  HWND wake = AsWindow(wakeWindow_);
  if (!wake) return;
  CWorkerRun* outer = run_;
  run_ = &run;
  SetTimer(wake, kRefreshTimer, kRefreshMilliseconds, nullptr);
  // The message-only window lives as long as the host, so a late wake finds a window; it finds
  // no run then, or the next one, whose queue it performs.
  run.Start([wake] { PostMessageW(wake, kWakeMessage, 0, 0); });
  // The worker needs this thread until it has finished, so the loop goes on past the program's end.
  while (!run.Finished()) PumpOne();
  run_ = outer;
  if (!run_) KillTimer(wake, kRefreshTimer);
}

void CWin32ModalHost::OnWake() {
  if (run_) run_->Perform();
}

void CWin32ModalHost::OnRefresh() {
  if (run_) run_->Refresh();
}

}  // namespace tc
