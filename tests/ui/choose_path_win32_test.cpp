// The Choose Path dialog on the Win32 backend: the system's drives and the parents of a folder,
// which stop at its drive's root.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/paths.h"
#include "tests/ui/support/choose_path_fixture.h"
#include "ui/framework/folder_listing.h"

namespace tc::test {
namespace {

// The system's drives, in the "[-c-]" form; the one holding the path is selected, and choosing
// a drive opens its current folder.
TEST_F(ChoosePath, TheSystemsDrivesAndTheOneHoldingThePathIsSelected) {
  const CWorkingFolder inGames(games);
  const std::string drive = std::string("[-") + static_cast<char>(std::tolower(games[0])) + "-]";
  CChoosePathDlg dlg(ForwardUi(), Flavour::Forward, nullptr);
  dlg.path = InFolder(games, "tracks");
  Run(dlg, [&](CDialog& d) {
    CComboBox drives = d.ComboBox(CChoosePathDlg::kDrives);
    ASSERT_GE(drives.FindStringExact(drive), 0);
    EXPECT_EQ(drives.FindStringExact("[-c-]") >= 0, true);
    EXPECT_EQ(drives.GetLBText(drives.GetCurSel()), drive);
    ASSERT_TRUE(d.SelectItem(CChoosePathDlg::kDrives, drive));
    EXPECT_EQ(Edit(d), games);
    d.Click(kIdCancel);
  });
}

TEST(FolderListing, ParentsStopAtTheDrivesRoot) {
  EXPECT_TRUE(FolderListEntries("no-such-relative-folder\\*.*").empty());
  const auto rootEntries = FolderListEntries("c:\\*.*");
  EXPECT_EQ(std::count(rootEntries.begin(), rootEntries.end(), "[..]"), 0);
  EXPECT_EQ(ParentFolder("c:\\games"), "c:\\");
  EXPECT_EQ(ParentFolder("c:\\games\\tracks"), "c:\\games");
  EXPECT_EQ(ParentFolder("tracks"), "tracks");
  EXPECT_EQ(WithoutTrailingSeparator("c:\\"), "c:\\");
  EXPECT_EQ(WithoutTrailingSeparator("c:\\games\\"), "c:\\games");
  EXPECT_EQ(DriveOfPath("D:\\games"), 'd');
}

}  // namespace
}  // namespace tc::test
