// t2toblv2's start-up and main dialog, driven through their control ids; every nested dialog and
// message box is answered by the test and the conversion is a recording engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tests/ui/support/scripted_host.h"
#include "ui/common/choose_path_dlg.h"
#include "ui/common/convert_dlg_base.h"
#include "ui/t2toblv2/convert_app.h"
#include "ui/t2toblv2/convert_dlg.h"

namespace tc::test {
namespace {

using t2toblv2::CConvertDlg;

// Runs on the dialog's worker thread, as the real engine does; what the dialog shows meanwhile is
// read on the dialog thread while the worker waits for the OK of messageDuringRun.
class CRecordingForwardEngine : public t2toblv2::IForwardEngine {
 public:
  struct Call {
    std::string sourceDir, targetDir;
    bool fourBitTextures = false, peopleTextures = false;
    PatchChoice::Source patches = PatchChoice::Source::None;
    IProfile* profile = nullptr;
    bool cancelGiven = false;
    bool cancelledAfterMessage = false;
  };

  bool Run(const ForwardOptions& options, ConverterServices services) override {
    Call call;
    call.sourceDir = options.sourceDir;
    call.targetDir = options.targetDir;
    call.fourBitTextures = options.fourBitTextures;
    call.peopleTextures = options.peopleTextures;
    call.patches = options.patches.source;
    call.profile = services.profile;
    call.cancelGiven = options.cancel != nullptr;
    // What the run wrapper does with the dialog's status line, progress bar and message boxes.
    if (options.display) {
      options.display->SetStatus("Converting...");
      options.display->ShowProgress(true);
    }
    if (options.progress) {
      options.progress->SetRange(10);
      options.progress->Advance(4);
    }
    if (!messageDuringRun.empty() && services.notifier) services.notifier->ShowMessage(messageDuringRun);
    call.cancelledAfterMessage = options.cancel && options.cancel->load();
    calls.push_back(call);
    // A run that sees the cancel stops before its commit; one that does not finishes.
    if (call.cancelledAfterMessage && honoursCancel) return false;
    const bool result = results.empty() ? true : results.front();
    if (!results.empty()) results.erase(results.begin());
    return result;
  }

  std::vector<bool> results;  // one per call, then true
  std::string messageDuringRun;
  bool honoursCancel = true;
  std::vector<Call> calls;
};

// What the main dialog showed while a run waited for the OK of its message.
struct ShownDuringRun {
  std::string status;
  bool barVisible = false;
  int barPosition = -1, barUpper = -1;
  std::string exitText;
  bool convertEnabled = true, optionsEnabled = true, exitEnabled = false;
};

class T2toBlv2Dialog : public CDialogTest {
 protected:
  // The base fixture's constructor has already redirected XDG_CONFIG_HOME when this member is
  // built, so the profile's path is worked out under the temporary folder.
  T2toBlv2Dialog() : profile(CIniProfile::PathForProgram("t2toblv2")) {}

  // Answers both folder prompts with the given folders.
  void AnswerPrompts(const std::string& source, const std::string& game) {
    for (const std::string& folder : {source, game})
      host.Expect([folder](CDialog& d) {
        d.TypeText(CChoosePathDlg::kPathEdit, folder);
        d.Click(kIdOk);
      });
  }

