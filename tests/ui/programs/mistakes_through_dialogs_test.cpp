// The common mistakes through both desktop programs with the real converters: each is named by
// its cause in one message box before anything runs, and nothing is written. The other game's
// folder as the target is asked about: No ends without writing, Yes converts.
#include <gtest/gtest.h>

#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "samples/sample_blv2.h"
#include "samples/sample_writer.h"
#include "tests/support/platform_snapshot.h"
#include "tests/ui/support/scripted_host.h"
#include "ui/blv2tot2/convert_app.h"
#include "ui/blv2tot2/reverse_engine.h"
#include "ui/common/choose_path_dlg.h"
#include "ui/common/convert_dlg_base.h"
#include "ui/t2toblv2/convert_app.h"
#include "ui/t2toblv2/forward_engine.h"

namespace tc::test {
namespace {

// Each sample is a track with the other game's folder as its target: brambel goes with belvane,
// lorash with tarrock. Those are the right pairs; the mistakes below swap them or replace one
// side. GoogleTest builds the fixture anew for each test, so each starts from freshly written
// samples.
class MistakesThroughDialogs : public CDialogTest {
 protected:
  // A constructor cannot use the fatal ASSERT macros, so a sample that could not be written only
  // records a failure here and leaves its folder names empty. The tests stop on those empty names
  // before they run a command with them.
  MistakesThroughDialogs() {
    std::string error;
    const auto t2 = WriteSample(MakeSampleT2(), {kSampleBelvaneFolder, kSampleTracksFolder}, disk / "t2", &error);
    EXPECT_TRUE(t2) << error;
    const auto blv2 = WriteSample(MakeSampleBlv2(), SampleTarrockGame(), disk / "blv2", &error);
    EXPECT_TRUE(blv2) << error;
    if (t2) brambel = t2->trackFolder, belvane = t2->gameFolder, patches = t2->patchFolder;
    if (blv2) lorash = blv2->trackFolder, tarrock = blv2->gameFolder;
    // The file exists but does not start as a PCX picture does, so its case gets past the
    // missing-file message and fails on the content.
    WriteTestFile(disk / "picture.pcx", std::string(2000, 'x'));
  }

  enum class Asked { No, AnsweredNo, AnsweredYes };

  // One convert command of the program: the two prompts answered with the folders, the other
  // game's folder question as `asked` says and, when the run goes on, BLV2TOT2's trees question
  // with Yes. The folders are stored in the profile only after a completed run.
  void ConvertOnce(bool forward, const std::string& track, const std::string& game,
                   const std::vector<std::string>& params = {}, Asked asked = Asked::No) {
    // Only the main dialog's answer is queued up front. It queues the nested answers itself, in
    // the order the command opens them: track prompt, game prompt, then the trees dialog. The
    // references it captures stay valid because InitInstance runs the dialog before this method
    // returns.
    host.Expect([&](CDialog& d) {
      for (const std::string& folder : {track, game})
        host.Expect([folder](CDialog& prompt) {
          // The folder is the lambda's own copy, since the prompt opens only at the click on OK
          // below, after the loop and its list are gone.
          prompt.TypeText(CChoosePathDlg::kPathEdit, folder);
          prompt.Click(kIdOk);
        });
      // With Asked::No nothing is queued, so a question that comes up all the same is a test
      // failure in the host.
      if (asked != Asked::No) host.ExpectQuestion(asked == Asked::AnsweredYes);
      if (asked == Asked::AnsweredYes && !forward) host.Expect(Press(kIdOk));  // convert the trees
      // This click runs the whole command, nested dialogs included, and the next one leaves the
      // program. Without that second click the host would report a dialog left open.
      d.Click(kIdOk);
      d.Click(kIdCancel);
    });
    if (forward) {
      // The fixture has pointed the profile folder at its own temporary folder, apart from `disk`.
      // Writing the patches folder here therefore does not show in a snapshot of `disk`.
      CIniProfile profile(CIniProfile::PathForProgram("t2toblv2"));
      profile.WriteString("Directories", "Patches", patches);
      t2toblv2::CForwardEngine engine;
      t2toblv2::CConvertApp app(ForwardUi(), profile, engine);
      app.InitInstance();
      storedTrack = profile.GetString("Directories", "T2", "");
    } else {
      CIniProfile profile(CIniProfile::PathForProgram("BLV2TOT2"));
      blv2tot2::CReverseEngine engine;
      blv2tot2::CConvertApp app(ReverseUi(), profile, engine);
      app.InitInstance(params);
      storedTrack = profile.GetString("Directories", "BLV2", "");
    }
    // An answer left over means that an expected prompt or question never came, and it would
    // otherwise go to the next command's dialog.
    EXPECT_TRUE(host.AllAnswered());
  }

