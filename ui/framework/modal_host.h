// Where modal dialogs and message boxes run, and where the dialog thread waits for a conversion
// on a worker thread. On screen they run in the toolkit's modal loops; a test puts its own host in
// place and answers every dialog and message box itself, so no tested code waits in a loop that
// nobody can end.
#pragma once

#include <string>
#include <vector>

namespace tc {

class CDialog;
class CWorkerRun;

class IModalHost {
 public:
  virtual ~IModalHost() = default;
  // Runs a created and initialised dialog until it ends; returns the result it ended with.
  virtual int RunModal(CDialog& dialog) = 0;
  // A modal message box with an OK button; owner may be absent.
  virtual void MessageBox(const std::string& text, const std::string& caption, CDialog* owner) = 0;
  // A modal question with Yes and No; true for Yes.
  virtual bool AskYesNo(const std::string& text, const std::string& caption, CDialog* owner) = 0;
  // The exclamation sound.
  virtual void Beep() = 0;
  // Waits on the calling thread: a run's worker, never the dialog thread.
  virtual void Pause(int milliseconds) = 0;
  // The dialog thread's side of a run on a worker: calls run.Start with a wake function (callable
  // from any thread, at any time, even after this returns), keeps handling the windows, calls
  // run.Perform soon after every wake and run.Refresh about 30 times a second, and returns once
  // run.Finished() holds. It never waits for the worker itself.
  virtual void RunWorkerLoop(CWorkerRun& run) = 0;
};

#ifdef _WIN32
// The system's modal loops: a dialog runs with its owner disabled, message boxes are the
// system's, and a run's worker wakes the loop by posting to a message-only window of the host.
class CWin32ModalHost : public IModalHost {
 public:
  CWin32ModalHost();
  ~CWin32ModalHost() override;
  int RunModal(CDialog& dialog) override;
  void MessageBox(const std::string& text, const std::string& caption, CDialog* owner) override;
  bool AskYesNo(const std::string& text, const std::string& caption, CDialog* owner) override;
  void Beep() override;
  void Pause(int milliseconds) override;
  void RunWorkerLoop(CWorkerRun& run) override;

  // The message-only window's procedure: wakes and refresh ticks of the run that goes.
  void OnWake();
  void OnRefresh();

 private:
  CDialog* Owner(CDialog* owner) const;
  // One message of the thread's queue, through the innermost dialog's keyboard handling; false
  // when the queue holds the program's end.
  bool PumpOne();
  std::vector<CDialog*> running_;
  void* wakeWindow_ = nullptr;  // HWND
  CWorkerRun* run_ = nullptr;   // the run whose worker goes, if any
  bool quit_ = false;
  int quitCode_ = 0;
};
#else
class CQtModalHost : public IModalHost {
 public:
  int RunModal(CDialog& dialog) override;
  void MessageBox(const std::string& text, const std::string& caption, CDialog* owner) override;
  bool AskYesNo(const std::string& text, const std::string& caption, CDialog* owner) override;
  void Beep() override;
  void Pause(int milliseconds) override;
  void RunWorkerLoop(CWorkerRun& run) override;

 private:
  CDialog* Owner(CDialog* owner) const;
  std::vector<CDialog*> running_;  // innermost last: the owner of a message box without one
};
#endif

}  // namespace tc
