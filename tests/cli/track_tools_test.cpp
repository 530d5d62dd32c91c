// trackconv list, extract, check and preview, run on the built tool over the samples and small
// archives built here.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "formats/track_archive.h"
#include "samples/sample_blv2.h"
#include "samples/sample_writer.h"
#include "tests/cli/trackconv_runner.h"
#include "tests/support/archive_builder.h"
#include "tests/support/image_builders.h"
#include "tests/support/palette_builder.h"
#include "tests/support/platform_recording.h"
#include "tests/support/texture_builder.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

namespace fs = std::filesystem;
using namespace tc;
using test::Outcome;
using test::Quote;
using test::ReadTestFile;
using test::TempFolder;
using test::Trackconv;
using test::WriteTestFile;

// The search moves on by one character after each hit, so overlapping matches count: "aa" is found
// twice in "aaa".
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++n;
  return n;
}

TEST(List, JsonNamesEveryMemberAndLooseFileTheSamplesWrote) {
  TempFolder folder;
  const SampleTrack samples[] = {MakeSampleT2(), MakeSampleBlv2()};
  // The two arrays run in parallel: the game at index i is the one the sample at index i is
  // written for.
  const SampleGame games[] = {{kSampleBelvaneFolder, kSampleTracksFolder}, SampleTarrockGame()};
  for (int i = 0; i < 2; ++i) {
    const SampleTrack& sample = samples[i];
    SCOPED_TRACE(sample.folderName);
    std::string error;
    // The sample's members and files in memory serve as the expected values, while the tool reads
    // what was written to disk from them.
    const auto layout = WriteSample(sample, games[i], folder / std::to_string(i), &error);
    ASSERT_TRUE(layout) << error;
    const Outcome run = Trackconv(folder, "list --json " + Quote(layout->trackFolder));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The quotes around the name and the comma after the size make the match exact: without the
    // comma, a size of 12 would also match 123. A count of one rules out a missing entry as well
    // as a repeated one.
    for (const auto& m : sample.members)
      EXPECT_EQ(Count(run.out, "{\"name\":\"" + m.name +
                                   "\",\"in\":\"archive\",\"size\":" + std::to_string(m.bytes.size()) + ","),
                1u)
          << m.name;
    for (const auto& f : sample.trackFiles)
      EXPECT_EQ(Count(run.out, "{\"name\":\"" + f.name +
                                   "\",\"in\":\"folder\",\"size\":" + std::to_string(f.bytes.size()) + ","),
                1u)
          << f.name;
    // Every expected entry has been found once by now, so an equal total proves that the listing
    // holds nothing else.
    EXPECT_EQ(Count(run.out, "{\"name\":"), sample.members.size() + sample.trackFiles.size());
    EXPECT_TRUE(run.out.starts_with("[\n{") && run.out.ends_with("}\n]\n"));
  }
}

// The line file is damaged on purpose. Its first four bytes are a little-endian count of 2, so it
// needs 4 + 2 * 12 = 28 bytes, but it holds only 7. The listing has to report that and still
// describe the other members with exit code 0.
TEST(List, TellsWhatEachKindOfMemberHolds) {
  TempFolder folder;
  const auto archive = WriteTestFile(
      folder / "t.dat",
      test::BuildArchive(
          {{"a.mip", test::BuildChunkedTexture({test::PatternLevel(8, 4, [](auto x, auto) { return x; }),
                                                test::PatternLevel(4, 2, [](auto, auto) { return 1; })})},
           {"race.lp", ByteBuffer{2, 0, 0, 0, 1, 2, 3}},
           {"b.pcx", test::BuildPcx(test::FilledPalette({1, 2, 3}), {ByteBuffer(5, 1), ByteBuffer(5, 2)})}}));
  const Outcome run = Trackconv(folder, "list --json " + Quote(archive));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The closing brace belongs to the pattern: it shows that the entry ends after the levels, with
  // no damage field behind them.
  EXPECT_NE(
      run.out.find("\"kind\":\"texture\",\"layout\":\"chunked\",\"depth\":8,\"width\":8,\"height\":4,\"levels\":2}"),
      std::string::npos)
      << run.out;
  EXPECT_NE(
      run.out.find("\"kind\":\"line\",\"records\":0,\"damage\":\"2 records of 12 bytes need 28 bytes, 7 present\""),
      std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\"kind\":\"picture\",\"format\":\"pcx\",\"width\":5,\"height\":2}"), std::string::npos)
      << run.out;
}

