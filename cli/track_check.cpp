#include "cli/track_check.h"

#include <algorithm>

#include "cli/track_members.h"
#include "cli/track_source.h"
#include "convert/preflight.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace tc::cli {

namespace {

// What a track of each game holds besides the objects, textures and sprites, whether it came
// with the game or from a converter: the members and loose files both the samples (built as the
// games' own tracks are) and the converted tracks have. The menu pictures, screenshots and
// set-up files that the converters add from their defaults are not required of a track.
struct GameNeeds {
  std::vector<const char*> members;
  std::vector<const char*> files;
  std::size_t setupSize;  // every set-up file of the game has this size
  std::vector<const char*> textureExtensions;
  std::vector<const char*> spriteExtensions;
};

const GameNeeds& NeedsOf(Game game) {
  static const GameNeeds kBlv2{{"sunny.pcx", "ldiagram.stp", "hdiagram.stp"},
                               {"race.lp"},
                               128,
                               {".mip", ".mi4", ".m16"},
                               {".pmp", ".pm4", ".p16"}};
  static const GameNeeds kT2{{"sunny.pcx"}, {"trkshot.pcx", "race.lp"}, 144, {".mip", ".mi4"}, {".srb"}};
  return game == Game::T2 ? kT2 : kBlv2;
}

class CChecker {
 public:
  CChecker(const TrackSource& source, Game game, CheckReport& report) : source_(source), report_(report), game_(game) {}

  void Run() {
    const std::string trackName = ToLower(LastComponent(source_.folder));
    const std::string archiveName = trackName + ".dat";
    // Member names such as "<track>.trk" must fit the archive's 12 characters.
    if (trackName.size() > 8)
      Add(LastComponent(source_.folder), "a track name has at most 8 characters", "track folder");
    if (source_.archivePath.empty()) {
      Add(archiveName, MissingArchive(), "track folder");
    } else if (source_.archiveResult != CTrackArchive::LoadResult::Loaded) {
      // A damaged archive is reported as that alone: what it holds cannot be told.
      Add(LastComponent(source_.archivePath), "damaged: " + source_.archiveDamage, "track folder");
      report_.game = game_;
      return;
    } else {
      archiveWhere_ = LastComponent(source_.archivePath);
      ReadMembers();
    }
    if (game_ == Game::Unknown) game_ = TellGame();
    report_.game = game_;
    if (game_ == Game::Unknown) {
      if (!source_.archivePath.empty())
        Add(archiveWhere_, "neither its objects nor its sprites tell the game: give --game t2 or --game blv2",
            "track folder");
      return;
    }
    const GameNeeds& needs = NeedsOf(game_);
    CheckLayouts();
    if (source_.archiveResult == CTrackArchive::LoadResult::Loaded) {
      for (const char* member : needs.members)
        if (!HasMember(member)) Add(member, "missing", archiveWhere_);
      if (!HasMember(trackName + ".trk")) Add(trackName + ".trk", "missing", archiveWhere_);
      CheckNames(needs);
    }
    ReadLooseFiles(needs);
    for (const char* file : needs.files)
      if (!HasLoose(file)) Add(file, "missing", "track folder");
    if (!HasLoose(trackName + ".txt")) Add(trackName + ".txt", "missing: the settings text", "track folder");
  }

 private:
  void Add(std::string member, std::string what, std::string where) {
    report_.problems.push_back({std::move(member), std::move(what), std::move(where)});
  }

  // Fills members_, which TellGame, CheckLayouts and CheckNames read later. With grass.mip at 2
  // and GRASS.MIP at 7 the look-up gives 2 for both, so member 7 is reported.
  void ReadMembers() {
    for (std::size_t i = 0; i < source_.archive.Count(); ++i) {
      MemberInfo info = DescribeMember(source_.archive.EntryName(i), source_.archive.EntryData(i));
      if (!info.damage.empty()) Add(info.name, info.damage, archiveWhere_);
      // Look-ups take the first member of a name in any letter case; a later one is never read.
      if (source_.archive.FindEntryIndex(info.name) != i)
        Add(info.name, Format("member %zu has the name of an earlier member and is never read", i), archiveWhere_);
      // A repeated member is kept too, so it still votes in TellGame and has its names checked.
      members_.push_back(std::move(info));
    }
  }

  // The game told by what is readable: the objects' layouts, else the sprites.
  Game TellGame() const {
    if (source_.archiveResult != CTrackArchive::LoadResult::Loaded) return Game::Unknown;
    switch (TellTrackGame(source_.archive)) {
      case TrackGame::T2:
        return Game::T2;
      case TrackGame::Blv2:
        return Game::Blv2;
      case TrackGame::Unknown:
        break;
    }
    return Game::Unknown;
  }

