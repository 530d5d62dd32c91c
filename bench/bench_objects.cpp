// The 3D object reader and writers on large objects: ReadHeader + Prepare alone, then with the
// forward translation (T2 layout in, BLV2 out) and the reverse translation (BLV2 in, T2 out).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_tracks.h"
#include "formats/object_file.h"
#include "forward/object_translation.h"
#include "reverse/reverse_objects.h"

namespace tc::bench {
namespace {

// Call this after the timed loop, when iterations() holds the number of runs done. The polygon
// counter is the benchmark's first argument, not a count read from the file, so every caller must
// keep the polygon count there.
void SetObjectCounters(benchmark::State& state, const ByteBuffer& file) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
  state.counters["polygons"] = static_cast<double>(state.range(0));
  state.counters["file_KiB"] = static_cast<double>(file.size()) / 1024.0;
  state.counters["peak_MiB"] = PeakMemoryMiB();
}

void BM_ObjectPrepare(benchmark::State& state) {
  // The second argument picks the layout, 0 for T2 and 1 for BLV2; both are read with the Forward
  // flavour.
  const bool t2 = state.range(1) == 0;
  state.SetLabel(t2 ? "T2 layout" : "BLV2 layout");
  const int polygons = static_cast<int>(state.range(0));
  const ByteBuffer file = t2 ? LargeT2Object(polygons) : LargeBlv2Object(polygons);
  for (auto _ : state) {
    // A new object for each run, so no run starts from what an earlier Prepare left behind.
    CObjectFile object(Flavour::Forward);
    object.ReadHeader(file, "scenery.3do", nullptr);
    if (!object.Prepare()) state.SkipWithError("the object was not prepared");
    benchmark::DoNotOptimize(object.root);
  }
  SetObjectCounters(state, file);
}
// The product gives six cases, each of the three polygon counts in both layouts.
BENCHMARK(BM_ObjectPrepare)->ArgsProduct({{1000, 20000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond);

// Reading and preparing are timed here too. The case of BM_ObjectPrepare with the same polygon
// count and layout 0 does just those steps, so the difference between them is roughly the cost of
// WriteTranslated.
void BM_ObjectWriteTranslated(benchmark::State& state) {
  const int polygons = static_cast<int>(state.range(0));
  const ByteBuffer file = LargeT2Object(polygons);
  for (auto _ : state) {
    CObjectFile object(Flavour::Forward);
    object.ReadHeader(file, "scenery.3do", nullptr);
    if (!object.Prepare()) state.SkipWithError("the object was not prepared");
    const CObjectOutput out = WriteTranslated(object, "scenery.3do");
    if (out.result.Files().empty()) state.SkipWithError("the object was not written");
  }
  SetObjectCounters(state, file);
}
BENCHMARK(BM_ObjectWriteTranslated)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ObjectWriteReverse(benchmark::State& state) {
  const int polygons = static_cast<int>(state.range(0));
  const ByteBuffer file = LargeBlv2Object(polygons);
  for (auto _ : state) {
    // This reads with the Reverse flavour, unlike the BLV2 cases of BM_ObjectPrepare, so their
    // time is only a rough guide to the share of reading in this figure.
    CObjectFile object(Flavour::Reverse);
    object.ReadHeader(file, "scenery.3do", nullptr);
    if (!object.Prepare()) state.SkipWithError("the object was not prepared");
    // A result without files counts as a failed write, as in BM_ObjectWriteTranslated.
    if (WriteReverse(object, "scenery.3do", true).Files().empty()) state.SkipWithError("the object was not written");
  }
  SetObjectCounters(state, file);
}
BENCHMARK(BM_ObjectWriteReverse)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tc::bench