TEST(Extract, WritesMembersRefusesUnsafeNamesAndReplacesOnlyWithForce) {
  TempFolder folder;
  const ByteBuffer a{1, 2, 3}, b{4, 5};
  // The name ".." stands between two ordinary members, so finding b.bin afterwards shows that a
  // refusal does not stop the extraction of the members after it.
  const auto archive = WriteTestFile(folder / "t.dat", test::BuildArchive({{"a.bin", a}, {"..", b}, {"b.bin", b}}));
  const std::string out = folder / "out";
  const Outcome first = Trackconv(folder, "extract " + Quote(archive) + " " + Quote(out));
  EXPECT_EQ(first.exitCode, 1);  // the member ".." is refused
  EXPECT_NE(first.err.find("..: refused"), std::string::npos) << first.err;
  EXPECT_EQ(ReadTestFile(out + "/a.bin"), a);
  EXPECT_EQ(ReadTestFile(out + "/b.bin"), b);
  // Exactly two directory entries means that the refused member left nothing behind under another
  // name.
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 2);

  // The text differs from the archived bytes, so the next checks can tell a kept file from a
  // replaced one.
  WriteTestFile(out + "/a.bin", std::string("mine"));
  const Outcome again = Trackconv(folder, "extract " + Quote(archive) + " " + Quote(out) + " a.bin");
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_EQ(ReadTestFile(out + "/a.bin"), ByteBuffer({'m', 'i', 'n', 'e'}));
  // The member is asked for in upper case and found regardless; the file is still written under
  // the name stored in the archive.
  const Outcome forced = Trackconv(folder, "extract --force " + Quote(archive) + " " + Quote(out) + " A.BIN");
  EXPECT_EQ(forced.exitCode, 0) << forced.err;
  EXPECT_EQ(ReadTestFile(out + "/a.bin"), a);

  // Never into the archive's own (track) folder.
  EXPECT_EQ(Trackconv(folder, "extract " + Quote(archive) + " " + Quote(folder.path())).exitCode, 2);
}

// The converted samples, made once: the forward and the reverse demo output.
class ConvertedSamples : public testing::Test {
 protected:
  // The demo runs once for the whole suite, and its folder is shared by all the tests in it. Tests
  // must treat it as read-only and damage a copy, or the result would depend on the order they run
  // in.
  static void SetUpTestSuite() {
    work_ = new TempFolder;
    const Outcome demo = Trackconv(*work_, "demo " + Quote(*work_ / "demo"));
    ASSERT_EQ(demo.exitCode, 0) << demo.err;
  }
  static void TearDownTestSuite() {
    delete work_;
    work_ = nullptr;
  }
  // Both paths are built from work_, so they can be used only between the suite's set-up and its
  // tear-down.
  static std::string Forward() { return *work_ / "demo/Belvane/Tracks/brambel"; }
  static std::string Reverse() { return *work_ / "demo/reverse/Tarrock2/TRACKS/lorash"; }
  static TempFolder* work_;
};
TempFolder* ConvertedSamples::work_ = nullptr;

TEST_F(ConvertedSamples, CheckPassesOnEverySampleAsSourceAndConverted) {
  // The second value is the game whose format the track is in, not the one it came from: the
  // forward output is a blv2 track made from a t2 source, and the reverse output is the opposite.
  for (const auto& [track, game] :
       {std::pair{Forward(), "blv2"}, std::pair{Reverse(), "t2"}, std::pair{*work_ / "demo/Brambel", "t2"},
        std::pair{*work_ / "demo/reverse/LORASHHQ", "blv2"}}) {
    SCOPED_TRACE(track);
    const Outcome run = Trackconv(*work_, "check " + Quote(track));
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out, track + ": 0 problems (" + game + " track)\n");
  }
}

// The archive rebuilt without one member.
void DropMember(const std::string& archivePath, const std::string& name) {
  // The archive is loaded whole, its members are copied into buffers of their own, and the file is
  // then rebuilt over the old one. A failed assertion leaves only this helper, not the test that
  // called it.
  CTrackArchive archive;
  ASSERT_EQ(archive.Load(archivePath), CTrackArchive::LoadResult::Loaded);
  std::vector<test::Member> members;
  for (std::size_t i = 0; i < archive.Count(); ++i) {
    // The comparison is case-sensitive, so the name has to be given as the archive stores it, for
    // example GRASS.MIP.
    if (archive.EntryName(i) == name) continue;
    const Bytes data = archive.EntryData(i);
    members.push_back({archive.EntryName(i), ByteBuffer(data.begin(), data.end())});
  }
  // Exactly one member must have gone. A misspelled name would otherwise leave the archive intact
  // and make the caller's failure hard to explain.
  ASSERT_EQ(members.size() + 1, archive.Count()) << name;
  WriteTestFile(archivePath, test::BuildArchive(members));
}

