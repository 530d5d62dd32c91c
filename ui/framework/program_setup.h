// Start-up services of the desktop programs: their resource scripts, the control style and the
// dialog font.
#pragma once

#include <string>
#include <vector>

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

}  // namespace tc
