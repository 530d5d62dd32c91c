// BLV2TOT2's start-up, command line and main dialog, driven through their control ids; every
// nested dialog and message box is answered by the test, the converter and the patch installer
// are recording ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/paths.h"
#include "platform/profile.h"
#include "samples/sample_track.h"
#include "tests/ui/support/scripted_host.h"
#include "ui/blv2tot2/convert_app.h"
#include "ui/blv2tot2/convert_dlg.h"
#include "ui/common/choose_path_dlg.h"

namespace tc::test {
namespace {

using blv2tot2::CConvertDlg;

// Records each run the dialog starts. It runs on the dialog's worker thread, as the real engine
// does; what the dialog shows meanwhile is read on the dialog thread while the worker waits for
// the OK of messageDuringRun.
class CRecordingReverseEngine : public blv2tot2::IReverseEngine {
 public:
  bool Run(const ReverseOptions& options, ConverterServices services) override {
    std::string event =
        "run " + options.sourceDir + " " + options.targetDir + (options.convertTrees ? " trees" : " no trees");
    if (!options.palettePcxPath.empty()) event += " palette " + options.palettePcxPath;
    events.push_back(event);
    patches = options.patches.source;
    displayGiven = options.display != nullptr;
    if (options.progress) {
      options.progress->SetRange(8);
      options.progress->Advance(3);
    }
    notifierGiven = services.notifier != nullptr;
    profileGiven = services.profile;
    // What the profile holds while the run goes on: the folders are stored only after it.
    storedDuringRun = services.profile ? services.profile->GetString("Directories", "T2", "") : "";
    if (services.notifier && !messageDuringRun.empty()) services.notifier->ShowMessage(messageDuringRun);
    if (options.cancel && options.cancel->load()) return false;
    return result;
  }

  bool result = true;
  std::string messageDuringRun;
  std::vector<std::string> events;
  PatchChoice::Source patches = PatchChoice::Source::None;
  bool displayGiven = true;
  bool notifierGiven = false;
  IProfile* profileGiven = nullptr;
  std::string storedDuringRun = "not run";
};

class Blv2toT2Dialog : public CDialogTest {
 protected:
  Blv2toT2Dialog() : profile(CIniProfile::PathForProgram("BLV2TOT2")) {
    std::filesystem::create_directories(track);
    MakeGameFolder(game);
  }

  // Queues the three answers in the order the dialogs open: track prompt, game prompt, trees
  // question. Call it before the click on the convert button, since the nested dialogs run inside
  // that click.
  void AnswerPrompts(const std::string& track, const std::string& game, int treesButton) {
    for (const std::string& folder : {track, game})
      host.Expect([folder](CDialog& d) {
        d.TypeText(CChoosePathDlg::kPathEdit, folder);
        d.Click(kIdOk);
      });
    host.Expect(Press(treesButton));
  }

  // Runs the program's start-up with the command line; `main` drives the main dialog.
  void Start(const std::vector<std::string>& params, std::function<void(CDialog&)> main) {
    host.Expect([this, main](CDialog& d) {
      host.onMessage = [this, &d](const std::string& text, CDialog*) {
        if (text != engine.messageDuringRun) return;
        statusDuringRun = d.GetItemText(CConvertDlg::kStatus);
        barVisibleDuringRun = d.IsItemVisible(CConvertDlg::kProgress);
        barDuringRun = {d.ProgressBar(CConvertDlg::kProgress).GetPos(),
                        d.ProgressBar(CConvertDlg::kProgress).GetUpper()};
        exitTextDuringRun = d.GetItemText(kIdCancel);
        if (whileRunning) whileRunning(d);
      };
      main(d);
      if (!d.IsEnded()) d.Click(kIdCancel);
    });
    blv2tot2::CConvertApp app(ReverseUi(), profile, engine);
    EXPECT_FALSE(app.InitInstance(params));
  }

  // One conversion from the convert button.
  void ConvertOnce(const std::vector<std::string>& params = {}, int treesButton = kIdOk) {
    Start(params, [&](CDialog& d) {
      AnswerPrompts(track, game, treesButton);
      d.Click(kIdOk);
      EXPECT_EQ(d.GetItemText(CConvertDlg::kStatus), "");
      EXPECT_FALSE(d.IsItemVisible(CConvertDlg::kProgress));
    });
  }

