// The common mistakes through the built tool: each named by its cause in one message, a usage
// error (exit 2), and nothing written anywhere. And a run stopped by a signal: "Conversion
// Cancelled", exit 130, the game folder as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/trackconv_runner.h"
#include "tests/support/platform_recording.h"

namespace {

namespace fs = std::filesystem;
using tc::test::Outcome;
using tc::test::Quote;
using tc::test::TempFolder;
using tc::test::Trackconv;

// Every file and folder below `root`, each file with its size and time of change: what a run must
// not touch (a folder's own time changes with the run's hidden folders beside the track).
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const auto path = e.path().lexically_relative(root).string();
    if (path.starts_with("config") || path.starts_with("stdout") || path.starts_with("stderr")) continue;
    entries[path] = e.is_directory() ? "folder"
                                     : std::to_string(e.file_size()) + " " +
                                           std::to_string(fs::last_write_time(e.path()).time_since_epoch().count());
  }
  return entries;
}

bool HasRunLeftovers(const std::string& root) {
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.path().filename().string().find(".tc-") != std::string::npos) return true;
  return false;
}

TEST(Mistakes, EachIsNamedByItsCauseAndNothingIsWritten) {
  TempFolder folder;
  const std::string t2 = folder / "t2", blv2 = folder / "blv2";
  ASSERT_EQ(Trackconv(folder, "sample t2 " + Quote(t2)).exitCode, 0);
  ASSERT_EQ(Trackconv(folder, "sample blv2 " + Quote(blv2)).exitCode, 0);
  ASSERT_EQ(Trackconv(folder, "sample t2 " + Quote(folder / "t2b") + " --name Pellow").exitCode, 0);
  tc::test::WriteTestFile(folder / "picture.pcx", std::string(2000, 'x'));
  const std::string brambel = t2 + "/Brambel", belvane = t2 + "/Belvane";
  const std::string lorash = blv2 + "/LORASHHQ", tarrock = blv2 + "/Tarrock2";

  struct Case {
    const char* what;
    std::string args;
    std::string message;  // the whole of stderr
  };
  const std::vector<Case> cases{
      {"a Belvane track given to forward", "forward " + Quote(lorash) + " " + Quote(belvane),
       lorash + " is a Belvane track (its objects are in the Belvane layout): convert it with reverse\n"},
      {"a Tarrock 2 track given to reverse", "reverse " + Quote(brambel) + " " + Quote(tarrock),
       brambel + " is a Tarrock 2 track (its objects are in the Tarrock 2 layout): convert it with forward\n"},
      {"the folders the wrong way round", "forward " + Quote(belvane) + " " + Quote(brambel),
       "The folders are the wrong way round: " + belvane + " is a game folder and " + brambel +
           " a track folder; give the track folder first, then the game folder\n"},
      {"the game folder given as the track", "reverse " + Quote(tarrock) + " " + Quote(tarrock),
       tarrock + " is a game folder (it holds a tracks folder), not a track folder: give one of the track folders "
                 "in it\n"},
      {"a game folder without its tracks folder", "forward " + Quote(brambel) + " " + Quote(belvane + "/Tracks"),
       belvane + "/Tracks has no tracks folder: is it the Belvane game folder (the one holding belvane.exe)?\n"},
      {"the other game's folder", "forward " + Quote(brambel) + " " + Quote(tarrock),
       tarrock + " is a Tarrock 2 game folder (it holds tarrock2.exe), not a Belvane one\n(--force converts into it "
                 "all the same)\n"},
      {"a batch into the other game's folder",
       "forward " + Quote(brambel) + " " + Quote(folder / "t2b/Pellow") + " " + Quote(tarrock),
       tarrock + " is a Tarrock 2 game folder (it holds tarrock2.exe), not a Belvane one\n(--force converts into it "
                 "all the same)\n"},
      {"a patch folder that is not there",
       "forward " + Quote(brambel) + " " + Quote(belvane) + " --patches " + Quote(folder / "pacthes"),
       "No patch folder " + folder / "pacthes" + "\n"},
      {"a palette picture that is not there",
       "reverse " + Quote(lorash) + " " + Quote(tarrock) + " --pcx-palette " + Quote(folder / "none.pcx"),
       "No palette picture " + folder / "none.pcx" + "\n"},
      {"a palette picture that is no PCX",
       "reverse " + Quote(lorash) + " " + Quote(tarrock) + " --pcx-palette " + Quote(folder / "picture.pcx"),
       folder / "picture.pcx" + " is not a PCX picture, so it holds no palette\n"},
  };
  const auto before = Snapshot(folder.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome run = Trackconv(folder, c.args + " --quiet");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(Snapshot(folder.path()), before);
  }

  // Insisting on the other game's folder converts into it.
  const Outcome forced =
      Trackconv(folder, "forward " + Quote(brambel) + " " + Quote(tarrock) + " --force --no-patches --quiet");
  EXPECT_EQ(forced.exitCode, 0) << forced.err;
  EXPECT_TRUE(tc::test::TestFileExists(tarrock + "/TRACKS/brambel/brambel.dat"));
}

