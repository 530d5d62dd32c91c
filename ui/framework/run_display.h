// A dialog's status line, progress bar and message boxes, as a conversion running on the
// dialog's thread uses them. Every update repaints at once, so the window stays painted and the
// bar moves while the run holds the thread.
#pragma once

#include <string>

#include "platform/user.h"

namespace tc {

class CDialog;

// The progress bar as the conversions' progress sink.
class CProgressBarSink : public IProgressSink {
 public:
  CProgressBarSink(CDialog& dialog, int barId) : dialog_(dialog), barId_(barId) {}
  void SetRange(int count) override;
  void Advance(int n) override;

 private:
  CDialog& dialog_;
  int barId_;
};

// The status line and the progress bar as the run wrapper drives them.
class CStatusDisplay : public IRunDisplay {
 public:
  CStatusDisplay(CDialog& dialog, int statusId, int barId) : dialog_(dialog), statusId_(statusId), barId_(barId) {}
  void SetStatus(const std::string& text) override;
  void RepaintStatus() override;
  // Shown without taking the focus, at position 0 with step 1; or hidden.
  void ShowProgress(bool visible) override;

 private:
  CDialog& dialog_;
  int statusId_;
  int barId_;
};

// Message boxes owned by the dialog, the exclamation sound and the pause, for the converters.
class CDialogNotifier : public INotifier {
 public:
  explicit CDialogNotifier(CDialog& dialog) : dialog_(dialog) {}
  void ShowMessage(const std::string& text) override;
  void Beep() override;
  void Pause(int milliseconds) override;

 private:
  CDialog& dialog_;
};

}  // namespace tc
