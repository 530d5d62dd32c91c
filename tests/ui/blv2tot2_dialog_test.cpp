// BLV2TOT2's start-up, command line and main dialog, driven through their control ids; every
// nested dialog and message box is answered by the test, the converter and the patch installer
// are recording ones.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/profile.h"
#include "tests/ui/support/scripted_host.h"
#include "ui/blv2tot2/convert_app.h"
#include "ui/blv2tot2/convert_dlg.h"
#include "ui/common/choose_path_dlg.h"

namespace tc::test {
namespace {

using blv2tot2::CConvertDlg;

// Records what happened, in order, across the converter's life and the patch installer.
class CRecordingReverseEngine : public blv2tot2::IReverseEngine {
 public:
  class CConversion : public blv2tot2::IReverseConversion {
   public:
    explicit CConversion(CRecordingReverseEngine& engine) : engine_(engine) {}
    ~CConversion() override {
      engine_.events.push_back("destroy after " + std::to_string(engine_.host->messages.size()) + " messages");
    }
    void SetPalettePcxPath(const std::string& path) override { engine_.events.push_back("palette " + path); }
    bool Convert(const std::string& trackFolder, const std::string& gameFolder, bool convertTrees,
                 IProgressSink* progress) override {
      engine_.events.push_back("convert " + trackFolder + " " + gameFolder + (convertTrees ? " trees" : " no trees"));
      if (CDialog* d = engine_.dialog) {
        engine_.statusDuringRun = d->GetItemText(CConvertDlg::kStatus);
        engine_.barVisibleDuringRun = d->IsItemVisible(CConvertDlg::kProgress);
        engine_.barStartPosition = d->ProgressBar(CConvertDlg::kProgress).GetPos();
      }
      if (progress) {
        progress->SetRange(8);
        progress->Advance(3);
        if (engine_.dialog)
          engine_.barPositionAfterAdvance = engine_.dialog->ProgressBar(CConvertDlg::kProgress).GetPos();
      }
      return engine_.result;
    }

   private:
    CRecordingReverseEngine& engine_;
  };

  std::unique_ptr<blv2tot2::IReverseConversion> CreateConverter(ConverterServices services) override {
    events.push_back("create");
    notifierGiven = services.notifier != nullptr;
    profileGiven = services.profile;
    return std::make_unique<CConversion>(*this);
  }
  void InstallPatches(const std::string& trackFolder, const std::string& gameFolder, IProfile& profile) override {
    events.push_back("install " + trackFolder + " " + gameFolder + " stored T2 " +
                     profile.GetString("Directories", "T2", ""));
  }

