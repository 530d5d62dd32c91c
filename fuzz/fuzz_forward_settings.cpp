// Feeds arbitrary files to the forward settings translation, through the files the driver reads:
// the settings text, the source and target lap records, and a racing and a passing line. Runs
// every step of the driver on them and checks that no scratch file stays behind.
//
// Input: a choice byte, four bytes of track span, then the five files as parts (see CFuzzParts).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "convert/converter_base.h"
#include "forward/forward_settings.h"
#include "forward/track_geometry.h"
#include "fuzz/fuzz_support.h"
#include "platform/user.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string source = tc::fuzz::ScratchSubfolder("fwd/source");
  static const std::string target = tc::fuzz::ScratchSubfolder("fwd/target");
  static tc::CSilentNotifier notifier;

  tc::fuzz::CFuzzParts in(tc::Bytes(data, size));
  const std::uint8_t choice = in.Byte();
  std::uint32_t spanBits = 0;
  for (int i = 0; i < 4; ++i) spanBits |= std::uint32_t{in.Byte()} << (8 * i);
  // A track of the built-in tables, or one the tables do not know.
  const std::string track = (choice & 1) ? "brambel" : "fuzz";

  for (const auto& entry : std::filesystem::directory_iterator(target))
    tc::fuzz::RemoveScratchFile(entry.path().string());
  tc::fuzz::PutScratchFile(source + track + ".txt", in.Part());
  tc::fuzz::PutScratchFile(source + "records.txt", in.Part());
  const tc::Bytes targetRecords = in.Part();
  if (choice & 2) tc::fuzz::PutScratchFile(target + "records.txt", targetRecords);
  // Upper case on disk, as copies from DOS installs are; the steps name them in lower case.
  tc::fuzz::PutScratchFile(source + "RACE.LP", in.Part());
  tc::fuzz::PutScratchFile(source + "PASS1.LP", in.Part());

  tc::CConverterBase converter(tc::Flavour::Forward, tc::ConverterServices{&notifier, nullptr, nullptr});
  converter.trackName = track;
  converter.archiveName = track;
  converter.sourceFolder = source;
  converter.targetFolder = target;

  tc::CForwardSettings settings(converter);
  if (choice & 4) settings.FillTrackTables();
  settings.ReadSourceSettings();
  settings.ConvertLineFile(source + "race.lp", target + "race.lp");
  settings.ConvertPassingLine(source + "pass1.lp", target + "pass1.lp", target + "race.lp");
  if (choice & 8) settings.trackExtent = tc::TrackExtentOf(static_cast<std::int32_t>(spanBits));
  settings.AdjustLineLength(source + "race.lp", target + "race.lp");
  settings.AdjustLineLength(source + "pass1.lp", target + "pass1.lp");
  settings.TranslateSettings();
  settings.WriteLapRecords();

  static const std::set<std::string> kept = {"race.lp", "pass1.lp", "records.txt", "fuzz.txt", "brambel.txt"};
  for (const auto& entry : std::filesystem::directory_iterator(target))
    tc::fuzz::Require(kept.count(entry.path().filename().string()) == 1, "only the converted files stay behind");
  return 0;
}
