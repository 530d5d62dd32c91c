#include "cli/track_source.h"

#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace tc::cli {

std::string NoteReason(const DiagnosticNote& note) {
  // Offsets in decimal, as the readers' own reasons give sizes and offsets, so a line reads in one
  // base; a reason that names its offset already gets none added.
  if (!note.offset || note.reason.find("at offset") != std::string::npos) return note.reason;
  return Format("%s at offset %llu", note.reason.c_str(), static_cast<unsigned long long>(*note.offset));
}

std::string ArchivePathOf(const std::string& folder) {
  // For example, tracks/oval/ gives tracks/oval/oval.dat.
  const std::string trimmed = WithoutTrailingSep(folder);
  return ResolvePath(trimmed + kSepText + LastComponent(trimmed) + ".dat");
}

std::optional<TrackSource> OpenTrackSource(const std::string& path) {
  TrackSource source;
  if (FolderExists(path)) {
    source.folder = WithoutTrailingSep(ResolvePath(path));
    const std::string archive = ArchivePathOf(source.folder);
    if (FileExists(archive)) source.archivePath = archive;
    if (const auto listed = ListFiles(source.folder, "*"); !listed) {
      source.listingFailure = listed.status().message();
    } else {
      for (const auto& found : *listed)
        if (!found.isFolder && !EqualsNoCase(found.name, LastComponent(archive)))
          source.looseFiles.push_back(found.name);
    }
  } else if (FileExists(path)) {
    source.archivePath = ResolvePath(path);
  } else {
    return std::nullopt;
  }
  if (!source.archivePath.empty()) {
    CDiagnostics notes;
    source.archiveResult = source.archive.Load(source.archivePath, &notes);
    if (notes.First()) source.archiveDamage = NoteReason(*notes.First());
  }
  return source;
}

}  // namespace tc::cli
