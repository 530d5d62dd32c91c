#include "forward/forward_converter.h"

#include <memory>
#include <optional>

#include "convert/conversion_run.h"
#include "convert/messages.h"
#include "convert/patch_installer.h"
#include "convert/step_files.h"
#include "formats/image_files.h"
#include "formats/object_file.h"
#include "formats/object_run.h"
#include "formats/palette_matcher.h"
#include "formats/sprite_file.h"
#include "formats/texture_file.h"
#include "forward/object_translation.h"
#include "platform/file.h"
#include "platform/fs.h"
#include "platform/ordered_work.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace tc {

namespace {

struct DefaultFile {
  std::uint32_t id;
  const char* name;
};

// The pictures every Belvane track needs, in the order they enter the new archive.
constexpr DefaultFile kDefaultPictures[] = {
    {152, "map.pcx"},     {153, "mtshot.pcx"},  {154, "sunny.pcx"},   {157, "ldiagram.stp"}, {158, "hdiagram.stp"},
    {159, "ltshotg.str"}, {160, "htshotg.str"}, {161, "ltshotc.stp"}, {162, "htshotc.stp"},
};

// The "default.st1" set-up of a track type; "qual.stg" is this id - 2, "race.stg" this id - 1.
std::uint32_t DefaultSetupId(std::int32_t trackType) {
  if (trackType == 0 || trackType == 1) return 172;
  if (trackType == 2 || trackType == 3) return 169;
  return 166;
}

// The four racing lines whose speeds are rescaled; every other line file is copied.
bool IsConvertedLine(const std::string& name) {
  for (const char* line : {"RACE.LP", "MAXRACE.LP", "MINRACE.LP", "PIT.LP"})
    if (EqualsNoCase(name, line)) return true;
  return false;
}

}  // namespace

CForwardConverter::CForwardConverter(ConverterServices services)
    : CConverterBase(Flavour::Forward, services), settings(*this) {}

bool CForwardConverter::PrepareFolders(const ForwardOptions& options) {
  options_ = options;
  skipDamaged = options.skipDamaged;
  cancel_ = options.cancel;
  return DeriveNamesAndFolders();
}

bool CForwardConverter::Convert() {
  // The source settings are read inside the run's catch, so a read error there cannot escape it.
  // One step a line, in the order they run.
  // clang-format off
  return RunSteps(
                  {
                      [&] { ReadSourceSettings(); },
                      [&] { return WriteDefaultPictures(); },
                      [&] { CopyTrackPictures(); },
                      [&] { WriteTrackScreenshots(); },
                      [&] { return WriteSetupFiles(); },
                      [&] { return LoadSourceArchive(); },
                      [&] { StartProgress(); },
                      [&] { LowerEntryNames(); },
                      [&] { ExtractOwnFiles(); },
                      [&] { MatchSkyPalette(); },
                      [&] { ConvertSprites(); },
                      [&] { ConvertSceneryObjects(); },
                      [&] { ConvertTrackObjects(); },
                      [&] { ConvertTextures(); },
                      [&] { CopySkyObject(); },
                      [&] { return MembersAccepted(); },
                      [&] { return PackOutputs(); },
                      [&] { ConvertRacingLines(); },
                      [&] { AdjustRacingLines(); },
                      [&] { TranslateSettingsAndRecords(); },
                  });
  // clang-format on
}

bool CForwardConverter::DeriveNamesAndFolders() {
  // A folder given as ".", ".." or relative to the current folder is the folder it names, and
  // its own name is the track's; a trailing separator changes nothing.
  const std::string sourceDir = AbsoluteFolder(options_.sourceDir);
  trackName = ToLower(LastComponent(sourceDir));
  archiveName = trackName;
  // The folder the user gave, spelt as on the disk: it is the folder read (not a look-alike in
  // another letter case) and the one every message names.
  sourceFolder = WithTrailingSep(Files().ShownPath(sourceDir));
  gameFolder = AbsoluteFolder(options_.targetDir);
  targetFolder = WithoutTrailingSep(gameFolder) + kSepText + "tracks" + kSepText + trackName + kSepText;
  settings.trackLength = 2000;
  return CheckRunFolders(options_.sourceDir);
}

void CForwardConverter::ReadSourceSettings() {
  settings.FillTrackTables();
  settings.ReadSourceSettings();
}

