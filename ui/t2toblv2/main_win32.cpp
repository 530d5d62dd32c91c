// t2toblv2.exe: converts a Tarrock 2 track folder into a Belvane track, with the Win32 dialogs.
#include "ui/framework/win32_window.h"
// After <windows.h> and its #undefs, so the dialog layer's members keep their names.
#include "ui/framework/modal_host.h"
#include "ui/framework/program_setup.h"
#include "ui/t2toblv2/convert_app.h"
#include "ui/t2toblv2/forward_engine.h"

int main() {
  tc::EnableThreeDimensionalControls();
  tc::CResourceScript resources;
  std::string error;
  if (!tc::LoadResourceScripts(resources, tc::t2toblv2::ResourceScripts(), &error)) {
    MessageBoxW(nullptr, tc::ToWide(error).c_str(), tc::ToWide(tc::t2toblv2::kProgramName).c_str(),
                MB_OK | MB_ICONERROR);
    return 1;
  }
  tc::CWin32ModalHost host;
  return tc::RunProgram<tc::t2toblv2::CConvertApp, tc::t2toblv2::CForwardEngine>(resources, host,
                                                                                 tc::t2toblv2::kProgramName);
}
