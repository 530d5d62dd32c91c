// Checks a track folder as its game would load it: the archive and every member read whole, the
// members that objects name are there, the files the game needs are there, racing lines and
// set-up files have their sizes. Used by trackconv check and by the converters' --check.
#pragma once

#include <string>
#include <vector>

namespace tc::cli {

enum class Game { Unknown, T2, Blv2 };

struct Problem {
  std::string member;  // the file or member concerned
  std::string what;
  std::string where;  // the archive or the track folder
};

struct CheckReport {
  Game game = Game::Unknown;
  std::vector<Problem> problems;
};

// `game` Unknown: told by the track's objects (their layout), else by its pictures.
CheckReport CheckTrack(const std::string& folder, Game game);
std::string ProblemLine(const Problem& problem);
const char* GameName(Game game);

}  // namespace tc::cli
