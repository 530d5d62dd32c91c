// t2toblv2: converts a Tarrock 2 track folder into a Belvane track.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "ui/framework/dialog_window.h"
#include "ui/framework/modal_host.h"
#include "ui/framework/program_setup.h"
#include "ui/t2toblv2/convert_app.h"
#include "ui/t2toblv2/forward_engine.h"

// Starts the program with the Qt dialogs: the application object is made first because Qt's fonts,
// icons and message boxes depend on it, then the resource scripts are loaded, and RunProgram's
// result becomes the exit code.
int main(int argc, char** argv) {
  QApplication application(argc, argv);
  tc::ProvideDialogFont();
  tc::CResourceScript resources;
  std::string error;
  // A failed load ends here with code 1, reported on stderr as well as in a box.
  if (!tc::LoadResourceScripts(resources, tc::t2toblv2::ResourceScripts(), &error)) {
    std::fprintf(stderr, "%s: %s\n", tc::t2toblv2::kProgramName, error.c_str());
    QMessageBox::critical(nullptr, tc::t2toblv2::kProgramName, tc::ToQt(error));
    return 1;
  }
  application.setWindowIcon(QIcon(tc::ToQt(resources.IconFile(128))));
  tc::CQtModalHost host;
  return tc::RunProgram<tc::t2toblv2::CConvertApp, tc::t2toblv2::CForwardEngine>(resources, host,
                                                                                 tc::t2toblv2::kProgramName);
}
