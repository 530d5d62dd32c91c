// trackconv list: one line per member of an archive or a track folder, or JSON for scripts.
#include <cstdio>
#include <memory>

#include "cli/commands.h"
#include "cli/json.h"
#include "cli/track_members.h"
#include "cli/track_source.h"
#include "platform/file.h"
#include "platform/paths.h"

namespace tc::cli {

namespace {

// One row of the output, built for both the JSON and the text form so that the two list the same
// members in the same order.
struct ListedMember {
  MemberInfo info;
  // Points at a string literal, so it needs no owner. List tells the two apart by the first
  // letter.
  const char* in;  // "archive" or "folder"
};

// Name, place, size and kind come first, then the member's own fields, and damage last and only
// when there is some. Numbers go out unquoted. The place is not escaped because it is one of two
// fixed words.
std::string JsonLine(const ListedMember& m) {
  std::string s = "{\"name\":" + JsonString(m.info.name) + ",\"in\":\"" + m.in +
                  "\",\"size\":" + std::to_string(m.info.size) + ",\"kind\":" + JsonString(m.info.kind);
  for (const auto& f : m.info.fields)
    s += "," + JsonString(f.key) + ":" + (f.isNumber ? std::to_string(f.number) : JsonString(f.text));
  if (!m.info.damage.empty()) s += ",\"damage\":" + JsonString(m.info.damage);
  return s + "}";
}

// Returns kExitUsage when nothing can be opened at the path, and kExitFailed when the listing, the
// archive or a loose file cannot be read.
int List(const std::string& path, bool json) {
  const auto source = OpenTrackSource(path);
  if (!source) {
    std::fprintf(stderr, "No archive or track folder %s\n", path.c_str());
    return kExitUsage;
  }
  if (!source->listingFailure.empty()) {
    std::fprintf(stderr, "%s\n", source->listingFailure.c_str());
    return kExitFailed;
  }
  // A track folder without an archive has an empty archivePath and passes, so its loose files are
  // still listed.
  if (!source->archivePath.empty() && source->archiveResult != CTrackArchive::LoadResult::Loaded) {
    std::fprintf(stderr, "%s %s%s%s\n",
                 source->archiveResult == CTrackArchive::LoadResult::Damaged ? "Damaged archive" : "Cannot read",
                 source->archivePath.c_str(), source->archiveDamage.empty() ? "" : ": ", source->archiveDamage.c_str());
    return kExitFailed;
  }
  int result = kExitOk;
  std::vector<ListedMember> members;
  // Archive members go in before the loose files; the text form relies on this order to print its
  // folder heading once, between the two groups.
  for (std::size_t i = 0; i < source->archive.Count(); ++i)
    members.push_back({DescribeMember(source->archive.EntryName(i), source->archive.EntryData(i)), "archive"});
  for (const auto& name : source->looseFiles) {
    const std::string file = source->folder + kSepText + name;
    const auto bytes = ReadWholeFile(file);
    // An unreadable file is missing from the list and makes the exit code a failure, but the
    // others are still shown.
    if (!bytes) {
      std::fprintf(stderr, "Cannot read %s\n", file.c_str());
      result = kExitFailed;
      continue;
    }
    members.push_back({DescribeMember(name, *bytes), "folder"});
  }

  if (json) {
    std::printf("[");
    // The comma goes before each object but the first, so none trails: two members give "[", "A,",
    // "B", "]" on four lines, and an empty list gives "[]".
    for (std::size_t i = 0; i < members.size(); ++i) std::printf("%s\n%s", i ? "," : "", JsonLine(members[i]).c_str());
    std::printf("%s]\n", members.empty() ? "" : "\n");
    return result;
  }
  if (!source->archivePath.empty())
    std::printf("Archive %s, %zu members:\n", source->archivePath.c_str(), source->archive.Count());
  bool folderHeading = false;
  for (const auto& m : members) {
    // Printed at the first loose file, so an archive with none gets no empty heading.
    if (m.in[0] == 'f' && !folderHeading) {
      std::printf("Files of %s:\n", source->folder.c_str());
      folderHeading = true;
    }
    std::printf("  %-13s %10llu  %s\n", m.info.name.c_str(), static_cast<unsigned long long>(m.info.size),
                Summary(m.info).c_str());
  }
  return result;
}

}  // namespace

void AddListCommand(CLI::App& app, CommandContext& context) {
  auto path = std::make_shared<std::string>();
  auto json = std::make_shared<bool>(false);
  auto* cmd = app.add_subcommand("list", "List the members of a track archive or a track folder with what each holds");
  cmd->add_option("archive-or-track-folder", *path, "A track archive (.dat) or a track folder")->required();
  cmd->add_flag("--json", *json, "Print a JSON array, one object per member");
  // path and json are shared pointers because the parser writes to them after this function has
  // returned.
  cmd->callback([&context, path, json] { context.exitCode = List(*path, *json); });
}

}  // namespace tc::cli
