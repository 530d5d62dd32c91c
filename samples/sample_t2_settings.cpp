// The loose files of the sample Tarrock 2 track that describe how it is raced: the settings text,
// the lap records and the racing-line files.
#include <cstdint>
#include <string>
#include <vector>

#include "samples/sample_track.h"

namespace tc {

namespace {

constexpr std::uint32_t kLineRecords = 48;

std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

ByteBuffer TextBytes(const std::string& text) { return ByteBuffer(text.begin(), text.end()); }

// A racing line of `records` records: a speed that rises on the straights and falls into the
// corners, around `base`, and a lateral offset swinging across the road.
ByteBuffer LineFile(std::int32_t base, std::int32_t offset, std::uint32_t records = kLineRecords) {
  ByteBuffer out;
  PutU32(out, records);
  for (std::uint32_t i = 0; i < records; ++i) {
    const auto phase = static_cast<std::int32_t>(i % 16);
    const std::int32_t swing = phase < 8 ? phase : 16 - phase;
    PutI32(out, base + swing * 7000);                   // speed
    PutI32(out, static_cast<std::int32_t>(i) * 65536);  // distance along the track
    PutI32(out, offset + (swing - 4) * 90000);          // lateral position
  }
  return out;
}

std::string SettingsText() {
  return CrLf({
      "FVERS 2",
      "TTYPE 1",
      "LENGT 2350",
      "BLAP  24500",
      "BLAPT 24000",
      "SPDWY 1 40 42",
      "CARS  20 20",
      "PIT   120000 5000000 1500000 9000000 700000 500000 4000000 12 5000000 5000001 800000",
      "PIT2  1 2 3",
      "LAPS  200",
      "COLOR 3 4 5",
      "ASTRN 1",
      "DDLNG 2",
      "DIDNT 0",
      "APOWR 950",
      "PITSP 3500",
      "THEAT 1 2 3 4 5 6 7 8",
      "TCFF  1 2 3 4 5 6 7 8",
      "TCFR  1 2 3 4 5 6 7 8",
      "TIRET 5",
      "TIRES 60000 61000 62000 63000",
      "TIRE2 1 2 3",
      "PACEA 12 34 56 78 90 11",
      "QUAL  4 4",
      "RELS  95",
      "RELST 3",
      "GFLAG 1",
      "CAUTN 2 5",
      "WEATH 0",
  });
}

}  // namespace

void AddT2Settings(SampleTrack& track) {
  track.trackFiles.push_back({track.folderName + ".txt", TextBytes(SettingsText())});
  track.trackFiles.push_back(
      {"records.txt", TextBytes(CrLf({"TRACK " + track.folderName, "FASTN Ole Hardisty", "FASTT 24810", "QUALN 1"}))});
  track.trackFiles.push_back({"RACE.LP", LineFile(62000, 0)});
  track.trackFiles.push_back({"MAXRACE.LP", LineFile(70000, 150000)});
  track.trackFiles.push_back({"MINRACE.LP", LineFile(52000, -150000)});
  // Shorter than the others, so fitting it to the track's length repeats its last record.
  track.trackFiles.push_back({"PIT.LP", LineFile(30000, 400000, kLineRecords / 2)});
  track.trackFiles.push_back({"PASS1.LP", LineFile(61000, 200000)});
  // In lower case on disk: only copied and fitted, never derived from the racing line.
  track.trackFiles.push_back({"pass2.lp", LineFile(60000, -200000)});
  // A line file of no converted kind, read-only as copies from a CD are.
  track.trackFiles.push_back({"PACE.LP", LineFile(58000, 0), true});
}

}  // namespace tc
