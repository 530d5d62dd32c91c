#include "convert/preflight.h"

#include <array>

#include "formats/image_files.h"
#include "formats/object_file.h"
#include "platform/file.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace tc {

namespace {

// The texts of the checks (%s: the folders and files as given).
constexpr char kOtherGamesTrack[] = "%s is a %s track (%s): convert it with %s";
constexpr char kWrongWayRound[] =
    "The folders are the wrong way round: %s is a game folder and %s a track folder; give the track folder first, "
    "then the game folder";
constexpr char kGameFolderAsTrack[] =
    "%s is a game folder (it holds a tracks folder), not a track folder: give one of the track folders in it";
constexpr char kNoTracksFolder[] = "%s has no tracks folder: is it the %s game folder (the one holding %s)?";
constexpr char kOtherGamesFolder[] = "%s is a %s game folder (it holds %s), not a %s one";
constexpr char kNoPatchFolder[] = "No patch folder %s";
constexpr char kNoPalettePicture[] = "No palette picture %s";
constexpr char kPaletteNotPcx[] = "%s is not a PCX picture, so it holds no palette";

struct GameNames {
  const char* name;     // "Tarrock 2"
  const char* program;  // the game's program, in its game folder
  const char* command;  // the trackconv command that converts the game's tracks
};
constexpr GameNames kT2{"Tarrock 2", "tarrock2.exe", "forward"};
constexpr GameNames kBlv2{"Belvane", "belvane.exe", "reverse"};

std::string In(const std::string& folder, const char* name) { return ResolvePath(WithTrailingSep(folder) + name); }
bool Holds(const std::string& folder, const char* file) { return FileExists(In(folder, file)); }
bool HoldsTracksFolder(const std::string& folder) { return FolderExists(In(folder, "tracks")); }

// The archive named after the folder, in any letter case.
std::string ArchiveOf(const std::string& folder) {
  const std::string trimmed = WithoutTrailingSep(folder);
  return ResolvePath(trimmed + kSepText + LastComponent(trimmed) + ".dat");
}

struct ToldGame {
  TrackGame game = TrackGame::Unknown;
  bool byObjects = false;
};

ToldGame TellGame(const CTrackArchive& archive) {
  int t2 = 0, blv2 = 0;
  bool srb = false, pmp = false;
  for (std::size_t i = 0; i < archive.Count(); ++i) {
    const std::string name = ToLower(archive.EntryName(i));
    srb = srb || name.ends_with(".srb");
    pmp = pmp || name.ends_with(".pmp") || name == "ltshotc.stp";
    if (!name.ends_with(".3do")) continue;
    // The header alone tells the layout; nothing of the object is translated.
    CObjectFile object;
    const ObjectHeader header = object.ReadHeader(archive.EntryData(i), name, nullptr);
    t2 += header == ObjectHeader::T2;
    blv2 += header == ObjectHeader::Blv2;
  }
  if (t2 != blv2) return {t2 > blv2 ? TrackGame::T2 : TrackGame::Blv2, true};
  if (srb != pmp) return {srb ? TrackGame::T2 : TrackGame::Blv2, false};
  return {};
}

// The source track is the other game's.
std::string OtherGamesTrack(const PreflightRequest& request) {
  const std::string path = ArchiveOf(request.trackFolder);
  if (!FileExists(path)) return {};
  CTrackArchive archive;
  if (archive.Load(path) != CTrackArchive::LoadResult::Loaded) return {};
  const ToldGame told = TellGame(archive);
  const TrackGame other = request.direction == Flavour::Forward ? TrackGame::Blv2 : TrackGame::T2;
  if (told.game != other) return {};
  const GameNames& game = other == TrackGame::T2 ? kT2 : kBlv2;
  const std::string why = told.byObjects ? Format("its objects are in the %s layout", game.name)
                                         : Format("its sprites are %s sprites", game.name);
  return Format(kOtherGamesTrack, request.trackFolder.c_str(), game.name, why.c_str(), game.command);
}

std::string FoldersGivenWrong(const PreflightRequest& request) {
  if (FileExists(ArchiveOf(request.trackFolder))) return {};
  const bool sourceIsGame = HoldsTracksFolder(request.trackFolder) || Holds(request.trackFolder, kT2.program) ||
                            Holds(request.trackFolder, kBlv2.program);
  if (!sourceIsGame) return {};
  if (FileExists(ArchiveOf(request.gameFolder)))
    return Format(kWrongWayRound, request.trackFolder.c_str(), request.gameFolder.c_str());
  if (HoldsTracksFolder(request.trackFolder)) return Format(kGameFolderAsTrack, request.trackFolder.c_str());
  return {};
}

std::string PaletteProblem(const std::string& picture) {
  if (picture.empty()) return {};
  const std::string path = ResolvePath(picture);
  CFile file;
  if (!FileExists(path) || !file.Open(path, CFile::Mode::Read)) return Format(kNoPalettePicture, picture.c_str());
  // A PCX picture starts with its maker's byte 10 and ends with its 768-byte palette.
  std::array<std::uint8_t, 128> head{};
  PcxHeader header;
  const bool pcx = file.Length() >= head.size() + 768 && file.Read(head.data(), head.size()) == head.size() &&
                   ReadPcxHeader(head, header) && header.manufacturer == 10;
  return pcx ? std::string() : Format(kPaletteNotPcx, picture.c_str());
}

}  // namespace

TrackGame TellTrackGame(const CTrackArchive& archive) { return TellGame(archive).game; }

PreflightResult CheckBeforeRun(const PreflightRequest& request) {
  using Verdict = PreflightResult::Verdict;
  if (auto m = FoldersGivenWrong(request); !m.empty()) return {Verdict::Refused, m};
  if (auto m = OtherGamesTrack(request); !m.empty()) return {Verdict::Refused, m};
  return CheckGameFolderAndFiles(request);
}

PreflightResult CheckGameFolderAndFiles(const PreflightRequest& request) {
  using Verdict = PreflightResult::Verdict;
  const bool forward = request.direction == Flavour::Forward;
  const GameNames& target = forward ? kBlv2 : kT2;
  const GameNames& other = forward ? kT2 : kBlv2;
  if (!request.acceptOtherGameFolder && Holds(request.gameFolder, other.program) &&
      !Holds(request.gameFolder, target.program))
    return {Verdict::OtherGameFolder,
            Format(kOtherGamesFolder, request.gameFolder.c_str(), other.name, other.program, target.name)};
  if (!HoldsTracksFolder(request.gameFolder))
    return {Verdict::Refused, Format(kNoTracksFolder, request.gameFolder.c_str(), target.name, target.program)};
  if (request.patches.source == PatchChoice::Source::Folder && !FolderExists(ResolvePath(request.patches.folder)))
    return {Verdict::Refused, Format(kNoPatchFolder, WithoutTrailingSep(request.patches.folder).c_str())};
  if (auto m = PaletteProblem(request.pcxPalette); !m.empty()) return {Verdict::Refused, m};
  return {};
}

}  // namespace tc
