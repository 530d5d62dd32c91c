// A track as the track tools take it: an archive file, or a track folder with its
// archive (the folder's name followed by ".dat", in any letter case) and its loose files.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "formats/track_archive.h"

namespace tc::cli {

struct TrackSource {
  std::string folder;       // the track folder; empty when an archive file was given
  std::string archivePath;  // empty when the folder has no archive
  CTrackArchive archive;
  CTrackArchive::LoadResult archiveResult = CTrackArchive::LoadResult::CannotOpen;
  std::string archiveDamage;
  std::vector<std::string> looseFiles;  // names of the folder's other files, in stable order
  std::string listingFailure;           // why the folder could not be listed whole (then no loose files)
};

// Nothing when the path is neither a file nor a folder.
std::optional<TrackSource> OpenTrackSource(const std::string& path);
// A reader's note without its member: the reason, and the offset (in decimal) where one is known.
std::string NoteReason(const DiagnosticNote& note);
// The archive of a track folder: folder/<folder name>.dat resolved without regard to case.
std::string ArchivePathOf(const std::string& folder);

}  // namespace tc::cli
