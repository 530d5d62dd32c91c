// Damaged members through the built tool, both directions: a refused member is named with its
// reason and fails the run; with --skip-damaged it is left out with a warning and every other
// member still reaches the new archive; --verbose prints the readers' notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "formats/track_archive.h"
#include "tests/cli/trackconv_runner.h"
#include "tests/support/archive_builder.h"
#include "tests/support/image_builders.h"
#include "tests/support/platform_recording.h"

namespace {

using tc::ByteBuffer;
using tc::CTrackArchive;
using tc::test::Member;
using tc::test::Outcome;
using tc::test::Quote;
using tc::test::TempFolder;
using tc::test::Trackconv;
using Names = std::vector<std::string>;

ByteBuffer Text(const std::string& s) { return ByteBuffer(s.begin(), s.end()); }

std::vector<Member> ReadMembers(const std::string& path) {
  CTrackArchive archive;
  std::vector<Member> members;
  if (archive.Load(path) != CTrackArchive::LoadResult::Loaded) return members;
  for (std::size_t i = 0; i < archive.Count(); ++i) {
    const auto bytes = archive.EntryData(i);
    members.push_back({archive.EntryName(i), ByteBuffer(bytes.begin(), bytes.end())});
  }
  return members;
}

// Member names of an archive on disk, sorted; empty when there is none.
Names SortedNames(const std::string& path) {
  Names names;
  for (const auto& m : ReadMembers(path)) names.push_back(m.name);
  std::sort(names.begin(), names.end());
  return names;
}

Names Without(Names names, const std::optional<std::string>& name) {
  if (name) std::erase(names, *name);
  return names;
}

long CountOf(const std::string& text, const std::string& part) {
  long n = 0;
  for (auto pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++n;
  return n;
}

// A member added to the sample's archive, or put in place of the member of that name.
struct Damage {
  const char* what;
  std::string member;  // as named in the source archive
  ByteBuffer bytes;
  std::string shownAs;                // the member's name in the messages (the run's lower-cased name)
  std::optional<std::string> output;  // the clean run's output that the damaged member costs
};

// One direction's sample, converted clean once, then with each damage into a fresh game folder.
struct Direction {
  const char* command;     // "forward" or "reverse"
  const char* sampleGame;  // "t2" or "blv2"
  std::string trackDir;    // below the sample folder
  std::string archive;     // the source archive, in the track folder
  std::string gameDir;     // below the sample folder
  std::string newArchive;  // below the game folder
};

class RefusalRuns {
 public:
  explicit RefusalRuns(const Direction& d) : d_(d) {}

  // A fresh sample with the damages applied; the conversion's outcome.
  Outcome Run(const std::vector<Damage>& damages, const std::string& flags) {
    const std::string root = folder_ / ("run" + std::to_string(++runs_));
    EXPECT_EQ(Trackconv(folder_, std::string("sample ") + d_.sampleGame + " " + Quote(root)).exitCode, 0);
    if (!damages.empty()) {
      const std::string archive = root + "/" + d_.trackDir + "/" + d_.archive;
      auto members = ReadMembers(archive);
      for (const Damage& damage : damages) {
        auto same =
            std::find_if(members.begin(), members.end(), [&](const Member& m) { return m.name == damage.member; });
        if (same != members.end())
          same->bytes = damage.bytes;
        else
          members.push_back({damage.member, damage.bytes});
      }
      tc::test::WriteTestFile(archive, tc::test::BuildArchive(members));
    }
    lastRoot_ = root;
    return Trackconv(folder_, std::string(d_.command) + " " + Quote(root + "/" + d_.trackDir) + " " +
                                  Quote(root + "/" + d_.gameDir) + " --no-patches --quiet " + flags);
  }
  Names NewMembers() const { return SortedNames(lastRoot_ + "/" + d_.gameDir + "/" + d_.newArchive); }

 private:
  Direction d_;
  TempFolder folder_;
  int runs_ = 0;
  std::string lastRoot_;
};

void CheckRefusals(const Direction& direction, const std::vector<Damage>& damages, const std::string& flags = {}) {
  RefusalRuns runs(direction);
  const Outcome clean = runs.Run({}, flags);
  ASSERT_EQ(clean.exitCode, 0) << clean.err;
  const Names cleanMembers = runs.NewMembers();
  ASSERT_FALSE(cleanMembers.empty());

  for (const Damage& d : damages) {
    SCOPED_TRACE(std::string(direction.command) + ": " + d.what);
    const std::string reasonStart = " " + d.shownAs + ": ";

    const Outcome failed = runs.Run({d}, flags);
    EXPECT_EQ(failed.exitCode, 1) << failed.err;
    EXPECT_EQ(CountOf(failed.err, "Cannot convert" + reasonStart), 1) << failed.err;
    EXPECT_EQ(CountOf(failed.err, "Cannot convert "), 1) << failed.err;  // that member only
    EXPECT_TRUE(failed.err.ends_with("\nConversion Failed\n")) << failed.err;
    EXPECT_TRUE(runs.NewMembers().empty()) << "a refused member must stop the packing";

    const Outcome skipped = runs.Run({d}, flags + " --skip-damaged");
    EXPECT_EQ(skipped.exitCode, 0) << skipped.err;
    EXPECT_EQ(CountOf(skipped.err, "Left out" + reasonStart), 1) << skipped.err;
    EXPECT_EQ(CountOf(skipped.err, "Cannot convert "), 0) << skipped.err;
    EXPECT_TRUE(skipped.err.ends_with("\nConversion Completed, 1 damaged member left out\n")) << skipped.err;
    EXPECT_EQ(runs.NewMembers(), Without(cleanMembers, d.output));
  }
}

ByteBuffer Garbage() { return Text("GARBAGE! not an object at all, just text in its place"); }

ByteBuffer SmallPcx() { return tc::test::BuildPcx(tc::test::LatticePalette(), {{1, 2, 3, 4}, {5, 6, 7, 8}}); }

const Direction kForward{"forward", "t2", "Brambel", "BRAMBEL.DAT", "Belvane", "Tracks/brambel/brambel.dat"};
const Direction kReverse{"reverse", "blv2", "LORASHHQ", "LORASHHQ.DAT", "Tarrock2", "TRACKS/lorash/lorash.dat"};

TEST(TrackconvRefusals, ForwardNamesEachDamagedMember) {
  CheckRefusals(kForward, {
                              {"garbage object", "junk.3do", Garbage(), "junk.3do", std::nullopt},
                              {"truncated texture", "grass.mip", ByteBuffer(60, 0), "grass.mip", "grass.mip"},
                              {"PCX picture in a texture", "pic.mip", SmallPcx(), "pic.mip", std::nullopt},
                              {"short sprite", "short.srb", ByteBuffer(40, 7), "short.srb", std::nullopt},
                              {"the track's own object broken", "brambel.3do", Garbage(), "brambel.3do", "brambel.3do"},
                          });
}

TEST(TrackconvRefusals, ForwardFourBitRefusesATextureNoWriterAccepts) {
  CheckRefusals(kForward, {{"PCX picture in a texture", "pic.mip", SmallPcx(), "pic.mip", std::nullopt}}, "--four-bit");
}

TEST(TrackconvRefusals, ReverseNamesEachDamagedMember) {
  CheckRefusals(kReverse,
                {
                    {"garbage object", "broken.3do", Garbage(), "broken.3do", std::nullopt},
                    {"truncated texture", "bad.mip", Text("abc"), "bad.mip", std::nullopt},
                    {"PCX picture in a texture", "pic.mip", SmallPcx(), "pic.mip", std::nullopt},
                    {"short sprite", "short.pmp", Text("abcde"), "short.pmp", std::nullopt},
                    {"the track's own object broken", "lorashhq.3do", Garbage(), "lorash.3do", "lorash.3do"},
                },
                "--trees");
}

TEST(TrackconvRefusals, EveryRefusedMemberIsNamedAndCounted) {
  // Both members of one run are named: without --skip-damaged the run fails with both messages,
  // with it both are left out and counted on the last line.
  const std::vector<Damage> damages{{"truncated texture", "bad.mip", Text("abc"), "bad.mip", std::nullopt},
                                    {"garbage object", "broken.3do", Garbage(), "broken.3do", std::nullopt}};
  RefusalRuns runs(kReverse);
  const Outcome failed = runs.Run(damages, "--trees");
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(CountOf(failed.err, "Cannot convert "), 2) << failed.err;
  const Outcome skipped = runs.Run(damages, "--trees --skip-damaged");
  EXPECT_EQ(skipped.exitCode, 0) << skipped.err;
  EXPECT_EQ(CountOf(skipped.err, "Left out bad.mip: "), 1) << skipped.err;
  EXPECT_EQ(CountOf(skipped.err, "Left out broken.3do: "), 1) << skipped.err;
  EXPECT_TRUE(skipped.err.ends_with("\nConversion Completed, 2 damaged members left out\n")) << skipped.err;
}

TEST(TrackconvRefusals, VerbosePrintsEveryNoteBeforeTheLastLine) {
  // A sprite cut inside its pixel rows is converted as far as its rows go: a note, not a refusal.
  RefusalRuns forward(kForward);
  Damage cut{"cut sprite", "tree.srb", {}, "tree.srb", std::nullopt};
  TempFolder sample;
  ASSERT_EQ(Trackconv(sample, "sample t2 " + Quote(sample / "s")).exitCode, 0);
  for (const auto& m : ReadMembers(sample / "s/Brambel/BRAMBEL.DAT"))
    if (m.name == "tree.srb") cut.bytes = ByteBuffer(m.bytes.begin(), m.bytes.begin() + 600);
  ASSERT_EQ(cut.bytes.size(), 600u);

  const Outcome quiet = forward.Run({cut}, "");
  EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "Conversion Completed\n");
  const Outcome verbose = forward.Run({cut}, "--verbose");
  EXPECT_EQ(verbose.exitCode, 0) << verbose.err;
  EXPECT_NE(verbose.err.find("cut: tree.srb: rows from "), std::string::npos) << verbose.err;
  EXPECT_TRUE(verbose.err.ends_with("\nConversion Completed\n")) << verbose.err;

  // Members the rules leave out on purpose are shown only to a verbose run: the sample's trees
  // without --trees, and its version-4 and BLV2-layout scenery objects.
  RefusalRuns reverse(kReverse);
  const Outcome trees = reverse.Run({}, "--verbose");
  EXPECT_EQ(trees.exitCode, 0) << trees.err;
  EXPECT_NE(trees.err.find("left out: tree.3do: an object with sprites"), std::string::npos) << trees.err;
  const Outcome plain = reverse.Run({}, "");
  EXPECT_EQ(plain.err, "Conversion Completed\n");
  const Outcome fwd = forward.Run({}, "--verbose");
  EXPECT_NE(fwd.err.find("left out: old.3do: a version-4 scenery object"), std::string::npos) << fwd.err;

  // A refusal is a note too, with the member and the reason.
  const Outcome refused = forward.Run({Damage{"bad", "junk.3do", Garbage(), "junk.3do", std::nullopt}}, "--verbose");
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("refused: junk.3do: "), std::string::npos) << refused.err;
}

}  // namespace
