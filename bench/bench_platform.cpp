// The platform layer's case-insensitive paths: a file written under a new name is first looked
// for in another letter case in its folder, so writing many new files into one folder (as a
// conversion does into its target folder) costs more per file the fuller the folder is.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/bench_tracks.h"
#include "platform/file.h"

namespace tc::bench {
namespace {

void BM_WriteNewFiles(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const ByteBuffer bytes(512, 0x5A);
  CBenchFolder folder;
  const std::string target = folder.Path() + "/run";
  for (auto _ : state) {
    state.PauseTiming();
    RemoveTree(target);
    std::filesystem::create_directory(target);
    state.ResumeTiming();
    for (int i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/m%05d.bin", i);
      if (!WriteWholeFile(target + name, bytes)) state.SkipWithError("a file could not be written");
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_WriteNewFiles)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tc::bench
