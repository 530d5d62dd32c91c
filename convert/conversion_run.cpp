#include "convert/conversion_run.h"

#include "convert/messages.h"
#include "platform/file.h"
#include "platform/folder_index.h"
#include "platform/ordered_work.h"
#include "platform/staged_run.h"

namespace tc {

bool RunStagedConversion(ConversionRun run, const RunOptions& options) {
  if (options.display) {
    options.display->SetStatus(messages::kConverting);
    options.display->ShowProgress(true);
  }
  // The loops over members read the run's thread count from the process's worker limit.
  SetWorkerLimit(options.threads);
  CFileFailureScope failures;
  INotifier& notifier = run.converter->Notifier();
  CRunFiles& files = run.converter->Files();
  if (!run.prepareFolders()) return false;
  CStagedRun staged;
  std::string message;
  if (!staged.Begin(run.converter->targetFolder, message)) {
    notifier.ShowMessage(message);
    return false;
  }
  // From the staging to the deletion of the packed loose files the run's folders are read once;
  // the index ends before the commit moves the staged folder.
  std::optional<CFolderIndexRun> folderIndex(std::in_place);
  bool converted = run.convert();
  if (options.notes) options.notes->Append(run.converter->diagnostics);
  const auto cancelled = [&] { return options.cancel && options.cancel->load(); };
  if (converted && cancelled()) converted = false;
  if (converted) {
    if (options.display) {
      options.display->SetStatus(messages::kPatching);
      options.display->RepaintStatus();
    }
    // The installer's silent cases stay silent; a file it could not write fails the run.
    if (options.patches.source != PatchChoice::Source::None) {
      try {
        run.installPatches(options.patches.source == PatchChoice::Source::Folder
                               ? std::optional<std::string>(options.patches.folder)
                               : std::nullopt);
      } catch (const FileError& e) {
        notifier.ShowMessage(FileErrorMessage(e));
        converted = false;
      }
    }
  }
  run.converter.reset();
  folderIndex.reset();
  // A run stopped by then ends without its commit; once the commit has begun it finishes.
  if (!converted || cancelled()) return false;
  if (const auto failure = files.UnreportedFailure()) message = *failure;
  if (message.empty() && staged.Commit(message)) return true;
  notifier.ShowMessage(message);
  return false;
}

}  // namespace tc
