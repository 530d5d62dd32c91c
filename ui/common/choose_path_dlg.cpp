/*
 * Lets the user browse to a folder by drive and sub-folder. The member path is the shared state: a
 * selection changes it, ListFolder refills the folder list from it, and UpdateFound shows it in
 * the edit box and looks for the pattern there.
 */
#include "ui/common/choose_path_dlg.h"

#include <cctype>

#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "ui/framework/folder_listing.h"

namespace tc {

CChoosePathDlg::CChoosePathDlg(const UiContext& ui, Flavour flavour, CDialog* parent)
    : CDialog(ui, kTemplate, parent), flavour_(flavour) {
  OnSelChange(kDrives, [this] { OnDriveSelected(); });
  OnSelChange(kFolders, [this] { OnFolderSelected(); });
}

bool CChoosePathDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!prompt.empty()) SetWindowText(prompt);
  // An empty or missing starting folder falls back to the current one, so there is something to
  // list.
  if (path.empty() || !PathExists(path)) path = CurrentFolder();
  path = WithoutTrailingSeparator(path);
  ListFolder();
  DirListDrives(kDrives);
  ComboBox(kDrives).SelectString(Format("[-%c-]", std::tolower(static_cast<unsigned char>(DriveOfPath(path)))));
  UpdateFound();
  return true;
}

void CChoosePathDlg::ListFolder() {
  const std::string folder = flavour_ == Flavour::Forward ? ShortPathName(path) : path;
  DirList(kFolders, WithTrailingSep(folder) + "*.*");
  UpdateFound();
}

void CChoosePathDlg::OnDriveSelected() {
  CComboBox drives = ComboBox(kDrives);
  const std::string entry = drives.GetLBText(drives.GetCurSel());
  // A drive entry looks like "[-c-]", so index 2 is the letter; a shorter text has none.
  if (entry.size() < 3) return;
  const char drive = static_cast<char>(std::tolower(static_cast<unsigned char>(entry[2])));
  path = WithoutTrailingSeparator(DriveFolder(drive));
  ListFolder();
}

void CChoosePathDlg::OnFolderSelected() {
  CListBox folders = ListBox(kFolders);
  const std::string entry = folders.GetText(folders.GetCurSel());
  if (entry.size() < 2) return;
  // The brackets are cut off: "[tracks]" has 8 characters, and substr(1, 6) leaves "tracks".
  const std::string name = entry.substr(1, entry.size() - 2);
  if (name == "..")
    path = ParentFolder(path);
  else
    path = WithTrailingSep(path) + name;  // the root is not given a second separator
  ListFolder();
}

void CChoosePathDlg::UpdateFound() {
  SetItemText(kPathEdit, path);
  if (pattern.empty()) return;
  bool found = false;
  // A folder whose name matches the pattern does not count as found.
  for (const FoundFile& f : FindFiles(path, pattern)) found = found || !f.isFolder;
  SetItemText(kFoundText, found ? foundText : std::string());
}

// A typed path is returned as typed, without checks, and whole: cutting it to the 259 characters
// of a fixed buffer could make it name another folder that exists.
void CChoosePathDlg::OnOK() {
  EndDialog(kIdOk);
  // The edit box still exists after EndDialog, because DoModal destroys the window only later.
  path = GetItemText(kPathEdit);
}

}  // namespace tc
