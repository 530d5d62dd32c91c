// Start-up services of the desktop programs: their resource scripts, the control style, the
// dialog font and the run of a program's application object.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/profile.h"
#include "ui/framework/dialog.h"
#include "ui/framework/resource_script.h"

namespace tc {

// Reads the scripts (Qt resource paths or files) into one set of resources; false with a message
// when one is missing or damaged.
bool LoadResourceScripts(CResourceScript& resources, const std::vector<std::string>& files, std::string* error);

// Three-dimensional control drawing: one bevelled style on every desktop.
void EnableThreeDimensionalControls();

// Makes the dialogs' font family available when the system does not offer it (a bare or offscreen
// display), from the distribution's font files.
void ProvideDialogFont();

// Runs a program's application object on the backend's host, with its conversion engine and the
// profile named after the program; `params` go to its InitInstance. The program's exit code.
template <class TApp, class TEngine, class... TParams>
int RunProgram(const CResourceScript& resources, IModalHost& host, const char* programName, TParams&&... params) {
  const UiContext ui{&resources, &host, programName};
  CIniProfile profile(CIniProfile::PathForProgram(programName));
  TEngine engine;
  TApp app(ui, profile, engine);
  app.InitInstance(std::forward<TParams>(params)...);
  return 0;
}

}  // namespace tc
