// BLV2TOT2: converts a Belvane track folder into a Tarrock 2 track.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "ui/blv2tot2/convert_app.h"
#include "ui/blv2tot2/reverse_engine.h"
#include "ui/framework/dialog_window.h"
#include "ui/framework/modal_host.h"
#include "ui/framework/program_setup.h"

int main(int argc, char** argv) {
  // Qt keeps argc by reference and shortens it, so the loop below that collects the parameters
  // sees only what Qt left.
  QApplication application(argc, argv);  // takes the toolkit's own options off the command line
  tc::ProvideDialogFont();
  tc::CResourceScript resources;
  std::string error;
  // A failure is told twice, on stderr and in a message box, and ends the program before any
  // dialog exists. The box needs the QApplication made above.
  if (!tc::LoadResourceScripts(resources, tc::blv2tot2::ResourceScripts(), &error)) {
    std::fprintf(stderr, "%s: %s\n", tc::blv2tot2::kProgramName, error.c_str());
    QMessageBox::critical(nullptr, tc::blv2tot2::kProgramName, tc::ToQt(error));
    return 1;
  }
  application.setWindowIcon(QIcon(tc::ToQt(resources.IconFile(128))));
  std::vector<std::string> params;
  // Starts at 1, since ParseCommandLine expects the parameters without the program's name.
  for (int i = 1; i < argc; ++i) params.emplace_back(argv[i]);
  tc::CQtModalHost host;
  return tc::RunProgram<tc::blv2tot2::CConvertApp, tc::blv2tot2::CReverseEngine>(resources, host,
                                                                                 tc::blv2tot2::kProgramName, params);
}
