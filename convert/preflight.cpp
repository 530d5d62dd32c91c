#include "convert/preflight.h"

#include <algorithm>
#include <array>

#include "convert/run_files.h"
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
  const char* desktop;  // the desktop program that does
};
constexpr GameNames kT2{"Tarrock 2", "tarrock2.exe", "forward", "t2toblv2"};
constexpr GameNames kBlv2{"Belvane", "belvane.exe", "reverse", "BLV2TOT2"};

// A folder or file as the messages name it (see CRunFiles::ShownPath).
std::string Shown(const std::string& path) { return DirectFiles().ShownPath(path); }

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

// The votes of a track's members for a game: each object by its layout, the sprites by their kind.
class CGameVote {
 public:
  // Whether the next object's bytes are wanted: the layout of a few dozen objects tells the game
  // as well as that of all of them.
  bool WantsObject() const { return objects_ < kObjectsLooked; }
  void Name(const std::string& entryName) {
    const std::string name = ToLower(entryName);
    srb_ = srb_ || name.ends_with(".srb");
    pmp_ = pmp_ || name.ends_with(".pmp") || name == "ltshotc.stp";
  }
  void Object(const std::string& name, Bytes bytes) {
    ++objects_;
    // The header alone tells the layout; nothing of the object is translated.
    CObjectFile object;
    const ObjectHeader header = object.ReadHeader(bytes, name, nullptr);
    t2_ += header == ObjectHeader::T2;
    blv2_ += header == ObjectHeader::Blv2;
  }
  ToldGame Result() const {
    if (t2_ != blv2_) return {t2_ > blv2_ ? TrackGame::T2 : TrackGame::Blv2, true};
    if (srb_ != pmp_) return {srb_ ? TrackGame::T2 : TrackGame::Blv2, false};
    return {};
  }

 private:
  static constexpr std::size_t kObjectsLooked = 32;
  std::size_t objects_ = 0;
  int t2_ = 0, blv2_ = 0;
  bool srb_ = false, pmp_ = false;
};

bool IsObject(const std::string& name) { return ToLower(name).ends_with(".3do"); }

ToldGame TellGame(const CTrackArchive& archive) {
  CGameVote vote;
  for (std::size_t i = 0; i < archive.Count(); ++i) {
    const std::string name = archive.EntryName(i);
    vote.Name(name);
    if (IsObject(name) && vote.WantsObject()) vote.Object(name, archive.EntryData(i));
  }
  return vote.Result();
}

// The same from the archive file, reading its directory and the objects looked at only: the
// whole archive (hundreds of megabytes for a large track) is the run's to read.
ToldGame TellGameOfFile(const std::string& path) {
  constexpr std::uint64_t kObjectBytesLooked = 1u << 20;  // a header is told from its start
  CGameVote vote;
  CFile file;
  if (!file.Open(path, CFile::Mode::Read)) return {};
  // Whether the n bytes at the offset were read whole; a read error ends the telling.
  bool failed = false;
  const auto readAt = [&](std::uint64_t offset, void* to, std::size_t n) {
    const auto read = file.Seek(offset) ? file.Read(to, n) : Expected<std::size_t>(Status::Failed({}));
    failed = failed || !read;
    return read && *read == n;
  };
  const std::uint64_t length = file.Length();
  std::uint8_t count[2] = {};
  if (!readAt(0, count, 2)) return {};
  const std::uint64_t directorySize = ArchiveHeaderSize(static_cast<std::size_t>(count[0] | count[1] << 8));
  if (directorySize > length) return {};
  ByteBuffer directory(static_cast<std::size_t>(directorySize));
  if (!readAt(0, directory.data(), directory.size())) return {};
  for (const ArchiveEntry& entry : ParseArchiveDirectory(directory).entries) {
    vote.Name(entry.name);
    if (!IsObject(entry.name) || !vote.WantsObject()) continue;
    if (std::uint64_t{entry.offset} + entry.size > length) continue;
    ByteBuffer bytes(static_cast<std::size_t>(std::min<std::uint64_t>(entry.size, kObjectBytesLooked)));
    if (!readAt(entry.offset, bytes.data(), bytes.size())) {
      if (failed) return {};
      continue;
    }
    vote.Object(entry.name, bytes);
  }
  return vote.Result();
}

// The source track is the other game's.
std::string OtherGamesTrack(const PreflightRequest& request) {
  const std::string path = ArchiveOf(request.trackFolder);
  if (!FileExists(path)) return {};
  const ToldGame told = TellGameOfFile(path);
  const TrackGame other = request.direction == Flavour::Forward ? TrackGame::Blv2 : TrackGame::T2;
  if (told.game != other) return {};
  const GameNames& game = other == TrackGame::T2 ? kT2 : kBlv2;
  const std::string why = told.byObjects ? Format("its objects are in the %s layout", game.name)
                                         : Format("its sprites are %s sprites", game.name);
  return Format(kOtherGamesTrack, Shown(request.trackFolder).c_str(), game.name, why.c_str(),
                request.fromDesktop ? game.desktop : game.command);
}

std::string FoldersGivenWrong(const PreflightRequest& request) {
  if (FileExists(ArchiveOf(request.trackFolder))) return {};
  const bool sourceIsGame = HoldsTracksFolder(request.trackFolder) || Holds(request.trackFolder, kT2.program) ||
                            Holds(request.trackFolder, kBlv2.program);
  if (!sourceIsGame) return {};
  if (FileExists(ArchiveOf(request.gameFolder)))
    return Format(kWrongWayRound, Shown(request.trackFolder).c_str(), Shown(request.gameFolder).c_str());
  if (HoldsTracksFolder(request.trackFolder)) return Format(kGameFolderAsTrack, Shown(request.trackFolder).c_str());
  return {};
}

std::string PaletteProblem(const std::string& picture) {
  if (picture.empty()) return {};
  const std::string path = ResolvePath(picture);
  CFile file;
  if (!FileExists(path) || !file.Open(path, CFile::Mode::Read))
    return Format(kNoPalettePicture, Shown(picture).c_str());
  // A PCX picture starts with its maker's byte 10 and ends with its 768-byte palette; one that
  // cannot be read is not taken for one.
  std::array<std::uint8_t, 128> head{};
  PcxHeader header;
  const bool pcx = file.Length() >= head.size() + 768 &&
                   file.Read(head.data(), head.size()).value_or(0) == head.size() && ReadPcxHeader(head, header) &&
                   header.manufacturer == 10;
  return pcx ? std::string() : Format(kPaletteNotPcx, Shown(picture).c_str());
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
            Format(kOtherGamesFolder, Shown(request.gameFolder).c_str(), other.name, other.program, target.name)};
  if (!HoldsTracksFolder(request.gameFolder))
    return {Verdict::Refused, Format(kNoTracksFolder, Shown(request.gameFolder).c_str(), target.name, target.program)};
  if (request.patches.source == PatchChoice::Source::Folder && !FolderExists(ResolvePath(request.patches.folder)))
    return {Verdict::Refused, Format(kNoPatchFolder, Shown(WithoutTrailingSep(request.patches.folder)).c_str())};
  if (auto m = PaletteProblem(request.pcxPalette); !m.empty()) return {Verdict::Refused, m};
  return {};
}

}  // namespace tc
