// Lays a sample track out on disk the way a user's copy from a Windows install looks: a track
// folder with its archive and loose files, a target game folder with its tracks folder, and a
// patch folder. Folder and file names keep mixed case so case resolution is exercised.
#pragma once

#include <optional>
#include <string>

#include "samples/sample_track.h"

namespace tc {

inline constexpr const char* kSampleT2TrackName = "Brambel";
inline constexpr const char* kSampleBelvaneFolder = "Belvane";  // the forward sample's target game
inline constexpr const char* kSampleBelvaneExe = "BELVANE.EXE";
inline constexpr const char* kSampleTracksFolder = "Tracks";  // the game's tracks folder
inline constexpr const char* kSamplePatchFolder = "patches";

// Where the game folder of a sample lies and what its tracks folder is called.
struct SampleGame {
  std::string folderName;
  std::string tracksFolderName;
};

// The paths of a sample written below a folder (folders without a trailing separator, except the
// patch folder, which the patch installer takes with one).
struct SampleLayout {
  std::string trackFolder;
  std::string archivePath;
  std::string gameFolder;
  std::string patchFolder;
};

// The sample Tarrock 2 track with every contribution of sample_track.h.
SampleTrack MakeSampleT2(const std::string& name = kSampleT2TrackName);

// Writes the sample below `folder` (created when missing, one level). Refuses, with a reason in
// `error`, when any of the sample's folders exists already, so no existing file is ever replaced.
std::optional<SampleLayout> WriteSample(const SampleTrack& track, const SampleGame& game, const std::string& folder,
                                        std::string* error);

}  // namespace tc