bool CForwardConverter::WriteDefaultPictures() {
  for (const auto& file : kDefaultPictures)
    if (!WriteEmbeddedFile(file.id, file.name, true)) return false;
  return true;
}

void CForwardConverter::CopyTrackPictures() {
  // Silent: without a track picture "map.pcx" keeps the default, and "mtshotc.pcx" is never packed.
  if (auto picture = ReadStepFile(Files(), sourceFolder + "trkshot.pcx")) AddOutput("map.pcx", std::move(*picture));
  CopyStepFile(Files(), sourceFolder + "trkshot.pcx", targetFolder + "mtshotc.pcx");
}

void CForwardConverter::WriteTrackScreenshots() {
  // Without an 8-bit track picture the default screenshots stay; why, and where a
  // truncated picture was cut, is noted once.
  const std::string picture = sourceFolder + "trkshot.pcx";
  const auto pcx = ReadStepFile(Files(), picture);
  if (!pcx) return;
  const StpFrame frames[] = {{136, 30, 320, 240, 1}, {250, 110, 640, 480, 2}};
  const char* const names[] = {"ltshotc.stp", "htshotc.stp"};
  for (int i = 0; i < 2; ++i) {
    if (auto stp = BuildStpFromPcx(*pcx, frames[i], i == 0 ? &diagnostics : nullptr, LastComponent(picture)))
      AddOutput(names[i], std::move(*stp));
  }
}

bool CForwardConverter::WriteSetupFiles() {
  const std::uint32_t defaultId = DefaultSetupId(settings.trackType);
  return WriteEmbeddedFile(defaultId, "default.st1", false) && WriteEmbeddedFile(defaultId - 2, "qual.stg", false) &&
         WriteEmbeddedFile(defaultId - 1, "race.stg", false);
}

bool CForwardConverter::LoadSourceArchive() { return OpenSourceArchive(sourceFolder + trackName + ".DAT"); }

void CForwardConverter::StartProgress() {
  if (options_.progress) options_.progress->SetRange(static_cast<int>(archive.Count()));
}

void CForwardConverter::LowerEntryNames() { archive.RenameEntries(trackName, trackName); }

void CForwardConverter::ExtractOwnFiles() {
  for (std::size_t i = 0; i < archive.Count(); ++i) {
    const std::string name = archive.EntryName(i);
    if (!Contains(name, archiveName + ".") || Contains(name, ".3do") || Contains(name, ".3dr")) continue;
    Advance(1);
    // A member named like the new archive would be overwritten by the packing and then deleted as
    // a loose copy, taking the new archive with it: it is left out.
    if (EqualsNoCase(name, archiveName + ".dat")) continue;
    ExtractEntry(i, true);
    if (ContainsAfterStart(name, ".trk")) ReadTrackGeometry(name, archive.EntryData(i));
  }
}

void CForwardConverter::ReadTrackGeometry(const std::string& name, Bytes trackFile) {
  // A ".trk" shorter than its header gives no span and no extent; the file itself is still packed.
  if (trackGeometry_.LoadTrackFile(trackFile))
    settings.trackExtent = TrackExtentOf(*trackGeometry_.Span());
  else
    diagnostics.Cut(name, "no track geometry read: the track objects get no track span");
}

void CForwardConverter::MatchSkyPalette() {
  for (std::size_t i = 0; i < archive.Count(); ++i) {
    const std::string name = archive.EntryName(i);
    if (!Contains(name, "sunny.pcx")) continue;
    // A sky picture too short to hold a palette gives no source colours to match.
    if (archive.EntrySize(i) < kPaletteBytes) {
      RefuseMember(name, Format("%u bytes, too short to hold a %zu-byte palette", archive.EntrySize(i), kPaletteBytes));
      Advance(1);
      continue;
    }
    // The default Belvane sky picture is the target palette and also the reference of its
    // 152 fixed colours.
    if (const auto belvaneSky = FindEmbeddedData(154)) {
      paletteMatcher_.SetFixedColours(*belvaneSky);
      paletteMatcher_.SetTargetPalette(*belvaneSky, PaletteKind::Belvane, false);
    }
    for (const char* texture : {"skyindex.mi4", "concrete.mi4", "asphalt.mi4"})
      if (const auto bytes = archive.FindEntryData(texture)) paletteMatcher_.AddTextureColours(*bytes);
    paletteMatcher_.SetSourcePalette(archive.EntryData(i), PaletteKind::Tarrock);
    const auto store = [&](ByteBuffer& picture) { return paletteMatcher_.StoreTargetPalette(picture); };
    EditOutput(targetFolder + "sunny.pcx", store);
    EditOutput(targetFolder + "cloudy.pcx", store);  // left alone when absent
    Advance(1);
  }
}

