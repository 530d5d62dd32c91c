// The reverse conversion driver: one Belvane track folder into one Tarrock 2 track folder.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "convert/converter_base.h"
#include "convert/run_options.h"
#include "formats/palette_matcher.h"
#include "formats/texture_file.h"
#include "platform/user.h"
#include "reverse/reverse_settings.h"

namespace tc {

// sourceDir: the Belvane track folder; targetDir: the Tarrock 2 game folder.
struct ReverseOptions : RunOptions {
  bool convertTrees = false;
  std::string palettePcxPath;  // a PCX whose palette becomes the target palette; empty: the default
};

class CReverseConverter : public CConverterBase {
 public:
  explicit CReverseConverter(ConverterServices services);

  // Settings, racing lines, calendar and lap records, with keepLineSpeeds.
  CReverseSettings settings;

  // The target track name of a Belvane track folder name (lower case): the three special folders
  // take another name, every other track keeps its own.
  static std::string ArchiveNameFor(const std::string& trackName);

 private:
  // A run is started only by its run wrapper, which calls these two once each.
  friend bool RunReverseConversion(const ReverseOptions& options, ConverterServices services);
  // The names and folders of a run, with the checks that refuse it before anything is written;
  // false after a message.
  bool PrepareFolders(const ReverseOptions& options);
  // The conversion of the prepared run: true when it completed; every failure has been shown
  // before it returns false.
  bool Convert();

  // The steps of Convert, in the order they run (the palette map is reset first).
  bool DeriveNamesAndFolders();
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
  // One texture's held outputs written and registered, or the member refused: per output, the
  // files its writer held and whether it reported the output written.
  struct HeldOutput {
    std::span<HeldTexture> files;
    bool written;
  };
  void FinishTexture(const std::string& name, const CTextureFile& texture, HeldOutput mipOutput, HeldOutput mi4Output);
  void Advance(int n);

  ReverseOptions options_;
  // One converter serves one run: every object, texture and sprite writer borrows the matcher,
  // which stays the identity when the source has no sky picture.
  CPaletteMatcher paletteMatcher_{Flavour::Reverse};
};

// The run wrapper of the reverse program: the shared staged run with the reverse converter and
// the reverse patch installer, which installs into the folder the conversion wrote, also for the
// tracks that take another name (see RunStagedConversion). Returns whether the track is in place.
bool RunReverseConversion(const ReverseOptions& options, ConverterServices services);

}  // namespace tc
