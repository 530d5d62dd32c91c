// The loose files of the sample Belvane track (settings text, lap records, racing lines) and the
// season calendar of its Tarrock 2 game folder.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text.h"
#include "samples/sample_blv2.h"

namespace tc {

namespace {

ByteBuffer CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return ByteBuffer(text.begin(), text.end());
}

// A racing line of open-wheel speeds, from slow corners (30000) to fast straights (180000).
ByteBuffer LineFile(std::uint32_t records, std::int32_t lateral) {
  ByteBuffer out;
  PutU32(out, records);
  for (std::uint32_t i = 0; i < records; ++i) {
    const auto phase = static_cast<std::int32_t>(i % 20);
    const std::int32_t swing = phase < 10 ? phase : 20 - phase;
    PutI32(out, 30000 + swing * 15000);
    PutI32(out, static_cast<std::int32_t>(i) * 65536);
    PutI32(out, lateral + (swing - 5) * 80000);
  }
  return out;
}

}  // namespace

void AddBlv2Settings(SampleTrack& track, const std::string& name) {
  // Without the stock-car version line and with tyre keys: the speeds are rescaled.
  track.trackFiles.push_back(
      {ToUpper(name) + ".TXT",
       CrLf({"TTYPE 2", "LENGT 2500", "BLAP 24000", "THEAT 1 2 3", "TCFF 1 2 3 4", "TCFR 5 6 7 8", "TIRE2 1 2 3",
             "SPDWY 1 0", "PACEA 1 2 3 4 5 6", "QUAL 0 10", "RELS 90", "CARS 12 12", "LAPS 50"})});
  track.trackFiles.push_back({"records.txt", CrLf({"FASTN Someone_Fast", "FASTT 24500", "OTHER 1"})});
  track.trackFiles.push_back({"RACE.LP", LineFile(60, 0)});
  track.trackFiles.push_back({"PIT.LP", LineFile(20, 300000)});
  track.trackFiles.push_back({"PASS1.LP", LineFile(60, -200000)});
  track.trackFiles.push_back({"MINRACE.LP", LineFile(60, 100000), true});  // copied, read-only on disk
  // The season so far, ending in the placeholder of the next free race.
  track.gameFiles.push_back({"calendar", CrLf({"1 12 11 0 0 KESTONE KESTONE Round_1",
                                               "2 12 2 0 0 BRAMBEL BRAMBEL Round_2", "3 12 99 0 0 XXXXXXXX"})});
}

}  // namespace tc