  // Runs the program's start-up; `main` drives the main dialog and must end it.
  void Start(std::function<void(CDialog&)> main) {
    host.Expect([this, main](CDialog& d) {
      host.onMessage = [this, &d](const std::string& text, CDialog*) {
        if (text != engine.messageDuringRun) return;
        ShownDuringRun now;
        now.status = d.GetItemText(CConvertDlg::kStatus);
        now.barVisible = d.IsItemVisible(CConvertDlg::kProgress);
        now.barPosition = d.ProgressBar(CConvertDlg::kProgress).GetPos();
        now.barUpper = d.ProgressBar(CConvertDlg::kProgress).GetUpper();
        now.exitText = d.GetItemText(kIdCancel);
        now.convertEnabled = d.IsItemEnabled(kIdOk);
        now.optionsEnabled = d.IsItemEnabled(CConvertDlg::kRendition) || d.IsItemEnabled(CConvertDlg::kPeople);
        now.exitEnabled = d.IsItemEnabled(kIdCancel);
        shown.push_back(now);
        if (whileRunning) whileRunning(d);
      };
      main(d);
      if (!d.IsEnded()) d.Click(kIdCancel);
    });
    t2toblv2::CConvertApp app(ForwardUi(), profile, engine);
    EXPECT_FALSE(app.InitInstance());
  }

