// Hostile Belvane tracks through the built trackconv: members whose headers claim sizes their
// bytes cannot hold. Each run must end normally and name the member with its reason, fail (or
// with --skip-damaged leave the member out), leave the source folder as it was, write nothing
// outside the target track folder and the game's calendar, and never make an output of the size
// claimed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "formats/track_archive.h"
#include "samples/sample_blv2.h"
#include "samples/sample_writer.h"
#include "tests/cli/trackconv_runner.h"
#include "tests/support/archive_builder.h"
#include "tests/support/image_builders.h"
#include "tests/support/platform_recording.h"
#include "tests/support/texture_builder.h"

namespace {

namespace fs = std::filesystem;
using tc::ByteBuffer;
using tc::test::Quote;
using tc::test::TempFolder;
using tc::test::Trackconv;

// Every file below the folder (relative path) with its bytes.
std::map<std::string, std::vector<unsigned char>> Files(const std::string& folder) {
  std::map<std::string, std::vector<unsigned char>> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).string()] = tc::test::ReadTestFile(entry.path().string());
  return files;
}

// The sample Belvane track with one member replaced (or added), written below a new folder.
struct HostileTrack {
  HostileTrack(const std::string& member, ByteBuffer bytes) {
    tc::SampleTrack track = tc::MakeSampleBlv2();
    bool replaced = false;
    for (auto& m : track.members)
      if (m.name == member) {
        m.bytes = bytes;
        replaced = true;
      }
    if (!replaced) track.members.push_back({member, std::move(bytes)});
    std::string error;
    const auto written = tc::WriteSample(track, tc::SampleTarrockGame(), folder / "work", &error);
    EXPECT_TRUE(written) << error;
    if (written) layout = *written;
  }
  // What the run may change: the target track folder, and the calendar with its backup.
  static bool RunMayWrite(const std::string& path) {
    return path.rfind("Tarrock2/TRACKS/lorash/", 0) == 0 || path == "Tarrock2/calendar" ||
           path == "Tarrock2/calendar.old";
  }
  std::map<std::string, std::vector<unsigned char>> Outside() const {
    auto files = Files(folder / "work");
    std::erase_if(files, [](const auto& f) { return RunMayWrite(f.first); });
    return files;
  }
  tc::test::Outcome Run(const std::string& options = "") const {
    return Trackconv(folder, "reverse " + Quote(layout.trackFolder) + " " + Quote(layout.gameFolder) +
                                 " --no-patches --quiet" + options);
  }
  std::string Target(const std::string& name) const { return layout.gameFolder + "/TRACKS/lorash/" + name; }

  TempFolder folder;
  tc::SampleLayout layout;
};

// A 16-bit texture of 30 x 30 pixels (1,800 bytes) whose header claims a first level of
// width x height.
ByteBuffer SixteenBitClaiming(std::uint32_t width, std::uint32_t height) {
  ByteBuffer texture = tc::test::BuildFlat16({{30, 30, std::vector<std::uint16_t>(900, 0x1234)}});
  tc::StoreU32(texture.data() + 8, width);
  tc::StoreU32(texture.data() + 12, height);
  return texture;
}

TEST(HostileTrack, OversizedMembersFailTheRunWithTheirReasonOrAreLeftOut) {
  struct Case {
    const char* what;
    const char* member;
    ByteBuffer bytes;
    std::string reason;
    const char* output;  // the loose file the member becomes, kept at the default picture's size
  };
  const Case cases[] = {
      // 2 * w * h wraps in 64 bits to 1,742, a size the member seems to hold: a crash before.
      {"16-bit texture of 3,038,845,399 x 3,035,156,721", "hostile.m16", SixteenBitClaiming(3038845399u, 3035156721u),
       "first level claims more bytes than a file can hold, 1836 present", nullptr},
      {"16-bit texture of 2^32-1 x 2^32-1", "hostile.m16", SixteenBitClaiming(0xFFFFFFFFu, 0xFFFFFFFFu),
       "first level claims more bytes than a file can hold, 1836 present", nullptr},
      // A few records claiming 65535 x 65535: a 4.29 GB picture before.
      {"small diagram claiming 65535 x 65535", "ldiagram.stp",
       tc::test::BuildStp(65535, 65535, {tc::test::StpRun(40, 3), tc::test::StpSkip(100)}),
       "a diagram of 65535 x 65535 pixels from 3 bytes of records, which describe at most 381", "EVENT1.PCX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      HostileTrack track(c.member, c.bytes);
      const auto source = Files(track.layout.trackFolder);
      const auto outside = track.Outside();
      const auto run = track.Run();
      EXPECT_EQ(run.exitCode, 1);  // a signal gives -1
      EXPECT_EQ(run.err, "Cannot convert " + std::string(c.member) + ": " + c.reason +
                             "\nDamaged members stopped the conversion: --skip-damaged leaves them out and converts "
                             "the rest\nConversion Failed\n");
      EXPECT_EQ(Files(track.layout.trackFolder), source);
      EXPECT_EQ(track.Outside(), outside);
    }
    {
      HostileTrack track(c.member, c.bytes);
      const auto source = Files(track.layout.trackFolder);
      const auto outside = track.Outside();
      const auto run = track.Run(" --skip-damaged");
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_EQ(run.err, "Left out " + std::string(c.member) + ": " + c.reason +
                             "\nConversion Completed, 1 damaged member left out\n");
      EXPECT_EQ(Files(track.layout.trackFolder), source);
      EXPECT_EQ(track.Outside(), outside);
      tc::CTrackArchive archive;
      ASSERT_EQ(archive.Load(track.Target("lorash.dat")), tc::CTrackArchive::LoadResult::Loaded);
      EXPECT_GT(archive.Count(), 1u);
      EXPECT_FALSE(archive.FindEntryData("hostile.mip"));
      EXPECT_FALSE(archive.FindEntryData("hostile.mi4"));
      if (c.output) {
        const auto size = fs::file_size(track.Target(c.output));
        EXPECT_GT(size, 0u);
        EXPECT_LE(size, 64u * 1024);
      }
    }
  }
}

}  // namespace
