/*
 * Passes the progress, status texts and messages of a running conversion on to the dialog,
 * repainting after each change because the run holds the dialog's thread.
 */
#include "ui/framework/run_display.h"

#include "ui/framework/dialog.h"
#include "ui/framework/dialog_window.h"
#include "ui/framework/modal_host.h"

namespace tc {

void CProgressBarSink::SetRange(int count) {
  dialog_.ProgressBar(barId_).SetRange(0, count);
  dialog_.RepaintItem(barId_);
}

void CProgressBarSink::Advance(int n) {
  // The argument n is a step from the current position, not a new position.
  dialog_.ProgressBar(barId_).DeltaPos(n);
  dialog_.RepaintItem(barId_);
}

void CStatusDisplay::SetStatus(const std::string& text) {
  dialog_.SetItemText(statusId_, text);
  KeepPainted();
}

void CStatusDisplay::RepaintStatus() { dialog_.RepaintItem(statusId_); }

void CStatusDisplay::ShowProgress(bool visible) {
  CProgressCtrl bar = dialog_.ProgressBar(barId_);
  dialog_.ShowItem(barId_, visible);
  // Each showing starts again from 0; hiding leaves the position as it is.
  if (visible) {
    bar.SetPos(0);
    bar.SetStep(1);
  }
  KeepPainted();
}

void CDialogNotifier::ShowMessage(const std::string& text) { dialog_.MessageBox(text); }

void CDialogNotifier::Beep() {
  // A dialog without a host skips the sound, and likewise the pause.
  if (dialog_.Host()) dialog_.Host()->Beep();
}

void CDialogNotifier::Pause(int milliseconds) {
  if (dialog_.Host()) dialog_.Host()->Pause(milliseconds);
}

}  // namespace tc