  CIniProfile profile;
  CRecordingForwardEngine engine;
  std::vector<ShownDuringRun> shown;
  // The user's actions on the main dialog while a run waits for the OK of its message.
  std::function<void(CDialog&)> whileRunning;
};

TEST_F(T2toBlv2Dialog, StartsWithClearOptionsAndNoBatchButtonsWithoutAProfile) {
  Start([](CDialog& d) {
    EXPECT_EQ(d.GetWindowText(), "t2toblv2");
    EXPECT_FALSE(d.IsChecked(CConvertDlg::kRendition));
    EXPECT_FALSE(d.IsChecked(CConvertDlg::kPeople));
    EXPECT_FALSE(d.IsItemVisible(CConvertDlg::kProgress));
    for (int id : {1007, 1008, 1009, 1010, 1012}) EXPECT_FALSE(d.IsItemVisible(id)) << id;
    EXPECT_TRUE(HasWindowIcon(d));
    const auto& menu = d.SystemMenu();
    ASSERT_GE(menu.size(), 2u);
    EXPECT_EQ(menu[menu.size() - 2].command, 0);
    EXPECT_EQ(menu.back().command, 16);
    EXPECT_EQ(menu.back().text, "&About t2toblv2...");
    EXPECT_TRUE(d.Click(kIdCancel));  // Exit
  });
  EXPECT_EQ(host.dialogsRun, (std::vector<int>{102}));
  EXPECT_FALSE(TestFileExists(profile.Path()));
}

TEST_F(T2toBlv2Dialog, StartsWithTheStoredOptions) {
  profile.WriteInt("Options", "Rendition", 1);
  profile.WriteInt("Options", "People", 1);
  Start([](CDialog& d) {
    EXPECT_TRUE(d.IsChecked(CConvertDlg::kRendition));
    EXPECT_TRUE(d.IsChecked(CConvertDlg::kPeople));
  });
}

TEST_F(T2toBlv2Dialog, MultiShowsTheFiveBatchButtons) {
  // The order matters, since the profile lasts through the loop: the case without a value has to
  // come before the first write. "7" shows that values other than 1 also turn the buttons on.
  struct Case {
    const char* stored;  // nullptr: no value
    bool shown;
  } cases[] = {{nullptr, false}, {"0", false}, {"1", true}, {"7", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "absent");
    if (c.stored) profile.WriteString("Options", "Multi", c.stored);
    Start([&](CDialog& d) {
      for (int id : {1007, 1008, 1009, 1010, 1012}) EXPECT_EQ(d.IsItemVisible(id), c.shown) << id;
    });
  }
}

TEST_F(T2toBlv2Dialog, FirstPromptAsksForTheT2TrackAndCancelEndsTheCommand) {
  Start([&](CDialog& d) {
    // Queued before OK is clicked, because the prompt opens and must be answered within that
    // click.
    host.Expect([](CDialog& prompt) {
      // The cast to a reference throws if another kind of dialog opened, which fails the test at
      // this point.
      auto& choose = dynamic_cast<CChoosePathDlg&>(prompt);
      EXPECT_EQ(choose.prompt, "Give directory of T2 Track");
      EXPECT_EQ(choose.GetWindowText(), "Give directory of T2 Track");
      EXPECT_EQ(choose.pattern, "*.lp");
      EXPECT_EQ(choose.foundText, "Track directory found");
      // The built-in start does not exist here, so the dialog opened at the working folder.
      EXPECT_EQ(choose.GetItemText(CChoosePathDlg::kPathEdit), CurrentFolder());
      prompt.Click(kIdCancel);
    });
    d.Click(kIdOk);
    EXPECT_FALSE(d.IsEnded());  // converting does not close the dialog
  });
  // 102 is the main dialog and 103 the folder prompt; a single 103 shows that the second prompt
  // never opened after the Cancel.
  EXPECT_EQ(host.dialogsRun, (std::vector<int>{102, 103}));
  EXPECT_TRUE(engine.calls.empty());
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(T2toBlv2Dialog, SecondPromptAsksForTheBelvaneFolderAndCancelEndsTheCommand) {
  Start([&](CDialog& d) {
    host.Expect([&](CDialog& prompt) {
      // This folder was not created, yet OK accepts it and the second prompt follows.
      prompt.TypeText(CChoosePathDlg::kPathEdit, disk / "T2/tracks/corbel");
      prompt.Click(kIdOk);
    });
    host.Expect([](CDialog& prompt) {
      auto& choose = dynamic_cast<CChoosePathDlg&>(prompt);
      EXPECT_EQ(choose.prompt, "Give directory of BLV2");
      EXPECT_EQ(choose.pattern, "belvane.exe");
      EXPECT_EQ(choose.foundText, "Belvane Directory Found");
      prompt.Click(kIdCancel);
    });
    d.Click(kIdOk);
  });
  EXPECT_EQ(host.dialogsRun, (std::vector<int>{102, 103, 103}));
  EXPECT_TRUE(engine.calls.empty());
  EXPECT_TRUE(host.messages.empty());
  // The first folder had been accepted, but a command cancelled at the second prompt stores
  // neither.
  EXPECT_FALSE(TestFileExists(profile.Path()));
}

TEST_F(T2toBlv2Dialog, WithoutAProfileThePromptsStartAtTheBuiltInFolders) {
  // On Windows the built-in folders name drive C:, where a test writes nothing: they do not exist,
  // and the prompts open at the working folder. Elsewhere they are relative: made below the
  // working folder.
  std::optional<CWorkingFolder> inDisk;
  std::string first = CurrentFolder(), second = CurrentFolder();
  if constexpr (!kWindowsPaths) {
    std::filesystem::create_directories(disk / "c:/halden/tarrock2/tracks");
    std::filesystem::create_directories(disk / "c:/halden/blv2");
    inDisk.emplace(disk.path());
    first = "c:/halden/tarrock2/tracks";
    second = "c:/halden/blv2";
  }
  Start([&](CDialog& d) {
    const std::pair<std::string, int> prompts[] = {{first, kIdOk}, {second, kIdCancel}};
    for (const auto& [expected, button] : prompts)
      host.Expect([expected, button](CDialog& prompt) {
        EXPECT_EQ(prompt.GetItemText(CChoosePathDlg::kPathEdit), expected);
        prompt.Click(button);
      });
    d.Click(kIdOk);
  });
  EXPECT_TRUE(engine.calls.empty());
}

TEST_F(T2toBlv2Dialog, SuccessfulConversionStoresFoldersAndOptionsAndReportsCompleted) {
  const std::string source = disk / "T2/tracks/corbel", game = MakeGameFolder(disk / "Belvane");
  std::filesystem::create_directories(source);
  engine.messageDuringRun = "Failed To Open x For Writing";
  Start([&](CDialog& d) {
    d.Click(CConvertDlg::kRendition);  // 4-bit textures on, people textures off
    AnswerPrompts(source, game);
    d.Click(kIdOk);
    EXPECT_EQ(d.GetItemText(CConvertDlg::kStatus), "");
    EXPECT_FALSE(d.IsItemVisible(CConvertDlg::kProgress));

    // The next run starts both prompts at the folders just used.
    const std::pair<std::string, int> prompts[] = {{source, kIdOk}, {game, kIdCancel}};
    for (const auto& [expected, button] : prompts)
      host.Expect([expected, button](CDialog& prompt) {
        EXPECT_EQ(prompt.GetItemText(CChoosePathDlg::kPathEdit), expected);
        prompt.Click(button);
      });
    d.Click(kIdOk);
  });
  ASSERT_EQ(engine.calls.size(), 1u);
  const auto& call = engine.calls[0];
  EXPECT_EQ(call.sourceDir, source);
  EXPECT_EQ(call.targetDir, game);
  EXPECT_TRUE(call.fourBitTextures);
  EXPECT_FALSE(call.peopleTextures);
  EXPECT_EQ(call.patches, PatchChoice::Source::Default);
  EXPECT_EQ(call.profile, &profile);
  EXPECT_TRUE(call.cancelGiven);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].status, "Converting...");
  EXPECT_TRUE(shown[0].barVisible);
  EXPECT_EQ(shown[0].barPosition, 4);
  EXPECT_EQ(shown[0].barUpper, 10);
  // While the run goes, Exit reads Cancel and the convert button and the options rest.
  EXPECT_EQ(shown[0].exitText, "Cancel");
  EXPECT_TRUE(shown[0].exitEnabled);
  EXPECT_FALSE(shown[0].convertEnabled);
  EXPECT_FALSE(shown[0].optionsEnabled);
  EXPECT_EQ(host.messages, (std::vector<std::string>{"Failed To Open x For Writing", "Conversion Completed"}));
  EXPECT_EQ(host.captions.back(), "t2toblv2");
  EXPECT_EQ(profile.GetInt("Options", "Rendition", -1), 1);
  EXPECT_EQ(profile.GetInt("Options", "People", -1), 0);
  EXPECT_EQ(profile.GetString("Directories", "T2", ""), source);
  EXPECT_EQ(profile.GetString("Directories", "BLV2", ""), game);
}

// Cancel while the run goes: the run stops before its commit when it sees the flag in time;
// once its commit has begun it completes, and the dialog reports what happened.
TEST_F(T2toBlv2Dialog, ExitReadsCancelDuringARunAndStopsIt) {
  struct Case {
    bool honoured;
    const char* reported;
  } cases[] = {{true, "Conversion Cancelled"}, {false, "Conversion Completed"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reported);
    engine.calls.clear();
    engine.honoursCancel = c.honoured;
    host.messages.clear();
    engine.messageDuringRun = "member 3";
    whileRunning = [](CDialog& d) {
      EXPECT_FALSE(d.Click(CConvertDlg::kAbout));  // rests while the run goes
      EXPECT_TRUE(d.Click(kIdCancel));
      EXPECT_FALSE(d.IsEnded());
      EXPECT_FALSE(d.IsItemEnabled(kIdCancel));  // taken: the run stops at its next step
    };
    Start([&](CDialog& d) {
      AnswerPrompts(disk / "t", MakeGameFolder(disk / "g"));
      d.Click(kIdOk);
      EXPECT_FALSE(d.IsEnded());
      EXPECT_EQ(d.GetItemText(kIdCancel), "Exit");
      EXPECT_TRUE(d.IsItemEnabled(kIdCancel));
      EXPECT_TRUE(d.IsItemEnabled(kIdOk));
      EXPECT_TRUE(d.IsItemEnabled(CConvertDlg::kAbout));
      EXPECT_EQ(d.GetItemText(CConvertDlg::kStatus), "");
      EXPECT_FALSE(d.IsItemVisible(CConvertDlg::kProgress));
    });
    ASSERT_EQ(engine.calls.size(), 1u);
    EXPECT_TRUE(engine.calls[0].cancelledAfterMessage);
    EXPECT_EQ(host.messages, (std::vector<std::string>{"member 3", c.reported}));
    EXPECT_EQ(profile.GetString("Directories", "T2", "").empty(), c.honoured);
  }
}

// The close box asks first: No lets the run go on, Yes stops it. After the run it closes again.
TEST_F(T2toBlv2Dialog, TheCloseBoxAsksWhetherToStopARun) {
  engine.messageDuringRun = "member 3";
  whileRunning = [&](CDialog& d) {
    host.ExpectQuestion(false);
    d.SysCommand(kScClose);
    EXPECT_TRUE(d.IsItemEnabled(kIdCancel));  // not stopped
    host.ExpectQuestion(true);
    RequestClose(d);  // the window system's close request takes the same way
    EXPECT_FALSE(d.IsEnded());
  };
  Start([&](CDialog& d) {
    AnswerPrompts(disk / "t", MakeGameFolder(disk / "g"));
    d.Click(kIdOk);
    EXPECT_FALSE(d.IsEnded());
    RequestClose(d);
    EXPECT_TRUE(d.IsEnded());
  });
  EXPECT_EQ(host.questions.size(), 2u);
  EXPECT_EQ(host.questions[0], kCancelQuestion);
  ASSERT_EQ(engine.calls.size(), 1u);
  EXPECT_TRUE(engine.calls[0].cancelledAfterMessage);
  EXPECT_EQ(host.messages, (std::vector<std::string>{"member 3", "Conversion Cancelled"}));
}

TEST_F(T2toBlv2Dialog, FailedConversionReportsFailedAndWritesNothing) {
  std::filesystem::create_directories(disk / "old/track");
  MakeGameFolder(disk / "old/game");
  profile.WriteString("Directories", "T2", disk / "old/track");
  profile.WriteString("Directories", "BLV2", disk / "old/game");
  engine.results = {false};
  Start([&](CDialog& d) {
    d.Click(CConvertDlg::kPeople);
    AnswerPrompts(disk / "new/track", MakeGameFolder(disk / "new/game"));
    d.Click(kIdOk);
    EXPECT_EQ(d.GetItemText(CConvertDlg::kStatus), "");
    EXPECT_FALSE(d.IsItemVisible(CConvertDlg::kProgress));
    // The next run starts where the failed one started.
    for (const std::string& expected : {disk / "old/track", disk / "old/game"})
      host.Expect([expected](CDialog& prompt) {
        EXPECT_EQ(prompt.GetItemText(CChoosePathDlg::kPathEdit), expected);
        prompt.Click(kIdOk);
      });
    d.Click(kIdOk);
  });
  ASSERT_EQ(engine.calls.size(), 2u);
  EXPECT_TRUE(engine.calls[0].peopleTextures);
  EXPECT_EQ(host.messages, (std::vector<std::string>{"Conversion Failed", "Conversion Completed"}));
  EXPECT_EQ(profile.GetInt("Options", "People", -1), 1);  // written by the second, successful run
}

TEST_F(T2toBlv2Dialog, FailedConversionLeavesOptionsUnwritten) {
  engine.results = {false};
  Start([&](CDialog& d) {
    d.Click(CConvertDlg::kRendition);
    AnswerPrompts(disk / "t", MakeGameFolder(disk / "g"));
    d.Click(kIdOk);
  });
  EXPECT_EQ(profile.GetInt("Options", "Rendition", -1), -1);
  EXPECT_EQ(profile.GetString("Directories", "T2", "none"), "none");
  EXPECT_EQ(host.messages, (std::vector<std::string>{"Conversion Failed"}));
}

TEST_F(T2toBlv2Dialog, BatchButtonConvertsItsFoldersBesideTheStoredTrackSilently) {
  profile.WriteInt("Options", "Multi", 1);
  profile.WriteString("Directories", "T2", "d:/games/tracks/corbel");
  profile.WriteInt("Options", "Rendition", 1);
  engine.results = {false, true, true};  // a failure does not stop the list
  if constexpr (kWindowsPaths) GTEST_SKIP() << "the built-in game folder names drive C:, where a test writes nothing";
  // The built-in game folder is relative elsewhere; make it a game folder below the working folder.
  MakeGameFolder(disk / "c:/halden/blv2");
  const CWorkingFolder inDisk(disk.path());
  Start([&](CDialog& d) {
    d.Click(CConvertDlg::kRendition);  // cleared on screen but not read: the batch uses what was read
    EXPECT_TRUE(d.Click(CConvertDlg::kBatch1));
    EXPECT_EQ(d.GetItemText(CConvertDlg::kStatus), "");
    EXPECT_FALSE(d.IsItemVisible(CConvertDlg::kProgress));
  });
  std::vector<std::string> sources;
  for (const auto& call : engine.calls) {
    sources.push_back(call.sourceDir);
    EXPECT_EQ(call.targetDir, NativePath("c:\\halden\\blv2"));
    EXPECT_TRUE(call.fourBitTextures);
  }
  EXPECT_EQ(sources,
            (std::vector<std::string>{"d:/games/tracks/Fenby", "d:/games/tracks/Dunmere", "d:/games/tracks/tolvern"}));
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(host.dialogsRun, (std::vector<int>{102}));
  EXPECT_EQ(profile.GetString("Directories", "BLV2", "unset"), "unset");
}

TEST_F(T2toBlv2Dialog, EveryBatchButtonHasItsListAndTheStoredGameFolder) {
  profile.WriteInt("Options", "Multi", 1);
  const std::string game = MakeGameFolder(disk / "games/belvane");
  profile.WriteString("Directories", "BLV2", game);
  // No separator in the stored track folder: the folder names are used alone.
  profile.WriteString("Directories", "T2", "corbel");
  const std::vector<std::pair<int, std::vector<std::string>>> lists = {
      {1007, {"Brambel", "Kestone", "orvilton", "garnsley", "pellow", "ashgrue", "vendrick", "corbel", "wyn"}},
      {1008, {"Fenby", "Dunmere", "tolvern"}},
      {1009, {"MORVALE", "SALTREY", "QUENWICK", "HARROWE", "ULMAR"}},
      {1010, {"YARNE", "LINDAL", "BRENWOOD"}},
      {1012, {"DALCOTE", "WEXMOOR", "GREYFEL", "THORNLY"}},
  };
  Start([&](CDialog& d) {
    for (const auto& [button, folders] : lists) {
      engine.calls.clear();
      EXPECT_TRUE(d.Click(button));
      std::vector<std::string> sources;
      for (const auto& call : engine.calls) {
        sources.push_back(call.sourceDir);
        EXPECT_EQ(call.targetDir, game);
      }
      EXPECT_EQ(sources, folders) << button;
    }
  });
}

// A batch looks at the game folder once and at each track before its run: a mistake in the game
// folder is its one message and nothing runs; the other game's folder is asked about once; a
// track given wrong is named and the list goes on.
TEST_F(T2toBlv2Dialog, BatchChecksTheGameFolderOnceAndEachTrack) {
  const std::string tracks = disk / "tracks", plain = disk / "plain", t2Game = MakeGameFolder(disk / "t2game");
  const std::string belvane = MakeGameFolder(disk / "belvane"), dunmere = InFolder(tracks, "Dunmere");
  std::filesystem::create_directories(plain);
  WriteTestFile(InFolder(t2Game, "tarrock2.exe"), "");
  MakeGameFolder(dunmere);  // a game folder where a track is expected
  const std::string dunmereMessage =
      dunmere + " is a game folder (it holds a tracks folder), not a track folder: give one of the track folders in it";
  struct Case {
    const char* what;
    std::string game;
    int question;  // -1: none, 0: answered No, 1: answered Yes
    std::vector<std::string> converted;
    std::vector<std::string> messages;
  } cases[] = {
      {"no tracks folder",
       plain,
       -1,
       {},
       {plain + " has no tracks folder: is it the Belvane game folder (the one holding belvane.exe)?"}},
      {"the other game's folder, No", t2Game, 0, {}, {}},
      {"the other game's folder, Yes", t2Game, 1, {"Fenby", "tolvern"}, {dunmereMessage}},
      {"a Belvane folder", belvane, -1, {"Fenby", "tolvern"}, {dunmereMessage}},
  };
  profile.WriteInt("Options", "Multi", 1);
  profile.WriteString("Directories", "T2", InFolder(tracks, "corbel"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine.calls.clear();
    host.messages.clear();
    host.questions.clear();
    profile.WriteString("Directories", "BLV2", c.game);
    if (c.question >= 0) host.ExpectQuestion(c.question == 1);
    Start([&](CDialog& d) { EXPECT_TRUE(d.Click(CConvertDlg::kBatch1)); });
    std::vector<std::string> converted;
    for (const auto& call : engine.calls) {
      converted.push_back(LastComponent(call.sourceDir));
      EXPECT_EQ(call.targetDir, c.game);
    }
    EXPECT_EQ(converted, c.converted);
    EXPECT_EQ(host.messages, c.messages);
    EXPECT_EQ(host.questions.size(), c.question >= 0 ? 1u : 0u);
    EXPECT_TRUE(host.AllAnswered());
  }
}

// A cancel in a batch stops the track being converted and skips the rest of the list.
TEST_F(T2toBlv2Dialog, CancelInABatchSkipsTheRestOfTheList) {
  profile.WriteInt("Options", "Multi", 1);
  profile.WriteString("Directories", "T2", "d:/games/tracks/corbel");
  profile.WriteString("Directories", "BLV2", MakeGameFolder(disk / "games/belvane"));
  engine.messageDuringRun = "member 3";
  whileRunning = [&](CDialog& d) {
    if (engine.calls.empty()) {  // during the first track
      EXPECT_TRUE(d.Click(kIdCancel));
    }
  };
  Start([&](CDialog& d) {
    EXPECT_TRUE(d.Click(CConvertDlg::kBatch0));
    EXPECT_EQ(d.GetItemText(kIdCancel), "Exit");
    EXPECT_TRUE(d.IsItemEnabled(CConvertDlg::kBatch0));
  });
  ASSERT_EQ(engine.calls.size(), 1u);
  EXPECT_EQ(engine.calls[0].sourceDir, "d:/games/tracks/Brambel");
  EXPECT_EQ(host.messages, (std::vector<std::string>{"member 3", "Conversion Cancelled"}));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].exitText, "Cancel");
}

TEST_F(T2toBlv2Dialog, AboutBoxFromTheButtonAndTheWindowMenu) {
  Start([&](CDialog& d) {
    // One answer for each expected opening: the button and the commands 16 and 31. If 32 opened
    // the box as well, the host would find no answer and report a failure; if one of the three did
    // not, the fixture would report an unused answer.
    for (int i = 0; i < 3; ++i)
      host.Expect([](CDialog& about) {
        EXPECT_EQ(about.GetWindowText(), "About t2toblv2");
        about.Click(kIdOk);
      });
    d.Click(CConvertDlg::kAbout);
    d.SysCommand(16);
    d.SysCommand(31);  // 16 to 31 are the About command
    d.SysCommand(32);  // not About: the standard handling has nothing for it
    EXPECT_FALSE(d.IsEnded());
    // The window menu's close command ends the dialog, so Start has no need to press Exit
    // afterwards.
    d.SysCommand(kScClose);
    EXPECT_TRUE(d.IsEnded());
  });
  EXPECT_EQ(host.dialogsRun, (std::vector<int>{102, 100, 100, 100}));
}

}  // namespace
}  // namespace tc::test
