// A dialog's status line and progress bar as the dialog thread itself prepares them for a run
// (the run's worker reaches them through CWorkerRun).
#pragma once

#include <string>

#include "platform/user.h"

namespace tc {

class CDialog;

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

}  // namespace tc
