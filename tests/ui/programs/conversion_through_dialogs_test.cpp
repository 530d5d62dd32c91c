// Whole conversions through the dialogs with the real converters: the sample Tarrock 2 track into
// Belvane with t2toblv2, and the result back into Tarrock 2 with BLV2TOT2. Only the user is
// scripted: the prompts are answered and the message boxes read.
#include <gtest/gtest.h>

#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "samples/sample_blv2.h"
#include "samples/sample_writer.h"
#include "tests/ui/support/scripted_host.h"
#include "ui/blv2tot2/convert_app.h"
#include "ui/blv2tot2/reverse_engine.h"
#include "ui/common/choose_path_dlg.h"
#include "ui/t2toblv2/convert_app.h"
#include "ui/t2toblv2/forward_engine.h"

namespace tc::test {
namespace {

// A prompt that opened at the stored folder: the browser confirms it, and the user presses OK.
CScriptedHost::Answer AcceptConfirmed(const std::string& folder, const std::string& confirmation) {
  // Both strings are captured by value because the answer runs later, inside the host's RunModal,
  // when the arguments of this call may be gone. A mismatch is only recorded, so OK is still
  // pressed and the prompt is still answered.
  return [folder, confirmation](CDialog& d) {
    EXPECT_EQ(d.GetItemText(CChoosePathDlg::kPathEdit), folder);
    EXPECT_EQ(d.GetItemText(CChoosePathDlg::kFoundText), confirmation);
    d.Click(kIdOk);
  };
}

// Writes the Tarrock 2 sample under `disk` before each test and keeps the resulting folders in
// `layout`. If the writing fails, `layout` keeps its default value, which is why the first test
// checks trackFolder before it goes on.
class ConversionThroughDialogs : public CDialogTest {
 protected:
  ConversionThroughDialogs() {
    std::string error;
    const auto written =
        WriteSample(MakeSampleT2(), {kSampleBelvaneFolder, kSampleTracksFolder}, disk / "sample", &error);
    // EXPECT rather than ASSERT, because gtest's fatal macros return from the function and cannot
    // be used in a constructor.
    EXPECT_TRUE(written) << error;
    if (written) layout = *written;
  }

