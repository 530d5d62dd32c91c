// Feeds arbitrary files to the reverse settings translation, through the files the driver reads:
// the settings text, the lap records, a racing and a passing line, and the game's calendar. Runs
// every step of the driver on them and checks that no temporary file stays behind.
//
// Input: a choice byte, then the five files as parts (see CFuzzParts).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "convert/converter_base.h"
#include "fuzz/fuzz_support.h"
#include "platform/user.h"
#include "reverse/reverse_settings.h"

namespace {

void RequireOnly(const std::string& folder, const std::set<std::string>& names, const char* promise) {
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    tc::fuzz::Require(names.count(entry.path().filename().string()) == 1, promise);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string source = tc::fuzz::ScratchSubfolder("rev/source");
  static const std::string target = tc::fuzz::ScratchSubfolder("rev/target");
  static const std::string game = tc::fuzz::ScratchSubfolder("rev/game");
  static tc::CSilentNotifier notifier;

  tc::fuzz::CFuzzParts in(tc::Bytes(data, size));
  const std::uint8_t choice = in.Byte();
  // An archive name, one a calendar may hold already, or none (no calendar entry is made).
  static const char* const kArchiveNames[] = {"fuzz", "LORASH", "", "x"};
  const std::string archiveName = kArchiveNames[choice & 3];

  for (const std::string& folder : {target, game})
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      tc::fuzz::RemoveScratchFile(entry.path().string());
  tc::fuzz::PutScratchFile(source + "cedar.txt", in.Part());
  tc::fuzz::PutScratchFile(source + "records.txt", in.Part());
  tc::fuzz::PutScratchFile(source + "RACE.LP", in.Part());
  tc::fuzz::PutScratchFile(source + "PASS1.LP", in.Part());
  tc::fuzz::PutScratchFile(game + "CALENDAR", in.Part());

  tc::CConverterBase converter(tc::Flavour::Reverse, tc::ConverterServices{&notifier, nullptr, nullptr});
  converter.trackName = "cedar";
  converter.archiveName = archiveName;
  converter.sourceFolder = source;
  converter.targetFolder = target;
  converter.gameFolder = game;

  tc::CReverseSettings settings(converter);
  settings.ReadSourceSettings();
  settings.ConvertLineFile(source + "race.lp", target + "race.lp");
  settings.ConvertPassingLine(source + "pass1.lp", target + "pass1.lp", target + "race.lp");
  (void)settings.TranslateSettings();
  settings.WriteLapRecords();
  settings.AddToCalendar();

  RequireOnly(target, {"race.lp", "pass1.lp", "records.txt", archiveName + ".txt"},
              "only the converted files stay in the track folder");
  RequireOnly(game, {"CALENDAR", "calendar.old"}, "only the calendar and its backup stay in the game folder");
  return 0;
}
