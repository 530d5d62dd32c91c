/*
 * Makes a sample track for each direction, converts both in this process and prints what was
 * written on stdout. The command's callback settles the work folder, then runs the forward part
 * and the reverse part in turn. Each part writes its sample, converts it and lists the target
 * folder. The exit code comes from writing and converting the samples, never from the listings,
 * and the closing hint reuses the forward sample's folders.
 */
#include <cstdio>
#include <memory>

#include "cli/commands.h"
#include "formats/track_archive.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "reverse/reverse_converter.h"
#include "samples/sample_blv2.h"
#include "samples/sample_writer.h"

namespace tc::cli {

namespace {

// Returns nothing on purpose of its callers' needs: a missing or damaged archive gets one line in
// place of the listing, and the conversion's own result stands.
void ListArchive(const std::string& path) {
  CTrackArchive archive;
  CDiagnostics notes;
  switch (archive.Load(path, &notes)) {
    case CTrackArchive::LoadResult::CannotOpen:
      std::printf("No archive %s\n", path.c_str());
      return;
    case CTrackArchive::LoadResult::Damaged:
      // A damaged archive may come without a note, in which case First() is null and the reason
      // stays blank.
      std::printf("Damaged archive %s: %s\n", path.c_str(), notes.First() ? notes.First()->reason.c_str() : "");
      return;
    case CTrackArchive::LoadResult::Loaded:
      break;
  }
  std::printf("Archive %s, %zu members:\n", LastComponent(path).c_str(), archive.Count());
  // The name column is 13 wide, enough for a 12-character 8.3 name such as ABCDEFGH.DAT. A longer
  // name isn't cut but pushes its size to the right.
  for (std::size_t i = 0; i < archive.Count(); ++i)
    std::printf("  %-13s %10u\n", archive.EntryName(i).c_str(), archive.EntrySize(i));
}

void ListFolder(const std::string& folder) {
  std::printf("Files of %s:\n", folder.c_str());
  for (const auto& found : FindFiles(folder, "*.*"))
    if (!found.isFolder)
      std::printf("  %-13s %10llu\n", found.name.c_str(), static_cast<unsigned long long>(found.size));
}

// The forward part of the demo: the Tarrock 2 sample converted into the Belvane folder beside it.
int RunForwardDemo(const std::string& workFolder, SampleLayout& written) {
  std::string error;
  const auto layout = WriteSample(MakeSampleT2(), {kSampleBelvaneFolder, kSampleTracksFolder}, workFolder, &error);
  if (!layout) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return kExitFailed;
  }
  // Filled in before the conversion, so the caller has the folders even when that fails. If the
  // sample can't be written, written stays as it was.
  written = *layout;
  std::printf("Tarrock 2 sample track: %s\n", layout->trackFolder.c_str());
  // The conversion writes its messages to stderr. Without this flush, buffered stdout text could
  // appear after them when both streams go to the same place.
  std::fflush(stdout);
  ForwardArguments args;
  args.trackFolder = layout->trackFolder;
  args.gameFolder = layout->gameFolder;
  args.patches = {PatchChoice::Source::Folder, layout->patchFolder};
  // The result is only kept here, so the listing below also runs after a failed conversion and
  // shows what is there.
  const int result = RunForward(args);
  // Folder and archive share the lower-case name: a track folder Brambel is looked up as brambel,
  // holding brambel.dat.
  const std::string trackName = ToLower(LastComponent(layout->trackFolder));
  const std::string target = ResolvePath(layout->gameFolder + kSepText + "tracks" + kSepText + trackName);
  std::printf("Belvane track folder: %s\n", target.c_str());
  ListArchive(target + kSepText + trackName + ".dat");
  ListFolder(target);
  std::fflush(stdout);
  return result;
}

// The reverse part of the demo: the Belvane sample converted into the Tarrock 2 folder beside it.
int RunReverseDemo(const std::string& workFolder) {
  std::string error;
  const auto layout = WriteSample(MakeSampleBlv2(), SampleTarrockGame(), workFolder, &error);
  if (!layout) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return kExitFailed;
  }
  std::printf("Belvane sample track: %s\n", layout->trackFolder.c_str());
  std::fflush(stdout);
  ReverseArguments args;
  args.trackFolder = layout->trackFolder;
  args.gameFolder = layout->gameFolder;
  args.trees = true;
  args.patches = {PatchChoice::Source::Folder, WithTrailingSep(layout->patchFolder)};
  const int result = RunReverse(args);
  // This direction has its own naming rule, so the lower-case name goes through the converter's
  // ArchiveNameFor before it serves as folder and archive name.
  const std::string trackName = CReverseConverter::ArchiveNameFor(ToLower(LastComponent(layout->trackFolder)));
  const std::string target = ResolvePath(layout->gameFolder + kSepText + "tracks" + kSepText + trackName);
  std::printf("Tarrock 2 track folder: %s\n", target.c_str());
  ListArchive(target + kSepText + trackName + ".dat");
  ListFolder(target);
  std::printf("Calendar of %s:\n", layout->gameFolder.c_str());
  CStdioFile calendar;
  // If the calendar can't be opened, its heading stands alone and the result is unchanged.
  if (calendar.Open(layout->gameFolder + kSepText + "calendar", CStdioFile::Mode::Read).ok())
    for (std::string line; calendar.ReadLine(line);) std::printf("  %s\n", line.c_str());
  std::fflush(stdout);
  return result;
}

// Where the tool is and one command to try next on the demo's own folders.
void ShowNextStep(const SampleLayout& sample) {
  // The demo doesn't delete its work folder, so the printed command finds the sample still in
  // place.
  const std::string tool = OwnExecutable();
  std::printf(
      "\nThe tool: %s\nNext, convert the sample track yourself (the track folder first, then the game folder):\n"
      "  %s forward %s %s\n",
      tool.c_str(), tool.c_str(), sample.trackFolder.c_str(), sample.gameFolder.c_str());
  std::fflush(stdout);
}

}  // namespace

void AddDemoCommand(CLI::App& app, CommandContext& context) {
  // CLI11 fills this string during parsing, after this function has returned; the callback's copy
  // of the pointer keeps it alive.
  auto folder = std::make_shared<std::string>();
  auto* cmd = app.add_subcommand("demo", "Make the sample tracks, convert them and list what the conversion produced");
  cmd->add_option("work-folder", *folder, "Where to put the samples (default: a new temporary folder)");
  cmd->callback([&context, folder] {
    std::string work = *folder;
    if (work.empty()) work = MakeTempFolder("trackconv-demo-");
    // An empty name here means that no temporary folder could be made. It is tested first, so
    // CreateFolderPath isn't called with it.
    if (work.empty() || !CreateFolderPath(work)) {
      std::fprintf(stderr, "Cannot create the folder %s\n", work.empty() ? "(a temporary one)" : work.c_str());
      context.exitCode = kExitFailed;
      return;
    }
    std::printf("Work folder: %s\n", work.c_str());
    SampleLayout forwardSample;
    const int forward = RunForwardDemo(work, forwardSample);
    // The reverse part runs even when the forward one failed, in a subfolder of its own so that
    // the two samples and their game folders don't mix.
    const int reverse = RunReverseDemo(WithoutTrailingSep(work) + kSepText + "reverse");
    // The forward code wins when both fail: 2 and 1 give 2, while 0 and 1 give 1.
    context.exitCode = forward != kExitOk ? forward : reverse;
    if (context.exitCode == kExitOk) ShowNextStep(forwardSample);
  });
}

}  // namespace tc::cli