// Starts trackconv with the arguments, its output in files of the folder; the process id.
pid_t StartTrackconv(const TempFolder& folder, const std::vector<std::string>& arguments) {
  std::vector<std::string> all{TRACKCONV_BINARY};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (folder / "stdout.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (folder / "stderr.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return started == 0 ? pid : -1;
}

// Waits until the run has made its hidden staging folder in `tracks`: it has started writing.
bool WaitForStage(const std::string& tracks, pid_t pid) {
  for (int i = 0; i < 20000; ++i) {
    for (const auto& e : fs::directory_iterator(tracks))
      if (e.path().filename().string().ends_with(".tc-stage")) return true;
    if (waitpid(pid, nullptr, WNOHANG) != 0) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return false;
}

// Starts trackconv with the arguments, sends it `signal` once it has started writing in `tracks`,
// and gives the exit code it then ends with by itself.
void StopTrackconv(const TempFolder& folder, const std::vector<std::string>& arguments, const std::string& tracks,
                   int signal, int* exitCode) {
  const pid_t pid = StartTrackconv(folder, arguments);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitForStage(tracks, pid));
  ASSERT_EQ(kill(pid, signal), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  *exitCode = WEXITSTATUS(status);
}

TEST(Mistakes, ASignalStopsTheRunAndLeavesTheGameFolderAsItWas) {
  TempFolder folder;
  const std::string root = folder / "work";
  // A scaled sample on one thread runs long enough to be stopped in the middle.
  ASSERT_EQ(Trackconv(folder, "sample t2 " + Quote(root) + " --scale 4").exitCode, 0);
  const std::string game = root + "/Belvane";
  const auto before = Snapshot(game);
  // A stopped run leaves the game folder as it was, so the second signal meets the same folder.
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
    int exitCode = -1;
    ASSERT_NO_FATAL_FAILURE(StopTrackconv(folder,
                                          {"forward", root + "/Brambel", game, "--no-patches", "--threads", "1"},
                                          game + "/Tracks", signal, &exitCode));
    EXPECT_EQ(exitCode, 130);
    const auto err = tc::test::ReadTestFile(folder / "stderr.txt");
    EXPECT_EQ(std::string(err.begin(), err.end()), "Conversion Cancelled\n");
    EXPECT_EQ(Snapshot(game), before);
    EXPECT_FALSE(HasRunLeftovers(game));
  }
}

TEST(Mistakes, ASignalToABatchStopsItsRunningTrackAndSkipsTheRest) {
  TempFolder folder;
  fs::create_directories(folder / "t2");
  for (const char* name : {"ALPHA", "BRAVO", "CHARLIE"}) {
    // The first track runs long enough to be stopped in the middle.
    const std::string scale = std::string(name) == "ALPHA" ? " --scale 4" : "";
    ASSERT_EQ(Trackconv(folder, "sample t2 " + Quote(folder / name) + " --name " + name + scale).exitCode, 0);
    fs::rename(folder / (std::string(name) + "/" + name), folder / ("t2/" + std::string(name)));
  }
  const std::string game = folder / "ALPHA/Belvane";
  const auto before = Snapshot(game);
  // The signal goes to the batch alone, as a service manager or `kill` sends it, not to its group.
  int exitCode = -1;
  ASSERT_NO_FATAL_FAILURE(
      StopTrackconv(folder, {"forward", "--all", folder / "t2", game, "-j", "1", "--threads", "1", "--no-patches"},
                    game + "/Tracks", SIGTERM, &exitCode));
  EXPECT_EQ(exitCode, 130);
  const auto out = tc::test::ReadTestFile(folder / "stdout.txt"), err = tc::test::ReadTestFile(folder / "stderr.txt");
  EXPECT_EQ(std::string(out.begin(), out.end()),
            folder / "t2/ALPHA" + ": Conversion Cancelled\n3 tracks: 0 converted, 0 failed, 3 cancelled\n");
  EXPECT_EQ(std::string(err.begin(), err.end()), "Conversion Cancelled\n");
  EXPECT_EQ(Snapshot(game), before);
  EXPECT_FALSE(HasRunLeftovers(game));
}

}  // namespace
