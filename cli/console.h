// The user as trackconv shows it: every message box on a line of its own on stderr, and a
// progress bar on stderr when stderr is a terminal. The bar is redrawn at most 20 times a second
// (a run advances it once per member, thousands of times), and once every member is counted it
// names the packing that follows.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/system.h"  // StderrIsTerminal
#include "platform/user.h"

namespace tc::cli {

class CConsole : public INotifier, public IProgressSink, public IRunDisplay {
 public:
  // drawBar: draw the progress bar on `out` (the forward command asks for it only when stderr
  // is a terminal and --quiet is not given).
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  CConsole(std::FILE* out, bool drawBar, Clock clock = std::chrono::steady_clock::now);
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

 private:
  // Ends the bar's line, so what follows starts on a fresh line.
  void EndBar();
  // force: draw even when the last drawing is more recent than the redraw interval.
  void DrawBar(bool force = false);
  std::FILE* out_;
  Clock clock_;
  std::chrono::steady_clock::time_point drawnAt_{};
  bool drawPending_ = false;
  bool counted_ = false;  // every member counted since the last status: the run is packing
  bool barEnabled_;
  bool barOnLine_ = false;
  bool visible_ = false;
  std::string status_;
  int range_ = 0;
  int position_ = 0;
};

}  // namespace tc::cli
