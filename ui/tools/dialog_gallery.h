// Every dialog of both programs once, each in a typical state, handed to a capture function
// while it runs: the screenshot tool grabs them from the screen, a test renders them to files.
#pragma once

#include <functional>
#include <string>

#include "ui/framework/dialog.h"
#include "ui/framework/resource_script.h"

namespace tc {

using GalleryCapture = std::function<void(CDialog& dialog, const std::string& name)>;

// workFolder: an empty folder of our own for the sample folders the Choose Path dialog shows and
// for a profile; the user's settings are never touched. Returns the number of dialogs captured.
int ShowDialogGallery(const CResourceScript& forwardResources, const CResourceScript& reverseResources,
                      const std::string& workFolder, const GalleryCapture& capture);

// Shows the dialog, saves what it draws as the PNG file `path` and hides it again; false when
// nothing could be saved.
using GalleryShot = std::function<bool(CDialog& dialog, const std::string& path)>;

// The screenshot tool of a backend: both programs' scripts loaded, every dialog of the gallery
// saved as <folder>/<prefix><name>.png (each path printed, each failure told), in a work folder of
// its own that is removed afterwards. The tool's exit code: 0 once every dialog has been saved.
int SaveGalleryScreenshots(const std::string& folder, const std::string& prefix, const GalleryShot& shoot);

}  // namespace tc
