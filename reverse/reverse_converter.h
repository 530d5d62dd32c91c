// The reverse conversion driver: one Belvane track folder into one Tarrock 2 track folder.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "convert/converter_base.h"
#include "formats/palette_matcher.h"
#include "platform/user.h"
#include "reverse/reverse_settings.h"

namespace tc {

class CReverseConverter : public CConverterBase {
 public:
  explicit CReverseConverter(ConverterServices services);
  // True when the conversion completed; every failure has been shown before it returns false.
  bool Convert(const std::string& trackFolder, const std::string& gameFolder, bool convertTrees,
               IProgressSink* progress);
  // The names and folders of a run, with the checks that refuse it before anything is written;
  // false after a message. Convert does this first; the run wrapper needs the folders earlier.
  bool PrepareFolders(const std::string& trackFolder, const std::string& gameFolder);

  std::string palettePcxPath;  // a PCX whose palette becomes the target palette; empty: the default
  // Settings, racing lines, calendar and lap records, with keepLineSpeeds.
  CReverseSettings settings;

  // The target track name of a Belvane track folder name (lower case): the three special folders
  // take another name, every other track keeps its own.
  static std::string ArchiveNameFor(const std::string& trackName);

 private:
  // The steps of Convert, in the order they run (the palette map is reset first).
  bool DeriveNamesAndFolders(const std::string& trackFolder, const std::string& gameFolder);
  // The default files a Tarrock 2 track needs (a missing target folder fails here).
  bool WriteDefaultFiles();
  bool LoadSourceArchive();
  void StartProgress();
  // The members named after the folder take the target track's name.
  void RenameMembers();
  // The members named after the track (except objects), loose beside the archive.
  void ExtractTrackFiles();
  // The sky picture's palette mapping, and the two diagrams as pictures.
  void ConvertPalettePictures();
  // The scenery objects, then the track objects.
  void ConvertObjects(bool trackObjects);
  void ConvertTextures();
  void ConvertSprites();
  // Then the refused members fail the run (MembersAccepted) or are left out, and the outputs are
  // packed (PackOutputs).
  void ConvertRacingLines();
  void ConvertCalendarSettingsAndRecords();

  void MatchPalette(const std::string& name, Bytes sunny);
  void ConvertDiagram(std::size_t index, const std::string& picture, std::uint8_t colour);
  void ConvertTexture(std::size_t index);
  void Advance(int n);

  bool convertTrees_ = false;
  IProgressSink* progress_ = nullptr;
  // One converter serves one run: every object, texture and sprite writer borrows the matcher,
  // which stays the identity when the source has no sky picture.
  CPaletteMatcher paletteMatcher_{Flavour::Reverse};
};

// What the reverse program's run needs besides the two folders.
struct ReverseRunOptions {
  bool convertTrees = false;
  std::string palettePcxPath;
  IProgressSink* progress = nullptr;
  bool installPatches = true;
  std::optional<std::string> patchFolder;  // absent: the program's own folder
  // Leave members the readers refuse out (each named in a message) instead of failing the run.
  bool skipDamaged = false;
  CDiagnostics* notes = nullptr;  // may be absent: receives every note of the run's readers
};

// The run as the reverse program's dialog makes it: Convert, then on success the patch installer
// (with the track folder and the game folder), then the converter is destroyed, which deletes the
// packed loose files. Returns Convert's result.
bool RunReverseConversion(const std::string& trackFolder, const std::string& gameFolder,
                          const ReverseRunOptions& options, ConverterServices services);
// The same run with a converter the caller made (the desktop program sets it up beforehand); the
// converter is destroyed before the staged track is committed. options.palettePcxPath is not used.
bool RunReverseConversion(std::unique_ptr<CReverseConverter> converter, const std::string& trackFolder,
                          const std::string& gameFolder, const ReverseRunOptions& options);

}  // namespace tc
