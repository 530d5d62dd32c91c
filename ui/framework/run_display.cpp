/*
 * Passes status text and bar changes straight through to the dialog's controls by id.
 */
#include "ui/framework/run_display.h"

#include "ui/framework/dialog.h"

namespace tc {

void CStatusDisplay::SetStatus(const std::string& text) { dialog_.SetItemText(statusId_, text); }

void CStatusDisplay::RepaintStatus() { dialog_.RepaintItem(statusId_); }

void CStatusDisplay::ShowProgress(bool visible) {
  CProgressCtrl bar = dialog_.ProgressBar(barId_);
  dialog_.ShowItem(barId_, visible);
  // Hiding leaves position and step alone; the bar's range is never touched here.
  if (visible) {
    bar.SetPos(0);
    bar.SetStep(1);
  }
}

}  // namespace tc
