// The synthetic Belvane sample track and the Tarrock 2 game folder it is converted into. Its
// folder is one of the special folders by default ("LORASHHQ", whose track becomes "lorash"), so
// the renaming of the track and its members is part of every demo.
#pragma once

#include <string>

#include "samples/sample_track.h"
#include "samples/sample_writer.h"

namespace tc {

inline constexpr const char* kSampleBlv2TrackName = "LORASHHQ";
inline constexpr const char* kSampleTarrockFolder = "Tarrock2";  // the reverse sample's target game
inline constexpr const char* kSampleTarrockExe = "TARROCK2.EXE";
inline constexpr const char* kSampleTarrockTracks = "TRACKS";  // the game's tracks folder

// Where the Belvane sample is written: its Tarrock 2 game folder.
inline SampleGame SampleTarrockGame() { return {kSampleTarrockFolder, kSampleTarrockTracks}; }

// The sample Belvane track with every contribution below.
SampleTrack MakeSampleBlv2(const std::string& name = kSampleBlv2TrackName);

// Contributions to the sample Belvane track, one per kind of member. `track` is the lower-case
// track name that the track's own members are named after.
void AddBlv2Pictures(SampleTrack& track);                           // sunny.pcx, both diagrams
void AddBlv2Textures(SampleTrack& track);                           // .mip, .mi4 (both colour forms), .m16
void AddBlv2Sprites(SampleTrack& track);                            // .pmp, .pm4, .p16
void AddBlv2Objects(SampleTrack& track, const std::string& name);   // every record code, .trk
void AddBlv2Settings(SampleTrack& track, const std::string& name);  // settings, records, lines, calendar

}  // namespace tc
