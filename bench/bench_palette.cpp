// Palette matching and texture remapping: the 256-entry index map of both programs' matchers, and
// the texture writers that push every pixel through it (the 8-bit writers) or quantize it to 16
// colours (the 4-bit writers), on large textures.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_tracks.h"
#include "formats/palette_matcher.h"
#include "formats/texture_file.h"
#include "platform/fs.h"

namespace tc::bench {
namespace {

// Two palettes of distinct colours that differ, so the map is no identity.
ByteBuffer PaletteFile(int seed) {
  ByteBuffer file;
  for (int i = 0; i < 256; ++i) {
    file.push_back(static_cast<std::uint8_t>((i * 37 + seed) & 0xFF));
    file.push_back(static_cast<std::uint8_t>((i * 11 + 3 * seed) & 0xFF));
    file.push_back(static_cast<std::uint8_t>((i * 5 + 7 * seed) & 0xFF));
  }
  return file;
}

CPaletteMatcher Matcher(Flavour flavour) {
  CPaletteMatcher matcher(flavour);
  const bool forward = flavour == Flavour::Forward;
  matcher.SetSourcePalette(PaletteFile(1), forward ? PaletteKind::Tarrock : PaletteKind::Belvane);
  matcher.SetTargetPalette(PaletteFile(2), forward ? PaletteKind::Belvane : PaletteKind::Tarrock, false);
  return matcher;
}

void BM_BuildMap(benchmark::State& state) {
  const Flavour flavour = state.range(0) == 0 ? Flavour::Forward : Flavour::Reverse;
  state.SetLabel(state.range(0) == 0 ? "forward" : "reverse");
  const CPaletteMatcher prepared = Matcher(flavour);
  for (auto _ : state) {
    CPaletteMatcher matcher = prepared;  // a copy of the loaded palettes, so every run maps afresh
    matcher.BuildMap(true);
    benchmark::DoNotOptimize(matcher.MapIndex(200));
  }
}
BENCHMARK(BM_BuildMap)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The 16-bit colour look-up of the 16-bit textures' quantizer: one nearest entry per colour.
void BM_NearestTarget565(benchmark::State& state) {
  CPaletteMatcher matcher = Matcher(Flavour::Reverse);
  matcher.BuildMap(true);
  std::uint16_t colour = 0;
  for (auto _ : state) benchmark::DoNotOptimize(matcher.NearestTarget565(colour++));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NearestTarget565);

enum Writer { kFlat8, kFlat4, kTargetMip, kTargetMi4 };

void BM_TextureRemap(benchmark::State& state) {
  const auto writer = static_cast<Writer>(state.range(0));
  const auto size = static_cast<std::uint32_t>(state.range(1));
  const bool forward = writer == kFlat8 || writer == kFlat4;
  static const char* const kLabels[] = {"forward WriteFlat8", "forward WriteFlat4", "reverse WriteTargetMip",
                                        "reverse WriteTargetMi4"};
  state.SetLabel(kLabels[writer]);
  // The forward program reads chunked Tarrock 2 textures, the reverse program flat Belvane ones.
  const ByteBuffer image = forward ? LargeChunkedTexture(size) : LargeFlat8Texture(size);
  const Flavour flavour = forward ? Flavour::Forward : Flavour::Reverse;
  CPaletteMatcher matcher = Matcher(flavour);
  matcher.BuildMap(true);
  CBenchFolder folder;
  // Each run writes a fresh name (the previous file is removed untimed), with the folder index a
  // conversion holds, so the figure is the writer's and not the cost of truncating the last output.
  std::string out;
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!out.empty()) DeleteFile(out);
    out = folder.Path() + "/out" + std::to_string(run++) + ".mip";
    state.ResumeTiming();
    CTextureFile texture(flavour);
    texture.Attach(image, "grass.mip", image.size());
    texture.SetPalette(&matcher);
    bool written = false;
    switch (writer) {
      case kFlat8:
        written = texture.WriteFlat8(out).has_value();
        break;
      case kFlat4:
        written = texture.WriteFlat4(out).has_value();
        break;
      case kTargetMip:
        written = texture.WriteTargetMip(out).has_value();
        break;
      case kTargetMi4:
        written = texture.WriteTargetMi4(out).has_value();
        break;
    }
    if (!written) state.SkipWithError(texture.Damage().c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_TextureRemap)
    ->ArgsProduct({{kFlat8, kFlat4, kTargetMip, kTargetMi4}, {256, 1024}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tc::bench
