// What a conversion is given, looked at before anything is written: the common mistakes (the
// other game's track, the folders the wrong way round, a game folder without its tracks folder,
// the other game's folder as the target, a patch folder or palette picture that is not there)
// named by their cause in one message, with the next step. Only reads; the command-line tool and
// the desktop programs ask it before a run.
#pragma once

#include <cstddef>
#include <string>

#include "convert/run_options.h"
#include "formats/flavour.h"
#include "formats/track_archive.h"

namespace tc {

enum class TrackGame { Unknown, T2, Blv2 };

// The game a track archive is for, told by its objects' layouts (the layout most of the readable
// objects have), else by the members only one game's tracks hold; Unknown when neither tells.
TrackGame TellTrackGame(const CTrackArchive& archive);

struct PreflightRequest {
  Flavour direction = Flavour::Forward;  // Forward: a Tarrock 2 track into a Belvane game folder
  std::string trackFolder;
  std::string gameFolder;
  PatchChoice patches;
  std::string pcxPalette;  // reverse only; empty: none given
  // The game folder may be the other game's: the user was asked, or insisted.
  bool acceptOtherGameFolder = false;
  // Asked by a desktop program: the other direction is named by its program, not its command.
  bool fromDesktop = false;
};

struct PreflightResult {
  enum class Verdict {
    Clear,            // nothing found: run
    Refused,          // a mistake the run cannot go on with: `message` names it
    OtherGameFolder,  // the target is the other game's folder: `message` says so; ask, or refuse
  };
  Verdict verdict = Verdict::Clear;
  std::string message;
  bool Clear() const { return verdict == Verdict::Clear; }
};

// The first mistake found, in the order a user would fix them.
PreflightResult CheckBeforeRun(const PreflightRequest& request);
// The part that is the same for every track of a batch: the game folder, the patch folder and
// the palette picture (request.trackFolder is not looked at).
PreflightResult CheckGameFolderAndFiles(const PreflightRequest& request);

}  // namespace tc
