// What a conversion run takes in both directions; each direction's options add its own choices.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "convert/run_files.h"
#include "formats/diagnostics.h"
#include "platform/os_files.h"
#include "platform/user.h"

namespace tc {

// Where the patch installer takes its patch folder from.
struct PatchChoice {
  // Default: the direction's own folder (the forward program's profile entry "Directories"/
  // "Patches", else its program folder; the reverse program's folder). None: no patches.
  enum class Source { Default, Folder, None } source = Source::Default;
  std::string folder;  // with Source::Folder: the folder, ending with a separator
};

struct RunOptions {
  std::string sourceDir;  // the source track folder; its last component is the track name
  std::string targetDir;  // the target game folder
  IProgressSink* progress = nullptr;
  // May be absent: the status line and bar the run wrapper shows "Converting..." and
  // "Patching..." on.
  IRunDisplay* display = nullptr;
  PatchChoice patches;
  // Leave members the readers refuse out (each named in a message) instead of failing the run.
  bool skipDamaged = false;
  CDiagnostics* notes = nullptr;  // may be absent: receives every note of the run's readers
  // May be absent: set (from any thread) to stop the run at its next step or member, before the
  // commit; the game folder then stays as it was. Once the commit has begun it finishes.
  const std::atomic<bool>* cancel = nullptr;
  // How many threads the run's loops over members may use; 0: the machine's cores, at most 8.
  unsigned threads = 0;
  // The system's files the run works on; absent: SystemFiles() (tests hand in a wrapper that
  // fails an operation or cuts the power).
  IOsFiles* system = nullptr;
  // May be absent: stands between the run's view and the converter (tests fail an operation of
  // the view there).
  CRunFilesProxy* filesProxy = nullptr;
  // May be absent: receives the messages of the failures the view noted and no step reported, in
  // a run that would otherwise succeed: an internal fault, which the tests' sweeps assert never
  // happens.
  std::vector<std::string>* droppedFailures = nullptr;
};

}  // namespace tc
