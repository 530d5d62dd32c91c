#include "cli/batch.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "cli/commands.h"
#include "cli/track_source.h"
#include "convert/messages.h"
#include "convert/run_files.h"
#include "platform/file.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/stop_signals.h"
#include "platform/system.h"
#include "platform/text.h"

namespace tc::cli {

namespace {

// A started child: its track's index in the plan and the file that takes its output.
struct Running {
  std::size_t track;
  std::string output;
};

std::vector<std::string> OutputLines(const std::string& path) {
  std::vector<std::string> lines;
  const auto bytes = ReadWholeFile(path);
  if (!bytes) return lines;
  std::string line;
  for (const std::uint8_t b : *bytes) {
    if (b == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(b);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

int DefaultJobs() {
  // The standard library returns 0 when it cannot tell the number of cores.
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

std::optional<BatchPlan> PlanBatch(const std::vector<std::string>& folders, bool all, const GameFolderKind& kind) {
  BatchPlan plan;
  plan.gameFolder = folders.back();
  const std::vector<std::string> given(folders.begin(), folders.end() - 1);
  if (all && given.size() != 1) {
    std::fprintf(stderr, "--all takes one folder of %s track folders and the %s game folder\n", kind.trackGame,
                 kind.targetGame);
    return std::nullopt;
  }
  for (const auto& folder : given)
    if (!FolderExists(folder)) {
      std::fprintf(stderr, "No %s track folder %s\n", all ? "folder of" : kind.trackGame, folder.c_str());
      return std::nullopt;
    }
  if (!FolderExists(plan.gameFolder)) {
    std::fprintf(stderr, "No %s game folder %s\n", kind.targetGame, plan.gameFolder.c_str());
    return std::nullopt;
  }
  if (all) {
    const std::string parent = WithoutTrailingSep(given.front());
    const auto listed = ListFiles(parent, "*");
    if (!listed) {
      std::fprintf(stderr, "%s\n", listed.status().message().c_str());
      return std::nullopt;
    }
    for (const auto& found : *listed) {
      const std::string folder = parent + kSepText + found.name;
      if (found.isFolder && FileExists(ArchivePathOf(folder))) plan.tracks.push_back(folder);
    }
    if (plan.tracks.empty()) {
      std::fprintf(stderr, "No track folder with a track archive in %s\n", parent.c_str());
      return std::nullopt;
    }
  } else {
    plan.tracks = given;
  }
  // Each track's outcome line names its folder as the run's messages do.
  for (auto& track : plan.tracks) track = DirectFiles().ShownPath(track);
  std::map<std::string, std::string> targets;
  for (const auto& track : plan.tracks) {
    const auto [it, added] = targets.try_emplace(kind.targetName(track), track);
    if (!added) {
      std::fprintf(stderr, "%s and %s would both be written to the track folder %s\n", it->second.c_str(),
                   track.c_str(), it->first.c_str());
      return std::nullopt;
    }
  }
  // A folder that holds the other game's program, or no tracks folder, is refused by each run with
  // its cause; one that holds neither game's program but has a tracks folder may well be the game's.
  const auto holds = [&](const std::string& name, bool folder) {
    const std::string path = ResolvePath(WithTrailingSep(plan.gameFolder) + name);
    return folder ? FolderExists(path) : FileExists(path);
  };
  if (!holds(kind.program, false) && !holds(kind.otherProgram, false) && holds("tracks", true))
    std::fprintf(stderr, "Warning: %s holds no %s; is it the %s game folder?\n", plan.gameFolder.c_str(), kind.program,
                 kind.targetGame);
  return plan;
}

std::vector<std::string> GivenOptions(const CLI::App& command, std::initializer_list<const char*> skip) {
  std::vector<std::string> out;
  for (const CLI::Option* option : command.get_options()) {
    // Positional arguments are left out because RunBatch passes the track and game folders itself.
    if (!option->nonpositional() || option->count() == 0) continue;
    const std::string name =
        option->get_lnames().empty() ? "-" + option->get_snames().front() : "--" + option->get_lnames().front();
    bool skipped = name == "--help";
    for (const char* s : skip) skipped = skipped || name == s;
    if (skipped) continue;
    // An option that can stand without a value is treated as a flag and repeated as often as it
    // was given.
    if (option->get_expected_min() == 0) {
      for (std::size_t i = 0; i < option->count(); ++i) out.push_back(name);
      continue;
    }
    // The name is repeated before each value, so two values a and b of --x become --x a --x b.
    for (const auto& value : option->results()) {
      out.push_back(name);
      out.push_back(value);
    }
  }
  return out;
}

int ThreadsPerTrack(int cores, int jobs, std::size_t tracks) {
  const std::size_t atOnce =
      std::max<std::size_t>(std::min<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), tracks), 1);
  return std::max(1, static_cast<int>(static_cast<std::size_t>(std::max(cores, 1)) / atOnce));
}

namespace {

// The outcome of one track: its line and, for a failed one, what its run said.
struct TrackOutcome {
  enum class Kind { Converted, Failed, Cancelled } kind = Kind::Failed;
  std::string line;
  std::vector<std::string> said;
};

TrackOutcome ReadOutcome(int exitCode, const std::string& output) {
  const auto lines = OutputLines(output);
  TrackOutcome o;
  if (exitCode == kExitCancelled) {
    o.kind = TrackOutcome::Kind::Cancelled;
    o.line = messages::kConversionCancelled;
    return o;
  }
  const bool ok = exitCode == kExitOk;
  o.kind = ok ? TrackOutcome::Kind::Converted : TrackOutcome::Kind::Failed;
  // The run's own outcome line ("Conversion Completed, 2 damaged members left out") where it has
  // one; a converted track whose check found problems failed all the same, and says so.
  o.line = ok ? messages::kConversionCompleted : messages::kConversionFailed;
  for (const auto& line : lines)
    if (line.starts_with(messages::kConversionCompleted) || line.starts_with(messages::kConversionFailed))
      o.line = line;
  if (!ok && o.line.starts_with(messages::kConversionCompleted)) o.line += "; the check found problems";
  // A failed track shows what its run said, so the reason is on screen without a second run.
  if (!ok)
    for (const auto& line : lines)
      if (!o.line.starts_with(line)) o.said.push_back(line);
  return o;
}

// "[k/N]" on stderr while a batch runs, when stderr is a terminal; cleared before each line the
// batch prints on stdout, so the outcome lines read the same with it and without it.
class CBatchProgress {
 public:
  explicit CBatchProgress(std::size_t tracks) : tracks_(tracks), shown_(StderrIsTerminal()) {}
  void Show(std::size_t done) {
    if (!shown_) return;
    std::fprintf(stderr, "\r[%zu/%zu] tracks done\x1b[K", done, tracks_);
    std::fflush(stderr);
  }
  void Clear() {
    if (!shown_) return;
    std::fprintf(stderr, "\r\x1b[K");
    std::fflush(stderr);
  }

 private:
  std::size_t tracks_;
  bool shown_;
};

}  // namespace

int RunBatch(const std::string& subcommand, const BatchPlan& plan, const std::vector<std::string>& givenOptions,
             int jobs) {
  CatchStopSignals();
  std::vector<std::string> options = givenOptions;
  if (std::find(options.begin(), options.end(), "--threads") == options.end()) {
    options.push_back("--threads");
    options.push_back(std::to_string(ThreadsPerTrack(DefaultJobs(), jobs, plan.tracks.size())));
  }
  const std::string program = OwnExecutable();
  const std::string scratch = MakeTempFolder("trackconv-batch-");
  if (program.empty() || scratch.empty()) {
    std::fprintf(stderr, "Cannot start the conversions of the batch\n");
    return kExitFailed;
  }
  std::vector<ChildProcess> children;
  std::vector<Running> running;
  // Outcomes are printed in the order the tracks were given, each as soon as those before it are.
  std::vector<std::optional<TrackOutcome>> outcomes(plan.tracks.size());
  std::size_t next = 0, printed = 0, done = 0;
  CBatchProgress progress(plan.tracks.size());
  auto finish = [&](std::size_t track, TrackOutcome outcome) {
    outcomes[track] = std::move(outcome);
    progress.Show(++done);
    if (printed < outcomes.size() && outcomes[printed]) progress.Clear();
    for (; printed < outcomes.size() && outcomes[printed]; ++printed) {
      std::printf("%s: %s\n", plan.tracks[printed].c_str(), outcomes[printed]->line.c_str());
      for (const auto& line : outcomes[printed]->said) std::printf("  %s\n", line.c_str());
    }
    std::fflush(stdout);
    progress.Show(done);
  };
  progress.Show(0);
  while (next < plan.tracks.size() || !children.empty()) {
    // After a stop no further track is started; the running ones were passed the signal.
    while (!StopRequested() && next < plan.tracks.size() && static_cast<int>(children.size()) < std::max(jobs, 1)) {
      const std::string output = scratch + kSepText + Format("track%zu.txt", next);
      std::vector<std::string> args{subcommand, plan.tracks[next], plan.gameFolder, "--quiet"};
      args.insert(args.end(), options.begin(), options.end());
      const auto child = StartProcess(program, args, output);
      if (!child) {
        finish(next++, {TrackOutcome::Kind::Failed, messages::kConversionFailed, {"cannot start its conversion"}});
        continue;
      }
      WatchChild(child->id);
      children.push_back(*child);
      running.push_back({next, output});
      ++next;
    }
    if (children.empty()) break;
    const auto ended = WaitForAnyProcess(children);
    if (!ended) {
      // No child can be waited for any more: the ones left are counted as failed.
      for (const auto& r : running) {
        finish(r.track, ReadOutcome(kExitFailed, r.output));
        DeleteFile(r.output);
      }
      break;
    }
    UnwatchChild(children[ended->index].id);
    const Running r = running[ended->index];
    children.erase(children.begin() + static_cast<std::ptrdiff_t>(ended->index));
    running.erase(running.begin() + static_cast<std::ptrdiff_t>(ended->index));
    finish(r.track, ReadOutcome(ended->exitCode, r.output));
    DeleteFile(r.output);
  }
  progress.Clear();
  RemoveFolder(scratch);
  std::size_t converted = 0, failed = 0, cancelled = 0;
  for (const auto& o : outcomes) {
    if (!o) continue;
    converted += o->kind == TrackOutcome::Kind::Converted;
    failed += o->kind == TrackOutcome::Kind::Failed;
    cancelled += o->kind == TrackOutcome::Kind::Cancelled;
  }
  const std::size_t total = plan.tracks.size();
  if (StopRequested()) {
    // The tracks never started are not converted either; the summary counts them as cancelled.
    cancelled = total - converted - failed;
    std::printf("%zu track%s: %zu converted, %zu failed, %zu cancelled\n", total, total == 1 ? "" : "s", converted,
                failed, cancelled);
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", messages::kConversionCancelled);
    return kExitCancelled;
  }
  std::printf("%zu track%s: %zu converted, %zu failed\n", total, total == 1 ? "" : "s", converted, failed);
  return failed == 0 ? kExitOk : kExitFailed;
}

}  // namespace tc::cli
