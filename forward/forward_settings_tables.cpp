// The per-track defaults of the forward settings translation, keyed by the lower-case track
// folder name.
#include "forward/forward_settings.h"

namespace tc {

namespace {

// One row of defaults for a track, which FillTrackTables spreads over the separate maps. A field
// without an entry leaves its map without that key, and the translation then falls back to the
// source's value or a general default.
struct TrackDefaults {
  const char* track;
  std::int32_t lapTime;      // 0: no entry
  std::int32_t tcffBase;     // 0: no entry
  const char* releaseValue;  // nullptr: no entry
  const char* lapCount;      // nullptr: no entry
  const char* holderName;    // nullptr: no entry
  std::int32_t holderTime;
};

// Rows are filled by position, so a new field must keep the order of the struct. Some tracks
// appear under two keys with equal values, such as kestone and nkestone; lookups need the exact
// name, so a change to one row does not reach the other.
constexpr TrackDefaults kTrackDefaults[] = {
    {"kestone", 11543, 43535, nullptr, nullptr, nullptr, 0},
    {"brambel", 10516, 0, nullptr, nullptr, nullptr, 0},
    {"wyn", 15300, 0, nullptr, nullptr, nullptr, 0},
    {"orvilton", 15102, 0, nullptr, nullptr, nullptr, 0},
    {"corbel", 13998, 0, nullptr, nullptr, nullptr, 0},
    {"vendrick", 13911, 0, nullptr, nullptr, nullptr, 0},
    {"nkestone", 11543, 43535, nullptr, nullptr, nullptr, 0},
    {"ngarnsle", 14971, 55535, "105", nullptr, nullptr, 0},
    {"garnsley", 14971, 55535, "105", nullptr, nullptr, 0},
    {"ashgrue", 11988, 59535, nullptr, nullptr, nullptr, 0},
    {"pellow", 13505, 0, "105", nullptr, nullptr, 0},
    {"fenby", 0, 53535, "102", nullptr, nullptr, 0},
    {"dunmere", 20320, 0, "98", "200", "Teo Brannick", 21719},
    {"pendrake", 19742, 0, "115", "200", "Hal Wicket", 18874},
    {"hollinby", 20909, 0, nullptr, nullptr, "Fenn_Oakridge", 21834},
    {"aldmoor", 19912, 0, "104", nullptr, "Lorne_Pibb", 20263},
    {"tolvern", 19100, 49535, nullptr, nullptr, nullptr, 0},
    {"morvale", 23075, 55535, nullptr, nullptr, nullptr, 0},
    {"saltrey", 23401, 55535, nullptr, nullptr, "Dario_Klemp", 24866},
    {"quenwick", 21989, 55535, "102", nullptr, nullptr, 0},
    {"harrowe", 24330, 0, nullptr, "240", nullptr, 0},
    {"nsaltrey", 23401, 55535, nullptr, nullptr, "Dario_Klemp", 24866},
    {"ulmar", 23101, 55535, nullptr, nullptr, nullptr, 0},
    {"yarne", 29116, 0, "98", "250", "Ansel Marrowby", 30316},
    {"ravensby", 30100, 0, "101", nullptr, "Jo._Feldspar", 31040},
    {"lindal", 40900, 57535, "99", nullptr, nullptr, 0},
    {"brenwood", 39700, 59535, "103", nullptr, nullptr, 0},
    {"thornly", 80300, 0, nullptr, nullptr, nullptr, 0},
    {"greyfel", 44101, 55535, nullptr, nullptr, nullptr, 0},
    {"dalcote", 56102, 0, "97", nullptr, nullptr, 0},
};

}  // namespace

void CForwardSettings::FillTrackTables() {
  for (const auto& d : kTrackDefaults) {
    // A stored 0 would count as a known time and be written as the lap record. Skipping it lets
    // fenby, whose time is 0 here, use its scaled source time.
    if (d.lapTime) lapTimes[d.track] = d.lapTime;
    if (d.tcffBase) tcffBases[d.track] = d.tcffBase;
    // The null check is also needed because a std::string cannot be assigned from a null pointer.
    if (d.releaseValue) releaseValues[d.track] = d.releaseValue;
    if (d.lapCount) lapCounts[d.track] = d.lapCount;
    if (d.holderName) recordHolders[d.track] = RecordHolder{d.holderName, d.holderTime};
  }
  // These replace the source line whole, so they carry their own key but no line break, which
  // TranslateLine adds.
  pitLines["brambel"] = "PIT   307906 5457000 1789750 10575500 780500 615466 4931420 14 6121250 6121251 948500";
  pitLines["pellow"] = "PIT   184215 8985600 3493673 13931645 2817330 424665 8731894 37 9931637 11931639 2817337";
  carsLines["brambel"] = "CARS  14 14";
}

}  // namespace tc
