// The reverse sample track in a game folder of its own, for the runs that fail, are killed or
// meet a lock on purpose (reverse_converter_safety*_test.cpp).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/object_file.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "platform/text.h"
#include "resources/embedded_files.h"
#include "reverse/reverse_converter.h"
#include "samples/sample_blv2.h"
#include "samples/sample_writer.h"
#include "tests/support/conversion_sweeps.h"
#include "tests/support/platform_recording.h"
#include "tests/support/platform_snapshot.h"

namespace tc::test {

inline bool Mentions(const std::vector<std::string>& messages, const std::string& text) {
  for (const auto& m : messages)
    if (ToLower(m).find(ToLower(text)) != std::string::npos) return true;
  return false;
}

struct ReverseSample {
  TempFolder temp;
  SampleLayout layout;
  ReverseSample() {
    std::string error;
    const auto written = WriteSample(MakeSampleBlv2(), SampleTarrockGame(), temp / "work", &error);
    EXPECT_TRUE(written) << error;
    if (written) layout = *written;
    WriteTestFile(Patch("lorashhq.trs"), std::string("FASTN Patched\r\nFASTT 1\r\n"));
  }
  std::string Patch(const std::string& name) const { return temp / ("patches/" + name); }
  bool Run(bool trees, RecordingNotifier& notifier, IOsFiles* system = nullptr,
           std::vector<std::string>* dropped = nullptr) {
    ResetRunTimeRandom();  // each run stands for a new program start
    ResetExternalNumber();
    ReverseOptions options;
    options.sourceDir = layout.trackFolder;
    options.targetDir = layout.gameFolder;
    options.convertTrees = trees;
    options.patches = {PatchChoice::Source::Folder, temp / "patches/"};
    options.system = system;
    options.droppedFailures = dropped;
    return RunReverseConversion(options, {&notifier, &ReverseEmbeddedFiles(), nullptr});
  }
  // The sweeps' view of a run with trees.
  ConversionSweep Sweep() {
    return {layout.trackFolder, layout.gameFolder, temp.path(),
            [this](RecordingNotifier& notifier, IOsFiles& files, std::vector<std::string>& dropped) {
              return Run(true, notifier, &files, &dropped);
            }};
  }
  std::string Game(const std::string& name) const { return layout.gameFolder + kSepText + name; }
  std::string Track(const std::string& name) const {
    return layout.gameFolder + "/" + kSampleTarrockTracks + "/lorash/" + name;
  }
  // An older conversion of the track (without trees) and a calendar that does not list it yet:
  // the new run changes the track folder, the calendar and its backup.
  FolderSnapshot OlderState() {
    const auto calendar = ReadTestFile(Game("calendar"));
    RecordingNotifier notifier;
    EXPECT_TRUE(Run(false, notifier));
    WriteTestFile(Game("calendar"), calendar);
    return SnapshotFolder(layout.gameFolder);
  }
};

}  // namespace tc::test