void CForwardConverter::ConvertSprites() {
  // Each sprite is read and its span file made ahead of the run by a worker; the run writes it
  // and records its width in the member's turn.
  struct SpriteJob {
    std::string name;
    CSpriteFile sprite{Flavour::Forward};
    ByteBuffer pmp;
  };
  std::vector<std::size_t> members;
  for (std::size_t i = 0; i < archive.Count(); ++i)
    if (ContainsAfterStart(archive.EntryName(i), ".srb")) members.push_back(i);
  ForEachInOrder<std::unique_ptr<SpriteJob>>(
      members.size(), Threads(),
      [&](std::size_t k) {
        auto job = std::make_unique<SpriteJob>();
        job->name = archive.EntryName(members[k]);
        job->sprite.Attach(archive.EntryData(members[k]), job->name);
        if (!job->sprite.Refused()) {
          job->sprite.palette = &paletteMatcher_;
          job->pmp = job->sprite.BuildPmp();
        }
        return job;
      },
      [&](std::size_t, std::unique_ptr<SpriteJob>& job) {
        const std::string& name = job->name;
        CSpriteFile& sprite = job->sprite;
        if (sprite.Refused()) {
          RefuseMember(name, sprite.Diagnostics(), "unreadable sprite");
          Advance(1);
          return;
        }
        AddOutput(name.substr(0, name.find(".srb")) + ".pmp", std::move(job->pmp));
        TakeNotes(sprite.Diagnostics());
        spriteWidths[name] = sprite.ScaledSize().first;
        Advance(1);
      });
}

namespace {
// The scenery object that is also the sky.
constexpr char kHorizonObject[] = "horiz.3do";
}  // namespace

struct CForwardConverter::ObjectJob : tc::ObjectJob {
  std::string name;
  bool trackObject = false;
  ObjectHeader header = ObjectHeader::Unreadable;
  bool hasObjectToWrite = false;
  CDiagnostics notes;  // the object's
};

void CForwardConverter::ConvertSceneryObjects() { ConvertObjects(false); }

void CForwardConverter::ConvertTrackObjects() { ConvertObjects(true); }

void CForwardConverter::ConvertObjects(bool trackObjects) {
  std::vector<std::size_t> members;
  for (std::size_t i = 0; i < archive.Count(); ++i) {
    const std::string name = archive.EntryName(i);
    if (Contains(name, ".3do") && StartsWith(name, archiveName) == trackObjects) members.push_back(i);
  }
  ReadObjectsInOrder<ObjectJob>(
      members, Threads(),
      [&](ObjectJob& job, ExternalNumbers numbers) {
        job.trackObject = trackObjects;
        ReadObject(job, numbers);
      },
      [&](ObjectJob& job) { FinishObject(job); });
}

// The object is made and freed here, so on a worker the model's many small blocks are released by
// the thread that made them.
void CForwardConverter::ReadObject(ObjectJob& job, ExternalNumbers numbers) const {
  job.name = archive.EntryName(job.index);
  CObjectFile object(Flavour::Forward);
  job.header = object.ReadHeader(archive.EntryData(job.index), job.name, this);
  // Only scenery objects in the stock-car layout are translated; BLV2 and version-4 ones are left
  // out on purpose (the target game has its own). A track object of either layout is written.
  if (job.trackObject) {
    object.SetTrackGeometry(trackGeometry_.Span());
    object.Prepare(numbers);
  } else if (job.header == ObjectHeader::T2) {
    object.Prepare(numbers);
  }
  job.hasObjectToWrite = HasObjectToWrite(object);  // never for an object left unprepared
  job.result =
      ObjectProduced(object, job.hasObjectToWrite
                                 ? WriteTranslated(object, job.name, {&paletteMatcher_, options_.peopleTextures}).result
                                 : ObjectResult{});
  job.notes = std::move(object.diagnostics);
}