  SampleLayout layout;
};

TEST_F(ConversionThroughDialogs, SampleTrackIntoBelvaneAndBackIntoTarrock2) {
  ASSERT_FALSE(layout.trackFolder.empty());
  CIniProfile forwardProfile(CIniProfile::PathForProgram("t2toblv2"));
  // The profile is filled before the program starts, since the prompts open at the stored folders
  // and AcceptConfirmed compares the path edit with them.
  forwardProfile.WriteString("Directories", "T2", layout.trackFolder);
  forwardProfile.WriteString("Directories", "BLV2", layout.gameFolder);
  forwardProfile.WriteString("Directories", "Patches", layout.patchFolder);
  // The host takes this answer off its queue before calling it, so the two answers added here are
  // next in line for the prompts that OK opens. The click returns after the conversion; Cancel
  // then ends the main dialog and lets InitInstance return.
  host.Expect([&](CDialog& d) {
    host.Expect(AcceptConfirmed(layout.trackFolder, "Track directory found"));
    host.Expect(AcceptConfirmed(layout.gameFolder, "Belvane Directory Found"));
    d.Click(kIdOk);
    d.Click(kIdCancel);
  });
  t2toblv2::CForwardEngine forwardEngine;
  t2toblv2::CConvertApp forwardApp(ForwardUi(), forwardProfile, forwardEngine);
  forwardApp.InitInstance();

  ASSERT_FALSE(host.messages.empty());
  EXPECT_EQ(host.messages.back(), "Conversion Completed") << ::testing::PrintToString(host.messages);
  // A complaint from the converter during the run would appear as an additional message, so the
  // count also shows that the run had nothing to report.
  EXPECT_EQ(host.messages.size(), 1u) << ::testing::PrintToString(host.messages);
  EXPECT_EQ(host.beeps, 1);
  // The scripted host only records the pause, so the test does not wait the 500 ms.
  EXPECT_EQ(host.pauses, (std::vector<int>{500}));
  const std::string trackName = ToLower(LastComponent(layout.trackFolder));
  const std::string belvaneTrack = ResolvePath(layout.gameFolder + "/tracks/" + trackName);
  EXPECT_TRUE(FileExists(belvaneTrack + "/" + trackName + ".dat")) << belvaneTrack;

  // Back into Tarrock 2 with the trees converted.
  const std::string t2Game = disk / "Tarrock2";
  ASSERT_TRUE(CreateFolder(t2Game));
  ASSERT_TRUE(CreateFolder(t2Game + "/tracks"));
  // An empty file is enough for the prompt to confirm this folder with "Tarrock2 Directory Found".
  WriteTestFile(t2Game + "/TARROCK2.EXE", "");
  CIniProfile reverseProfile(CIniProfile::PathForProgram("BLV2TOT2"));
  // The input is the folder the first conversion wrote, so this half cannot work unless that one
  // did.
  reverseProfile.WriteString("Directories", "BLV2", belvaneTrack);
  reverseProfile.WriteString("Directories", "T2", t2Game);
  // The same host serves both runs; without this the count below would be 2.
  host.messages.clear();
  host.Expect([&](CDialog& d) {
    host.Expect(AcceptConfirmed(belvaneTrack, "Track directory found"));
    host.Expect(AcceptConfirmed(t2Game, "Tarrock2 Directory Found"));
    host.Expect(Press(kIdOk));  // convert the trees
    d.Click(kIdOk);
    d.Click(kIdCancel);
  });
  blv2tot2::CReverseEngine reverseEngine;
  blv2tot2::CConvertApp reverseApp(ReverseUi(), reverseProfile, reverseEngine);
  reverseApp.InitInstance({});

  ASSERT_FALSE(host.messages.empty());
  EXPECT_EQ(host.messages.back(), "Conversion Completed") << ::testing::PrintToString(host.messages);
  EXPECT_EQ(host.messages.size(), 1u) << ::testing::PrintToString(host.messages);
  EXPECT_TRUE(FileExists(t2Game + "/tracks/" + trackName + "/" + trackName + ".dat"));
  EXPECT_EQ(reverseProfile.GetString("Directories", "T2", ""), t2Game);
  EXPECT_EQ(reverseProfile.GetString("Directories", "BLV2", ""), belvaneTrack);
}

TEST_F(ConversionThroughDialogs, BelvaneSampleIntoTarrock2WithoutTrees) {
  std::string error;
  const auto sample = WriteSample(MakeSampleBlv2(), SampleTarrockGame(), disk / "blv2", &error);
  ASSERT_TRUE(sample) << error;
  CIniProfile profile(CIniProfile::PathForProgram("BLV2TOT2"));
  profile.WriteString("Directories", "BLV2", sample->trackFolder);
  profile.WriteString("Directories", "T2", sample->gameFolder);
  host.Expect([&](CDialog& d) {
    host.Expect(AcceptConfirmed(sample->trackFolder, "Track directory found"));
    host.Expect(AcceptConfirmed(sample->gameFolder, "Tarrock2 Directory Found"));
    // Cancel answers the trees question only: the conversion goes on and still has to report
    // completion.
    host.Expect(Press(kIdCancel));  // "No": leave the trees out
    d.Click(kIdOk);
    d.Click(kIdCancel);
  });
  blv2tot2::CReverseEngine engine;
  blv2tot2::CConvertApp app(ReverseUi(), profile, engine);
  app.InitInstance({});

  EXPECT_EQ(host.messages, (std::vector<std::string>{"Conversion Completed"}));
  // The special folder LORASHHQ becomes the track lorash.
  EXPECT_TRUE(FileExists(ResolvePath(sample->gameFolder + "/tracks/lorash/lorash.dat")));
}

TEST_F(ConversionThroughDialogs, ATrackFolderWithoutItsArchiveReportsTheMissingFileThenFailed) {
  const std::string empty = disk / "tracks/empty";
  // One .lp file is enough for the prompt to confirm the folder, so the failure comes from the
  // converter and not from the prompt.
  WriteTestFile(empty + "/race.lp", "");
  CIniProfile profile(CIniProfile::PathForProgram("t2toblv2"));
  profile.WriteString("Directories", "T2", empty);
  profile.WriteString("Directories", "BLV2", layout.gameFolder);
  host.Expect([&](CDialog& d) {
    host.Expect(AcceptConfirmed(empty, "Track directory found"));
    host.Expect(AcceptConfirmed(layout.gameFolder, "Belvane Directory Found"));
    d.Click(kIdOk);
    d.Click(kIdCancel);
  });
  t2toblv2::CForwardEngine engine;
  t2toblv2::CConvertApp app(ForwardUi(), profile, engine);
  app.InitInstance();

  ASSERT_EQ(host.messages.size(), 2u) << ::testing::PrintToString(host.messages);
  // rfind with start 0 can match only at the beginning, which makes this a prefix test; the file
  // name that follows is left open.
  EXPECT_EQ(host.messages[0].rfind("Failed To Open ", 0), 0u) << host.messages[0];
  EXPECT_NE(host.messages[0].find("For Reading"), std::string::npos);
  EXPECT_EQ(host.messages[1], "Conversion Failed");
  EXPECT_EQ(profile.GetString("Directories", "T2", ""), empty);  // as stored before
  // -1 is the fallback for an absent key, so a failed run has stored no option.
  EXPECT_EQ(profile.GetInt("Options", "Rendition", -1), -1);
}

}  // namespace
}  // namespace tc::test
