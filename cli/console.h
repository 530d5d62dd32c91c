// The user as trackconv shows it: every message box on a line of its own on stderr, and a
// progress bar on stderr when stderr is a terminal.
#pragma once

#include <cstdio>
#include <string>

#include "platform/system.h"  // StderrIsTerminal
#include "platform/user.h"

namespace tc::cli {

class CConsole : public INotifier, public IProgressSink, public IRunDisplay {
 public:
  // drawBar: draw the progress bar on `out` (the forward command asks for it only when stderr
  // is a terminal and --quiet is not given).
  CConsole(std::FILE* out, bool drawBar);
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
  std::FILE* out_;
  bool barEnabled_;
  bool barOnLine_ = false;
  bool visible_ = false;
  std::string status_;
  int range_ = 0;
  int position_ = 0;
};

}  // namespace tc::cli
