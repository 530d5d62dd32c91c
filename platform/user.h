// The user, as the conversions see it: message boxes, the exclamation beep, a pause, and a
// progress bar. The desktop programs show dialogs; trackconv prints to stderr; tests record.
#pragma once

#include <string>

namespace tc {

class INotifier {
 public:
  virtual ~INotifier() = default;
  // A modal message box with an OK button.
  virtual void ShowMessage(const std::string& text) = 0;
  virtual void Beep() = 0;
  virtual void Pause(int milliseconds) = 0;
};

class IProgressSink {
 public:
  virtual ~IProgressSink() = default;
  // The bar runs from 0 to count.
  virtual void SetRange(int count) = 0;
  // Moves the bar forward by n; the bar clamps at its end.
  virtual void Advance(int n) = 0;
};

// A notifier that shows nothing (for callers that have no user, such as benchmarks).
class CSilentNotifier : public INotifier {
 public:
  void ShowMessage(const std::string&) override {}
  void Beep() override {}
  void Pause(int) override {}
};

}  // namespace tc

namespace tc {

// The dialog's status line and progress bar as the run wrapper drives them.
class IRunDisplay {
 public:
  virtual ~IRunDisplay() = default;
  virtual void SetStatus(const std::string& text) = 0;
  // Repaints the status line at once (the run does not return to the message loop).
  virtual void RepaintStatus() = 0;
  // Shows (position 0, step 1) or hides the progress bar.
  virtual void ShowProgress(bool visible) = 0;
};

}  // namespace tc
