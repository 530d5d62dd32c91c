// What the dialogs' folder and drive listings show on this platform. A folder listing names each
// sub-folder as "[name]" and offers "[..]" below the root; a drive listing offers the places a
// user starts from, in the "[-x-]" form: "[-/-]" is the file-system root and "[-~-]" the home
// folder. Plain C++, so the rules can be tested without a display.
#pragma once

#include <string>
#include <vector>

namespace tc {

// The entries of an exclusive folder listing of `pathSpec` (a folder, a separator and a name
// pattern such as "*.*"), in the order of the folder search.
std::vector<std::string> FolderListEntries(const std::string& pathSpec);

// The drive entries: the root, and the home folder when there is one other than the root.
std::vector<std::string> DriveListEntries();

// The drive character ('/' or '~') of the drive that holds `path`.
char DriveOfPath(const std::string& path);

// The folder a drive opens at.
std::string DriveFolder(char drive);

// The parent of a folder by cutting at its last separator; the parent of "/x" is the root.
std::string ParentFolder(const std::string& folder);

// Removes one trailing separator, except from the root itself.
std::string WithoutTrailingSeparator(const std::string& path);

}  // namespace tc
