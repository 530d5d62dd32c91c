#include "cli/stop_signals.h"

#include <array>
#include <cstdint>
#include <mutex>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

namespace tc::cli {

namespace {

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<long long>::is_always_lock_free &&
                  std::atomic<int>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

std::atomic<bool> stop{false};
// The children running, 0 in a free slot; a batch runs fewer at once than there are slots, and a
// child that finds none is still reached by the terminal's Ctrl+C, which goes to the whole group.
std::array<std::atomic<long long>, 1024> children{};

#ifdef _WIN32

void PassOn(long long id) {
  TerminateProcess(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(id)), kExitCancelled);
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  stop.store(true);
  for (auto& slot : children)
    if (const long long id = slot.load(); id != 0) PassOn(id);
  // The system ends the process once a close, log-off or shut-down handler returns: this one waits
  // (the process ends sooner when the stopped run returns and main with it).
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) Sleep(4500);
  return TRUE;
}

void Install() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

#else

std::atomic<int> stopSignal{SIGTERM};

void PassOn(long long id) { ::kill(static_cast<pid_t>(id), stopSignal.load()); }

void OnSignal(int signal) {
  stopSignal.store(signal);
  stop.store(true);
  for (auto& slot : children)
    if (const long long id = slot.load(); id != 0) PassOn(id);
}

void Install() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGINT, SIGTERM}) ::sigaction(signal, &action, nullptr);
}

#endif

}  // namespace

void CatchStopSignals() {
  static std::once_flag installed;
  std::call_once(installed, Install);
}

const std::atomic<bool>& StopFlag() { return stop; }
bool StopRequested() { return stop.load(); }

void WatchChild(long long id) {
  for (auto& slot : children) {
    long long free = 0;
    if (slot.compare_exchange_strong(free, id)) break;
  }
  if (StopRequested()) PassOn(id);
}

void UnwatchChild(long long id) {
  for (auto& slot : children) {
    long long same = id;
    if (slot.compare_exchange_strong(same, 0)) return;
  }
}

}  // namespace tc::cli
