/*
 * Keeps a main dialog responsive while a conversion goes on a worker thread. RunOnWorker opens a
 * CBusyScope and publishes the run in run_, through which the Exit button and the window menu
 * reach it by way of StopRun. Whether the dialog is busy is decided by the count busy_, not by
 * run_: inside an outer scope, between two runs, run_ is null while busy_ stays above zero.
 */
#include "ui/common/convert_dlg_base.h"

#include "platform/paths.h"
#include "ui/common/about_dlg.h"

namespace tc {

std::string NativePath(std::string_view gamePath) {
  std::string path(gamePath);
  for (char& c : path)
    if (c == '\\') c = kSep;
  return path;
}

std::string StoredOr(const IProfile& profile, const char* key, std::string_view fallback) {
  // An empty stored value counts as none. Only the fallback gets its separators converted; a
  // stored folder is returned as it was saved.
  const std::string stored = profile.GetString("Directories", key, "");
  return stored.empty() ? NativePath(fallback) : stored;
}

PreflightRequest DesktopRequest(Flavour direction, const std::string& trackFolder, const std::string& gameFolder) {
  PreflightRequest request;
  request.direction = direction;
  request.fromDesktop = true;
  request.trackFolder = trackFolder;
  request.gameFolder = gameFolder;
  request.patches.source = PatchChoice::Source::Default;
  return request;
}

CConvertDlgBase::CConvertDlgBase(const UiContext& ui, int aboutButtonId, std::vector<int> idleControls)
    : CDialog(ui, kMainTemplate), idleControls_(std::move(idleControls)) {
  idleControls_.push_back(aboutButtonId);
  OnClicked(aboutButtonId, [this] { OnAbout(); });
}

bool CConvertDlgBase::OnInitDialog() {
  CDialog::OnInitDialog();
  const std::string aboutText = LoadString(kAboutMenuText);
  if (!aboutText.empty()) {
    AppendSystemMenu(0, "");
    AppendSystemMenu(kAboutCommand, aboutText);
  }
  SetIcon(kProgramIcon, true);
  SetIcon(kProgramIcon, false);
  return true;
}

void CConvertDlgBase::OnSysCommand(int command) {
  // The mask drops the four bits the system reserves: 0x0013 & 0xFFF0 gives 0x0010, the About
  // command.
  if ((command & 0xFFF0) == kAboutCommand) {
    if (busy_ == 0) OnAbout();
  } else if (command == kScClose && busy_ > 0) {
    // Once a stop has been asked for, or between two runs, Close does nothing and asks nothing.
    if (run_ && !run_->IsCancelled() && AskYesNo(kCancelQuestion)) StopRun();
  } else {
    CDialog::OnSysCommand(command);
  }
}

void CConvertDlgBase::OnCancel() {
  if (busy_ > 0)
    StopRun();
  else
    CDialog::OnCancel();
}

void CConvertDlgBase::StopRun() {
  // Between the runs of one busy span there is nothing to cancel.
  if (!run_) return;
  run_->Cancel();
  EnableItem(kIdCancel, false);  // taken: the run stops at its next step
}

void CConvertDlgBase::OnAbout() {
  CAboutDlg about(Ui(), this);
  about.DoModal();
}

RunOutcome CConvertDlgBase::RunOnWorker(CWorkerRun& run, std::function<bool()> job) {
  // Declared first, so the controls come back only after run_ has been cleared.
  const CBusyScope busy(*this);
  run_ = &run;
  const bool completed = run.Run(std::move(job));
  run_ = nullptr;
  // A job that still completes after a stop request counts as Completed; the request matters only
  // when the job did not complete.
  if (completed) return RunOutcome::Completed;
  return run.IsCancelled() ? RunOutcome::Cancelled : RunOutcome::Failed;
}

bool CConvertDlgBase::ClearedToRun(PreflightRequest& request, PreflightResult (*check)(const PreflightRequest&)) {
  // Goes round again only after a Yes. The flag is set by then, so a repeated OtherGameFolder
  // verdict would be shown as a plain message, not asked again.
  for (;;) {
    const PreflightResult result = check(request);
    if (result.Clear()) return true;
    if (result.verdict == PreflightResult::Verdict::OtherGameFolder && !request.acceptOtherGameFolder) {
      if (!AskYesNo(result.message + kOtherGameFolderQuestion)) return false;
      request.acceptOtherGameFolder = true;
      continue;
    }
    MessageBox(result.message);
    return false;
  }
}

CConvertDlgBase::CBusyScope::CBusyScope(CConvertDlgBase& dialog) : dialog_(dialog) {
  // Only the outermost scope touches the controls. A nested one would otherwise save "Cancel" as
  // the Exit button's own text.
  if (dialog_.busy_++ > 0) return;
  for (const int id : dialog_.idleControls_) dialog_.EnableItem(id, false);
  dialog_.exitText_ = dialog_.GetItemText(kIdCancel);
  dialog_.SetItemText(kIdCancel, kCancelButtonText);
}

CConvertDlgBase::CBusyScope::~CBusyScope() {
  if (--dialog_.busy_ > 0) return;
  dialog_.SetItemText(kIdCancel, dialog_.exitText_);
  // StopRun may have disabled the button during the span.
  dialog_.EnableItem(kIdCancel, true);
  for (const int id : dialog_.idleControls_) dialog_.EnableItem(id, true);
}

}  // namespace tc
