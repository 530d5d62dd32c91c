#include "ui/framework/modal_host.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <memory>

#include "ui/framework/dialog.h"
#include "ui/framework/dialog_window.h"
#include "ui/framework/worker_run.h"

namespace tc {

namespace {

// How often the dialog thread shows a run's progress: about 30 times a second.
constexpr int kRefreshMilliseconds = 33;

// What a wake from the worker finds on the dialog thread; emptied when the loop has ended, so a
// late wake finds nothing to do.
struct WakeTarget {
  CWorkerRun* run = nullptr;
  QEventLoop* loop = nullptr;
};

}  // namespace

CDialog* CQtModalHost::Owner(CDialog* owner) const {
  if (!owner && !running_.empty()) owner = running_.back();
  return owner;
}

int CQtModalHost::RunModal(CDialog& dialog) {
  auto* window = static_cast<QDialog*>(dialog.Window());
  if (!window) return -1;
  running_.push_back(&dialog);
  const int result = window->exec();
  running_.pop_back();
  // A dialog that ended itself reports its own result; otherwise the value from exec stands.
  return dialog.IsEnded() ? dialog.Result() : result;
}

void CQtModalHost::MessageBox(const std::string& text, const std::string& caption, CDialog* owner) {
  owner = Owner(owner);
  QMessageBox box(QMessageBox::NoIcon, ToQt(caption), ToQt(text), QMessageBox::Ok, owner ? owner->Window() : nullptr);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

bool CQtModalHost::AskYesNo(const std::string& text, const std::string& caption, CDialog* owner) {
  owner = Owner(owner);
  QMessageBox box(QMessageBox::Question, ToQt(caption), ToQt(text), QMessageBox::Yes | QMessageBox::No,
                  owner ? owner->Window() : nullptr);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void CQtModalHost::Beep() { QApplication::beep(); }

void CQtModalHost::Pause(int milliseconds) {
  if (milliseconds > 0) QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void CQtModalHost::RunWorkerLoop(CWorkerRun& run) {
  QEventLoop loop;
  const auto target = std::make_shared<WakeTarget>(WakeTarget{&run, &loop});
  const auto check = [target] {
    if (!target->run) return;
    target->run->Perform();
    if (target->run->Finished()) target->loop->quit();
  };
  QTimer refresh;
  QObject::connect(&refresh, &QTimer::timeout, [target] {
    if (!target->run) return;
    target->run->Refresh();
    if (target->run->Finished()) target->loop->quit();
  });
  refresh.start(kRefreshMilliseconds);
  // The application object outlives every worker, so a wake can always be queued to it.
  run.Start([check] { QMetaObject::invokeMethod(QCoreApplication::instance(), check, Qt::QueuedConnection); });
  if (!run.Finished()) loop.exec();
  target->run = nullptr;
}

}  // namespace tc
