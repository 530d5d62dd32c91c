/*
 * Runs a conversion from the main dialog's OK button: two folder prompts, a check of the request,
 * the trees question, then the engine's run with status and progress on the dialog. Leaving either
 * prompt without OK, or failing the check, returns before the engine starts. The profile is handed
 * to the engine too, and gets the chosen folders only after a completed run.
 */
#include "ui/blv2tot2/convert_dlg.h"

#include "convert/messages.h"
#include "ui/blv2tot2/convert_app.h"
#include "ui/blv2tot2/trees_dlg.h"
#include "ui/common/choose_path_dlg.h"
#include "ui/framework/run_display.h"
#include "ui/framework/worker_run.h"

namespace tc::blv2tot2 {

CConvertDlg::CConvertDlg(const UiContext& ui, IProfile& profile, IReverseEngine& engine, const CConvertApp& app)
    : CConvertDlgBase(ui, kAbout, {kIdOk}), profile_(profile), engine_(engine), app_(app) {}

// The base OnOK is not called, so OK starts a conversion instead of ending the dialog.
void CConvertDlg::OnOK() { OnConvert(); }

void CConvertDlg::OnConvert() {
  CChoosePathDlg choosePath(Ui(), Flavour::Reverse, this);
  choosePath.prompt = "Give directory of BLV2 Track";
  choosePath.path = StoredOr(profile_, "BLV2", "c:\\blv2\\tracks");
  choosePath.pattern = "*.lp";
  choosePath.foundText = "Track directory found";
  if (choosePath.DoModal() != kIdOk) return;
  const std::string trackFolder = choosePath.path;

  // The same prompt object is reused, so all four fields must be set again.
  choosePath.prompt = "Give directory of TARROCK2";
  choosePath.path = StoredOr(profile_, "T2", "c:\\halden\\tarrock2");
  choosePath.pattern = "tarrock2.exe";
  choosePath.foundText = "Tarrock2 Directory Found";
  if (choosePath.DoModal() != kIdOk) return;
  const std::string gameFolder = choosePath.path;

  PreflightRequest request = DesktopRequest(Flavour::Reverse, trackFolder, gameFolder);
  if (app_.pcxPaletteSwitch) request.pcxPalette = app_.commandLineFile;
  if (!ClearedToRun(request)) return;

  CTreesDlg trees(Ui(), this);
  // Any answer but OK means no trees; the conversion still runs.
  const bool convertTrees = trees.DoModal() == kIdOk;

  // The status line keeps the program's own text through the run: no display for the run wrapper.
  CStatusDisplay display(*this, kStatus, kProgress);
  display.SetStatus(messages::kConvertingWithCoffee);
  display.ShowProgress(true);
  CWorkerRun run(*this, kStatus, kProgress);
  ReverseOptions options;
  options.sourceDir = trackFolder;
  options.targetDir = gameFolder;
  options.convertTrees = convertTrees;
  if (app_.pcxPaletteSwitch) options.palettePcxPath = app_.commandLineFile;
  options.progress = &run.Progress();
  options.cancel = run.CancelFlag();
  options.patches.source = PatchChoice::Source::Default;
  ConverterServices services;
  services.notifier = &run.Notifier();
  services.profile = &profile_;

  // The lambda holds options and services by reference, so both must outlive the run.
  const RunOutcome outcome = RunOnWorker(run, [&] { return engine_.Run(options, services); });
  if (outcome == RunOutcome::Completed) {
    profile_.WriteString("Directories", "T2", gameFolder);
    profile_.WriteString("Directories", "BLV2", trackFolder);
    MessageBox(messages::kConversionCompleted);
  } else {
    MessageBox(outcome == RunOutcome::Cancelled ? messages::kConversionCancelled : messages::kConversionFailed);
  }
  // Reset after the message box closes, so status and bar stay up behind it.
  display.SetStatus("");
  display.ShowProgress(false);
}

}  // namespace tc::blv2tot2
