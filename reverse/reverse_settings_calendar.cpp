// The season calendar of Tarrock 2: a converted track takes the place of the placeholder line,
// which moves on to the next race number.
#include <limits>
#include <memory>
#include <vector>

#include "convert/messages.h"
#include "convert/step_files.h"
#include "platform/file.h"
#include "platform/file_lock.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "reverse/reverse_settings.h"

namespace tc {

namespace {

// The blank-separated words of a line after its first (the race number).
std::vector<std::string_view> WordsAfterFirst(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    std::size_t end = pos;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    if (end > pos) words.push_back(line.substr(pos, end - pos));
    pos = end;
  }
  if (!words.empty()) words.erase(words.begin());
  return words;
}

// A track is in a line when its name stands there as a word of its own: a name that is only part
// of another track's name (LORASH in LORASHX) does not count.
bool NamesTrack(std::string_view line, std::string_view name) {
  for (std::string_view word : WordsAfterFirst(line))
    if (word == name) return true;
  return false;
}

bool IsPlaceholder(std::string_view line) { return line.find("XXXXXX", 1) != std::string_view::npos; }

int RaceNumber(std::string_view line) {
  const long n = ParseLong(line);
  if (n > std::numeric_limits<int>::max() - 1) return std::numeric_limits<int>::max() - 1;
  if (n < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(n);
}

}  // namespace

void CReverseSettings::AddToCalendar() {
  const std::string game = WithTrailingSep(converter_.gameFolder);
  const std::string calendar = game + "calendar";
  const std::string name = ToUpper(converter_.archiveName);
  if (name.empty()) return;
  // A link in place of a calendar file is refused, never followed, and ends the run; so is a
  // folder, which holds no calendar to add the track to and cannot be replaced by one.
  CRunFiles& files = converter_.Files();
  for (const char* file : {"calendar", "calendar.old", "calendar.tmp"}) {
    if (IsLink(game + file))
      throw FileError(game + file, "link", Format(messages::kCalendarFileIsALink, (game + file).c_str()));
    if (files.FolderExists(game + file))
      throw FileError(game + file, "folder", Format(messages::kCalendarFileIsAFolder, (game + file).c_str()));
  }
  // Conversions of a batch run side by side: the game folder's lock keeps one read-modify-write
  // of the calendar from losing another's line. The new calendar replaces the old one when the run
  // commits, so the lock is held until then; the pending commits of other tracks are completed
  // when it is taken, so their entries are in the calendar read here.
  auto lock = std::make_unique<CFileLock>(game);
  RequireStepFile(files.HoldUntilRunEnds(lock), calendar);
  const auto lines = ReadTextLines(files, calendar);
  if (!lines) return;

  std::string text;
  bool placed = false;
  for (const auto& line : *lines) {
    if (NamesTrack(line, name)) {
      converter_.Notifier().ShowMessage(messages::kTrackAlreadyInCalendar);
      return;
    }
    if (!placed && IsPlaceholder(line)) {
      const int n = RaceNumber(line);
      const int letter = name[0] & 0x1F;
      text += Format("%d 12 %d 0 0 %s %s Round_%d\n", n, letter, name.c_str(), name.c_str(), n);
      text += Format("%d 12 99 0 0 XXXXXXXX\n", n + 1);
      placed = true;
      continue;
    }
    // Lines after the placeholder are carried over too (and checked for the track's name), so a
    // calendar that goes on past its placeholder loses none of its races.
    text += line + "\n";
  }
  // A calendar with neither the track nor a placeholder stays as it is, without a message.
  if (!placed) return;

  // The backup and the new calendar each replace their file through a synced temporary file
  // beside it, renamed over it when the run commits (at once outside a run); the calendar is
  // replaced only once its backup is in place, so a failure cannot lose it.
  const auto backup = ReadStepFile(files, calendar);
  if (!backup) return;
  std::string stored;
  for (const char c : text) stored += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const Bytes newCalendar(reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size());
  RequireStepFile(files.ReplaceGameFile(game + "calendar.old", *backup), game + "calendar.old");
  RequireStepFile(files.ReplaceGameFile(calendar, newCalendar), calendar);
}

}  // namespace tc
