/*
 * Turns the dialog's buttons into conversion runs. The default button asks for the two folders,
 * checks them and runs one conversion; a batch button takes its track names from a fixed list and
 * the folders from the profile, so it asks for no path. Both ways end in RunConversion, which
 * reads the two option members and does the work on a worker thread. The folders written after a
 * completed single run are the ones the batch path later starts from.
 */
#include "ui/t2toblv2/convert_dlg.h"

#include "convert/messages.h"
#include "platform/paths.h"
#include "ui/common/choose_path_dlg.h"
#include "ui/framework/worker_run.h"

namespace tc::t2toblv2 {

namespace {

// Serves both the click handlers and the showing of the buttons. The ids have a gap (1010 is
// followed by 1012), so a loop over a number range would hit an id that is no batch button.
const int kBatchButtons[] = {CConvertDlg::kBatch0, CConvertDlg::kBatch1, CConvertDlg::kBatch2, CConvertDlg::kBatch3,
                             CConvertDlg::kBatch4};

}  // namespace

CConvertDlg::CConvertDlg(const UiContext& ui, IProfile& profile, IForwardEngine& engine)
    : CConvertDlgBase(ui, kAbout, {kIdOk, kRendition, kPeople, kBatch0, kBatch1, kBatch2, kBatch3, kBatch4}),
      profile_(profile),
      engine_(engine) {
  // The button id is captured by value, so each handler keeps its own; the folder list is looked
  // up at the click.
  for (const int button : kBatchButtons) OnClicked(button, [this, button] { ConvertFolderList(BatchFolders(button)); });
}

// The lists are function statics, so the returned reference stays valid through a whole batch. An
// id that is no batch button gets an empty list, which converts nothing.
const std::vector<std::string>& CConvertDlg::BatchFolders(int buttonId) {
  static const std::vector<std::string> batch0{"Brambel", "Kestone",  "orvilton", "garnsley", "pellow",
                                               "ashgrue", "vendrick", "corbel",   "wyn"};
  static const std::vector<std::string> batch1{"Fenby", "Dunmere", "tolvern"};
  static const std::vector<std::string> batch2{"MORVALE", "SALTREY", "QUENWICK", "HARROWE", "ULMAR"};
  static const std::vector<std::string> batch3{"YARNE", "LINDAL", "BRENWOOD"};
  static const std::vector<std::string> batch4{"DALCOTE", "WEXMOOR", "GREYFEL", "THORNLY"};
  static const std::vector<std::string> none;
  switch (buttonId) {
    case kBatch0:
      return batch0;
    case kBatch1:
      return batch1;
    case kBatch2:
      return batch2;
    case kBatch3:
      return batch3;
    case kBatch4:
      return batch4;
    default:
      return none;
  }
}

bool CConvertDlg::OnInitDialog() {
  CConvertDlgBase::OnInitDialog();
  // With no stored value the default 0 leaves the buttons hidden; any nonzero value shows all
  // five.
  if (profile_.GetInt("Options", "Multi", 0) != 0)
    for (const int button : kBatchButtons) ShowItem(button, true);
  return true;
}

void CConvertDlg::DoDataExchange(CDataExchange& dx) {
  ExchangeCheck(dx, kRendition, renditionOption);
  ExchangeCheck(dx, kPeople, peopleOption);
}

void CConvertDlg::OnOK() { OnConvert(); }

void CConvertDlg::OnConvert() {
  // Has to come before RunConversion, which takes the options from the members and not from the
  // check boxes.
  UpdateData(true);

  CChoosePathDlg choosePath(Ui(), Flavour::Forward, this);
  choosePath.prompt = "Give directory of T2 Track";
  choosePath.path = StoredOr(profile_, "T2", "c:\\halden\\tarrock2\\tracks");
  choosePath.pattern = "*.lp";
  choosePath.foundText = "Track directory found";
  if (choosePath.DoModal() != kIdOk) return;
  // A copy, because the same prompt object is used again below and its path is overwritten.
  const std::string sourceDir = choosePath.path;

  choosePath.prompt = "Give directory of BLV2";
  choosePath.path = StoredOr(profile_, "BLV2", "c:\\halden\\blv2");
  choosePath.pattern = "belvane.exe";
  choosePath.foundText = "Belvane Directory Found";
  if (choosePath.DoModal() != kIdOk) return;
  const std::string gameDir = choosePath.path;

  PreflightRequest request = DesktopRequest(Flavour::Forward, sourceDir, gameDir);
  if (!ClearedToRun(request)) return;
  UpdateWindow();
  const RunOutcome outcome = RunConversion(sourceDir, gameDir);
  // Options and folders are stored only after a completed run, so a cancelled or failed one leaves
  // the earlier defaults for the next prompts.
  if (outcome == RunOutcome::Completed) {
    profile_.WriteInt("Options", "Rendition", renditionOption);
    profile_.WriteInt("Options", "People", peopleOption);
    profile_.WriteString("Directories", "BLV2", gameDir);
    profile_.WriteString("Directories", "T2", sourceDir);
    MessageBox(messages::kConversionCompleted);
  } else {
    MessageBox(outcome == RunOutcome::Cancelled ? messages::kConversionCancelled : messages::kConversionFailed);
  }
  // Reached after the message box is closed, so the last status and the bar stay visible behind it
  // until then.
  SetItemText(kStatus, "");
  ShowItem(kProgress, false);
}

// The check boxes count as they were last read; no setting is written. The game folder is looked
// at once (a mistake there ends the list, the other game's folder is asked about once), then each
// track before its run: a track given wrong is named in its one message and the list goes on. A
// cancel stops the track being converted and skips the rest of the list, and is the one message.
void CConvertDlg::ConvertFolderList(const std::vector<std::string>& folders) {
  const std::string gameDir = StoredOr(profile_, "BLV2", "c:\\halden\\blv2");
  PreflightRequest shared = DesktopRequest(Flavour::Forward, {}, gameDir);
  // No track folder is set yet, so only the game's side is checked here. The requests in the loop
  // are copies of this one, so anything the check records in it carries over to each track.
  if (!ClearedToRun(shared, CheckGameFolderAndFiles)) return;
  // Lives until the function returns, so the busy state also covers the gaps between two runs.
  const CBusyScope busy(*this);
  for (const std::string& folder : folders) {
    // The tracks are taken as neighbours of the stored one: with T2 stored as
    // c:\halden\tarrock2\tracks\Fenby, the entry Dunmere becomes
    // c:\halden\tarrock2\tracks\Dunmere. Nothing is put between the two parts, so the folder part
    // must bring its own separator.
    const std::string sourceDir = FolderPart(profile_.GetString("Directories", "T2", "")) + folder;
    PreflightRequest request = shared;
    request.trackFolder = sourceDir;
    if (!ClearedToRun(request)) continue;
    // Only a cancel ends the list; after any other outcome the loop goes on to the next track.
    if (RunConversion(sourceDir, gameDir) == RunOutcome::Cancelled) {
      MessageBox(messages::kConversionCancelled);
      break;
    }
  }
  // The run wrapper leaves its last status text and the bar up; the list ends as one run does.
  SetItemText(kStatus, "");
  ShowItem(kProgress, false);
}

// Builds a new CWorkerRun for each call, since one object can run only once; a batch therefore
// makes one per track. The options and services hold pointers into that local object, so neither
// may be kept beyond this call.
RunOutcome CConvertDlg::RunConversion(const std::string& sourceDir, const std::string& targetDir) {
  CWorkerRun run(*this, kStatus, kProgress);
  ForwardOptions options;
  options.sourceDir = sourceDir;
  options.targetDir = targetDir;
  options.fourBitTextures = renditionOption != 0;
  options.peopleTextures = peopleOption != 0;
  options.progress = &run.Progress();
  options.display = &run.Display();
  options.cancel = run.CancelFlag();
  options.patches.source = PatchChoice::Source::Default;
  ConverterServices services;
  services.notifier = &run.Notifier();
  services.profile = &profile_;
  // The job captures the locals by reference, which holds because this call gives back the outcome
  // only when the job is over. The engine runs on the worker thread and must reach the dialog
  // through the views set above.
  return RunOnWorker(run, [&] { return engine_.Run(options, services); });
}

}  // namespace tc::t2toblv2
