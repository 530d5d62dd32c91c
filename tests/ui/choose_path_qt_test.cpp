// The Choose Path dialog on the Linux (Qt) backend: the list's own mouse and key notifications,
// and the drives of a system without drive letters (the root and the home folder).
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>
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

// The list's own notifications: a mouse click (reported when the button is released, so the list
// may be refilled) and a key press (reported once the key has been handled).
TEST_F(ChoosePath, MouseClicksAndKeysOnTheListWalkTheTree) {
  CChoosePathDlg dlg(ForwardUi(), Flavour::Forward, nullptr);
  dlg.path = games;
  Run(dlg, [&](CDialog& d) {
    d.Window()->show();
    auto* list = d.Window()->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->item(2)->text(), "[tracks]");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(Edit(d), games + "/tracks");
    EXPECT_EQ(Entries(d).front(), "[..]");

    list->setFocus();
    list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    QTest::keyClick(list, Qt::Key_Space);  // selects "[..]"
    QCoreApplication::processEvents();
    EXPECT_EQ(Edit(d), games);
    d.Window()->hide();
    d.Click(kIdCancel);
  });
}

class ChoosePathDrives : public ChoosePath {
 protected:
  ChoosePathDrives() {
    if (const char* h = std::getenv("HOME")) savedHome_ = h;
    home = disk / "home";
    std::filesystem::create_directories(home + "/racing");
    ::setenv("HOME", home.c_str(), 1);
  }
  ~ChoosePathDrives() override { ::setenv("HOME", savedHome_.c_str(), 1); }
  std::string home;

 private:
  std::string savedHome_;
};

TEST_F(ChoosePathDrives, RootAndHomeAreTheDrivesAndTheOneHoldingThePathIsSelected) {
  CChoosePathDlg dlg(ForwardUi(), Flavour::Forward, nullptr);
  dlg.path = home + "/racing";
  Run(dlg, [&](CDialog& d) {
    CComboBox drives = d.ComboBox(CChoosePathDlg::kDrives);
    ASSERT_EQ(drives.GetCount(), 2);
    EXPECT_EQ(drives.GetLBText(0), "[-/-]");
    EXPECT_EQ(drives.GetLBText(1), "[-~-]");
    EXPECT_EQ(drives.GetCurSel(), 1);

    ASSERT_TRUE(d.SelectItem(CChoosePathDlg::kDrives, "[-/-]"));
    EXPECT_EQ(Edit(d), "/");
    ASSERT_TRUE(d.SelectItem(CChoosePathDlg::kDrives, "[-~-]"));
    EXPECT_EQ(Edit(d), home);
    EXPECT_EQ(Entries(d), (std::vector<std::string>{"[..]", "[racing]"}));
    d.Click(kIdCancel);
  });

  dlg.path = games;
  Run(dlg, [&](CDialog& d) {
    EXPECT_EQ(d.ComboBox(CChoosePathDlg::kDrives).GetCurSel(), 0);
    d.Click(kIdCancel);
  });
}

TEST(FolderListing, AFolderWithoutASeparatorHasNoParentEntry) {
  EXPECT_TRUE(FolderListEntries("no-such-relative-folder/*.*").empty());
  EXPECT_EQ(FolderListEntries("/no/such/folder/*.*"), (std::vector<std::string>{"[..]"}));
  EXPECT_EQ(ParentFolder("tracks"), "tracks");
  EXPECT_EQ(ParentFolder("/a/b"), "/a");
  EXPECT_EQ(WithoutTrailingSeparator("/"), "/");
  EXPECT_EQ(WithoutTrailingSeparator("/a/"), "/a");
}

}  // namespace
}  // namespace tc::test
