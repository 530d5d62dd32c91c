#include "tests/ui/support/scripted_host.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/fs.h"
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
  const Answer answer = std::move(answers_.front());
  answers_.pop_front();
  answer(dialog);
  if (!dialog.IsEnded()) {
    ADD_FAILURE() << "the answer left dialog " << dialog.TemplateId() << " open";
    dialog.EndDialog(kIdCancel);
  }
  return dialog.Result();
}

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
  const std::lock_guard lock(wakeMutex_);
  pauses.push_back(milliseconds);
}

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

CWorkingFolder::CWorkingFolder(const std::string& folder) : saved_(CurrentFolder()) {
  EXPECT_EQ(::chdir(folder.c_str()), 0) << folder;
}

CWorkingFolder::~CWorkingFolder() { EXPECT_EQ(::chdir(saved_.c_str()), 0); }

CDialogTest::CDialogTest() {
  if (const char* home = std::getenv("XDG_CONFIG_HOME")) {
    hadConfigHome_ = true;
    savedConfigHome_ = home;
  }
  ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  std::string error;
  EXPECT_TRUE(LoadResourceScripts(forwardResources, t2toblv2::ResourceScripts(), &error)) << error;
  EXPECT_TRUE(LoadResourceScripts(reverseResources, blv2tot2::ResourceScripts(), &error)) << error;
}

CDialogTest::~CDialogTest() {
  EXPECT_TRUE(host.AllAnswered()) << "a scripted answer was not used";
  if (hadConfigHome_)
    ::setenv("XDG_CONFIG_HOME", savedConfigHome_.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace tc::test
