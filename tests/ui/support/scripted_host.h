// Test support for the dialogs: a modal host that answers every dialog and message box from a
// script, and a fixture with both programs' resources and a profile in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/platform_recording.h"
#include "ui/framework/dialog.h"
#include "ui/framework/modal_host.h"
#include "ui/framework/resource_script.h"

namespace tc::test {

class CScriptedHost : public IModalHost {
 public:
  using Answer = std::function<void(CDialog&)>;

  // The answer to the next modal dialog: it drives the dialog through its controls and ends it.
  void Expect(Answer answer) { answers_.push_back(std::move(answer)); }
  // Every answer was used.
  bool AllAnswered() const { return answers_.empty() && questionAnswers_.empty(); }

  // The answer to the next Yes/No question.
  void ExpectQuestion(bool yes) { questionAnswers_.push_back(yes); }

  int RunModal(CDialog& dialog) override;
  void MessageBox(const std::string& text, const std::string& caption, CDialog* owner) override;
  bool AskYesNo(const std::string& text, const std::string& caption, CDialog* owner) override;
  void Beep() override { ++beeps; }
  // On the run's worker: recorded, not waited.
  void Pause(int milliseconds) override;
  // Waits for the worker's wakes and performs what it posted, without a timer: the dialog shows
  // the worker's progress only before each posted task and at the end.
  void RunWorkerLoop(CWorkerRun& run) override;

  std::vector<int> dialogsRun;  // template ids, in the order they ran
  std::vector<std::string> messages;
  std::vector<std::string> captions;
  std::vector<std::string> questions;
  int beeps = 0;
  std::vector<int> pauses;
  // Called on the dialog thread with each message box, after it is recorded: while a worker
  // waits for the user's OK, the test acts as the user would on the dialog underneath.
  std::function<void(const std::string& text, CDialog* owner)> onMessage;

 private:
  std::deque<Answer> answers_;
  std::deque<bool> questionAnswers_;
  std::mutex wakeMutex_;
  std::condition_variable woken_;
  bool wakePending_ = false;
};

// An answer that presses one button.
CScriptedHost::Answer Press(int id);

// What the backends do differently: the window's icon, and the window system's close request
// (the close box).
bool HasWindowIcon(CDialog& dialog);
void RequestClose(CDialog& dialog);

// A folder's entry as the dialogs form it: the folder, this system's separator, the name.
std::string InFolder(const std::string& folder, const std::string& name);

// Makes `folder` a game folder as the checks before a run expect one (it holds its tracks
// folder) and returns it.
std::string MakeGameFolder(const std::string& folder);

// Changes the working folder for the life of the object.
class CWorkingFolder {
 public:
  explicit CWorkingFolder(const std::string& folder);
  ~CWorkingFolder();
  CWorkingFolder(const CWorkingFolder&) = delete;
  CWorkingFolder& operator=(const CWorkingFolder&) = delete;

 private:
  std::string saved_;
};

// Both programs' resources, a scripted host, and the profiles' folder ($XDG_CONFIG_HOME, on
// Windows %APPDATA%) in a temporary folder, so no test reads or writes the user's settings.
class CDialogTest : public ::testing::Test {
 protected:
  CDialogTest();
  ~CDialogTest() override;

  UiContext ForwardUi() { return {&forwardResources, &host, "t2toblv2"}; }
  UiContext ReverseUi() { return {&reverseResources, &host, "BLV2TOT2"}; }

  TempFolder config;
  TempFolder disk;  // folders the dialogs browse and the conversions read and write
  CScriptedHost host;
  CResourceScript forwardResources;
  CResourceScript reverseResources;

 private:
  std::string savedConfigHome_;
  bool hadConfigHome_ = false;
};

}  // namespace tc::test