  CScriptedHost* host = nullptr;
  CDialog* dialog = nullptr;
  bool result = true;
  std::vector<std::string> events;
  bool notifierGiven = false;
  IProfile* profileGiven = nullptr;
  std::string statusDuringRun;
  bool barVisibleDuringRun = false;
  int barStartPosition = -1, barPositionAfterAdvance = -1;
};

class Blv2toT2Dialog : public CDialogTest {
 protected:
  Blv2toT2Dialog() : profile(CIniProfile::PathForProgram("BLV2TOT2")) {
    engine.host = &host;
    std::filesystem::create_directories(track);
    std::filesystem::create_directories(game);
  }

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
      engine.dialog = &d;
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
};

TEST_F(Blv2toT2Dialog, MainDialogAndPromptsWithoutAProfile) {
  std::filesystem::create_directories(disk / "c:/blv2/tracks");
  std::filesystem::create_directories(disk / "c:/halden/tarrock2");
  const CWorkingFolder inDisk(disk.path());
  Start({}, [&](CDialog& d) {
    EXPECT_EQ(d.GetWindowText(), "Blv2toT2");
    EXPECT_FALSE(d.IsItemVisible(CConvertDlg::kProgress));
    EXPECT_EQ(d.SystemMenu().back().text, "&About Blv2toT2...");
    host.Expect([](CDialog& prompt) {
      auto& choose = dynamic_cast<CChoosePathDlg&>(prompt);
      EXPECT_EQ(choose.GetWindowText(), "Give directory of BLV2 Track");
      EXPECT_EQ(choose.GetItemText(CChoosePathDlg::kPathEdit), "c:/blv2/tracks");
      EXPECT_EQ(choose.pattern, "*.lp");
      EXPECT_EQ(choose.foundText, "Track directory found");
      prompt.Click(kIdOk);
    });
    host.Expect([](CDialog& prompt) {
      auto& choose = dynamic_cast<CChoosePathDlg&>(prompt);
      EXPECT_EQ(choose.GetWindowText(), "Give directory of TARROCK2");
      EXPECT_EQ(choose.GetItemText(CChoosePathDlg::kPathEdit), "c:/halden/tarrock2");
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
      host.Expect(cancelled == 0 ? Press(kIdCancel) : Press(kIdOk));
      if (cancelled == 1) host.Expect(Press(kIdCancel));
      d.Click(kIdOk);
    });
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
    engine.events.clear();
    host.dialogsRun.clear();
    host.messages.clear();
    ConvertOnce({}, c.button);
    EXPECT_EQ(host.dialogsRun, (std::vector<int>{102, 103, 103, 135}));
    ASSERT_GE(engine.events.size(), 2u);
    EXPECT_EQ(engine.events[1], "convert " + track + " " + game + c.passed);
  }
}

TEST_F(Blv2toT2Dialog, SuccessStoresFoldersThenInstallsPatchesThenReportsThenDestroysTheConverter) {
  ConvertOnce();
  EXPECT_EQ(engine.events, (std::vector<std::string>{"create", "convert " + track + " " + game + " trees",
                                                     "install " + track + " " + game + " stored T2 " + game,
                                                     "destroy after 1 messages"}));
  EXPECT_EQ(host.messages, (std::vector<std::string>{"Conversion Completed"}));
  EXPECT_EQ(host.captions, (std::vector<std::string>{"BLV2TOT2"}));
  EXPECT_EQ(engine.statusDuringRun, "Converting...\rNow is a good time to make a coffee");
  EXPECT_TRUE(engine.barVisibleDuringRun);
  EXPECT_EQ(engine.barStartPosition, 0);
  EXPECT_EQ(engine.barPositionAfterAdvance, 3);
  EXPECT_TRUE(engine.notifierGiven);
  EXPECT_EQ(engine.profileGiven, &profile);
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

TEST_F(Blv2toT2Dialog, FailureReportsFailedWithoutPatchesOrSettings) {
  engine.result = false;
  ConvertOnce();
  EXPECT_EQ(engine.events, (std::vector<std::string>{"create", "convert " + track + " " + game + " trees",
                                                     "destroy after 1 messages"}));
  EXPECT_EQ(host.messages, (std::vector<std::string>{"Conversion Failed"}));
  EXPECT_FALSE(TestFileExists(profile.Path()));
}

TEST_F(Blv2toT2Dialog, PcxPaletteSwitchPassesTheCommandLineFile) {
  struct Case {
    std::vector<std::string> params;
    const char* palette;  // nullptr: not set
  } cases[] = {
      {{"/PcxPalette", "pal.pcx"}, "pal.pcx"},
      {{"-PcxPalette", "first.pcx", "second.pcx"}, "first.pcx"},
      {{"pal.pcx", "/PcxPalette"}, "pal.pcx"},
      {{"/PcxPalette", "/home/racer/pal.pcx"}, "/home/racer/pal.pcx"},  // an absolute path is no flag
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
    ASSERT_GE(engine.events.size(), 2u);
    if (c.palette)
      EXPECT_EQ(engine.events[1], std::string("palette ") + c.palette);
    else
      EXPECT_EQ(engine.events[1].rfind("convert", 0), 0u) << engine.events[1];
  }
}

TEST_F(Blv2toT2Dialog, AboutBoxFromTheButtonAndTheWindowMenu) {
  Start({}, [&](CDialog& d) {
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
