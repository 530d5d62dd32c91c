// Start-up services on Windows: the resource scripts are built into the program as RCDATA
// resources, named after their files ("choose_path.dlg" is CHOOSE_PATH_DLG), and the common
// controls are registered for the progress bar.
#include "ui/framework/win32_window.h"
// After <windows.h> and its #undefs.
#include <cctype>

#include "platform/paths.h"
#include "ui/framework/program_setup.h"

namespace tc {

namespace {

std::string ResourceName(const std::string& script) {
  std::string name = LastComponent(script);
  for (char& c : name) c = c == '.' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

bool LoadResourceScripts(CResourceScript& resources, const std::vector<std::string>& files, std::string* error) {
  for (const std::string& file : files) {
    const std::wstring name = ToWide(ResourceName(file));
    HRSRC found = FindResourceW(nullptr, name.c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) {
      if (error) *error = "Cannot read the resource script " + file;
      return false;
    }
    const std::string_view text(static_cast<const char*>(bytes), SizeofResource(nullptr, found));
    if (!resources.Parse(text, file, error)) return false;
  }
  return true;
}

void EnableThreeDimensionalControls() {
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
}

// The system's dialog font is always there.
void ProvideDialogFont() {}

}  // namespace tc
