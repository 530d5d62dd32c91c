// The forward conversion driver: one Tarrock 2 track folder into one Belvane track folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "convert/converter_base.h"
#include "convert/run_options.h"
#include "formats/object_file.h"
#include "formats/object_output.h"
#include "formats/palette_matcher.h"
#include "forward/forward_settings.h"
#include "forward/track_geometry.h"
#include "platform/user.h"

namespace tc {

// sourceDir: the T2 track folder; targetDir: the Belvane game folder.
struct ForwardOptions : RunOptions {
  bool fourBitTextures = false;
  bool peopleTextures = false;
};

class CForwardConverter : public CConverterBase {
 public:
  explicit CForwardConverter(ConverterServices services);

  // Settings, racing lines and lap records, with lapRecordTime, trackType, trackLength,
  // trackExtent and the per-track tables.
  CForwardSettings settings;

 private:
  // A run is started only by its run wrapper, which calls these two once each.
  friend bool RunForwardConversion(const ForwardOptions& options, ConverterServices services);
  // The names and folders of a run, with the checks that refuse it before anything is written;
  // false after a message.
  bool PrepareFolders(const ForwardOptions& options);
  // The conversion of the prepared run: true when the track was converted; every failure has
  // been shown before it returns false.
  bool Convert();

  // The steps of Convert, in the order they run.
  bool DeriveNamesAndFolders();
  // The track tables, then the source settings (track type, lap record, ...).
  void ReadSourceSettings();
  // The default pictures every Belvane track needs (a missing target folder fails here).
  bool WriteDefaultPictures();
  // The track picture as the map and the track screenshot.
  void CopyTrackPictures();
  // The two screenshot diagrams from the 8-bit track picture.
  void WriteTrackScreenshots();
  // The set-up files of the track type, kept where they exist.
  bool WriteSetupFiles();
  bool LoadSourceArchive();
  void StartProgress();
  void LowerEntryNames();
  // The members named after the track (except objects), with the track geometry of the ".trk".
  void ExtractOwnFiles();
  void ReadTrackGeometry(const std::string& name, Bytes trackFile);
  // The sky picture's palette mapped onto the Belvane palette; every writer after it uses the map.
  void MatchSkyPalette();
  void ConvertSprites();
  void ConvertSceneryObjects();
  void ConvertTrackObjects();
  // One object member, read and written ahead of the run by a worker (ReadObject), then finished
  // by the run in its turn (FinishObject): its files added, then refused, left out or accepted.
  struct ObjectJob;
  void ConvertObjects(bool trackObjects);
  void ReadObject(ObjectJob& job, ExternalNumbers numbers) const;
  void FinishObject(ObjectJob& job);
  void AddObjectFile(ObjectResult::File& file);
  void ConvertTextures();
  void CopySkyObject();
  // Then the refused members fail the run (MembersAccepted) or are left out, and the outputs are
  // packed (PackOutputs).
  void ConvertRacingLines();
  void AdjustRacingLines();
  void TranslateSettingsAndRecords();

  void Advance(int n);

  ForwardOptions options_;
  // One converter serves one run, so these are the run's: every sprite, object and texture
  // writer borrows the matcher, which stays the identity when the source has no sky picture.
  CPaletteMatcher paletteMatcher_{Flavour::Forward};
  // The run's track geometry (read with the own files, used by the track objects). Without a
  // readable ".trk" it has no span: trackExtent stays unset and track objects get no track span.
  CTrackGeometry trackGeometry_;
  // The horizon object's file as this run made it: the sky object is the same file.
  std::optional<ByteBuffer> horizon_;
};

// The run wrapper of the forward program: the shared staged run with the forward converter and
// the forward patch installer (see RunStagedConversion). Returns whether the track is in place.
bool RunForwardConversion(const ForwardOptions& options, ConverterServices services);

}  // namespace tc
