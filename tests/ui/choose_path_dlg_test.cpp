// The Choose Path dialog: listing, clicks, drives, the confirmation text and the returned path.
#include "ui/common/choose_path_dlg.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

#ifndef _WIN32
#include <QListWidget>
#include <QTest>
#endif

#include "platform/fs.h"
#include "platform/paths.h"
#include "tests/ui/support/scripted_host.h"
#include "ui/framework/folder_listing.h"

namespace tc::test {
namespace {

std::vector<std::string> Entries(CDialog& d) {
  std::vector<std::string> entries;
  const CListBox list = d.ListBox(CChoosePathDlg::kFolders);
  for (int i = 0; i < list.GetCount(); ++i) entries.push_back(list.GetText(i));
  return entries;
}

std::string Edit(CDialog& d) { return d.GetItemText(CChoosePathDlg::kPathEdit); }
std::string Found(CDialog& d) { return d.GetItemText(CChoosePathDlg::kFoundText); }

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

TEST_F(ChoosePath, ListsSubFoldersInBracketsWithTheParentEntryAndThePromptAsCaption) {
  CChoosePathDlg dlg(ForwardUi(), Flavour::Forward, nullptr);
  dlg.prompt = "Give directory of BLV2";
  dlg.path = games;
  Run(dlg, [&](CDialog& d) {
    EXPECT_EQ(d.GetWindowText(), "Give directory of BLV2");
    // Files are not listed, nor on this platform hidden folders; the list is sorted.
#ifdef _WIN32
    EXPECT_EQ(Entries(d), (std::vector<std::string>{"[..]", "[.config]", "[corbel]", "[tracks]"}));
#else
    EXPECT_EQ(Entries(d), (std::vector<std::string>{"[..]", "[corbel]", "[tracks]"}));
#endif
    EXPECT_EQ(Edit(d), games);
    d.Click(kIdCancel);
  });

  dlg.prompt.clear();
  Run(dlg, [&](CDialog& d) {
    EXPECT_EQ(d.GetWindowText(), "Choose Path");
    d.Click(kIdCancel);
  });
}

TEST_F(ChoosePath, StartPathIsShownWithoutItsTrailingSeparatorAndTheRootStaysTheRoot) {
  CChoosePathDlg dlg(ReverseUi(), Flavour::Reverse, nullptr);
  dlg.path = games + "/";
  Run(dlg, [&](CDialog& d) {
    EXPECT_EQ(Edit(d), games);
    d.Click(kIdCancel);
  });
  const std::string root = games.substr(0, RootLength(games));
  dlg.path = root;
  Run(dlg, [&](CDialog& d) {
    EXPECT_EQ(Edit(d), root);
    const auto entries = Entries(d);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "[..]"), 0);
    d.Click(kIdCancel);
  });
}

TEST_F(ChoosePath, AMissingOrEmptyStartPathOpensAtTheWorkingFolder) {
  for (const std::string& start : {disk / "no/such/folder", std::string()}) {
    SCOPED_TRACE(start);
    CChoosePathDlg dlg(ForwardUi(), Flavour::Forward, nullptr);
    dlg.path = start;
    Run(dlg, [&](CDialog& d) {
      EXPECT_EQ(Edit(d), CurrentFolder());
      d.Click(kIdCancel);
    });
  }
}

TEST_F(ChoosePath, ParentAndFolderClicksWalkTheTree) {
  CChoosePathDlg dlg(ForwardUi(), Flavour::Forward, nullptr);
  dlg.path = games + "/tracks";
  const int result = Run(dlg, [&](CDialog& d) {
    EXPECT_EQ(Entries(d), (std::vector<std::string>{"[..]", "[corbel]", "[empty.lp]", "[Fenby]"}));
    ASSERT_TRUE(d.SelectItem(CChoosePathDlg::kFolders, "[..]"));
    EXPECT_EQ(Edit(d), games);
    ASSERT_TRUE(d.SelectItem(CChoosePathDlg::kFolders, "[corbel]"));
    EXPECT_EQ(Edit(d), InFolder(games, "corbel"));
    EXPECT_EQ(Entries(d), (std::vector<std::string>{"[..]"}));
    d.Click(kIdOk);
  });
  EXPECT_EQ(result, kIdOk);
  EXPECT_EQ(dlg.path, InFolder(games, "corbel"));
}

#ifndef _WIN32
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

#endif

TEST_F(ChoosePath, ParentOfAFolderBelowTheRootIsTheRoot) {
  const std::size_t rootLength = RootLength(games);
  const std::string root = games.substr(0, rootLength);
  const std::string top = games.substr(0, games.find_first_of("\\/", rootLength));
  CChoosePathDlg dlg(ForwardUi(), Flavour::Forward, nullptr);
  dlg.path = top;
  Run(dlg, [&](CDialog& d) {
    ASSERT_TRUE(d.SelectItem(CChoosePathDlg::kFolders, "[..]"));
    EXPECT_EQ(Edit(d), root);
    ASSERT_TRUE(d.SelectItem(CChoosePathDlg::kFolders, "[" + LastComponent(top) + "]"));
    EXPECT_EQ(Edit(d), top);  // no doubled separator
    d.Click(kIdCancel);
  });
}

TEST_F(ChoosePath, FoundTextAppearsForAMatchingFileAndDisappearsElsewhere) {
  CChoosePathDlg dlg(ForwardUi(), Flavour::Forward, nullptr);
  dlg.path = games + "/tracks";
  dlg.pattern = "*.lp";
  dlg.foundText = "Track directory found";
  Run(dlg, [&](CDialog& d) {
    EXPECT_EQ(Found(d), "");  // only a folder named like a match
    ASSERT_TRUE(d.SelectItem(CChoosePathDlg::kFolders, "[corbel]"));
    EXPECT_EQ(Found(d), "Track directory found");  // RACE.LP, matched without regard to case
    ASSERT_TRUE(d.SelectItem(CChoosePathDlg::kFolders, "[..]"));
    EXPECT_EQ(Found(d), "");
    d.Click(kIdCancel);
  });

  dlg.path = games;
  dlg.pattern = "belvane.exe";
  dlg.foundText = "Belvane Directory Found";
  Run(dlg, [&](CDialog& d) {
    EXPECT_EQ(Found(d), "Belvane Directory Found");
    d.Click(kIdCancel);
  });

  dlg.pattern.clear();
  Run(dlg, [&](CDialog& d) {
    EXPECT_EQ(Found(d), "");
    d.Click(kIdCancel);
  });
}

TEST_F(ChoosePath, OkReturnsTheTypedPathAsTypedAndCancelReportsCancel) {
  const std::string typed = disk / "does/not/exist";
  const std::string longPath = "/" + std::string(300, 'x') + "/tracks";
  for (const std::string& path : {typed, longPath}) {
    CChoosePathDlg dlg(ForwardUi(), Flavour::Forward, nullptr);
    dlg.path = games;
    const int result = Run(dlg, [&](CDialog& d) {
      d.TypeText(CChoosePathDlg::kPathEdit, path);
      d.Click(kIdOk);
    });
    EXPECT_EQ(result, kIdOk);
    EXPECT_EQ(dlg.path, path);  // whole, not cut to a fixed buffer
  }

  CChoosePathDlg dlg(ForwardUi(), Flavour::Forward, nullptr);
  dlg.path = games;
  EXPECT_EQ(Run(dlg, Press(kIdCancel)), kIdCancel);
}

#ifdef _WIN32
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
#else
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

#endif

}  // namespace
}  // namespace tc::test
