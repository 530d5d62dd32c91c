#include "ui/framework/worker_run.h"

#include <algorithm>
#include <future>

#include "ui/framework/dialog.h"
#include "ui/framework/modal_host.h"

namespace tc {

CWorkerRun::CWorkerRun(CDialog& dialog, int statusId, int barId)
    : dialog_(dialog), statusId_(statusId), barId_(barId) {}

CWorkerRun::~CWorkerRun() {
  if (thread_.joinable()) thread_.join();
}

bool CWorkerRun::Run(std::function<bool()> job) {
  IModalHost* host = dialog_.Host();
  if (!host || thread_.joinable()) return false;
  // The worker's view of the bar starts from what the dialog shows.
  const CProgressCtrl bar = dialog_.ProgressBar(barId_);
  shown_.barVisible = dialog_.IsItemVisible(barId_);
  shown_.lower = bar.GetLower();
  shown_.upper = bar.GetUpper();
  shown_.position = bar.GetPos();
  job_ = std::move(job);
  host->RunWorkerLoop(*this);
  if (thread_.joinable()) thread_.join();  // the worker has finished: this does not wait
  Perform();                               // what it posted last
  return result_;
}

void CWorkerRun::Start(std::function<void()> wake) {
  if (thread_.joinable()) return;
  wake_ = std::move(wake);
  thread_ = std::thread([this] {
    bool result = false;
    try {
      result = job_();
    } catch (...) {
      result = false;  // the runs catch their own failures; anything else ends this one
    }
    result_ = result;
    finished_ = true;
    wake_();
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
