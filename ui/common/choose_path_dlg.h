// The folder browser with which both programs ask for the source track folder and the target
// game folder: it lists the sub-folders of the current folder and the drives, follows single
// clicks, takes a typed path, and confirms a folder that holds a file matching `pattern`.
#pragma once

#include <string>

#include "formats/flavour.h"
#include "ui/framework/dialog.h"

namespace tc {

class CChoosePathDlg : public CDialog {
 public:
  enum { kTemplate = 103, kFolders = 1001, kDrives = 1002, kPathEdit = 1003, kFoundText = 1006 };

  // The forward program lists a folder through its short name; the reverse program as given.
  CChoosePathDlg(const UiContext& ui, Flavour flavour, CDialog* parent);

  std::string prompt;     // the caption; empty: the template's "Choose Path"
  std::string pattern;    // a file name or wildcard; empty: no confirmation text
  std::string foundText;  // shown while the current folder holds a match
  std::string path;       // the starting folder on entry, the chosen folder after OK

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void ListFolder();
  void UpdateFound();
  void OnDriveSelected();
  void OnFolderSelected();

  Flavour flavour_;
};

}  // namespace tc
