// The Choose Path dialog's tests: a folder of games to walk, and the dialog's list, edit and
// confirmation text as a test reads them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/ui/support/scripted_host.h"
#include "ui/common/choose_path_dlg.h"

namespace tc::test {

inline std::vector<std::string> Entries(CDialog& d) {
  std::vector<std::string> entries;
  const CListBox list = d.ListBox(CChoosePathDlg::kFolders);
  for (int i = 0; i < list.GetCount(); ++i) entries.push_back(list.GetText(i));
  return entries;
}

inline std::string Edit(CDialog& d) { return d.GetItemText(CChoosePathDlg::kPathEdit); }
inline std::string Found(CDialog& d) { return d.GetItemText(CChoosePathDlg::kFoundText); }

class ChoosePath : public CDialogTest {
 protected:
  ChoosePath() : games(disk / "games") {
    WriteTestFile(games + "/tracks/corbel/RACE.LP", "line");
    WriteTestFile(games + "/tracks/Fenby/fenby.txt", "text");
    WriteTestFile(games + "/corbel/corbel.dat", "x");
    WriteTestFile(games + "/.config/settings", "x");
    std::filesystem::create_directories(games + "/tracks/empty.lp");  // a folder, not a file
    WriteTestFile(games + "/Belvane.EXE", "exe");
    WriteTestFile(games + "/readme.txt", "x");
  }

  // Runs the dialog once: `path` on entry, the answer drives it.
  int Run(CChoosePathDlg& dlg, std::function<void(CDialog&)> answer) {
    host.Expect(std::move(answer));
    return dlg.DoModal();
  }

  std::string games;
};

}  // namespace tc::test
