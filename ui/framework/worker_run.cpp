#include "ui/framework/worker_run.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "ui/framework/dialog.h"
#include "ui/framework/modal_host.h"

namespace tc {

namespace {

// The one thread the runs' jobs go on, one after the other, for the life of the program. It
// never ends, because a thread that ends destroys its thread-local objects (the file layer keeps
// a run's state in some), and the static MinGW-w64 runtime of the Windows build frees their
// storage before their destructors run. A job that starts on it finishes on it.
class CRunThread {
 public:
  static CRunThread& Instance() {
    static CRunThread* const thread = new CRunThread;  // never destroyed: the program's end stops it
    return *thread;
  }
  void Post(std::function<void()> job) {
    {
      const std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    posted_.notify_one();
  }

 private:
  CRunThread() {
    std::thread([this] { Serve(); }).detach();
  }
  [[noreturn]] void Serve() {
    while (true) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        posted_.wait(lock, [this] { return !jobs_.empty(); });
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> jobs_;
};

}  // namespace

CWorkerRun::CWorkerRun(CDialog& dialog, int statusId, int barId)
    : dialog_(dialog), statusId_(statusId), barId_(barId) {}

CWorkerRun::~CWorkerRun() { WaitUntilFinished(); }

// Only a host that returned before the job finished leaves anything to wait for.
void CWorkerRun::WaitUntilFinished() {
  if (!started_) return;
  std::unique_lock lock(mutex_);
  ended_.wait(lock, [this] { return finished_.load(); });
}

bool CWorkerRun::Run(std::function<bool()> job) {
  IModalHost* host = dialog_.Host();
  if (!host || started_) return false;
  // The worker's view of the bar starts from what the dialog shows.
  const CProgressCtrl bar = dialog_.ProgressBar(barId_);
  shown_.barVisible = dialog_.IsItemVisible(barId_);
  shown_.lower = bar.GetLower();
  shown_.upper = bar.GetUpper();
  shown_.position = bar.GetPos();
  job_ = std::move(job);
  host->RunWorkerLoop(*this);
  WaitUntilFinished();  // the worker has finished: this does not wait
  Perform();            // what it posted last
  return result_;
}

void CWorkerRun::Start(std::function<void()> wake) {
  if (started_) return;
  started_ = true;
  wake_ = std::move(wake);
  CRunThread::Instance().Post([this] {
    bool result = false;
    try {
      result = job_();
    } catch (...) {
      result = false;  // the runs catch their own failures; anything else ends this one
    }
    // Once finished_ is set the dialog thread may end this object: the worker touches it no
    // more after the lock is released, and wakes the host through a copy.
    const std::function<void()> wake = wake_;
    {
      const std::lock_guard lock(mutex_);
      result_ = result;
      finished_ = true;
      ended_.notify_all();
    }
    wake();
  });
}

void CWorkerRun::Perform() {
  if (performing_) {
    Refresh();
    return;
  }
  performing_ = true;
  while (true) {
    std::function<void()> task;
    {
      const std::lock_guard lock(mutex_);
      if (tasks_.empty()) break;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    Refresh();
    task();
  }
  performing_ = false;
  Refresh();
}

void CWorkerRun::Refresh() {
  Shown shown;
  {
    const std::lock_guard lock(mutex_);
    shown = shown_;
    shown_.statusChanged = shown_.visibilityChanged = shown_.barChanged = false;
  }
  if (shown.visibilityChanged) dialog_.ShowItem(barId_, shown.barVisible);
  if (shown.barChanged) {
    CProgressCtrl bar = dialog_.ProgressBar(barId_);
    bar.SetRange(shown.lower, shown.upper);
    bar.SetPos(shown.position);
    bar.SetStep(1);
  }
  if (shown.statusChanged) dialog_.SetItemText(statusId_, shown.status);
}

void CWorkerRun::Post(std::function<void()> task) {
  {
    const std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_();
}

void CWorkerRun::CProgress::SetRange(int count) {
  const std::lock_guard lock(run_.mutex_);
  Shown& s = run_.shown_;
  s.lower = 0;
  s.upper = std::max(0, count);
  s.position = std::clamp(s.position, s.lower, s.upper);
  s.barChanged = true;
}

void CWorkerRun::CProgress::Advance(int n) {
  const std::lock_guard lock(run_.mutex_);
  Shown& s = run_.shown_;
  s.position = static_cast<int>(std::clamp<long long>(static_cast<long long>(s.position) + n, s.lower, s.upper));
  s.barChanged = true;
}

void CWorkerRun::CDisplay::SetStatus(const std::string& text) {
  const std::lock_guard lock(run_.mutex_);
  run_.shown_.status = text;
  run_.shown_.statusChanged = true;
}

void CWorkerRun::CDisplay::ShowProgress(bool visible) {
  const std::lock_guard lock(run_.mutex_);
  Shown& s = run_.shown_;
  s.barVisible = visible;
  s.visibilityChanged = true;
  if (visible) {
    s.position = s.lower;
    s.barChanged = true;
  }
}

void CWorkerRun::CNotifier::ShowMessage(const std::string& text) {
  std::promise<void> closed;
  std::future<void> done = closed.get_future();
  run_.Post([this, &text, &closed] {
    run_.dialog_.MessageBox(text);
    closed.set_value();
  });
  done.wait();
}

void CWorkerRun::CNotifier::Beep() {
  run_.Post([this] {
    if (IModalHost* host = run_.dialog_.Host()) host->Beep();
  });
}

void CWorkerRun::CNotifier::Pause(int milliseconds) {
  if (IModalHost* host = run_.dialog_.Host()) host->Pause(milliseconds);
}

}  // namespace tc
