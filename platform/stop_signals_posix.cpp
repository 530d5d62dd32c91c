// SIGINT and SIGTERM stop a conversion; a batch passes the same signal on to its children.
#include <signal.h>

#include "platform/stop_signals.h"

namespace tc {

namespace {

std::atomic<int> stopSignal{SIGTERM};

void OnSignal(int signal) {
  stopSignal.store(signal);
  stop_signals::Stop();
}

}  // namespace

void stop_signals::PassOn(long long id) { ::kill(static_cast<pid_t>(id), stopSignal.load()); }

void stop_signals::Install() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGINT, SIGTERM}) ::sigaction(signal, &action, nullptr);
}

}  // namespace tc