  const std::string track = disk / "blv2/tracks/Cedar";
  const std::string game = disk / "tarrock2";
  CIniProfile profile;
  CRecordingReverseEngine engine;
  std::string statusDuringRun, exitTextDuringRun;
  bool barVisibleDuringRun = false;
  std::pair<int, int> barDuringRun{-1, -1};  // position, end
  std::function<void(CDialog&)> whileRunning;
};

TEST_F(Blv2toT2Dialog, MainDialogAndPromptsWithoutAProfile) {
  // On Windows the built-in folders name drive C:, where a test writes nothing: they do not exist,
  // and the prompts open at the working folder. Elsewhere they are relative: made below the
  // working folder.
  std::optional<CWorkingFolder> inDisk;
  std::string first = CurrentFolder(), second = CurrentFolder();
  if constexpr (!kWindowsPaths) {
    std::filesystem::create_directories(disk / "c:/blv2/tracks");
    std::filesystem::create_directories(disk / "c:/halden/tarrock2");
    inDisk.emplace(disk.path());
    first = "c:/blv2/tracks";
    second = "c:/halden/tarrock2";
  }
  Start({}, [&](CDialog& d) {
    EXPECT_EQ(d.GetWindowText(), "Blv2toT2");
    EXPECT_FALSE(d.IsItemVisible(CConvertDlg::kProgress));
    EXPECT_EQ(d.SystemMenu().back().text, "&About Blv2toT2...");
    host.Expect([&](CDialog& prompt) {
      auto& choose = dynamic_cast<CChoosePathDlg&>(prompt);
      EXPECT_EQ(choose.GetWindowText(), "Give directory of BLV2 Track");
      EXPECT_EQ(choose.GetItemText(CChoosePathDlg::kPathEdit), first);
      EXPECT_EQ(choose.pattern, "*.lp");
      EXPECT_EQ(choose.foundText, "Track directory found");
      prompt.Click(kIdOk);
    });
    host.Expect([&](CDialog& prompt) {
      auto& choose = dynamic_cast<CChoosePathDlg&>(prompt);
      EXPECT_EQ(choose.GetWindowText(), "Give directory of TARROCK2");
      EXPECT_EQ(choose.GetItemText(CChoosePathDlg::kPathEdit), second);
      EXPECT_EQ(choose.pattern, "tarrock2.exe");
      EXPECT_EQ(choose.foundText, "Tarrock2 Directory Found");
      prompt.Click(kIdCancel);
    });
    d.Click(kIdOk);
  });
  EXPECT_EQ(host.dialogsRun, (std::vector<int>{102, 103, 103}));
  EXPECT_TRUE(engine.events.empty());
}

TEST_F(Blv2toT2Dialog, CancelInEitherPromptEndsTheCommandWithoutAMessage) {
  for (int cancelled = 0; cancelled < 2; ++cancelled) {
    SCOPED_TRACE(cancelled);
    host.dialogsRun.clear();
    Start({}, [&](CDialog& d) {
      // Pass 0 cancels the first prompt; pass 1 accepts the first and cancels the second.
      host.Expect(cancelled == 0 ? Press(kIdCancel) : Press(kIdOk));
      if (cancelled == 1) host.Expect(Press(kIdCancel));
      d.Click(kIdOk);
    });
    // The main dialog plus one or two prompts: 2 dialogs in pass 0 and 3 in pass 1.
    EXPECT_EQ(host.dialogsRun.size(), static_cast<std::size_t>(2 + cancelled));  // no trees question
    EXPECT_TRUE(engine.events.empty());
    EXPECT_TRUE(host.messages.empty());
  }
}

TEST_F(Blv2toT2Dialog, TheTreesAnswerIsPassedToTheConverter) {
  struct Case {
    int button;
    const char* passed;
  } cases[] = {{kIdOk, " trees"}, {kIdCancel, " no trees"}};
  for (const auto& c : cases) {
    // The fixture lives through both cases, so the records of the first must go before the second
    // is compared.
    engine.events.clear();
    host.dialogsRun.clear();
    host.messages.clear();
    ConvertOnce({}, c.button);
    // The trees question is template 135 and comes last, after both folders are known. Cancelling
    // it does not stop the conversion; it only means "no trees".
    EXPECT_EQ(host.dialogsRun, (std::vector<int>{102, 103, 103, 135}));
    EXPECT_EQ(engine.events, std::vector<std::string>{"run " + track + " " + game + c.passed});
  }
}

TEST_F(Blv2toT2Dialog, SuccessRunsWithTheProgramsPatchesThenStoresTheFoldersAndReports) {
  engine.messageDuringRun = "Failed To Open x For Writing";
  ConvertOnce();
  EXPECT_EQ(engine.events, (std::vector<std::string>{"run " + track + " " + game + " trees"}));
  EXPECT_EQ(engine.patches, PatchChoice::Source::Default);
  EXPECT_EQ(host.messages, (std::vector<std::string>{"Failed To Open x For Writing", "Conversion Completed"}));
  EXPECT_EQ(host.captions, (std::vector<std::string>{"BLV2TOT2", "BLV2TOT2"}));
  // The dialog's own status text stays up: the run gets no display to write over it.
  EXPECT_FALSE(engine.displayGiven);
  EXPECT_EQ(statusDuringRun, "Converting...\rNow is a good time to make a coffee");
  EXPECT_TRUE(barVisibleDuringRun);
  EXPECT_EQ(barDuringRun, std::make_pair(3, 8));
  EXPECT_EQ(exitTextDuringRun, "Cancel");
  EXPECT_TRUE(engine.notifierGiven);
  EXPECT_EQ(engine.profileGiven, &profile);
  EXPECT_EQ(engine.storedDuringRun, "");
  EXPECT_EQ(profile.GetString("Directories", "T2", ""), game);
  EXPECT_EQ(profile.GetString("Directories", "BLV2", ""), track);

  // The next run starts both prompts at the folders just used.
  Start({}, [&](CDialog& d) {
    const std::pair<std::string, int> prompts[] = {{track, kIdOk}, {game, kIdCancel}};
    for (const auto& [expected, button] : prompts)
      host.Expect([expected, button](CDialog& prompt) {
        EXPECT_EQ(prompt.GetItemText(CChoosePathDlg::kPathEdit), expected);
        prompt.Click(button);
      });
    d.Click(kIdOk);
  });
}

TEST_F(Blv2toT2Dialog, FailureReportsFailedWithoutStoringTheFolders) {
  engine.result = false;
  ConvertOnce();
  EXPECT_EQ(engine.events, (std::vector<std::string>{"run " + track + " " + game + " trees"}));
  EXPECT_EQ(host.messages, (std::vector<std::string>{"Conversion Failed"}));
  // The profile file itself must not exist, which rules out a write of either folder.
  EXPECT_FALSE(TestFileExists(profile.Path()));
}

TEST_F(Blv2toT2Dialog, CancelDuringARunReportsCancelledWithoutStoringTheFolders) {
  engine.messageDuringRun = "member 3";
  whileRunning = [](CDialog& d) { EXPECT_TRUE(d.Click(kIdCancel)); };
  ConvertOnce();
  EXPECT_EQ(host.messages, (std::vector<std::string>{"member 3", "Conversion Cancelled"}));
  EXPECT_FALSE(TestFileExists(profile.Path()));
  EXPECT_EQ(exitTextDuringRun, "Cancel");
}

TEST_F(Blv2toT2Dialog, PcxPaletteSwitchPassesTheCommandLineFile) {
  // The pictures the switch names, relative ones in the working folder.
  const std::string absolute = InFolder(disk / "racer", "pal.pcx");
  const ByteBuffer picture = BuildSamplePcx(Palette{}, {ByteBuffer(4, 1)});
  for (const std::string& path : {disk / "pal.pcx", disk / "first.pcx", absolute}) WriteTestFile(path, picture);
  const CWorkingFolder inDisk(disk.path());
  struct Case {
    std::vector<std::string> params;
    const char* palette;  // nullptr: not set
  } cases[] = {
      {{"/PcxPalette", "pal.pcx"}, "pal.pcx"},
      {{"-PcxPalette", "first.pcx", "second.pcx"}, "first.pcx"},
      {{"pal.pcx", "/PcxPalette"}, "pal.pcx"},
      {{"/PcxPalette", absolute}, absolute.c_str()},  // an absolute path is no flag
      {{"-PcxPalette"}, ""},
      {{"pal.pcx"}, nullptr},
      {{"/pcxpalette", "pal.pcx"}, nullptr},  // the switch is case-sensitive
      {{"-PcxPalettes", "pal.pcx"}, nullptr},
      {{}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.params));
    engine.events.clear();
    ConvertOnce(c.params);
    // An empty palette path (the switch without a file) is the default palette, as no switch.
    const std::string palette = c.palette && *c.palette ? std::string(" palette ") + c.palette : "";
    EXPECT_EQ(engine.events, std::vector<std::string>{"run " + track + " " + game + " trees" + palette});
  }
}

TEST_F(Blv2toT2Dialog, AboutBoxFromTheButtonAndTheWindowMenu) {
  Start({}, [&](CDialog& d) {
    // One answer for each way of opening the box: the button, then window menu command 16.
    for (int i = 0; i < 2; ++i)
      host.Expect([](CDialog& about) {
        EXPECT_EQ(about.GetWindowText(), "About Blv2toT2");
        about.Click(kIdOk);
      });
    d.Click(CConvertDlg::kAbout);
    d.SysCommand(16);
  });
  EXPECT_EQ(host.dialogsRun, (std::vector<int>{102, 100, 100}));
}

}  // namespace
}  // namespace tc::test