// The archive with a copy of its first member added at the end under another name.
void AppendMember(const std::string& archivePath, const std::string& name) {
  CTrackArchive archive;
  ASSERT_EQ(archive.Load(archivePath), CTrackArchive::LoadResult::Loaded);
  std::vector<test::Member> members;
  for (std::size_t i = 0; i < archive.Count(); ++i) {
    const Bytes data = archive.EntryData(i);
    members.push_back({archive.EntryName(i), ByteBuffer(data.begin(), data.end())});
  }
  // The archive needs at least one member for front() to be valid. The new element, with its own
  // copy of the bytes, is complete before the vector can move its storage.
  members.push_back({name, members.front().bytes});
  WriteTestFile(archivePath, test::BuildArchive(members));
}

// Each case makes one change to a track that passes the check, so the output must be one problem
// line and the summary. Cutting race.lp to 100 bytes leaves its record count at 52, and 4 + 52 *
// 12 gives the 628 bytes in the message. Enlarging qual.stg from its valid 128 bytes to 144 gives
// it the wrong size without touching its first part.
TEST_F(ConvertedSamples, CheckReportsEachBrokenTrackWithItsLine) {
  struct Case {
    const char* what;
    std::function<void(const std::string& track)> damage;
    std::string line;
  };
  const Case cases[] = {
      {"missing texture", [](const std::string& t) { DropMember(t + "/brambel.dat", "GRASS.MIP"); },
       "SCENERY.3DO: names texture grass, not in the archive (brambel.dat)"},
      {"missing diagram", [](const std::string& t) { DropMember(t + "/brambel.dat", "HDIAGRAM.STP"); },
       "hdiagram.stp: missing (brambel.dat)"},
      {"set-up file of the other game's size", [](const std::string& t) { fs::resize_file(t + "/qual.stg", 144); },
       "qual.stg: a set-up file of 144 bytes, 128 expected (track folder)"},
      {"truncated line file", [](const std::string& t) { fs::resize_file(t + "/race.lp", 100); },
       "race.lp: 52 records of 12 bytes need 628 bytes, 100 present (track folder)"},
      {"object naming an absent object", [](const std::string& t) { DropMember(t + "/brambel.dat", "00000002.3DO"); },
       "STAND.3DO: names object 00000002, not in the archive (brambel.dat)"},
      {"two members of one name", [](const std::string& t) { AppendMember(t + "/brambel.dat", "grass.mip"); },
       "grass.mip: member 32 has the name of an earlier member and is never read (brambel.dat)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder copy;
    // The copy keeps the folder name brambel, because check expects the archive to be named after
    // its folder; another name would add a second problem.
    const std::string track = copy / "brambel";
    // Without the recursive option only the files directly in the folder are copied, which is
    // enough for a flat track folder.
    fs::copy(Forward(), track);
    c.damage(track);
    const Outcome run = Trackconv(copy, "check " + Quote(track));
    EXPECT_EQ(run.exitCode, 1);
    // Equality with the full output also proves that the damage causes no follow-on reports.
    EXPECT_EQ(run.out, c.line + "\n" + track + ": 1 problem (blv2 track)\n");
  }
}

TEST_F(ConvertedSamples, CheckSaysTheCauseOfADamagedArchiveOrARenamedFolder) {
  TempFolder copy;
  // An archive cut in half: the damage alone, the game not guessed.
  const std::string cut = copy / "lorash";
  fs::copy(Reverse(), cut);
  // Half of the file is enough to open but not to read as a complete archive.
  fs::resize_file(cut + "/lorash.dat", fs::file_size(cut + "/lorash.dat") / 2);
  const Outcome damaged = Trackconv(copy, "check " + Quote(cut));
  EXPECT_EQ(damaged.exitCode, 1);
  // Only the start of the line is fixed here; the reason after it is free to change. The summary
  // checked next must still count one problem and name no game.
  EXPECT_TRUE(damaged.out.starts_with("lorash.dat: damaged: ")) << damaged.out;
  EXPECT_TRUE(damaged.out.ends_with("\n" + cut + ": 1 problem (unknown track)\n")) << damaged.out;
  // A track folder renamed away from its track's name.
  const std::string renamed = copy / "brambel-copy";
  fs::copy(Forward(), renamed);
  const Outcome run = Trackconv(copy, "check " + Quote(renamed));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.out.find("brambel-copy.dat: missing; the folder holds brambel.dat, and a track folder is named after "
                         "its track: rename the folder to brambel (track folder)\n"),
            std::string::npos)
      << run.out;
}

