// While a run stages its outputs, every path into its target track folder is redirected to the
// hidden staging folder beside it, so the converters and their messages keep naming the real
// paths. The redirect belongs to the thread that runs the conversion (one run per thread).
#pragma once

#include <string>

namespace tc {

// realFolder: the target track folder as resolved (no trailing separator); stageFolder: where
// its outputs go until the run commits.
void BeginStageRedirect(const std::string& realFolder, const std::string& stageFolder);
void EndStageRedirect();

// Used while a path is resolved: true when resolvedParent + part names the real folder (its
// last component without regard to case); replacement is then the staging folder.
bool RedirectStagedComponent(const std::string& resolvedParent, const std::string& part, std::string& replacement);

// True when a resolved path lies in the staging folder of this thread's run.
bool IsStagedPath(const std::string& resolvedPath);
// A resolved path as the user knows it: the staging folder shown as the real one.
std::string ShownPath(const std::string& resolvedPath);

}  // namespace tc
