// Ctrl+C, Ctrl+Break and the console's close, log-off and shut-down events stop a conversion; the
// children of a batch have no console of their own, so they are ended.
#include <windows.h>

#include <cstdint>

#include "platform/stop_signals.h"

namespace tc {

namespace {

BOOL WINAPI OnConsoleEvent(DWORD event) {
  stop_signals::Stop();
  // The system ends the process once a close, log-off or shut-down handler returns: this one waits
  // (the process ends sooner when the stopped run returns and main with it).
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) Sleep(4500);
  return TRUE;
}

}  // namespace

void stop_signals::PassOn(long long id) {
  TerminateProcess(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(id)), kStoppedExitCode);
}

void stop_signals::Install() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

}  // namespace tc
