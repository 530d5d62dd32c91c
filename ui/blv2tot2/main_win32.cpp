// BLV2TOT2.exe: converts a Belvane track folder into a Tarrock 2 track, with the Win32 dialogs.
#include "ui/framework/win32_window.h"
// After <windows.h> and its #undefs, so the dialog layer's members keep their names.
#include "platform/system.h"
#include "ui/blv2tot2/convert_app.h"
#include "ui/blv2tot2/reverse_engine.h"
#include "ui/framework/modal_host.h"
#include "ui/framework/program_setup.h"

int main(int argc, char** argv) {
  tc::EnableThreeDimensionalControls();
  tc::CResourceScript resources;
  std::string error;
  if (!tc::LoadResourceScripts(resources, tc::blv2tot2::ResourceScripts(), &error)) {
    MessageBoxW(nullptr, tc::ToWide(error).c_str(), tc::ToWide(tc::blv2tot2::kProgramName).c_str(),
                MB_OK | MB_ICONERROR);
    return 1;
  }
  // The wide command line, as UTF-8, without the program's name.
  std::vector<std::string> params = tc::ConsoleArguments(argc, argv);
  if (!params.empty()) params.erase(params.begin());
  tc::CWin32ModalHost host;
  return tc::RunProgram<tc::blv2tot2::CConvertApp, tc::blv2tot2::CReverseEngine>(resources, host,
                                                                                 tc::blv2tot2::kProgramName, params);
}
