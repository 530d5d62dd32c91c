// Peak memory of whole conversions of hostile tracks: the sample tracks with one member's header
// field set to a value far larger than its bytes can fill (a 65535 x 65535 diagram, textures and
// pictures of billions of pixels, counts of four billion). Each case must stay under twice its
// input plus 64 MiB; a case over it is reported as an error. The cases run in one process
// (scripts/bench runs each family in its own), so peak_MiB is the largest peak of the cases so far.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_tracks.h"
#include "forward/forward_converter.h"
#include "platform/user.h"
#include "resources/embedded_files.h"
#include "reverse/reverse_converter.h"
#include "samples/sample_blv2.h"

namespace tc::bench {
namespace {

struct Change {
  const char* member;  // an archive member, or a loose file of the track folder
  std::size_t offset;
  std::size_t width;  // 1, 2 or 4 bytes
  std::uint32_t value;
};

struct HostileCase {
  const char* what;
  std::vector<Change> changes;
};

const std::vector<HostileCase>& ReverseCases() {
  static const std::vector<HostileCase> cases = {
      {"diagram 65535 x 65535", {{"ldiagram.stp", 0, 2, 0xFFFF}, {"ldiagram.stp", 2, 2, 0xFFFF}}},
      {"both diagrams 65535 x 65535",
       {{"ldiagram.stp", 0, 2, 0xFFFF},
        {"ldiagram.stp", 2, 2, 0xFFFF},
        {"hdiagram.stp", 0, 2, 0xFFFF},
        {"hdiagram.stp", 2, 2, 0xFFFF}}},
      {"16-bit texture 3038845399 x 3035156721", {{"sand.m16", 8, 4, 3038845399u}, {"sand.m16", 12, 4, 3035156721u}}},
      {"4-bit texture 2^32-1 x 2^32-1", {{"grass.mi4", 8, 4, 0xFFFFFFFF}, {"grass.mi4", 12, 4, 0xFFFFFFFF}}},
      {"8-bit texture of 2^32-1 levels", {{"asphalt.mip", 16, 4, 0xFFFFFFFF}}},
      {"sky picture 65536 x 65536", {{"sunny.pcx", 8, 2, 0xFFFF}, {"sunny.pcx", 10, 2, 0xFFFF}}},
      {"span file of 2^32-1 record bytes", {{"tree.pmp", 4, 4, 0xFFFFFFFF}}},
      {"object of 2^32-1 names", {{"house.3do", 8, 4, 0xFFFFFFFF}}},
  };
  return cases;
}

const std::vector<HostileCase>& ForwardCases() {
  static const std::vector<HostileCase> cases = {
      {"track picture 65536 x 65536", {{"TRKSHOT.PCX", 8, 2, 0xFFFF}, {"TRKSHOT.PCX", 10, 2, 0xFFFF}}},
      {"sky picture 65536 x 65536", {{"sunny.pcx", 8, 2, 0xFFFF}, {"sunny.pcx", 10, 2, 0xFFFF}}},
      {"chunked texture of 2^24-1 levels", {{"grass.mip", 37, 4, 0xFFFFFFFF}}},
      {"chunked level of 2^32-1 rows", {{"grass.mip", 44 + 29, 4, 0xFFFFFFFF}}},
      {"sprite of 2^31-1 rows and stride",
       {{"tree.srb", 92 + 29, 4, 0x7FFFFFFF}, {"tree.srb", 92 + 33, 4, 0x7FFFFFFF}}},
      {"object of 2^32-1 bytes", {{"scenery.3do", 8, 4, 0xFFFFFFFF}}},
  };
  return cases;
}

void Store(ByteBuffer& bytes, const Change& c) {
  if (c.offset + c.width > bytes.size()) {
    std::fprintf(stderr, "%s has no field at %zu\n", c.member, c.offset);
    std::abort();
  }
  if (c.width == 1) bytes[c.offset] = static_cast<std::uint8_t>(c.value);
  if (c.width == 2) StoreU16(bytes.data() + c.offset, static_cast<std::uint16_t>(c.value));
  if (c.width == 4) StoreU32(bytes.data() + c.offset, c.value);
}

// The sample with the case's changes; its size (members and loose files) in `bytes`.
SampleTrack Hostile(SampleTrack track, const HostileCase& c, std::size_t& bytes) {
  for (const Change& change : c.changes) {
    bool found = false;
    for (auto* files : {&track.members, &track.trackFiles})
      for (auto& f : *files)
        if (f.name == change.member) {
          Store(f.bytes, change);
          found = true;
        }
    if (!found) {
      std::fprintf(stderr, "the sample has no %s\n", change.member);
      std::abort();
    }
  }
  bytes = 0;
  for (auto* files : {&track.members, &track.trackFiles})
    for (const auto& f : *files) bytes += f.bytes.size();
  return track;
}

void Report(benchmark::State& state, const HostileCase& c, std::size_t inputBytes) {
  const double input = static_cast<double>(inputBytes) / (1024.0 * 1024.0);
  const double limit = 2 * input + 64;
  const double peak = PeakMemoryMiB();
  state.SetLabel(c.what);
  state.counters["input_MiB"] = input;
  state.counters["peak_MiB"] = peak;
  state.counters["limit_MiB"] = limit;
  if (peak > limit) state.SkipWithError("peak memory over twice the input plus 64 MiB");
}

void BM_HostileReverse(benchmark::State& state) {
  const HostileCase& c = ReverseCases()[static_cast<std::size_t>(state.range(0))];
  std::size_t bytes = 0;
  const SampleTrack track = Hostile(MakeSampleBlv2(), c, bytes);
  CBenchFolder folder;
  CSilentNotifier notifier;
  for (auto _ : state) {
    state.PauseTiming();
    const SampleLayout layout = FreshSample(track, SampleTarrockGame(), folder.Path());
    state.ResumeTiming();
    ReverseOptions options;
    options.sourceDir = layout.trackFolder;
    options.targetDir = layout.gameFolder;
    options.convertTrees = true;
    options.patches.source = PatchChoice::Source::None;
    (void)RunReverseConversion(options, ConverterServices{&notifier, &ReverseEmbeddedFiles(), nullptr});
  }
  Report(state, c, bytes);
}
BENCHMARK(BM_HostileReverse)->DenseRange(0, 7)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HostileForward(benchmark::State& state) {
  const HostileCase& c = ForwardCases()[static_cast<std::size_t>(state.range(0))];
  std::size_t bytes = 0;
  const SampleTrack track = Hostile(MakeSampleT2(), c, bytes);
  const SampleGame game{kSampleBelvaneFolder, kSampleTracksFolder};
  CBenchFolder folder;
  CSilentNotifier notifier;
  for (auto _ : state) {
    state.PauseTiming();
    const SampleLayout layout = FreshSample(track, game, folder.Path());
    state.ResumeTiming();
    ForwardOptions options;
    options.sourceDir = layout.trackFolder;
    options.targetDir = layout.gameFolder;
    options.patches.source = PatchChoice::Source::None;
    (void)RunForwardConversion(options, ConverterServices{&notifier, &ForwardEmbeddedFiles(), nullptr});
  }
  Report(state, c, bytes);
}
BENCHMARK(BM_HostileForward)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tc::bench
