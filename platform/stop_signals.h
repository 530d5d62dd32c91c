// Ctrl+C, SIGINT and SIGTERM (on Windows also the console's close, log-off and shut-down events)
// stop a conversion instead of ending the process: they set one stop flag that the run reads
// (RunOptions::cancel), and a batch passes them on to the conversions it started.
#pragma once

#include <atomic>

namespace tc {

// The exit code of a program that was stopped, as a shell reports one ended by SIGINT.
inline constexpr int kStoppedExitCode = 130;

// Installs the handlers (once; later calls do nothing).
void CatchStopSignals();
// The flag the handlers set; lock-free, so a handler may set it.
const std::atomic<bool>& StopFlag();
bool StopRequested();

// The children a batch is running: a stop is passed on to each (on POSIX the same signal; on
// Windows, where they have no console of their own, they are ended). A child added after the stop
// gets it at once.
void WatchChild(long long id);
void UnwatchChild(long long id);

// For each system's file (stop_signals_posix.cpp, stop_signals_win32.cpp).
namespace stop_signals {
// Installs the system's handlers, which call Stop.
void Install();
// Passes the stop on to one child.
void PassOn(long long id);
// Sets the flag and passes the stop on to every child watched; safe in a signal handler.
void Stop();
}  // namespace stop_signals

}  // namespace tc
