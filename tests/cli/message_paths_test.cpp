// The paths the conversions' messages show, through the built tool: in both directions, in a
// batch and in the checks before a run, a file or folder that is there is named as it is spelt on
// the disk (the track folder "Bravo", its archive "BRAVO.DAT", the game's "Tracks"), however the
// user spelt it, and a file that is not there by its name under the real folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "formats/track_archive.h"
#include "platform/text.h"
#include "tests/cli/trackconv_runner.h"
#include "tests/support/archive_builder.h"
#include "tests/support/platform_recording.h"

namespace {

namespace fs = std::filesystem;
using tc::test::Quote;
using tc::test::TempFolder;
using tc::test::Trackconv;

// Every path below `root` in the text: from the root to the next space or line end, without the
// ':' that ends a path before its reason.
std::vector<std::string> PathsIn(const std::string& text, const std::string& root) {
  std::vector<std::string> paths;
  for (auto at = text.find(root); at != std::string::npos; at = text.find(root, at + 1)) {
    std::string path = text.substr(at, text.find_first_of(" \n", at) - at);
    if (path.ends_with(':')) path.pop_back();
    paths.push_back(path);
  }
  return paths;
}

// Empty when every part of the path that is on the disk in some letter case is spelt as there (so
// what follows the first part that is not lies below real folders); else the misspelt part.
std::string MisspeltPart(const std::string& path) {
  fs::path at = "/";
  for (const auto& part : fs::path(path).relative_path()) {
    if (part.empty()) continue;
    if (fs::exists(fs::symlink_status(at / part))) {
      at /= part;
      continue;
    }
    for (const auto& entry : fs::directory_iterator(at))
      if (tc::EqualsNoCase(entry.path().filename().string(), part.string())) return (at / part).string();
    return {};
  }
  return {};
}

// The sample's archive without one member.
void DropMember(const std::string& archivePath, const std::string& name) {
  tc::CTrackArchive archive;
  ASSERT_EQ(archive.Load(archivePath), tc::CTrackArchive::LoadResult::Loaded);
  std::vector<tc::test::Member> kept;
  for (std::size_t i = 0; i < archive.Count(); ++i) {
    if (archive.EntryName(i) == name) continue;
    const auto bytes = archive.EntryData(i);
    kept.push_back({archive.EntryName(i), tc::ByteBuffer(bytes.begin(), bytes.end())});
  }
  ASSERT_EQ(kept.size() + 1, archive.Count()) << name;
  tc::test::WriteTestFile(archivePath, tc::test::BuildArchive(kept));
}

TEST(MessagePaths, NameFilesAsTheyAreOnTheDisk) {
  // A Tarrock 2 track "Bravo" (archive BRAVO.DAT, game folder Belvane/Tracks) and a Belvane track
  // "Cedar" (CEDAR.DAT, game folder Tarrock2/TRACKS): the rules' own names are lower case.
  struct Folders {
    std::string t2, bravo, belvane, blv2, cedar, tarrock;
  };
  struct Case {
    const char* what;
    std::function<void(const Folders&)> arrange;
    std::function<std::string(const Folders&)> args;
    std::function<std::string(const Folders&)> message;  // a line the run shows (its start)
    bool named = true;                                   // the message's path is there
  };
  const std::vector<Case> cases{
      {"forward: the archive missing", [](const Folders& f) { fs::remove(f.bravo + "/BRAVO.DAT"); },
       [](const Folders& f) { return "forward " + Quote(f.bravo) + " " + Quote(f.belvane); },
       [](const Folders& f) { return "Failed To Open " + f.bravo + "/bravo.DAT For Reading"; }, false},
      {"forward: the track folder given in other letters", [](const Folders& f) { fs::remove(f.bravo + "/BRAVO.DAT"); },
       [](const Folders& f) { return "forward " + Quote(f.t2 + "/BRAVO") + " " + Quote(f.belvane); },
       [](const Folders& f) { return "Failed To Open " + f.bravo + "/bravo.DAT For Reading"; }, false},
      {"forward: the archive damaged", [](const Folders& f) { fs::resize_file(f.bravo + "/BRAVO.DAT", 100); },
       [](const Folders& f) { return "forward " + Quote(f.bravo) + " " + Quote(f.belvane); },
       [](const Folders& f) { return "Damaged track archive " + f.bravo + "/BRAVO.DAT: "; }},
      {"forward: a member missing (the horizon, which becomes the sky)",
       [](const Folders& f) { DropMember(f.bravo + "/BRAVO.DAT", "Horiz.3DO"); },
       [](const Folders& f) { return "forward " + Quote(f.bravo) + " " + Quote(f.belvane); },
       [](const Folders& f) { return "Failed to open " + f.belvane + "/Tracks/bravo/sky.3do"; }, false},
      {"reverse: the archive missing", [](const Folders& f) { fs::remove(f.cedar + "/CEDAR.DAT"); },
       [](const Folders& f) { return "reverse " + Quote(f.cedar) + " " + Quote(f.tarrock); },
       [](const Folders& f) { return "Failed To Open " + f.cedar + "/cedar.DAT For Reading"; }, false},
      {"reverse: the archive damaged", [](const Folders& f) { fs::resize_file(f.cedar + "/CEDAR.DAT", 100); },
       [](const Folders& f) { return "reverse " + Quote(f.blv2 + "/cedar") + " " + Quote(f.tarrock); },
       [](const Folders& f) { return "Damaged track archive " + f.cedar + "/CEDAR.DAT: "; }},
      {"a batch: a track's lines", [](const Folders& f) { fs::remove(f.bravo + "/BRAVO.DAT"); },
       [](const Folders& f) {
         return "forward " + Quote(f.t2 + "/bravo") + " " + Quote(f.t2 + "/Other") + " " + Quote(f.belvane);
       },
       [](const Folders& f) { return f.bravo + ": Conversion Failed\n  Failed To Open " + f.bravo + "/bravo.DAT"; },
       false},
      {"before the run: the folders the wrong way round", [](const Folders&) {},
       [](const Folders& f) { return "forward " + Quote(f.t2 + "/belvane") + " " + Quote(f.t2 + "/bravo"); },
       [](const Folders& f) { return "The folders are the wrong way round: " + f.belvane + " is a game folder and "; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    Folders f{folder / "t2",   folder / "t2/Bravo",   folder / "t2/Belvane",
              folder / "blv2", folder / "blv2/Cedar", folder / "blv2/Tarrock2"};
    ASSERT_EQ(Trackconv(folder, "sample t2 " + Quote(f.t2) + " --name Bravo").exitCode, 0);
    ASSERT_EQ(Trackconv(folder, "sample t2 " + Quote(folder / "other") + " --name Other").exitCode, 0);
    fs::rename(folder / "other/Other", f.t2 + "/Other");
    ASSERT_EQ(Trackconv(folder, "sample blv2 " + Quote(f.blv2) + " --name Cedar").exitCode, 0);
    c.arrange(f);

    const auto outcome = Trackconv(folder, c.args(f) + " --no-patches --quiet");
    const std::string shown = outcome.out + outcome.err;
    EXPECT_NE(outcome.exitCode, 0) << shown;
    const std::string message = c.message(f);
    EXPECT_NE(shown.find(message), std::string::npos) << shown;
    const std::string path = PathsIn(message, folder.path()).back();
    EXPECT_EQ(fs::exists(path), c.named) << path;
    // Every path the run showed, not only the one expected.
    for (const std::string& p : PathsIn(shown, folder.path())) EXPECT_EQ(MisspeltPart(p), "") << p << "\n" << shown;
  }
}

}  // namespace