  // The archive named after the folder is not there; one under another name means the folder was
  // renamed away from its track's name.
  std::string MissingArchive() const {
    std::vector<std::string> others;
    for (const auto& name : source_.looseFiles)
      if (ToLower(name).ends_with(".dat")) others.push_back(name);
    if (others.size() != 1) return "missing";
    const std::string track = others.front().substr(0, others.front().size() - 4);
    return "missing; the folder holds " + others.front() + ", and a track folder is named after its track: rename " +
           "the folder to " + track;
  }

  // Both games' tracks carry objects of the other layout (the converters read both), but the
  // track's own object is always in the game's layout.
  void CheckLayouts() {
    const char* own = game_ == Game::T2 ? "t2" : "blv2";
    const std::string trackObject = ToLower(LastComponent(source_.folder)) + ".3do";
    for (const auto& m : members_) {
      const MemberField* layout = m.Field("layout");
      if (m.kind == "object" && layout && ToLower(m.name) == trackObject && layout->text != own &&
          layout->text != "unreadable")
        Add(m.name,
            "the track's own object is in the " + layout->text + " layout, not the " + std::string(GameName(game_)) +
                " one",
            archiveWhere_);
    }
  }

  bool HasMember(const std::string& name) const { return source_.archive.FindEntryIndex(name).has_value(); }
  // Objects name textures and sprites without an extension, and one match is enough: for T2, the
  // texture grass is satisfied by grass.mip or grass.mi4.
  bool HasAny(const std::string& stem, const std::vector<const char*>& extensions) const {
    return std::any_of(extensions.begin(), extensions.end(), [&](const char* e) { return HasMember(stem + e); });
  }

  // Every texture, sprite and object that an object's records name must be a member.
  void CheckNames(const GameNeeds& needs) {
    for (const auto& m : members_) {
      for (const auto& name : m.textureNames)
        if (!HasAny(name, needs.textureExtensions))
          Add(m.name, "names texture " + name + ", not in the archive", archiveWhere_);
      for (const auto& name : m.spriteNames)
        if (!HasAny(name, needs.spriteExtensions))
          Add(m.name, "names sprite " + name + ", not in the archive", archiveWhere_);
      for (const auto& name : m.objectNames)
        if (!HasMember(name + ".3do")) Add(m.name, "names object " + name + ", not in the archive", archiveWhere_);
    }
  }

  void ReadLooseFiles(const GameNeeds& needs) {
    for (const auto& name : source_.looseFiles) {
      const std::string lower = ToLower(name);
      const bool setup = lower.ends_with(".stg") || lower.ends_with(".st1");
      if (!lower.ends_with(".lp") && !lower.ends_with(".pcx") && !setup && !lower.ends_with(".txt")) continue;
      const auto read = ReadWholeFile(source_.folder + kSepText + name);
      if (!read) {
        Add(name, "cannot be read", "track folder");
        continue;
      }
      const ByteBuffer& bytes = *read;
      const MemberInfo info = DescribeMember(name, bytes);
      if (!info.damage.empty()) Add(name, info.damage, "track folder");
      if (setup && bytes.size() != needs.setupSize)
        Add(name, Format("a set-up file of %zu bytes, %zu expected", bytes.size(), needs.setupSize), "track folder");
    }
  }

  // Letter case is ignored, as the tables hold lower-case names and a folder may not.
  bool HasLoose(const std::string& name) const {
    return std::any_of(source_.looseFiles.begin(), source_.looseFiles.end(),
                       [&](const std::string& f) { return EqualsNoCase(f, name); });
  }

  // Both references belong to the caller, so a checker must not outlive them.
  const TrackSource& source_;
  CheckReport& report_;
  Game game_;
  // Replaced by the archive's file name once it has loaded.
  std::string archiveWhere_ = "archive";
  std::vector<MemberInfo> members_;
};

}  // namespace

const char* GameName(Game game) {
  switch (game) {
    case Game::T2:
      return "t2";
    case Game::Blv2:
      return "blv2";
    case Game::Unknown:
      break;
  }
  return "unknown";
}

CheckReport CheckTrack(const std::string& folder, Game game) {
  CheckReport report;
  const auto source = OpenTrackSource(folder);
  if (!source || source->folder.empty()) {
    report.problems.push_back({LastComponent(WithoutTrailingSep(folder)), "not a track folder", "track folder"});
    return report;
  }
  if (!source->listingFailure.empty()) {
    report.problems.push_back({LastComponent(WithoutTrailingSep(folder)), source->listingFailure, "track folder"});
    return report;
  }
  CChecker(*source, game, report).Run();
  return report;
}

std::string ProblemLine(const Problem& problem) {
  return problem.member + ": " + problem.what + " (" + problem.where + ")";
}

}  // namespace tc::cli
