// ui_screenshots <folder>: shows every dialog of both programs in a real window and saves what
// the screen shows of it as <folder>/<name>.png. scripts/screenshots runs it under Xvfb.
#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cstdio>

#include "ui/framework/dialog.h"
#include "ui/framework/dialog_window.h"
#include "ui/framework/program_setup.h"
#include "ui/tools/dialog_gallery.h"

namespace {

void WaitUntilDrawn(QWidget* window) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 3000 && !(window->windowHandle() && window->windowHandle()->isExposed()))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  // A few more rounds for the paint that follows the exposure.
  const qint64 exposed = timer.elapsed();
  while (timer.elapsed() < exposed + 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: ui_screenshots <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  tc::ProvideDialogFont();
  tc::EnableThreeDimensionalControls();
  return tc::SaveGalleryScreenshots(folder, "", [](tc::CDialog& dialog, const std::string& path) {
    QWidget* window = dialog.Window();
    window->move(40, 40);
    window->show();
    WaitUntilDrawn(window);
    const QPixmap picture = window->screen()->grabWindow(window->winId());
    const bool saved = !picture.isNull() && picture.save(tc::ToQt(path));
    window->hide();
    return saved;
  });
}
