/*
 * Stands in for the user in the dialog tests and keeps the programs' profiles in a temporary
 * folder. Modal dialogs take their answers from one queue and Yes/No questions from another, while
 * message boxes are only recorded. When a queue is empty the test fails but the program still gets
 * Cancel or No, so it goes on instead of waiting for a user. A worker runs on its own thread and
 * wakes the dialog's thread, which performs what it posted.
 */
#ifdef _WIN32
// First, so the dialog layer's members keep their names (see win32_window.h).
#include "ui/framework/win32_window.h"
#else
#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>
#endif

#include <cstdlib>
#include <filesystem>

#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/system.h"
#include "tests/ui/support/scripted_host.h"
#include "ui/blv2tot2/convert_app.h"
#include "ui/framework/program_setup.h"
#include "ui/framework/worker_run.h"
#include "ui/t2toblv2/convert_app.h"

namespace tc::test {

int CScriptedHost::RunModal(CDialog& dialog) {
  dialogsRun.push_back(dialog.TemplateId());
  if (answers_.empty()) {
    ADD_FAILURE() << "dialog " << dialog.TemplateId() << " ran without an answer";
    dialog.EndDialog(kIdCancel);
    return kIdCancel;
  }
  // Taken off the queue before it runs, because an answer may queue more answers and open nested
  // dialogs that come back into this method.
  const Answer answer = std::move(answers_.front());
  answers_.pop_front();
  answer(dialog);
  if (!dialog.IsEnded()) {
    ADD_FAILURE() << "the answer left dialog " << dialog.TemplateId() << " open";
    dialog.EndDialog(kIdCancel);
  }
  return dialog.Result();
}

// Recorded before the callback, so a test acting from onMessage already finds the text in
// `messages`.
void CScriptedHost::MessageBox(const std::string& text, const std::string& caption, CDialog* owner) {
  messages.push_back(text);
  captions.push_back(caption);
  if (onMessage) onMessage(text, owner);
}

bool CScriptedHost::AskYesNo(const std::string& text, const std::string& caption, CDialog*) {
  questions.push_back(text);
  captions.push_back(caption);
  if (questionAnswers_.empty()) {
    ADD_FAILURE() << "a question without an answer: " << text;
    return false;
  }
  const bool yes = questionAnswers_.front();
  questionAnswers_.pop_front();
  return yes;
}

void CScriptedHost::Pause(int milliseconds) {
  // Called on the worker, hence the lock around the shared list.
  const std::lock_guard lock(wakeMutex_);
  pauses.push_back(milliseconds);
}

// The flag keeps a wake that arrives before the wait begins, and several wakes before a look count
// as one. It is cleared before Perform, so a wake during Perform brings another round. The lock is
// released first because the worker's wake and Pause take the same mutex. The wait has no timeout,
// so the worker's end must wake it too.
void CScriptedHost::RunWorkerLoop(CWorkerRun& run) {
  run.Start([this] {
    const std::lock_guard lock(wakeMutex_);
    wakePending_ = true;
    woken_.notify_all();
  });
  while (!run.Finished()) {
    {
      std::unique_lock lock(wakeMutex_);
      woken_.wait(lock, [this] { return wakePending_; });
      wakePending_ = false;
    }
    run.Perform();
  }
}

CScriptedHost::Answer Press(int id) {
  return [id](CDialog& dialog) { EXPECT_TRUE(dialog.Click(id)) << "no button " << id; };
}

namespace {

// The variable that names the folder of the programs' profiles.
#ifdef _WIN32
constexpr const char* kProfileVariable = "APPDATA";
#else
constexpr const char* kProfileVariable = "XDG_CONFIG_HOME";
#endif

void SetVariable(const char* name, const std::string& value) {
#ifdef _WIN32
  SetEnvironmentVariableW(ToWide(name).c_str(), ToWide(value).c_str());
#else
  ::setenv(name, value.c_str(), 1);
#endif
}

void RemoveVariable(const char* name) {
#ifdef _WIN32
  SetEnvironmentVariableW(ToWide(name).c_str(), nullptr);
#else
  ::unsetenv(name);
#endif
}

}  // namespace

bool HasWindowIcon(CDialog& dialog) {
#ifdef _WIN32
  return dialog.Window() && SendMessageW(dialog.Window(), WM_GETICON, ICON_BIG, 0) != 0;
#else
  return dialog.Window() && !dialog.Window()->windowIcon().isNull();
#endif
}

// Both calls return only after the dialog has handled the request, so a test can check the outcome
// on its next line.
void RequestClose(CDialog& dialog) {
#ifdef _WIN32
  if (dialog.Window()) SendMessageW(dialog.Window(), WM_CLOSE, 0, 0);
#else
  QCloseEvent close;
  if (dialog.Window()) QCoreApplication::sendEvent(dialog.Window(), &close);
#endif
}

std::string InFolder(const std::string& folder, const std::string& name) { return WithTrailingSep(folder) + name; }

std::string MakeGameFolder(const std::string& folder) {
  std::filesystem::create_directories(std::filesystem::path(folder) / "tracks");
  return folder;
}

// The old folder is saved before the change, as members are initialised ahead of the body.
CWorkingFolder::CWorkingFolder(const std::string& folder) : saved_(CurrentFolder()) {
  std::error_code error;
  std::filesystem::current_path(std::filesystem::u8path(folder), error);
  EXPECT_FALSE(error) << folder;
}

CWorkingFolder::~CWorkingFolder() {
  std::error_code error;
  std::filesystem::current_path(std::filesystem::u8path(saved_), error);
  EXPECT_FALSE(error);
}

// The variable is set before a derived fixture's members are built, so a profile among them
// already gets its path in the temporary folder.
CDialogTest::CDialogTest() {
  if (const auto saved = GetEnvironment(kProfileVariable)) {
    hadConfigHome_ = true;
    savedConfigHome_ = *saved;
  }
  SetVariable(kProfileVariable, config.path());
  std::string error;
  EXPECT_TRUE(LoadResourceScripts(forwardResources, t2toblv2::ResourceScripts(), &error)) << error;
  EXPECT_TRUE(LoadResourceScripts(reverseResources, blv2tot2::ResourceScripts(), &error)) << error;
}

// A variable that was not set before is removed rather than left empty.
CDialogTest::~CDialogTest() {
  EXPECT_TRUE(host.AllAnswered()) << "a scripted answer was not used";
  if (hadConfigHome_)
    SetVariable(kProfileVariable, savedConfigHome_);
  else
    RemoveVariable(kProfileVariable);
}

}  // namespace tc::test
