// Whole conversions of the sample tracks and of the tracks scaled to 4x a realistic make-up, run on
// the built tool on all its threads and on one: every file each mode leaves in the game folder must
// keep the digest it had before the conversions were made faster (recorded once from the earlier
// build), the run must report only its completion, and the source track folder must stay as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "tests/cli/trackconv_runner.h"
#include "tests/support/platform_recording.h"

namespace {

using tc::test::Quote;
using tc::test::ReadTestFile;
using tc::test::TempFolder;
using tc::test::Trackconv;

using Digests = std::map<std::string, std::uint64_t>;

// FNV-1a, 64 bits: enough to tell any changed byte from the recorded outputs.
std::uint64_t Digest(const std::string& path) {
  // The hash starts from the FNV offset basis, which is also the digest of an empty file.
  std::uint64_t h = 0xcbf29ce484222325ull;
  // Each byte is xored in before the multiplication, the order that makes this FNV-1a and not
  // FNV-1. The product wraps modulo 2^64, as unsigned arithmetic does, and the recorded values
  // rely on that.
  for (const std::uint8_t b : ReadTestFile(path)) h = (h ^ b) * 0x100000001b3ull;
  return h;
}

// Every file below the folder by its path relative to it.
Digests DigestsBelow(const std::string& folder) {
  // The map is ordered by path, so two folders compare equal whatever order the directory walk
  // returns. Keys are relative and use forward slashes, which lets them match the table although
  // each run works in a different temporary folder. Directories get no entry, so an extra empty
  // one would go unnoticed.
  Digests digests;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      digests[std::filesystem::relative(entry.path(), folder).generic_string()] = Digest(entry.path().string());
  return digests;
}

// One row describes a whole conversion: the command line to run, the size of the sample to make
// first, and the exact set of files expected afterwards, including those the sample itself put
// into the game folder.
struct RecordedRun {
  const char* mode;  // the trackconv command and its flags
  int scale;         // 0: the sample itself
  Digests outputs;   // the game folder after the run
};

// Three modes are recorded at two sizes. Within a direction, the rows differ only in the digest of
// the new archive: for example brambel.dat changes with --four-bit and with the scale, while the
// text, line and set-up files keep the same digests. A deliberate change to one of those shared
// files therefore has to be entered in every row of its direction. File names are case-sensitive
// keys and must be spelled as the run writes them.
const RecordedRun kRecordedRuns[] = {
    {"forward",
     0,
     {{"BELVANE.EXE", 0x09166407b5ad2b06ull},
      {"Tracks/brambel/brambel.dat", 0x23c7210b9e02dbf5ull},
      {"Tracks/brambel/brambel.txt", 0xf1844d03a967da63ull},
      {"Tracks/brambel/default.st1", 0x24ae6befb56081fdull},
      {"Tracks/brambel/maxrace.lp", 0xe6f1faf69048f03full},
      {"Tracks/brambel/minrace.lp", 0xc31079cc4273dfcaull},
      {"Tracks/brambel/mtshotc.pcx", 0x77c076d6817c5d8full},
      {"Tracks/brambel/pace.lp", 0x23a7c7f78f2ba272ull},
      {"Tracks/brambel/pass1.lp", 0xe0e59acf81ab5cd4ull},
      {"Tracks/brambel/pass2.lp", 0x838459bc0a1d474aull},
      {"Tracks/brambel/pit.lp", 0xf453f34fe97fdc0full},
      {"Tracks/brambel/qual.stg", 0xf21ec309a615aadfull},
      {"Tracks/brambel/race.lp", 0x929e40d44dbfde2eull},
      {"Tracks/brambel/race.stg", 0x8c00a41dae4d414aull},
      {"Tracks/brambel/records.txt", 0xf85f67acbd3dc098ull}}},
    {"forward --four-bit",
     0,
     {{"BELVANE.EXE", 0x09166407b5ad2b06ull},
      {"Tracks/brambel/brambel.dat", 0x157e77336e1eaf13ull},
      {"Tracks/brambel/brambel.txt", 0xf1844d03a967da63ull},
      {"Tracks/brambel/default.st1", 0x24ae6befb56081fdull},
      {"Tracks/brambel/maxrace.lp", 0xe6f1faf69048f03full},
      {"Tracks/brambel/minrace.lp", 0xc31079cc4273dfcaull},
      {"Tracks/brambel/mtshotc.pcx", 0x77c076d6817c5d8full},
      {"Tracks/brambel/pace.lp", 0x23a7c7f78f2ba272ull},
      {"Tracks/brambel/pass1.lp", 0xe0e59acf81ab5cd4ull},
      {"Tracks/brambel/pass2.lp", 0x838459bc0a1d474aull},
      {"Tracks/brambel/pit.lp", 0xf453f34fe97fdc0full},
      {"Tracks/brambel/qual.stg", 0xf21ec309a615aadfull},
      {"Tracks/brambel/race.lp", 0x929e40d44dbfde2eull},
      {"Tracks/brambel/race.stg", 0x8c00a41dae4d414aull},
      {"Tracks/brambel/records.txt", 0xf85f67acbd3dc098ull}}},
    {"reverse",
     0,
     {{"TARROCK2.EXE", 0x09166407b5ad2b06ull},
      {"TRACKS/lorash/BIGLOGO1.PCX", 0x10812c03685a8418ull},
      {"TRACKS/lorash/BIGLOGO2.PCX", 0x0566367570ebf65bull},
      {"TRACKS/lorash/DEFAULT.ST1", 0x958d0e4693934667ull},
      {"TRACKS/lorash/EVENT1.PCX", 0xa3372bd68a49a457ull},
      {"TRACKS/lorash/EVENT2.PCX", 0xc0ade7b65f841bf3ull},
      {"TRACKS/lorash/MINRACE.LP", 0x14c3c74c0a0aaf3full},
      {"TRACKS/lorash/PASS1.LP", 0xe9b4474cd771dff0ull},
      {"TRACKS/lorash/PIT.LP", 0x38d2bf6b6721ef83ull},
      {"TRACKS/lorash/RACE.LP", 0x42516f9677a2f70cull},
      {"TRACKS/lorash/TRKLOGO.PCX", 0x551358020498d3b4ull},
      {"TRACKS/lorash/TRKSHOT.PCX", 0x61d4b70d925131ddull},
      {"TRACKS/lorash/lorash.dat", 0x1d25a23027565794ull},
      {"TRACKS/lorash/lorash.txt", 0x516a0044a1da6a0eull},
      {"TRACKS/lorash/records.txt", 0x6ab7a6c34d4efdebull},
      {"calendar", 0x41f189b0e00554fdull},
      {"calendar.old", 0x1ffaff38e596db70ull}}},
    {"forward",
     4,
     {{"BELVANE.EXE", 0x09166407b5ad2b06ull},
      {"Tracks/brambel/brambel.dat", 0xe398fd48389aaf55ull},
      {"Tracks/brambel/brambel.txt", 0xf1844d03a967da63ull},
      {"Tracks/brambel/default.st1", 0x24ae6befb56081fdull},
      {"Tracks/brambel/maxrace.lp", 0xe6f1faf69048f03full},
      {"Tracks/brambel/minrace.lp", 0xc31079cc4273dfcaull},
      {"Tracks/brambel/mtshotc.pcx", 0x77c076d6817c5d8full},
      {"Tracks/brambel/pace.lp", 0x23a7c7f78f2ba272ull},
      {"Tracks/brambel/pass1.lp", 0xe0e59acf81ab5cd4ull},
      {"Tracks/brambel/pass2.lp", 0x838459bc0a1d474aull},
      {"Tracks/brambel/pit.lp", 0xf453f34fe97fdc0full},
      {"Tracks/brambel/qual.stg", 0xf21ec309a615aadfull},
      {"Tracks/brambel/race.lp", 0x929e40d44dbfde2eull},
      {"Tracks/brambel/race.stg", 0x8c00a41dae4d414aull},
      {"Tracks/brambel/records.txt", 0xf85f67acbd3dc098ull}}},
    {"forward --four-bit",
     4,
     {{"BELVANE.EXE", 0x09166407b5ad2b06ull},
      {"Tracks/brambel/brambel.dat", 0xc125a2a9b7be2d4cull},
      {"Tracks/brambel/brambel.txt", 0xf1844d03a967da63ull},
      {"Tracks/brambel/default.st1", 0x24ae6befb56081fdull},
      {"Tracks/brambel/maxrace.lp", 0xe6f1faf69048f03full},
      {"Tracks/brambel/minrace.lp", 0xc31079cc4273dfcaull},
      {"Tracks/brambel/mtshotc.pcx", 0x77c076d6817c5d8full},
      {"Tracks/brambel/pace.lp", 0x23a7c7f78f2ba272ull},
      {"Tracks/brambel/pass1.lp", 0xe0e59acf81ab5cd4ull},
      {"Tracks/brambel/pass2.lp", 0x838459bc0a1d474aull},
      {"Tracks/brambel/pit.lp", 0xf453f34fe97fdc0full},
      {"Tracks/brambel/qual.stg", 0xf21ec309a615aadfull},
      {"Tracks/brambel/race.lp", 0x929e40d44dbfde2eull},
      {"Tracks/brambel/race.stg", 0x8c00a41dae4d414aull},
      {"Tracks/brambel/records.txt", 0xf85f67acbd3dc098ull}}},
    {"reverse",
     4,
     {{"TARROCK2.EXE", 0x09166407b5ad2b06ull},
      {"TRACKS/lorash/BIGLOGO1.PCX", 0x10812c03685a8418ull},
      {"TRACKS/lorash/BIGLOGO2.PCX", 0x0566367570ebf65bull},
      {"TRACKS/lorash/DEFAULT.ST1", 0x958d0e4693934667ull},
      {"TRACKS/lorash/EVENT1.PCX", 0xa3372bd68a49a457ull},
      {"TRACKS/lorash/EVENT2.PCX", 0xc0ade7b65f841bf3ull},
      {"TRACKS/lorash/MINRACE.LP", 0x14c3c74c0a0aaf3full},
      {"TRACKS/lorash/PASS1.LP", 0xe9b4474cd771dff0ull},
      {"TRACKS/lorash/PIT.LP", 0x38d2bf6b6721ef83ull},
      {"TRACKS/lorash/RACE.LP", 0x42516f9677a2f70cull},
      {"TRACKS/lorash/TRKLOGO.PCX", 0x551358020498d3b4ull},
      {"TRACKS/lorash/TRKSHOT.PCX", 0x61d4b70d925131ddull},
      {"TRACKS/lorash/lorash.dat", 0x06a69abf8869baf4ull},
      {"TRACKS/lorash/lorash.txt", 0x516a0044a1da6a0eull},
      {"TRACKS/lorash/records.txt", 0x6ab7a6c34d4efdebull},
      {"calendar", 0x41f189b0e00554fdull},
      {"calendar.old", 0x1ffaff38e596db70ull}}},
};

// Six recorded rows with two thread settings make twelve conversions. Both settings are compared
// with the same row, so a result that depended on the order in which threads finish would fail at
// least one of them.
TEST(ScaledOutputs, EveryModeWritesTheRecordedBytes) {
  // The members are converted on several threads unless told otherwise; one thread must write the
  // same bytes.
  for (const auto& run : kRecordedRuns)
    for (const char* threads : {"", " --threads 1"}) {
      // The thread option carries its own leading space, so the empty string adds nothing to the
      // trace or to the command line.
      SCOPED_TRACE(std::string(run.mode) + " at scale " + std::to_string(run.scale) + threads);
      // A new folder for each conversion keeps the files of one run out of the digests of the
      // next; a leftover file would appear as an extra key in the map.
      TempFolder folder;
      const std::string root = folder / "work";
      // The mode is compared as a whole, which works because the reverse rows carry no flags. A
      // row such as "reverse --trees" would not match and would be given the t2 sample, so adding
      // one means changing this test too.
      const bool reverse = std::string(run.mode) == "reverse";
      // Scale 0 leaves the option out altogether and gives the plain sample; scale 4 becomes "
      // --scale 4".
      const std::string scale = run.scale > 0 ? " --scale " + std::to_string(run.scale) : "";
      // A sample that cannot be written ends the whole test, including the rows still to come,
      // because nothing after this point would mean anything without it.
      ASSERT_EQ(Trackconv(folder, std::string("sample ") + (reverse ? "blv2 " : "t2 ") + Quote(root) + scale).exitCode,
                0);
      const std::string track = root + (reverse ? "/LORASHHQ" : "/Brambel");
      const std::string game = root + (reverse ? "/Tarrock2" : "/Belvane");
      // The source digests must be taken before the conversion, since they are the reference for
      // the last check of the loop.
      const Digests source = DigestsBelow(track);

      const auto converted = Trackconv(
          folder, std::string(run.mode) + " " + Quote(track) + " " + Quote(game) + " --no-patches --quiet" + threads);
      EXPECT_EQ(converted.exitCode, 0);
      // Comparing the full text means that a warning about a single member fails the run even when
      // the exit code is 0.
      EXPECT_EQ(converted.err, "Conversion Completed\n");
      // Map equality works both ways: a changed byte, a missing file and an additional file each
      // fail here.
      EXPECT_EQ(DigestsBelow(game), run.outputs);
      // The tool may read the source folder but must not change, add or remove a file in it.
      EXPECT_EQ(DigestsBelow(track), source);
    }
}

}  // namespace
