// What the main dialogs of both programs share: the program icon, the About entry of the window
// menu and the About box, and conversions on a worker thread that the user can stop.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/preflight.h"
#include "platform/profile.h"
#include "ui/framework/dialog.h"
#include "ui/framework/worker_run.h"

namespace tc {

// A built-in folder written with the games' "\" between folders, with this platform's separator.
std::string NativePath(std::string_view gamePath);
// The folder the profile keeps under `key` of [Directories], or else the built-in `fallback`.
std::string StoredOr(const IProfile& profile, const char* key, std::string_view fallback);
// The checks before a run the user starts from a main dialog, with the default patches.
PreflightRequest DesktopRequest(Flavour direction, const std::string& trackFolder, const std::string& gameFolder);

inline constexpr int kMainTemplate = 102;
inline constexpr int kProgramIcon = 128;
inline constexpr int kAboutMenuText = 101;  // string: the window menu's About entry
inline constexpr int kAboutCommand = 0x0010;

// The Exit button's text while a run goes, and the close box's question then.
inline constexpr char kCancelButtonText[] = "Cancel";
inline constexpr char kCancelQuestion[] = "Stop the conversion?\n\nThe game folder stays as it was.";
// Follows the preflight's text when the target is the other game's folder.
inline constexpr char kOtherGameFolderQuestion[] = "\n\nConvert into it all the same?";

enum class RunOutcome { Completed, Failed, Cancelled };

class CConvertDlgBase : public CDialog {
 protected:
  // idleControls: the buttons and options that do nothing while a run goes (the convert
  // button, About, the batch buttons, the options); they are disabled meanwhile.
  CConvertDlgBase(const UiContext& ui, int aboutButtonId, std::vector<int> idleControls);
  bool OnInitDialog() override;
  // Commands 16 to 31 are the About entry; the others get the standard handling. While a run
  // goes, Close asks whether to stop it and About waits.
  void OnSysCommand(int command) override;
  // While a run goes, Exit (which reads "Cancel") stops it; otherwise it closes the dialog.
  void OnCancel() override;
  void OnAbout();

  // Runs job on run's worker thread while the dialog keeps handling the user; the outcome is
  // Cancelled when the job failed after the user asked it to stop.
  RunOutcome RunOnWorker(CWorkerRun& run, std::function<bool()> job);

  // Looks at what a run is given before it starts (check: CheckBeforeRun, or for what a batch
  // shares CheckGameFolderAndFiles). A mistake is shown in one message box that names its cause
  // and nothing runs: the box is the run's whole outcome, so no "Conversion Failed" follows it.
  // The other game's folder as the target is asked about; Yes sets
  // request.acceptOtherGameFolder and looks on.
  bool ClearedToRun(PreflightRequest& request, PreflightResult (*check)(const PreflightRequest&) = CheckBeforeRun);

  // A span of one or more runs (a batch): the idle controls stay disabled and Exit reads
  // "Cancel" from the first run to the last. Nests.
  class CBusyScope {
   public:
    explicit CBusyScope(CConvertDlgBase& dialog);
    ~CBusyScope();
    CBusyScope(const CBusyScope&) = delete;
    CBusyScope& operator=(const CBusyScope&) = delete;

   private:
    CConvertDlgBase& dialog_;
  };

 private:
  void StopRun();

  std::vector<int> idleControls_;
  int busy_ = 0;
  std::string exitText_;
  CWorkerRun* run_ = nullptr;  // the run that goes, if any
};

}  // namespace tc