// Each file goes to the new archive; the horizon object's bytes are kept for the sky as well.
void CForwardConverter::AddObjectFile(ObjectResult::File& file) {
  const bool horizon = EqualsNoCase(file.name, kHorizonObject);
  std::optional<ByteBuffer> copy;
  if (horizon) copy = file.bytes;
  AddOutput(file.name, std::move(file.bytes));
  if (horizon) horizon_ = std::move(copy);
}

void CForwardConverter::FinishObject(ObjectJob& job) {
  ApplyObjectResult(job.result, *this, [&](ObjectResult::File& file) { AddObjectFile(file); });
  const std::string& name = job.name;
  if (job.trackObject) {
    // A track object with nothing to translate (unreadable, version 4, or without records) is
    // refused: the track cannot be driven without it.
    if (!job.hasObjectToWrite) {
      RefuseMember(name, job.notes,
                   job.header == ObjectHeader::Version4 ? "a version-4 object, which cannot be read"
                                                        : "no records to translate");
      Advance(1);
      return;
    }
    TakeNotes(job.notes);
    Advance(1);
    return;
  }
  switch (job.header) {
    case ObjectHeader::T2:
      if (!job.hasObjectToWrite) {
        RefuseMember(name, job.notes, "no records to translate");
        break;
      }
      TakeNotes(job.notes);
      break;
    case ObjectHeader::Blv2:
      diagnostics.LeftOut(name, "a scenery object already in the Belvane layout");
      break;
    case ObjectHeader::Version4:
      diagnostics.LeftOut(name, "a version-4 scenery object");
      break;
    case ObjectHeader::Unreadable:
      RefuseMember(name, job.notes, "not a 3D object");
      break;
  }
  Advance(1);
}

void CForwardConverter::ConvertTextures() {
  // What a worker made of one texture member ahead of the run; the run writes its files and
  // decides in the member's turn. Each worker writes with its own copy of the run's matcher: the
  // writers keep a texture's colour statistics in it, and every texture starts them afresh, so no
  // texture's output depends on the one before (and nothing after the textures reads them).
  struct TextureJob {
    std::string name;
    std::string member;  // the member the output comes from, for a refusal
    CTextureFile texture{Flavour::Forward};
    std::optional<TextureOutput> output;  // the file the run packs; none when a writer refused
    bool deletesMip = false;              // the 8-bit file was only a step to the 4-bit one
  };
  std::vector<std::size_t> members;
  for (std::size_t i = 0; i < archive.Count(); ++i)
    if (ContainsAfterStart(archive.EntryName(i), ".mip")) members.push_back(i);
  CPaletteMatcherPool palettes(paletteMatcher_);
  ForEachInOrder<std::unique_ptr<TextureJob>>(
      members.size(), Threads(),
      [&](std::size_t k) {
        auto job = std::make_unique<TextureJob>();
        job->name = archive.EntryName(members[k]);
        const std::string& name = job->name;
        std::unique_ptr<CPaletteMatcher> palette = palettes.Take();
        job->member = name;
        const Bytes bytes = archive.EntryData(members[k]);
        CTextureFile& texture = job->texture;
        if (options_.fourBitTextures) {
          const std::string base = name.substr(0, name.size() - 3);
          const std::string mip = base + "mip", mi4 = base + "mi4";
          if (const auto existing = archive.FindEntryData(mi4)) {
            // The archive's own 4-bit version is used, with its levels regenerated.
            job->member = mi4;
            texture.Attach(*existing, mi4, bytes.size());
            job->output = texture.RebuildFlat4(mi4);
          } else {
            texture.Attach(bytes, mip, bytes.size());
            texture.SetPalette(palette.get());
            // The 8-bit file is only a step to the 4-bit one: the 4-bit writer reads its pixels,
            // and it is not packed.
            if (texture.WriteFlat8(mip)) job->output = texture.WriteFlat4(mi4);
            job->deletesMip = true;
          }
        } else {
          texture.Attach(bytes, name, bytes.size());
          texture.SetPalette(palette.get());
          job->output = texture.WriteFlat8(name);
        }
        texture.SetPalette(nullptr);
        palettes.Give(std::move(palette));
        return job;
      },
      [&](std::size_t, std::unique_ptr<TextureJob>& job) {
        const std::string& name = job->name;
        const CDiagnostics& notes = job->texture.Diagnostics();
        const std::string mip = targetFolder + name.substr(0, name.size() - 3) + "mip";
        const bool written = job->output.has_value();
        if (written) AddOutput(job->output->name, std::move(job->output->bytes));
        // A texture its writer refuses (damaged, or a PCX picture no writer accepts) has made
        // nothing: it is named and refused rather than packed unexplained.
        if (options_.fourBitTextures) {
          // A texture named after the track was also extracted as an own file: its 4-bit form
          // takes its place.
          if (job->deletesMip) {
            // An older file of its name goes too, as the step's own 8-bit file would.
            RequireStepFile(Files().Delete(mip), mip);
            UnregisterOutput(mip);
          }
          if (!written) RefuseMember(job->member, notes, "no texture written");
        } else if (!written) {
          RefuseMember(name, notes, "no texture written");
        }
        if (notes.Count(DiagnosticNote::Kind::Refused) == 0) TakeNotes(notes);
        Advance(2);
      });
}

