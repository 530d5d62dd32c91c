#include "convert/conversion_run.h"

#include "convert/messages.h"
#include "convert/run_context.h"

namespace tc {

bool RunStagedConversion(ConversionRun run, const RunOptions& options) {
  if (options.display) {
    options.display->SetStatus(messages::kConverting);
    options.display->ShowProgress(true);
  }
  CRunContext context(options.system ? *options.system : SystemFiles(), options.threads, options.cancel);
  if (options.filesProxy) options.filesProxy->SetInner(context);
  run.converter->UseFiles(options.filesProxy ? static_cast<CRunFiles&>(*options.filesProxy) : context);
  run.converter->UseThreads(context.Threads());
  INotifier& notifier = run.converter->Notifier();
  if (!run.prepareFolders()) return false;
  if (const Status begun = context.Begin(run.converter->targetFolder); !begun) {
    notifier.ShowMessage(begun.message());
    return false;
  }
  bool converted = run.convert();
  if (options.notes) options.notes->Append(run.converter->diagnostics);
  if (converted && context.Cancelled()) converted = false;
  if (converted) {
    if (options.display) {
      options.display->SetStatus(messages::kPatching);
      options.display->RepaintStatus();
    }
    // The installer's silent cases stay silent; a file it could not read, write, copy, list or
    // delete fails the run.
    if (options.patches.source != PatchChoice::Source::None) {
      const Status installed = run.installPatches(options.patches.source == PatchChoice::Source::Folder
                                                      ? std::optional<std::string>(options.patches.folder)
                                                      : std::nullopt);
      if (!installed) {
        notifier.ShowMessage(installed.message());
        converted = false;
      }
    }
  }
  if (converted) {
    if (const Status deleted = run.converter->DeleteOutputs(); !deleted) {
      notifier.ShowMessage(deleted.message());
      converted = false;
    }
  }
  run.converter.reset();
  // A run stopped by then ends without its commit; once the commit has begun it finishes.
  if (!converted || context.Cancelled()) return false;
  // Every failure is reported by the step it happens in, and the run's outcome is what the steps,
  // the installer and the deletions returned. So in a run that would succeed, a failure the view
  // noted and no step reported is an internal fault (a Status dropped on its way). The decision
  // for it: a run never reports success over it, but fails with the failure's message and leaves
  // the game folder as it was; the tests' sweeps assert it never happens.
  if (const std::vector<std::string> dropped = context.UnreportedFailures(); !dropped.empty()) {
    if (options.droppedFailures)
      options.droppedFailures->insert(options.droppedFailures->end(), dropped.begin(), dropped.end());
    notifier.ShowMessage(dropped.front());
    return false;
  }
  const Status committed = context.Commit();
  if (committed) return true;
  notifier.ShowMessage(committed.message());
  return false;
}

}  // namespace tc
