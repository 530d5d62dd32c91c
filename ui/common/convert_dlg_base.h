// What the main dialogs of both programs share: the program icon, the About entry of the window
// menu and the About box.
#pragma once

#include <string>
#include <string_view>

#include "ui/framework/dialog.h"

namespace tc {

// A built-in folder written with the games' "\" between folders, with this platform's separator.
std::string NativePath(std::string_view gamePath);

inline constexpr int kMainTemplate = 102;
inline constexpr int kProgramIcon = 128;
inline constexpr int kAboutMenuText = 101;  // string: the window menu's About entry
inline constexpr int kAboutCommand = 0x0010;

class CConvertDlgBase : public CDialog {
 protected:
  CConvertDlgBase(const UiContext& ui, int aboutButtonId);
  bool OnInitDialog() override;
  // Commands 16 to 31 are the About entry; the others get the standard handling.
  void OnSysCommand(int command) override;
  void OnAbout();
};

}  // namespace tc
