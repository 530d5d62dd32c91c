/*
 * Runs dialogs and message boxes in Qt's modal loops and keeps a stack of the running dialogs, so
 * a box without an owner attaches to the innermost one.
 */
#include "ui/framework/modal_host.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QThread>
#include <algorithm>

#include "ui/framework/dialog.h"
#include "ui/framework/dialog_window.h"

namespace tc {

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
  if (!owner && !running_.empty()) owner = running_.back();
  QMessageBox box(QMessageBox::NoIcon, ToQt(caption), ToQt(text), QMessageBox::Ok, owner ? owner->Window() : nullptr);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void CQtModalHost::Beep() { QApplication::beep(); }

void CQtModalHost::Pause(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (true) {
    KeepPainted();
    const qint64 remaining = milliseconds - timer.elapsed();
    if (remaining <= 0) break;
    // Sleeps at most 20 ms between repaints: with 50 ms left the sleeps are about 20, 20 and 10.
    QThread::msleep(static_cast<unsigned long>(std::min<qint64>(20, remaining)));
  }
}

}  // namespace tc
