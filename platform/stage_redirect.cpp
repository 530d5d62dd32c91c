#include "platform/stage_redirect.h"

#include "platform/paths.h"
#include "platform/text.h"

namespace tc {

namespace {

struct Redirect {
  std::string realParent;  // with a trailing separator
  std::string realName;
  std::string stage;
};

// Per thread: batch runs on several threads each stage their own track.
thread_local Redirect active;

bool Below(const std::string& path, const std::string& folder) {
  return path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         (path.size() == folder.size() || IsSep(path[folder.size()]));
}

// The parent as resolved against the real folder's: on Windows the separators are kept as the
// caller gave them and a drive letter in either case, so both count alike there.
bool SameParent(const std::string& a, const std::string& b) {
  if (!kWindowsPaths) return a == b;
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(IsSep(a[i]) && IsSep(b[i])) && !EqualsNoCase(a.substr(i, 1), b.substr(i, 1))) return false;
  return true;
}

}  // namespace

void BeginStageRedirect(const std::string& realFolder, const std::string& stageFolder) {
  const std::string real = WithoutTrailingSep(realFolder);
  active = {FolderPart(real), LastComponent(real), WithoutTrailingSep(stageFolder)};
}

void EndStageRedirect() { active = {}; }

bool RedirectStagedComponent(const std::string& resolvedParent, const std::string& part, std::string& replacement) {
  if (active.stage.empty() || !SameParent(resolvedParent, active.realParent) || !EqualsNoCase(part, active.realName))
    return false;
  replacement = active.stage;
  return true;
}

bool IsStagedPath(const std::string& resolvedPath) {
  return !active.stage.empty() && Below(resolvedPath, active.stage);
}

std::string ShownPath(const std::string& resolvedPath) {
  if (!IsStagedPath(resolvedPath)) return resolvedPath;
  return active.realParent + active.realName + resolvedPath.substr(active.stage.size());
}

}  // namespace tc
