#include "convert/conversion_run.h"

#include "convert/messages.h"
#include "convert/run_context.h"
#include "convert/step_files.h"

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
  // A run stopped by then ends without its commit; once the commit has begun it finishes.
  if (!converted || context.Cancelled()) return false;
  std::string message;
  if (const auto failure = context.UnreportedFailure()) message = *failure;
  if (message.empty()) {
    const Status committed = context.Commit();
    if (committed) return true;
    message = committed.message();
  }
  notifier.ShowMessage(message);
  return false;
}

}  // namespace tc
