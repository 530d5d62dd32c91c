// ui_screenshots <folder>: shows every dialog of both programs in a real window and saves what
// the screen shows of it as <folder>/<name>.png. scripts/screenshots runs it under Xvfb.
#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cstdio>

#include "platform/fs.h"
#include "platform/paths.h"
#include "ui/blv2tot2/convert_app.h"
#include "ui/framework/dialog.h"
#include "ui/framework/dialog_window.h"
#include "ui/framework/program_setup.h"
#include "ui/t2toblv2/convert_app.h"
#include "ui/tools/dialog_gallery.h"

namespace {

// Removes a folder of our own with everything below it.
void RemoveTree(const std::string& folder) {
  for (const tc::FoundFile& f : tc::FindFiles(folder, "*")) {
    const std::string path = tc::WithTrailingSep(folder) + f.name;
    if (f.isFolder)
      RemoveTree(path);
    else
      tc::DeleteFile(path);
  }
  tc::RemoveFolder(folder);
}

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
  tc::CResourceScript forward, reverse;
  std::string error;
  if (!tc::LoadResourceScripts(forward, tc::t2toblv2::ResourceScripts(), &error) ||
      !tc::LoadResourceScripts(reverse, tc::blv2tot2::ResourceScripts(), &error)) {
    std::fprintf(stderr, "ui_screenshots: %s\n", error.c_str());
    return 1;
  }
  const std::string work = tc::MakeTempFolder("screens");
  int failed = 0;
  const int shown = tc::ShowDialogGallery(forward, reverse, work, [&](tc::CDialog& dialog, const std::string& name) {
    QWidget* window = dialog.Window();
    window->move(40, 40);
    window->show();
    WaitUntilDrawn(window);
    const QPixmap picture = window->screen()->grabWindow(window->winId());
    const std::string path = tc::WithTrailingSep(folder) + name + ".png";
    if (picture.isNull() || !picture.save(tc::ToQt(path))) {
      std::fprintf(stderr, "ui_screenshots: could not write %s\n", path.c_str());
      ++failed;
    } else {
      std::printf("%s\n", path.c_str());
    }
    window->hide();
  });
  RemoveTree(work);
  return failed == 0 && shown > 0 ? 0 : 1;
}
