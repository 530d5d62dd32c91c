// The track archive: Load (one read and the directory checks) and packing (the directory made
// and written with every member into a new archive) of a large archive of many members.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_tracks.h"
#include "convert/run_files.h"
#include "formats/track_archive.h"
#include "platform/file.h"
#include "tests/support/archive_builder.h"

namespace tc::bench {
namespace {

// `count` members of `size` bytes each, of varied contents.
std::vector<test::Member> Members(int count, std::size_t size) {
  std::vector<test::Member> members;
  for (int i = 0; i < count; ++i) {
    // The contents follow from k and i alone, so every run gets the same bytes. Member 0 begins 0,
    // 3, 7, 11 (31 >> 3 is 3, 62 >> 3 is 7) and member 1 begins 0, 4, 8.
    ByteBuffer bytes(size);
    for (std::size_t k = 0; k < size; ++k) bytes[k] = static_cast<std::uint8_t>((k * 31 + i * 7) >> 3);
    char name[16];
    // Five digits keep the names equally long up to 99999 members; BM_ArchiveFindEntry asks for
    // the same pattern in upper case, so the two formats must change together.
    std::snprintf(name, sizeof name, "m%05d.bin", i);
    members.push_back({name, std::move(bytes)});
  }
  return members;
}

// The archive is built and written once, before the timed loop. Each run then loads the file into
// a new CTrackArchive, so the figure also holds that object's construction and destruction.
void BM_ArchiveLoad(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::size_t size = static_cast<std::size_t>(state.range(1));
  CBenchFolder folder;
  const std::string path = folder.Path() + "/LARGE.DAT";
  const ByteBuffer image = test::BuildArchive(Members(count, size));
  if (!WriteWholeFile(path, image)) std::abort();
  for (auto _ : state) {
    CTrackArchive archive;
    if (archive.Load(path) != CTrackArchive::LoadResult::Loaded) state.SkipWithError("the archive did not load");
    benchmark::DoNotOptimize(archive.Count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
  state.counters["peak_MiB"] = PeakMemoryMiB();
}
// Many small members (20000 x 512 bytes, about 10 MB) weigh on the directory checks; fewer large
// ones (1000 x 32 KiB, about 33 MB) weigh on the read.
BENCHMARK(BM_ArchiveLoad)->Args({20000, 512})->Args({1000, 32 * 1024})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ArchivePack(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::size_t size = static_cast<std::size_t>(state.range(1));
  CBenchFolder folder;
  const std::vector<test::Member> made = Members(count, size);
  std::vector<ArchiveMember> members;
  for (const auto& m : made) members.push_back({m.name, m.bytes});
  const std::string output = folder.Path() + "/PACKED.DAT";
  for (auto _ : state) {
    auto directory = CTrackArchive::PackDirectory(members, output);
    if (!directory) {
      state.SkipWithError("packing failed");
      // Leaves the loop because a failed result holds no directory to dereference below.
      break;
    }
    // The directory goes first and the members follow in the order PackDirectory was given them.
    std::vector<Bytes> parts{*directory};
    for (const auto& m : members) parts.push_back(m.bytes);
    if (!DirectFiles().WriteParts(output, parts)) state.SkipWithError("packing failed");
  }
  // Counts member bytes only, without the directory, whereas BM_ArchiveLoad counts the whole
  // image.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * count * size));
  state.counters["peak_MiB"] = PeakMemoryMiB();
}
BENCHMARK(BM_ArchivePack)
    ->Args({1000, 512})
    ->Args({5000, 512})
    ->Args({1000, 32 * 1024})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The look-up every driver step makes per member: by name, without regard to case.
void BM_ArchiveFindEntry(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  CTrackArchive archive;
  if (archive.LoadImage(test::BuildArchive(Members(count, 16))) != CTrackArchive::LoadResult::Loaded) std::abort();
  int i = 0;
  for (auto _ : state) {
    char name[16];
    // The remainder walks through all members in turn and then starts again: with 100 members,
    // look-up 101 asks for M00000.BIN. Formatting the name is part of the timed work.
    std::snprintf(name, sizeof name, "M%05d.BIN", i++ % count);
    benchmark::DoNotOptimize(archive.FindEntryData(name));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ArchiveFindEntry)->Arg(100)->Arg(1000);

}  // namespace
}  // namespace tc::bench
