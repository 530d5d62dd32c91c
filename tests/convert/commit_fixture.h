// A game folder with one track, and one run that changes it through a run context over the files
// it is given: a new archive, a new folder with a file, a file deleted, the calendar replaced,
// then the commit. Old() and New() are the two states a game folder may be in afterwards.
#pragma once

#include <string>

#include "convert/run_context.h"
#include "platform/os_files.h"
#include "platform/paths.h"
#include "tests/support/platform_recording.h"
#include "tests/support/platform_snapshot.h"

namespace tc::test {

struct CommitFixture {
  CommitFixture() {
    WriteTestFile(t / "game/calendar", std::string("old calendar"));
    WriteTestFile(t / "game/tracks/brambel/brambel.dat", std::string("old archive"));
    WriteTestFile(t / "game/tracks/brambel/old.pcx", std::string("old sky"));
    WriteTestFile(t / "game/tracks/brambel/sub/records.txt", std::string("kept"));
    before = SnapshotFolder(t / "game");
  }
  std::string Game() const { return t / "game"; }
  std::string Track(const std::string& name = "") const { return t / ("game/tracks/brambel/" + name); }

  // The run; false at the first step that fails (the run then ends without its commit).
  bool Run(IOsFiles& files, Status* committed = nullptr) const {
    CRunContext run(files);
    if (!run.Begin(Track())) return false;
    const std::string archive = "new archive", sky = "new sky", calendar = "new calendar";
    const auto bytes = [](const std::string& text) {
      return Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    };
    if (!run.Write(Track("BRAMBEL.DAT"), bytes(archive)) || !run.CreateFolder(Track("sky")) ||
        !run.Write(Track("sky/sky.pcx"), bytes(sky)) || !run.Delete(Track("old.pcx")) ||
        !run.ReplaceGameFile(t / "game/calendar", bytes(calendar)))
      return false;
    Status done = run.Commit();
    const bool ok = done.ok();
    if (committed) *committed = std::move(done);
    return ok;
  }
  // The next run of the track, which completes or undoes what a cut-short run left.
  void Recover() const {
    CRunContext next(SystemFiles());
    (void)next.Begin(Track());
  }

  FolderSnapshot Old() const { return before; }
  FolderSnapshot New() const {
    FolderSnapshot after;
    const auto file = [](const std::string& text) { return FolderEntry{'f', {text.begin(), text.end()}}; };
    const std::string sep = kSepText;
    const std::string track = "tracks" + sep + "brambel" + sep;
    after["calendar"] = file("new calendar");
    after["tracks"] = {'d', {}};
    after["tracks" + sep + "brambel"] = {'d', {}};
    after[track + "brambel.dat"] = file("new archive");
    after[track + "sky"] = {'d', {}};
    after[track + "sky" + sep + "sky.pcx"] = file("new sky");
    after[track + "sub"] = {'d', {}};
    after[track + "sub" + sep + "records.txt"] = file("kept");
    return after;
  }

  TempFolder t;
  FolderSnapshot before;
};

}  // namespace tc::test
