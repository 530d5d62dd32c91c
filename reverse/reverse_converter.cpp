#include "reverse/reverse_converter.h"

#include <memory>
#include <optional>

#include "convert/conversion_run.h"
#include "convert/messages.h"
#include "convert/patch_installer.h"
#include "convert/step_files.h"
#include "platform/file.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "reverse/reverse_converter_diagram.h"

namespace tc {

namespace {

struct DefaultFile {
  std::uint32_t id;
  const char* name;
  bool registerOutput;  // false: keep an existing file, and leave it loose beside the archive
};

// The files a Tarrock 2 track needs, in the order they are written.
constexpr DefaultFile kDefaultFiles[] = {
    {135, "DEFAULT.ST1", false},  {138, "EVENT1.PCX", false},  {139, "EVENT2.PCX", false},
    {140, "TRKSHOT.PCX", false},  {141, "TRKLOGO.PCX", false}, {146, "BIGLOGO1.PCX", false},
    {147, "BIGLOGO2.PCX", false}, {129, "CLD03.MIP", true},    {129, "PAGE03.MIP", true},
    {134, "CLD03.MI4", true},     {134, "PAGE03.MI4", true},   {132, "sunny.pcx", true},
    {132, "cloudy.pcx", true},
};

struct SpecialFolder {
  const char* folder;
  const char* archive;
};
constexpr SpecialFolder kSpecialFolders[] = {{"sandhq", "sandholm"}, {"brahq", "brakton"}, {"lorashhq", "lorash"}};

constexpr std::uint32_t kDefaultPaletteId = 132;
constexpr std::uint8_t kLargeDiagramColour = 76;
constexpr std::uint8_t kSmallDiagramColour = 97;

}  // namespace

CReverseConverter::CReverseConverter(ConverterServices services)
    : CConverterBase(Flavour::Reverse, services), settings(*this) {}

std::string CReverseConverter::ArchiveNameFor(const std::string& trackName) {
  for (const auto& special : kSpecialFolders)
    if (EqualsNoCase(trackName, special.folder)) return special.archive;
  return trackName;
}

bool CReverseConverter::Convert() {
  paletteMatcher_.ResetMap();
  // The source settings are read inside the run's catch, so a read error there cannot escape it.
  return RunSteps(  // one step a line, in the order they run
      {
          [&] { settings.ReadSourceSettings(); },
          [&] { return WriteDefaultFiles(); },
          [&] { return LoadSourceArchive(); },
          [&] { StartProgress(); },
          [&] { RenameMembers(); },
          [&] { ExtractTrackFiles(); },
          [&] { ConvertPalettePictures(); },
          [&] { ConvertObjects(false); },
          [&] { ConvertObjects(true); },
          [&] { ConvertTextures(); },
          [&] { ConvertSprites(); },
          [&] { return MembersAccepted(); },
          [&] { return PackOutputs(); },
          [&] { ConvertRacingLines(); },
          [&] { ConvertCalendarSettingsAndRecords(); },
      });
}

bool CReverseConverter::PrepareFolders(const ReverseOptions& options) {
  options_ = options;
  skipDamaged = options.skipDamaged;
  cancel_ = options.cancel;
  return DeriveNamesAndFolders();
}

bool CReverseConverter::DeriveNamesAndFolders() {
  // A folder given as ".", ".." or relative to the current folder is the folder it names, and
  // its own name is the track's; a trailing separator changes nothing.
  const std::string trackFolder = AbsoluteFolder(options_.sourceDir);
  trackName = ToLower(LastComponent(trackFolder));
  archiveName = ArchiveNameFor(trackName);
  // The folder the user gave, spelt as on the disk, as every message names it.
  sourceFolder = WithTrailingSep(Files().ShownPath(trackFolder));
  gameFolder = AbsoluteFolder(options_.targetDir);
  targetFolder = WithoutTrailingSep(gameFolder) + kSepText + "tracks" + kSepText + archiveName + kSepText;
  return CheckRunFolders(options_.sourceDir);
}

bool CReverseConverter::WriteDefaultFiles() {
  for (const auto& file : kDefaultFiles)
    if (!WriteEmbeddedFile(file.id, file.name, file.registerOutput)) return false;
  return true;
}

bool CReverseConverter::LoadSourceArchive() { return OpenSourceArchive(sourceFolder + trackName + ".DAT"); }

void CReverseConverter::StartProgress() {
  if (options_.progress) options_.progress->SetRange(static_cast<int>(archive.Count()));
}

void CReverseConverter::RenameMembers() { archive.RenameEntries(trackName, archiveName); }

void CReverseConverter::ExtractTrackFiles() {
  const std::string ownArchive = archiveName + ".dat";
  for (std::size_t i = 0; i < archive.Count(); ++i) {
    const std::string name = archive.EntryName(i);
    // A name the renaming could not lengthen to the archive name (it would not fit the directory)
    // keeps the source track name; the member still belongs to the track and is kept.
    const bool unrenamed = archiveName != trackName && Contains(name, trackName + ".");
    if ((!Contains(name, archiveName) && !unrenamed) || Contains(name, ".3do")) continue;
    Advance(1);
    // A member named like the new archive would be overwritten by the packing and then deleted as
    // a loose copy, taking the new archive with it: it cannot be kept, and is named.
    if (EqualsNoCase(name, ownArchive)) {
      RefuseMember(name, "named like the new track archive, which would replace it");
      continue;
    }
    ExtractEntry(i, true);
  }
}

void CReverseConverter::ConvertPalettePictures() {
  for (std::size_t i = 0; i < archive.Count(); ++i) {
    const std::string name = archive.EntryName(i);
    if (Contains(name, "sunny.pcx")) {
      MatchPalette(name, archive.EntryData(i));
    } else if (Contains(name, "hdiagram.stp")) {
      ConvertDiagram(i, "trkshot.pcx", kLargeDiagramColour);
    } else if (Contains(name, "ldiagram.stp")) {
      ConvertDiagram(i, "event1.pcx", kSmallDiagramColour);
    } else {
      continue;
    }
    Advance(1);
  }
}

void CReverseConverter::ConvertDiagram(std::size_t index, const std::string& picture, std::uint8_t colour) {
  CDiagnostics notes;
  const std::string name = archive.EntryName(index);
  // The picture written before keeps its palette; without one there is nothing to draw into.
  EditOutput(targetFolder + picture, [&](ByteBuffer& before) {
    auto pcx = BuildDiagramPcx(archive.EntryData(index), before, colour, &notes, name);
    if (pcx) before = std::move(*pcx);
    return pcx.has_value();
  });
  if (notes.Count(DiagnosticNote::Kind::Refused) > 0)
    RefuseMember(name, notes, "unreadable diagram");
  else
    TakeNotes(notes);
}

void CReverseConverter::MatchPalette(const std::string& name, Bytes sunny) {
  // A sky picture too short to hold a palette gives no source colours: mapping from it would turn
  // every colour black, so the map stays the identity and the pictures keep the default palette.
  if (!paletteMatcher_.SetSourcePalette(sunny, PaletteKind::Belvane)) {
    RefuseMember(name, Format("%zu bytes, too short to hold a %zu-byte palette", sunny.size(), kPaletteBytes));
    return;
  }
  bool targetSet = false;
  const std::string& palettePcxPath = options_.palettePcxPath;
  if (!palettePcxPath.empty()) {
    const auto palettePicture = ReadStepFile(Files(), palettePcxPath);
    targetSet = paletteMatcher_.LoadTargetPalette(palettePicture ? std::optional<Bytes>(*palettePicture) : std::nullopt,
                                                  PaletteKind::Tarrock, true);
    // A palette picture that cannot be read leaves no target palette to store; rather than
    // blackening the sky pictures, the run says so and takes the default palette.
    if (!targetSet)
      Notifier().ShowMessage(Format(messages::kFailedToOpenForReading, Files().ShownPath(palettePcxPath).c_str()));
  }
  if (!targetSet) {
    const auto fallback = Services().resources ? Services().resources->Find(kDefaultPaletteId) : std::nullopt;
    if (fallback) targetSet = paletteMatcher_.SetTargetPalette(*fallback, PaletteKind::Tarrock, false);
  }
  if (!targetSet) return;
  const auto store = [&](ByteBuffer& picture) { return paletteMatcher_.StoreTargetPalette(picture); };
  EditOutput(targetFolder + "sunny.pcx", store);
  EditOutput(targetFolder + "cloudy.pcx", store);
}

void CReverseConverter::ConvertRacingLines() {
  for (const auto& found : FindStepFiles(Files(), sourceFolder, "*.LP")) {
    if (found.isFolder) continue;
    const std::string source = sourceFolder + found.name;
    const std::string target = targetFolder + found.name;
    if (EqualsNoCase(found.name, "RACE.LP") || EqualsNoCase(found.name, "PIT.LP"))
      settings.ConvertLineFile(source, target);
    else if (!OutputExists(target))
      if (auto line = ReadStepFile(Files(), source)) KeepFile(target, std::move(*line));  // one not there is not copied
    RequireStepFile(Files().ClearReadOnly(target), target);
  }
  for (const auto& found : FindStepFiles(Files(), sourceFolder, "PASS?.LP")) {
    if (found.isFolder) continue;
    settings.ConvertPassingLine(sourceFolder + found.name, targetFolder + found.name, targetFolder + "RACE.LP");
  }
}

void CReverseConverter::ConvertCalendarSettingsAndRecords() {
  settings.AddToCalendar();
  const std::string settingsText = targetFolder + archiveName + ".txt";
  // An archive member named like the settings text was packed as it was and its loose copy is on
  // the list of files deleted at the end; the translated text written over it is the track's
  // loose settings text and must survive, so it leaves that list.
  if (settings.TranslateSettings()) {
    UnregisterOutput(settingsText);
  }
  settings.WriteLapRecords();
}

void CReverseConverter::Advance(int n) {
  if (options_.progress) options_.progress->Advance(n);
  StopIfCancelled();
}

bool RunReverseConversion(const ReverseOptions& options, ConverterServices services) {
  auto converter = std::make_unique<CReverseConverter>(services);
  CReverseConverter& reverse = *converter;
  return RunStagedConversion(
      {std::move(converter), [&] { return reverse.PrepareFolders(options); }, [&] { return reverse.Convert(); },
       [&](const std::optional<std::string>& patchFolder) {
         CPatchInstaller installer(Flavour::Reverse, reverse.Files(), services.profile, patchFolder);
         installer.Install(AbsoluteFolder(options.sourceDir), reverse.gameFolder, false, false, "",
                           reverse.archiveName);
         return installer.FileFailure();
       }},
      options);
}

}  // namespace tc
