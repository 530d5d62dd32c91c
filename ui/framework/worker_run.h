// A conversion on a worker thread while the dialog thread keeps handling the windows. The worker
// reaches the dialog only through the views this object hands it:
// - the progress sink and the status display keep what the worker last set; the dialog thread
//   shows it when the host refreshes (about 30 times a second) and before every posted task, so
//   a run of thousands of members repaints the bar a few dozen times, not once per member;
// - a message box is shown by the dialog thread while the worker waits for the user's OK; the
//   beep is the dialog thread's too; a pause waits on the worker.
// The dialog thread never waits for the worker: the host's loop handles the windows until the
// worker has finished. Every job goes on one long-lived worker thread, so a whole run stays on
// one thread; runs follow one another there.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "platform/user.h"

namespace tc {

class CDialog;

class CWorkerRun {
 public:
  // statusId, barId: the dialog's status line and progress bar (-1: none).
  CWorkerRun(CDialog& dialog, int statusId, int barId);
  ~CWorkerRun();
  CWorkerRun(const CWorkerRun&) = delete;
  CWorkerRun& operator=(const CWorkerRun&) = delete;

  // The views a job uses on the worker thread.
  IProgressSink& Progress() { return progress_; }
  IRunDisplay& Display() { return display_; }
  INotifier& Notifier() { return notifier_; }
  // Set by Cancel; a run's options take it as their cancel flag.
  const std::atomic<bool>* CancelFlag() const { return &cancel_; }

  // Dialog thread: runs job on a new thread and handles the windows until it has finished;
  // returns its result (false when it threw). Once per object.
  bool Run(std::function<bool()> job);
  // Dialog thread, while Run goes: asks the job to stop at its next step.
  void Cancel() { cancel_ = true; }
  bool IsCancelled() const { return cancel_; }

  // The host's side (dialog thread).
  void Start(std::function<void()> wake);
  bool Finished() const { return finished_; }
  // Performs what the worker posted, in order, each after a refresh; then refreshes.
  void Perform();
  // Shows the status text, the bar's visibility, range and position the worker last set.
  void Refresh();

 private:
  class CProgress : public IProgressSink {
   public:
    explicit CProgress(CWorkerRun& run) : run_(run) {}
    void SetRange(int count) override;
    void Advance(int n) override;

   private:
    CWorkerRun& run_;
  };
  class CDisplay : public IRunDisplay {
   public:
    explicit CDisplay(CWorkerRun& run) : run_(run) {}
    void SetStatus(const std::string& text) override;
    void RepaintStatus() override {}  // every refresh repaints what changed
    void ShowProgress(bool visible) override;

   private:
    CWorkerRun& run_;
  };
  class CNotifier : public INotifier {
   public:
    explicit CNotifier(CWorkerRun& run) : run_(run) {}
    void ShowMessage(const std::string& text) override;
    void Beep() override;
    void Pause(int milliseconds) override;

   private:
    CWorkerRun& run_;
  };

  // What the worker last set, shown by the next refresh. Guarded by mutex_.
  struct Shown {
    std::string status;
    bool statusChanged = false;
    bool barVisible = false;
    bool visibilityChanged = false;
    int lower = 0, upper = 100, position = 0;
    bool barChanged = false;
  };

  // Worker thread: hands a task to the dialog thread.
  void Post(std::function<void()> task);
  void WaitUntilFinished();

  CDialog& dialog_;
  int statusId_, barId_;
  CProgress progress_{*this};
  CDisplay display_{*this};
  CNotifier notifier_{*this};
  std::atomic<bool> cancel_{false};
  std::atomic<bool> finished_{false};
  std::function<bool()> job_;
  bool started_ = false;  // dialog thread only
  bool result_ = false;   // guarded by mutex_ until finished_
  std::condition_variable ended_;
  std::function<void()> wake_;

  std::mutex mutex_;
  Shown shown_;
  std::deque<std::function<void()>> tasks_;
  bool performing_ = false;  // dialog thread only: a task's message box may refresh meanwhile
};

}  // namespace tc