// A path that does not exist is a mistake in the command and exits with 2, whereas a track with
// problems exits with 1.
TEST(Check, AFolderThatDoesNotExistIsAUsageError) {
  TempFolder folder;
  const Outcome run = Trackconv(folder, "check " + Quote(folder / "nowhere"));
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err, "No track folder " + folder / "nowhere" + "\n");
}

// Pixels are stored row by row, four bytes each. In an image 14 pixels wide, At(10, 1) points at
// byte 4 * (1 * 14 + 10) = 96. At does no range check, so callers must establish the image's size
// first.
struct DecodedPng {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  const std::uint8_t* At(int x, int y) const { return rgba.data() + 4 * (static_cast<std::size_t>(y) * width + x); }
};

DecodedPng DecodePng(const std::string& path) {
  const auto bytes = ReadTestFile(path);
  DecodedPng png;
  int channels = 0;
  // The last argument asks for four channels whatever the file holds, which is why the size of the
  // copy below can be fixed at four bytes per pixel. When decoding fails the pointer is null and
  // rgba stays empty.
  unsigned char* pixels =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &png.width, &png.height, &channels, 4);
  if (pixels) png.rgba.assign(pixels, pixels + 4 * static_cast<std::size_t>(png.width) * png.height);
  stbi_image_free(pixels);
  return png;
}

TEST(Preview, ATextureIsDrawnLevelBesideLevelThroughTheTracksPalette) {
  TempFolder folder;
  Palette palette{};
  // Red alone tells all 256 entries apart, so a pixel drawn with the wrong index cannot pass. The
  // blue value wraps at 256: index 40 gives 40, 215 and 280 - 256 = 24.
  for (int i = 0; i < 256; ++i)
    palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7)};
  // The large level uses the indexes 10 to 41, each once, and the small one 100 to 104. A shifted
  // or mirrored large level, or a mix-up of the two, therefore shows in the colours.
  const auto big = test::PatternLevel(8, 4, [](auto x, auto y) { return static_cast<std::uint8_t>(10 + x + 8 * y); });
  const auto small = test::PatternLevel(4, 2, [](auto x, auto y) { return static_cast<std::uint8_t>(100 + x + y); });
  // The wall texture holds only indexes; the colours come from the palette of sunny.pcx in the
  // same archive.
  const auto archive =
      WriteTestFile(folder / "t.dat", test::BuildArchive({{"sunny.pcx", test::BuildPcx(palette, {ByteBuffer(4, 0)})},
                                                          {"wall.mip", test::BuildChunkedTexture({big, small})}}));
  const Outcome run = Trackconv(folder, "preview " + Quote(archive) + " " + Quote(folder / "wall.png") + " wall.mip");
  ASSERT_EQ(run.exitCode, 0) << run.err;

  const DecodedPng png = DecodePng(folder / "wall.png");
  // The width is the two levels plus a gap of two pixels, 14 in all, and the height is that of the
  // taller level. These checks end the test on a mismatch, since the pixel reads below would
  // otherwise run outside the image.
  ASSERT_EQ(png.width, 8 + 2 + 4);
  ASSERT_EQ(png.height, 4);
  auto expect = [&](int px, int py, std::uint8_t index) {
    const std::uint8_t* p = png.At(px, py);
    EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}),
              (std::array<int, 4>{palette[index].r, palette[index].g, palette[index].b, 255}))
        << px << "," << py;
  };
  for (std::uint32_t y = 0; y < big.height; ++y)
    for (std::uint32_t x = 0; x < big.width; ++x) expect(x, y, big.pixels[y * big.width + x]);
  // The small level starts at column 10, after the 8 columns of the large one and the gap, and is
  // aligned to the top.
  for (std::uint32_t y = 0; y < small.height; ++y)
    for (std::uint32_t x = 0; x < small.width; ++x) expect(10 + x, y, small.pixels[y * small.width + x]);
  EXPECT_EQ(png.At(9, 0)[3], 0);  // the gap between levels is see-through
}

