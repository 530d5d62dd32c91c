// The forward conversion driver: one Tarrock 2 track folder into one Belvane track folder.
#pragma once

#include <optional>
#include <string>

#include "convert/converter_base.h"
#include "formats/palette_matcher.h"
#include "forward/forward_settings.h"
#include "forward/track_geometry.h"
#include "platform/user.h"

namespace tc {

struct ConversionOptions {
  std::string sourceDir;  // the T2 track folder; its last component is the track name
  std::string targetDir;  // the Belvane game folder
  bool fourBitTextures = false;
  bool peopleTextures = false;
  IProgressSink* progress = nullptr;
  // Leave members the readers refuse out (each named in a message) instead of failing the run.
  bool skipDamaged = false;
};

class CForwardConverter : public CConverterBase {
 public:
  explicit CForwardConverter(ConverterServices services);
  // True when the track was converted; every failure has been shown before it returns false.
  bool Convert(const ConversionOptions& options);
  // The names and folders of a run, with the checks that refuse it before anything is written;
  // false after a message. Convert does this first; the run wrapper needs the folders earlier.
  bool PrepareFolders(const ConversionOptions& options);

  // Settings, racing lines and lap records, with lapRecordTime, trackType, trackLength,
  // trackExtent and the per-track tables.
  CForwardSettings settings;

 private:
  // The steps of Convert, in the order they run.
  bool DeriveNamesAndFolders();                // 1
  void CreateTargetFolder();                   // 1
  void ReadSourceSettings();                   // 2
  bool WriteDefaultPictures();                 // 4
  void CopyTrackPictures();                    // 5
  void WriteTrackScreenshots();                // 6
  bool WriteSetupFiles();                      // 7
  bool LoadSourceArchive();                    // 8
  void StartProgress();                        // 9
  void LowerEntryNames();                      // 10
  void ExtractOwnFiles();                      // 11
  void ReadTrackGeometry(const std::string& trackFilePath);  // 11, the ".trk" file
  void MatchSkyPalette();                      // 12
  void ConvertSprites();                       // 13
  void ConvertSceneryObjects();                // 14
  void ConvertTrackObjects();                  // 15
  void ConvertTextures();                      // 16
  void CopySkyObject();                        // 17
  bool AcceptMembers();                        // refused members fail the run before 18
  bool PackArchive();                          // 18
  void ConvertRacingLines();                   // 19
  void AdjustRacingLines();                    // 20
  void TranslateSettingsAndRecords();          // 21
  void SignalSuccess();                        // 22

  void Advance(int n);

  ConversionOptions options_;
  // One converter serves one run, so these are the run's: every sprite, object and texture
  // writer borrows the matcher, which stays the identity when the source has no sky picture.
  CPaletteMatcher paletteMatcher_{Flavour::Forward};
  // The run's track geometry (read in step 11, used by the track objects of step 15). Without a
  // readable ".trk" it has no span: trackExtent stays unset and track objects get no track span.
  CTrackGeometry trackGeometry_;
};

// Where the patch installer takes its patch folder from.
struct PatchChoice {
  enum class Source { Profile, Folder, None } source = Source::Profile;
  std::string folder;  // with Source::Folder: the folder, ending with a separator
};

struct RunOptions {
  bool fourBitTextures = false;
  bool peopleTextures = false;
  IProgressSink* progress = nullptr;
  IRunDisplay* display = nullptr;  // may be absent
  PatchChoice patches;
  bool skipDamaged = false;       // see ConversionOptions
  CDiagnostics* notes = nullptr;  // may be absent: receives every note of the run's readers
};

// The run wrapper: Convert, then on success the patch installer, then the converter is destroyed
// (which deletes the packed loose files). Returns Convert's result.
bool RunConversion(const std::string& sourceDir, const std::string& targetDir, const RunOptions& options,
                   ConverterServices services);

}  // namespace tc
