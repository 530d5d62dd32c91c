// Whole conversions of large generated tracks: the forward run on a scaled-up Tarrock 2 sample and
// the reverse run on a scaled-up Belvane sample, each started as the command line starts it
// (staged and committed) without patches. Each run starts from a freshly written sample (not
// timed), so every run does the same work, calendar and target folder included.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "bench/bench_tracks.h"
#include "formats/track_archive.h"
#include "forward/forward_converter.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/user.h"
#include "resources/embedded_files.h"
#include "reverse/reverse_converter.h"
#include "samples/sample_blv2.h"

namespace tc::bench {
namespace {

std::size_t ArchiveBytes(const SampleTrack& track) {
  std::size_t bytes = 0;
  for (const auto& m : track.members) bytes += m.bytes.size();
  return bytes;
}

// The members of the archive the last run packed: a run that left the extra members out would
// measure less work than it claims, so it is reported as an error.
void CheckPacked(benchmark::State& state, const std::string& packed, int extraMembers) {
  CTrackArchive archive;
  if (archive.Load(packed) != CTrackArchive::LoadResult::Loaded) {
    state.SkipWithError("no packed archive");
    return;
  }
  state.counters["packed_members"] = static_cast<double>(archive.Count());
  if (archive.Count() < static_cast<std::size_t>(extraMembers)) state.SkipWithError("extra members not packed");
}

// The new archive of a run: <game>/tracks/<archive>/<archive>.dat.
std::string PackedArchive(const SampleLayout& layout, const std::string& archiveName) {
  return layout.gameFolder + kSepText + "tracks" + kSepText + archiveName + kSepText + archiveName + ".dat";
}

std::string TrackName(const SampleLayout& layout) { return ToLower(LastComponent(layout.trackFolder)); }

void SetTrackCounters(benchmark::State& state, const SampleTrack& track) {
  state.counters["members"] = static_cast<double>(track.members.size());
  state.counters["archive_MiB"] = static_cast<double>(ArchiveBytes(track)) / (1024.0 * 1024.0);
  state.counters["peak_MiB"] = PeakMemoryMiB();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ArchiveBytes(track)));
}

void BM_ForwardConversion(benchmark::State& state) {
  TrackScale scale;
  scale.objects = static_cast<int>(state.range(0));
  scale.textures = static_cast<int>(state.range(0));
  const SampleTrack track = MakeLargeT2(scale);
  const SampleGame game{kSampleBelvaneFolder, kSampleTracksFolder};
  CBenchFolder folder;
  CSilentNotifier notifier;
  std::string packed;
  for (auto _ : state) {
    state.PauseTiming();
    const SampleLayout layout = FreshSample(track, game, folder.Path());
    state.ResumeTiming();
    ForwardOptions options;
    options.sourceDir = layout.trackFolder;
    options.targetDir = layout.gameFolder;
    options.patches.source = PatchChoice::Source::None;
    if (!RunForwardConversion(options, ConverterServices{&notifier, &ForwardEmbeddedFiles(), nullptr}))
      state.SkipWithError("the forward conversion failed");
    packed = PackedArchive(layout, TrackName(layout));
  }
  CheckPacked(state, packed, scale.textures + scale.sprites + scale.objects);
  SetTrackCounters(state, track);
}
BENCHMARK(BM_ForwardConversion)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReverseConversion(benchmark::State& state) {
  TrackScale scale;
  scale.objects = static_cast<int>(state.range(0));
  scale.textures = static_cast<int>(state.range(0));
  const SampleTrack track = MakeLargeBlv2(scale);
  CBenchFolder folder;
  CSilentNotifier notifier;
  std::string packed;
  for (auto _ : state) {
    state.PauseTiming();
    const SampleLayout layout = FreshSample(track, SampleTarrockGame(), folder.Path());
    state.ResumeTiming();
    ReverseOptions options;
    options.sourceDir = layout.trackFolder;
    options.targetDir = layout.gameFolder;
    options.convertTrees = true;
    options.patches.source = PatchChoice::Source::None;
    if (!RunReverseConversion(options, ConverterServices{&notifier, &ReverseEmbeddedFiles(), nullptr}))
      state.SkipWithError("the reverse conversion failed");
    packed = PackedArchive(layout, CReverseConverter::ArchiveNameFor(TrackName(layout)));
  }
  CheckPacked(state, packed, scale.textures + scale.sprites + scale.objects);
  SetTrackCounters(state, track);
}
BENCHMARK(BM_ReverseConversion)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tc::bench