  std::string storedTrack;  // the track folder the last command stored
  std::string brambel, belvane, patches, lorash, tarrock;
};

// The cases share one disk and one profile. That works only because each must leave both as it
// found them, which the checks at the end of the loop establish for the next case.
TEST_F(MistakesThroughDialogs, EachIsNamedByItsCauseInOneMessageBoxAndNothingIsWritten) {
  ASSERT_FALSE(brambel.empty());
  ASSERT_FALSE(lorash.empty());
  struct Case {
    const char* what;
    bool forward;
    std::string track, game;
    // Only BLV2TOT2's start-up is given these; a forward case leaves them empty.
    std::vector<std::string> params;
    std::string message;  // the one message box; empty: the one question, answered No
  };
  const std::string picture = disk / "picture.pcx", missing = disk / "missing.pcx";
  const std::vector<Case> cases{
      {"a Belvane track given to t2toblv2",
       true,
       lorash,
       belvane,
       {},
       lorash + " is a Belvane track (its objects are in the Belvane layout): convert it with BLV2TOT2"},
      {"a Tarrock 2 track given to BLV2TOT2",
       false,
       brambel,
       tarrock,
       {},
       brambel + " is a Tarrock 2 track (its objects are in the Tarrock 2 layout): convert it with t2toblv2"},
      {"the folders the wrong way round",
       true,
       belvane,
       brambel,
       {},
       "The folders are the wrong way round: " + belvane + " is a game folder and " + brambel +
           " a track folder; give the track folder first, then the game folder"},
      {"the game folder given as the track",
       false,
       tarrock,
       tarrock,
       {},
       tarrock + " is a game folder (it holds a tracks folder), not a track folder: give one of the track folders "
                 "in it"},
      {"a game folder without its tracks folder",
       true,
       brambel,
       InFolder(belvane, kSampleTracksFolder),
       {},
       InFolder(belvane, kSampleTracksFolder) +
           " has no tracks folder: is it the Belvane game folder (the one holding belvane.exe)?"},
      {"a missing palette picture", false, lorash, tarrock, {"/PcxPalette", missing}, "No palette picture " + missing},
      {"a palette picture that is no PCX",
       false,
       lorash,
       tarrock,
       {"/PcxPalette", picture},
       picture + " is not a PCX picture, so it holds no palette"},
      {"Belvane's folder as Tarrock 2's, answered No", false, lorash, belvane, {}, ""},
      {"Tarrock 2's folder as Belvane's, answered No", true, brambel, tarrock, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.messages.clear();
    host.questions.clear();
    // Taken anew for each case, so a stray write is reported under the case that made it.
    const FolderSnapshot before = SnapshotFolder(disk.path());
    // An empty message selects the question: the Belvane folder given to BLV2TOT2 has "" and runs
    // with AnsweredNo, while the missing picture has a text and runs with No.
    ConvertOnce(c.forward, c.track, c.game, c.params, c.message.empty() ? Asked::AnsweredNo : Asked::No);
    if (c.message.empty()) {
      EXPECT_TRUE(host.messages.empty()) << ::testing::PrintToString(host.messages);
      // Fatal, because the check below reads the first question.
      ASSERT_EQ(host.questions.size(), 1u);
      const std::string other = c.forward ? "a Tarrock 2 game folder (it holds tarrock2.exe), not a Belvane one"
                                          : "a Belvane game folder (it holds belvane.exe), not a Tarrock 2 one";
      EXPECT_EQ(host.questions[0], c.game + " is " + other + kOtherGameFolderQuestion);
    } else {
      EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
      EXPECT_TRUE(host.questions.empty());
    }
    EXPECT_EQ(SnapshotDifference(before, SnapshotFolder(disk.path())), "");
    // The folders are stored only after a completed run, so the fallback "" must come back.
    EXPECT_EQ(storedTrack, "");
  }
}

// Both directions run in one test, each into the folder that the first test declines.
TEST_F(MistakesThroughDialogs, TheOtherGamesFolderAnsweredYesIsConvertedInto) {
  ASSERT_FALSE(brambel.empty());
  // The converted track is expected under its lower-case name, used for both the folder and the
  // file: a folder ending in "Brambel" would give tracks/brambel/brambel.dat.
  const std::string trackName = ToLower(LastComponent(brambel));
  ConvertOnce(true, brambel, tarrock, {}, Asked::AnsweredYes);
  EXPECT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(host.messages, std::vector<std::string>{"Conversion Completed"});
  EXPECT_TRUE(FileExists(ResolvePath(tarrock + "/tracks/" + trackName + "/" + trackName + ".dat")));
  EXPECT_EQ(storedTrack, brambel);

  // The messages are cleared but the questions are not, so the count below is the first run's one
  // plus this run's one. The trees prompt is a dialog and does not count as a question.
  host.messages.clear();
  ConvertOnce(false, lorash, belvane, {}, Asked::AnsweredYes);
  EXPECT_EQ(host.questions.size(), 2u);
  EXPECT_EQ(host.messages, std::vector<std::string>{"Conversion Completed"});
  EXPECT_TRUE(FileExists(ResolvePath(belvane + "/tracks/lorash/lorash.dat")));
  EXPECT_EQ(storedTrack, lorash);
}

}  // namespace
}  // namespace tc::test
