// The checks both directions' whole-run tests share: a run failed at each of its file operations in
// turn, and a table of refused members each run failing and leaving the member out.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/os_files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "tests/support/platform_fault_files.h"
#include "tests/support/platform_faults.h"
#include "tests/support/platform_recording.h"
#include "tests/support/platform_snapshot.h"

namespace tc::test {

inline bool MentionsText(const std::vector<std::string>& messages, const std::string& text, bool ignoreCase) {
  for (const auto& m : messages)
    if (ignoreCase ? ToLower(m).find(ToLower(text)) != std::string::npos : m.find(text) != std::string::npos)
      return true;
  return false;
}

// One whole run of a sample conversion on the system's files it is given, to be failed at each of
// its file operations; `dropped` goes to the run as RunOptions::droppedFailures.
struct ConversionSweep {
  std::string trackFolder;  // the source: the same after every run
  std::string gameFolder;   // the target: as it was before after every failed run
  std::string workFolder;   // a failed run's message names the failed file or one under here
  std::function<bool(RecordingNotifier&, IOsFiles&, std::vector<std::string>& dropped)> run;
};

// A path of a track's stage as the run's messages name it: the track folder in the stage's place.
inline std::string ShownPath(const std::string& path) {
  const std::string stage = ".tc-stage";
  const std::size_t end = path.find(stage);
  if (end == std::string::npos) return path;
  std::size_t start = end;
  while (start > 0 && !IsSep(path[start - 1])) --start;
  if (path[start] != '.') return path;
  return path.substr(0, start) + path.substr(start + 1, end - start - 1) + path.substr(end + stage.size());
}

// The snapshot without the hidden leftovers of a run (its stage, old track folder, commit record),
// which a fault in the clearing up after a commit may leave and the next run of the track removes.
inline FolderSnapshot WithoutLeftovers(const FolderSnapshot& snapshot) {
  FolderSnapshot kept;
  for (const auto& [path, entry] : snapshot) {
    bool leftover = false;
    for (std::size_t at = 0; at < path.size(); ++at)
      if ((at == 0 || IsSep(path[at - 1])) && path[at] == '.' && path.find(".tc-", at) != std::string::npos)
        leftover = true;
    if (!leftover) kept[path] = entry;
  }
  return kept;
}

// The run without a fault, which must succeed.
struct FullRun {
  int operations = 0;
  FolderSnapshot after;  // the game folder it left
};

// Counts the file operations of the full run, notes the game folder it leaves and puts `before`
// back; the count goes into the test report.
inline FullRun CountFileOperations(const ConversionSweep& sweep, const FolderSnapshot& before) {
  FullRun full;
  CFaultFiles count(SystemFiles());
  RecordingNotifier notifier;
  std::vector<std::string> dropped;
  EXPECT_TRUE(sweep.run(notifier, count, dropped)) << (notifier.messages.empty() ? "" : notifier.messages.front());
  EXPECT_EQ(dropped, std::vector<std::string>()) << "failures no step reported";
  full.operations = count.calls;
  ::testing::Test::RecordProperty("operations", full.operations);  // the size of the sweep
  full.after = SnapshotFolder(sweep.gameFolder);
  RestoreFolder(sweep.gameFolder, before);
  return full;
}

// Fails the run at each sweep point of the full run's operations: every failure is reported by
// the step it happens in (none is left for the run's end to find); the source never changes; a run
// that fails names a file and leaves the game folder as `before`; a run that completes all the
// same either met its fault after the commit record (where the step is tried again, and what
// cannot be cleared up is left hidden for the next run) and left what the full run leaves, or met
// the one failure the rules report and go on from, an own file or member that cannot be
// extracted. The game folder is put back after each.
inline void SweepFileFaults(const ConversionSweep& sweep, const FolderSnapshot& before, const FullRun& full) {
  const FolderSnapshot source = SnapshotFolder(sweep.trackFolder);
  for (const int n : SweepPoints(full.operations)) {
    RecordingNotifier notifier;
    std::vector<std::string> dropped;
    bool converted = false;
    std::string op, path;
    {
      CFaultFiles fault(SystemFiles(), n);
      converted = sweep.run(notifier, fault, dropped);
      op = fault.failedOp;
      path = ShownPath(fault.failedPath);
    }
    SCOPED_TRACE("operation " + std::to_string(n) + " of " + std::to_string(full.operations) + " on " + path);
    const FolderSnapshot now = SnapshotFolder(sweep.gameFolder);
    EXPECT_EQ(dropped, std::vector<std::string>()) << "failures no step reported";
    EXPECT_EQ(SnapshotFolder(sweep.trackFolder), source);
    if (!converted) {
      EXPECT_TRUE(MentionsText(notifier.messages, path, false) ||
                  MentionsText(notifier.messages, sweep.workFolder, false))
          << "no message names a file";
      EXPECT_EQ(now, before) << SnapshotDifference(before, now);
    } else if (WithoutLeftovers(now) != full.after) {
      EXPECT_TRUE(op == "write new" || op == "write") << op << SnapshotDifference(full.after, now);
      // (The message spells the folders as the run was given them, the hook as found on disk.)
      EXPECT_TRUE(MentionsText(notifier.messages, "Failed To Open " + path + " For Writing", true)) << path;
    }
    RestoreFolder(sweep.gameFolder, before);
  }
}

// A folder a run lists: the path the run lists it by ends with `folder`; `shown` is the folder as
// the run's message names it.
struct ListedPlace {
  const char* what;
  std::string folder;
  std::string shown;
  int nth = 1;  // which of the run's listings of the folder is cut
};

// The listing of each place cut short in turn: the run fails, reported by the step it happens in,
// with a message naming the folder, and the source and the game folder stay as they were. The
// game folder is put back after each.
inline void CheckCutListings(const ConversionSweep& sweep, const FolderSnapshot& before,
                             std::span<const ListedPlace> places) {
  const FolderSnapshot source = SnapshotFolder(sweep.trackFolder);
  for (const ListedPlace& place : places) {
    SCOPED_TRACE(place.what);
    RecordingNotifier notifier;
    std::vector<std::string> dropped;
    CCutListingFiles files(SystemFiles(), place.folder, place.nth);
    EXPECT_FALSE(sweep.run(notifier, files, dropped));
    EXPECT_GT(files.cut, 0) << ::testing::PrintToString(files.listed);
    EXPECT_TRUE(MentionsText(notifier.messages, "Failed To Open " + place.shown + " For Reading", true))
        << ::testing::PrintToString(notifier.messages);
    EXPECT_EQ(dropped, std::vector<std::string>()) << "failures no step reported";
    EXPECT_EQ(SnapshotFolder(sweep.trackFolder), source);
    const FolderSnapshot now = SnapshotFolder(sweep.gameFolder);
    EXPECT_EQ(now, before) << SnapshotDifference(before, now);
    RestoreFolder(sweep.gameFolder, before);
  }
}

// A member of a sample replaced by damaged bytes (or added when the sample has none of that name).
struct RefusalCase {
  const char* what;
  std::string member;
  ByteBuffer bytes;
  std::string message;   // what follows "Cannot convert " or "Left out "
  bool fourBit = false;  // the forward run's 4-bit textures
};

// What one run of a case did.
struct RefusalOutcome {
  bool ran = false;  // the sample was written and converted
  bool converted = false;
  bool packed = false;  // the new track archive exists
  std::vector<std::string> messages;
  std::size_t refused = 0;
  std::vector<std::string> dropped;  // RunOptions::droppedFailures
};

// Runs every case twice, refusing and leaving out refused members: the member is named once with
// its reason and counted as refused; the run that refuses fails before packing, the run that
// leaves it out completes.
inline void CheckRefusals(std::span<const RefusalCase> cases,
                          const std::function<RefusalOutcome(const RefusalCase&, bool skip)>& run) {
  for (const RefusalCase& c : cases) {
    for (const bool skip : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.what << (skip ? ", skipped" : ""));
      const RefusalOutcome outcome = run(c, skip);
      ASSERT_TRUE(outcome.ran);
      EXPECT_EQ(outcome.converted, skip);
      EXPECT_EQ(outcome.packed, skip);
      ASSERT_EQ(outcome.messages.size(), 1u) << ::testing::PrintToString(outcome.messages);
      EXPECT_TRUE(outcome.messages[0].starts_with((skip ? "Left out " : "Cannot convert ") + c.message))
          << outcome.messages[0];
      EXPECT_EQ(outcome.refused, 1u);
      EXPECT_EQ(outcome.dropped, std::vector<std::string>()) << "failures no step reported";
    }
  }
}

}  // namespace tc::test