void CForwardConverter::CopySkyObject() {
  // The horizon object among the scenery objects is also the sky; registered even when it could
  // not be made, so a track without a horizon fails at packing with the missing file's name. A
  // run that made no horizon copies the one the target folder may hold.
  const std::string sky = "sky.3do";
  if (horizon_) {
    AddOutput(sky, std::move(*horizon_));
    horizon_.reset();
    return;
  }
  RequireStepFile(Files().Copy(targetFolder + kHorizonObject, targetFolder + sky), targetFolder + sky);
  RegisterOutput(targetFolder + sky);
}

void CForwardConverter::ConvertRacingLines() {
  for (const auto& found : FindStepFiles(Files(), sourceFolder, "*.LP")) {
    if (found.isFolder) continue;
    // The line files take lower-case names; the folders keep the case they were derived with.
    const std::string source = sourceFolder + ToLower(found.name);
    const std::string dest = targetFolder + ToLower(found.name);
    if (IsConvertedLine(found.name))
      settings.ConvertLineFile(source, dest);
    else if (auto line = ReadStepFile(Files(), source))
      KeepFile(dest, std::move(*line));
    RequireStepFile(Files().ClearReadOnly(dest), dest);
  }
}

void CForwardConverter::AdjustRacingLines() {
  for (const auto& found : FindStepFiles(Files(), sourceFolder, "*.LP")) {
    if (found.isFolder) continue;
    const std::string source = sourceFolder + found.name;
    const std::string dest = targetFolder + found.name;
    // A passing line is told by its own name in the case on disk ("PASS" upper case only); the
    // folders above it play no part, so a game folder named "PASS..." turns no line into one.
    if (StartsWith(found.name, "PASS")) settings.ConvertPassingLine(source, dest, targetFolder + "RACE.LP");
    settings.AdjustLineLength(source, dest);
  }
}

void CForwardConverter::TranslateSettingsAndRecords() {
  settings.TranslateSettings();
  // A member named like the settings text was packed as it was and its loose copy is on the list
  // of files deleted at the end; the translated text written over it is the track's loose
  // settings text and must survive, so it leaves that list.
  const std::string settingsText = targetFolder + archiveName + ".txt";
  if (Files().FileExists(sourceFolder + trackName + ".txt") && Files().FileExists(settingsText))
    UnregisterOutput(settingsText);
  settings.WriteLapRecords();
}

void CForwardConverter::Advance(int n) {
  if (options_.progress) options_.progress->Advance(n);
  StopIfCancelled();
}

bool RunForwardConversion(const ForwardOptions& options, ConverterServices services) {
  auto converter = std::make_unique<CForwardConverter>(services);
  CForwardConverter& forward = *converter;
  return RunStagedConversion(
      {std::move(converter), [&] { return forward.PrepareFolders(options); }, [&] { return forward.Convert(); },
       [&](const std::optional<std::string>& patchFolder) {
         CPatchInstaller installer(Flavour::Forward, forward.Files(), services.profile, patchFolder);
         installer.Install(AbsoluteFolder(options.sourceDir), forward.gameFolder, options.fourBitTextures,
                           options.peopleTextures);
         return installer.FileFailure();
       }},
      options);
}

}  // namespace tc
