// The user as trackconv shows it: every message box on a line of its own on stderr, and a
// progress bar on stderr when stderr is a terminal.
#pragma once

#include <string>

#include "platform/user.h"

namespace tc::cli {

class CConsole : public INotifier, public IProgressSink, public IRunDisplay {
 public:
  // showBar: draw the progress bar (only honoured when stderr is a terminal).
  explicit CConsole(bool showBar);
  ~CConsole() override;

  void ShowMessage(const std::string& text) override;
  // A headless run has no sound, and the pause only lets the beep be heard: both do nothing.
  void Beep() override {}
  void Pause(int) override {}

  void SetRange(int count) override;
  void Advance(int n) override;

  void SetStatus(const std::string& text) override;
  void RepaintStatus() override;
  void ShowProgress(bool visible) override;

  // Ends the bar's line, so what follows starts on a fresh line.
  void EndBar();

 private:
  void DrawBar();
  bool barEnabled_;
  bool barOnLine_ = false;
  bool visible_ = false;
  std::string status_;
  int range_ = 0;
  int position_ = 0;
};

bool StderrIsTerminal();

}  // namespace tc::cli
