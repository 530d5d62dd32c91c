// The Choose Path dialog: listing, clicks, drives, the confirmation text and the returned path.
#include "ui/common/choose_path_dlg.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/fs.h"
#include "platform/paths.h"
#include "tests/ui/support/choose_path_fixture.h"
#include "ui/framework/folder_listing.h"

namespace tc::test {
namespace {
// Runs the dialog modally under scripts that play the user, and checks what it shows and what it
// returns. Each test fills in the dialog's public fields, then hands Run a lambda that clicks
// entries or types while the dialog is open and ends with OK or Cancel. Folder clicks change the
// edit text, and with it the list and the confirmation text, so the scripts read these back after
// each step. The chosen path is read from the dialog object once Run has returned OK.
TEST_F(ChoosePath, ListsSubFoldersInBracketsWithTheParentEntryAndThePromptAsCaption) {
  CChoosePathDlg dlg(ForwardUi(), Flavour::Forward, nullptr);
  dlg.prompt = "Give directory of BLV2";
  dlg.path = games;
  Run(dlg, [&](CDialog& d) {
    EXPECT_EQ(d.GetWindowText(), "Give directory of BLV2");
    // Files are not listed, nor hidden folders where a leading dot hides them; the list is sorted.
    const std::vector<std::string> listed = kWindowsPaths
                                                ? std::vector<std::string>{"[..]", "[.config]", "[corbel]", "[tracks]"}
                                                : std::vector<std::string>{"[..]", "[corbel]", "[tracks]"};
    EXPECT_EQ(Entries(d), listed);
    EXPECT_EQ(Edit(d), games);
    d.Click(kIdCancel);
  });

  // The same object runs again, now with no prompt, so the caption falls back to the default one.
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
  // The root ends in a separator of its own, which must survive the stripping, and it has no
  // parent to offer in the list.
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
    // Files are left out, so "[empty.lp]" is a folder despite its name. "[Fenby]" comes last
    // because case is ignored; a plain byte order would put it before "[corbel]".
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

TEST_F(ChoosePath, ParentOfAFolderBelowTheRootIsTheRoot) {
  const std::size_t rootLength = RootLength(games);
  const std::string root = games.substr(0, rootLength);
  // Cuts the path after its first folder: "/tmp/x/games" with a root length of 1 has its next
  // separator at 4, which gives "/tmp". If games lies directly below the root, nothing is found
  // and the whole path is kept.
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

  // A pattern without wildcards looks for one named file. The fields changed between runs take
  // effect at the next Run.
  dlg.path = games;
  dlg.pattern = "belvane.exe";
  dlg.foundText = "Belvane Directory Found";
  Run(dlg, [&](CDialog& d) {
    EXPECT_EQ(Found(d), "Belvane Directory Found");
    d.Click(kIdCancel);
  });

  // The confirmation text is still set here, so the empty pattern alone must keep it hidden.
  dlg.pattern.clear();
  Run(dlg, [&](CDialog& d) {
    EXPECT_EQ(Found(d), "");
    d.Click(kIdCancel);
  });
}

TEST_F(ChoosePath, OkReturnsTheTypedPathAsTypedAndCancelReportsCancel) {
  const std::string typed = disk / "does/not/exist";
  // 1 + 300 + 7 = 308 characters, more than the classic Windows limit of 260.
  const std::string longPath = "/" + std::string(300, 'x') + "/tracks";
  // Neither path exists, and OK must return both all the same: the dialog does not check what was
  // typed.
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

}  // namespace
}  // namespace tc::test