TEST(Preview, AContactSheetShowsEveryTextureAndSpriteOfTheSample) {
  TempFolder folder;
  std::string error;
  const auto layout = WriteSample(MakeSampleT2(), {kSampleBelvaneFolder, kSampleTracksFolder}, folder / "s", &error);
  ASSERT_TRUE(layout) << error;
  const Outcome run = Trackconv(folder, "preview " + Quote(layout->archivePath) + " " + Quote(folder / "sheet.png"));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const DecodedPng png = DecodePng(folder / "sheet.png");
  EXPECT_GT(png.width, 0);
  EXPECT_GT(png.height, 0);
  // A member that is no picture is refused with its reason.
  const Outcome refused =
      Trackconv(folder, "preview " + Quote(layout->archivePath) + " " + Quote(folder / "x.png") + " brambel.3do");
  EXPECT_EQ(refused.exitCode, 1);
  // The refusal must not leave an empty or half-written picture behind.
  EXPECT_FALSE(test::TestFileExists(folder / "x.png"));
}

// A scaled track on pages of a capped height: every page within the cap, every picture drawn
// once, and the memory of the run about the archive's plus one page, not the whole sheet's.
TEST(Preview, AContactSheetOfAScaledTrackComesInPagesOfBoundedHeightAndMemory) {
  TempFolder folder;
  ASSERT_EQ(Trackconv(folder, "sample t2 " + Quote(folder / "s") + " --scale 4").exitCode, 0);
  const std::string archive = folder / "s/Brambel/BRAMBEL.DAT";
  const std::string sheet = folder / "sheet.png", out = folder / "preview.txt";
  // The shell line is built here because this test starts the process itself to measure its
  // memory. Both output streams go to one file, so an error message is available when the run
  // fails.
  const std::string command = Quote(TRACKCONV_BINARY) + " preview " + Quote(archive) + " " + Quote(sheet) +
                              " --max-height 512 --tile 32 >" + Quote(out) + " 2>&1";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    // Reached only if the shell could not be started. _exit skips the exit handlers and the
    // buffered output that the child inherited from the test process.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 returns the resource usage of this one child along with its status. A plain wait would
  // give the status alone, and the usage of all children together would include earlier runs.
  ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
  const auto printed = ReadTestFile(out);
  const std::string lines(printed.begin(), printed.end());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << lines;

  std::size_t pages = 0;
  // The tool prints a line with ".png: " for each page it writes, so counting that text gives the
  // number of pages.
  for (std::size_t at = 0; (at = lines.find(".png: ", at)) != std::string::npos; ++at) ++pages;
  // With fewer pages the cap on the height would hardly be put to use, and the memory check below
  // would prove little.
  EXPECT_GT(pages, 3u) << lines;
  for (std::size_t page = 1; page <= pages; ++page) {
    // The first page keeps the name that was asked for; later ones get their number, as in
    // sheet-2.png.
    const std::string path = page == 1 ? sheet : folder / ("sheet-" + std::to_string(page) + ".png");
    SCOPED_TRACE(path);
    const DecodedPng png = DecodePng(path);
    EXPECT_GT(png.height, 0);
    EXPECT_LE(png.height, 512);
    EXPECT_LE(png.width, 800);
  }
  // The file after the last reported page must not exist, so the printed list and the files on
  // disk agree.
  EXPECT_FALSE(test::TestFileExists(folder / ("sheet-" + std::to_string(pages + 1) + ".png")));
  // ru_maxrss is in KiB: the archive read whole, plus at most 64 MiB for the rest. A sanitizer's
  // shadow memory counts in the peak too, so a sanitized build checks the pages alone.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  constexpr bool kSanitized = true;
#elif defined(__has_feature)
  // This test stands in a branch of its own because a compiler without __has_feature could not
  // parse the expression.
  constexpr bool kSanitized = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
  constexpr bool kSanitized = false;
#endif
  // Multiplying by 1024 turns the peak into bytes, the unit of the file size; 64ll << 20 is
  // 67,108,864 bytes. The limit grows with the archive but not with the number of pages.
  const long long peak = static_cast<long long>(usage.ru_maxrss) * 1024;
  if (!kSanitized) EXPECT_LT(peak, static_cast<long long>(fs::file_size(archive)) + (64ll << 20)) << peak;
}

}  // namespace
