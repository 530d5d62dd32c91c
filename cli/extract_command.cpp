// trackconv extract: members of a track archive written as files of a folder.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>
#include <vector>

#include "cli/commands.h"
#include "cli/track_source.h"
#include "platform/file.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace tc::cli {

namespace {

// The option parser fills these through references bound in AddExtractCommand, and Extract reads
// them once parsing is done. An empty members list stands for the whole archive.
struct ExtractArguments {
  std::string archive;
  std::string folder;
  std::vector<std::string> members;
  bool force = false;
};

// Anything at the path counts, a link that points nowhere included: creating the file through
// such a link would write wherever it points.
bool SomethingAt(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Compares what the two paths lead to, not their text, so a relative spelling or a link to the
// same folder still matches. An error, such as a missing path, counts as "not the same".
bool SameFolder(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec);
}

// Returns the exit code. Problems with the archive or the folder stop the run before any member is
// written; a problem with one member is reported, turns the result into kExitFailed, and the loop
// goes on to the next.
int Extract(const ExtractArguments& args) {
  auto source = OpenTrackSource(args.archive);
  if (!source || source->archivePath.empty()) {
    std::fprintf(stderr, "No track archive %s\n", args.archive.c_str());
    return kExitUsage;
  }
  if (source->archiveResult != CTrackArchive::LoadResult::Loaded) {
    std::fprintf(stderr, "Damaged archive %s: %s\n", source->archivePath.c_str(), source->archiveDamage.c_str());
    return kExitFailed;
  }
  const std::string folder = WithoutTrailingSep(ResolvePath(args.folder));
  // The folder has to exist before the comparison below, since equivalent cannot resolve a missing
  // path.
  if (!CreateFolderPath(folder)) {
    std::fprintf(stderr, "Cannot create the folder %s\n", folder.c_str());
    return kExitUsage;
  }
  // The archive's own folder is a track folder: its files are never changed from here.
  if (SameFolder(folder, FolderPart(source->archivePath).empty() ? "." : FolderPart(source->archivePath))) {
    std::fprintf(stderr, "%s is the archive's own folder; extract into another folder\n", folder.c_str());
    return kExitUsage;
  }

  const CTrackArchive& archive = source->archive;
  // Positions in the archive, not names, so that without a member list each entry is visited once
  // even where two share a name.
  std::vector<std::size_t> chosen;
  int result = kExitOk;
  if (args.members.empty()) {
    for (std::size_t i = 0; i < archive.Count(); ++i) chosen.push_back(i);
  } else {
    for (const auto& name : args.members) {
      const auto index = archive.FindEntryIndex(name);
      if (!index) {
        std::fprintf(stderr, "%s: no such member in %s\n", name.c_str(), source->archivePath.c_str());
        result = kExitFailed;
        continue;
      }
      chosen.push_back(*index);
    }
  }

  std::set<std::string> written;  // lower-cased: two members of one name in other cases are one file
  for (const std::size_t i : chosen) {
    const std::string name = archive.EntryName(i);
    // The name comes from the archive and is joined to the folder below; one holding more than a
    // plain file name could place the file elsewhere.
    if (!IsPlainFileName(name)) {
      std::fprintf(stderr, "%s: refused, the name is not a plain file name\n", name.c_str());
      result = kExitFailed;
      continue;
    }
    // With --force the second of two such members, say Car.mip and car.mip, could otherwise
    // replace the file just written for the first.
    if (!written.insert(ToLower(name)).second) {
      std::fprintf(stderr, "%s: skipped, a member of the same name was written already\n", name.c_str());
      result = kExitFailed;
      continue;
    }
    const std::string path = ResolvePath(folder + kSepText + name);
    if (SomethingAt(path)) {
      // --force covers files only: a folder standing at the path is left alone.
      if (!args.force || FolderExists(path)) {
        std::fprintf(stderr, "%s: exists, not replaced (--force replaces files)\n", path.c_str());
        result = kExitFailed;
        continue;
      }
      // The old entry goes first so that the write makes a new file instead of following a link.
      DeleteFile(path);
    }
    // Inside this if, `written` is the status of the write and hides the set of names.
    if (const Status written = WriteWholeFile(path, archive.EntryData(i)); !written) {
      const bool created = written.code() == Status::Code::Failed;
      std::fprintf(stderr, created ? "%s: could not be written whole\n" : "%s: cannot be created\n", path.c_str());
      // Only a file that was begun is removed, so no partial member stays behind.
      if (created) DeleteFile(path);
      result = kExitFailed;
      continue;
    }
    std::printf("%s\n", path.c_str());
  }
  return result;
}

}  // namespace

void AddExtractCommand(CLI::App& app, CommandContext& context) {
  auto args = std::make_shared<ExtractArguments>();
  auto* cmd = app.add_subcommand("extract", "Write members of a track archive as files of a folder");
  cmd->add_option("archive", args->archive, "The track archive (.dat)")->required();
  cmd->add_option("folder", args->folder, "Where to write the members (created when missing)")->required();
  cmd->add_option("member", args->members, "The members to write (default: every member)");
  cmd->add_flag("--force", args->force, "Replace files that exist already");
  // The options hold references into args, so the callback's copy of the shared pointer keeps that
  // storage alive until parsing runs it. context is held by reference and must outlive the parse.
  cmd->callback([&context, args] { context.exitCode = Extract(*args); });
}

}  // namespace tc::cli
