// Writes a seed corpus for every fuzz target from the sample tracks of both games, each seed in
// the input layout its target reads (choice bytes, then the file or its parts), so the fuzzers
// begin with files that pass every header check and reach the writers.
//
//   make_fuzz_seeds <corpus folder>     writes <corpus folder>/<target>/seed-<n>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "formats/image_files.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_track.h"
#include "platform/text.h"
#include "samples/sample_blv2.h"
#include "samples/sample_writer.h"

namespace {

using tc::ByteBuffer;
using tc::Bytes;

class CSeeds {
 public:
  explicit CSeeds(std::string root) : root_(std::move(root)) {}

  void Add(const std::string& target, const ByteBuffer& seed) {
    const std::filesystem::path folder = std::filesystem::path(root_) / target;
    std::filesystem::create_directories(folder);
    // The first seed of a target replaces the seeds of an earlier run, and nothing else.
    if (count_.find(target) == count_.end())
      for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("seed-", 0) == 0) std::filesystem::remove(entry.path());
    const int n = count_[target]++;
    std::ofstream out(folder / ("seed-" + std::to_string(n)), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
  }
  // Choice bytes followed by a file.
  void Add(const std::string& target, std::initializer_list<std::uint8_t> choices, Bytes file) {
    ByteBuffer seed(choices);
    seed.insert(seed.end(), file.begin(), file.end());
    Add(target, seed);
  }
  int Total() const {
    int total = 0;
    for (const auto& [target, n] : count_) total += n;
    return total;
  }

 private:
  std::string root_;
  std::map<std::string, int> count_;
};

bool EndsWith(const std::string& name, const char* suffix) {
  const std::string lower = tc::ToLower(name);
  const std::string s(suffix);
  return lower.size() >= s.size() && lower.compare(lower.size() - s.size(), s.size(), s) == 0;
}

Bytes FileOf(const std::vector<tc::SampleFile>& files, const char* name) {
  for (const auto& f : files)
    if (tc::ToLower(f.name) == tc::ToLower(name)) return f.bytes;
  return {};
}

ByteBuffer Parts(std::initializer_list<std::uint8_t> choices, std::initializer_list<Bytes> parts) {
  ByteBuffer seed(choices);
  for (Bytes part : parts) tc::fuzz::AppendPart(seed, part);
  return seed;
}

// Every member and loose file of a sample, as seeds of the target that reads its kind.
void AddSampleFiles(CSeeds& seeds, const tc::SampleTrack& track) {
  seeds.Add("fuzz_track_archive", tc::BuildSampleArchive(track.members));

  std::vector<tc::SampleFile> files = track.members;
  files.insert(files.end(), track.trackFiles.begin(), track.trackFiles.end());
  for (const auto& f : files) {
    const Bytes b = f.bytes;
    if (EndsWith(f.name, ".mip")) {
      seeds.Add("fuzz_texture_file", {0}, b);
      seeds.Add("fuzz_texture_file", {4}, b);  // with the driver's size limit
    }
    if (EndsWith(f.name, ".mi4")) seeds.Add("fuzz_texture_file", {1}, b);
    if (EndsWith(f.name, ".m16")) seeds.Add("fuzz_texture_file", {2}, b);
    if (EndsWith(f.name, ".pcx")) {
      seeds.Add("fuzz_pictures", {0}, b);
      seeds.Add("fuzz_pictures", {1}, b);
      seeds.Add("fuzz_pictures", {2, 60, 70, 100, 80, 2}, b);
      if (const auto stp = tc::BuildStpFromPcx(b, {136, 30, 320, 240, 1})) seeds.Add("fuzz_pictures", {0}, *stp);
    }
    if (EndsWith(f.name, ".stp")) seeds.Add("fuzz_pictures", {0}, b);
    if (EndsWith(f.name, ".srb")) seeds.Add("fuzz_sprite_file", {4, 0, 0, 0, 0}, b);
    if (EndsWith(f.name, ".pmp")) seeds.Add("fuzz_sprite_file", {8 | 0, 0x10, 0x34, 0x03, 0}, b);
    if (EndsWith(f.name, ".pm4")) seeds.Add("fuzz_sprite_file", {8 | 1, 0, 0, 0, 0}, b);
    if (EndsWith(f.name, ".p16")) seeds.Add("fuzz_sprite_file", {8 | 2, 0, 0, 0, 0}, b);
    if (EndsWith(f.name, ".3do")) {
      seeds.Add("fuzz_object_file", {0, 0, 0, 0, 0}, b);
      seeds.Add("fuzz_object_file", {1 | 4 | 8 | 16, 0, 0, 0, 0}, b);      // the sample's span, a track object
      seeds.Add("fuzz_object_file", {2 | 16, 0x00, 0x00, 0x30, 0x00}, b);  // a longer track
    }
    if (EndsWith(f.name, ".trk")) seeds.Add("fuzz_track_geometry", {}, b);
    static const char* const kViewed[] = {".mip", ".mi4", ".m16", ".srb", ".pmp", ".pm4", ".p16"};
    for (std::uint8_t k = 0; k < 7; ++k)
      if (EndsWith(f.name, kViewed[k])) seeds.Add("fuzz_track_views", {k}, b);
    // The combined reader takes the files as they are.
    for (const char* kind : {".pcx", ".stp", ".srb", ".pmp", ".pm4", ".p16"})
      if (EndsWith(f.name, kind)) seeds.Add("fuzz_image_files", {}, b);
  }
}

// The whole track as the conversion targets read it: options, then every member, loose file and
// patch file.
ByteBuffer WholeTrack(const tc::SampleTrack& track, std::uint8_t choice) {
  ByteBuffer seed{choice};
  using tc::fuzz::FileKind;
  for (const auto& m : track.members) tc::fuzz::AppendFuzzFile(seed, FileKind::Member, m.name, m.bytes);
  for (const auto& f : track.trackFiles) tc::fuzz::AppendFuzzFile(seed, FileKind::Loose, f.name, f.bytes);
  for (const auto& f : track.patchFiles) tc::fuzz::AppendFuzzFile(seed, FileKind::Patch, f.name, f.bytes);
  return seed;
}

// The diagrams of the Belvane sample over the sky picture (whose palette the diagram keeps), and
// the T2 sample's patch archives, each merged into the T2 sample's archive.
void AddTrackSeeds(CSeeds& seeds, const tc::SampleTrack& t2, const tc::SampleTrack& blv2) {
  seeds.Add("fuzz_forward_conversion", WholeTrack(t2, 0));
  seeds.Add("fuzz_forward_conversion", WholeTrack(t2, 1 | 2 | 4 | 16));
  seeds.Add("fuzz_reverse_conversion", WholeTrack(blv2, 0));
  seeds.Add("fuzz_reverse_conversion", WholeTrack(blv2, 1 | 2 | 4 | 8 | 16));

  const Bytes sky = FileOf(blv2.members, "sunny.pcx");
  for (const char* name : {"ldiagram.stp", "hdiagram.stp"}) {
    ByteBuffer seed{181};
    tc::fuzz::AppendPart(seed, sky);
    const Bytes diagram = FileOf(blv2.members, name);
    seed.insert(seed.end(), diagram.begin(), diagram.end());
    seeds.Add("fuzz_diagram", seed);
  }

  std::vector<tc::SampleFile> members;
  for (const auto& m : t2.members)
    if (EndsWith(m.name, ".mip") || EndsWith(m.name, ".mi4")) members.push_back(m);
  const ByteBuffer archive = tc::BuildSampleArchive(members);
  for (const auto& f : t2.patchFiles) {
    if (!EndsWith(f.name, ".zad") && !EndsWith(f.name, ".zar") && !EndsWith(f.name, ".zcd") &&
        !EndsWith(f.name, ".zcr"))
      continue;
    ByteBuffer seed;
    tc::fuzz::AppendPart(seed, archive);
    seed.insert(seed.end(), f.bytes.begin(), f.bytes.end());
    seeds.Add("fuzz_patch_archive", seed);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds <corpus folder>\n");
    return 2;
  }
  CSeeds seeds(argv[1]);
  const tc::SampleTrack t2 = tc::MakeSampleT2();
  const tc::SampleTrack blv2 = tc::MakeSampleBlv2();
  AddSampleFiles(seeds, t2);
  AddSampleFiles(seeds, blv2);
  AddTrackSeeds(seeds, t2, blv2);

  // Settings: the T2 sample's files for the forward steps, the Belvane sample's for the reverse.
  const std::string t2Text = t2.folderName + ".txt";
  const ByteBuffer forward = Parts({1 | 4 | 8, 0x00, 0x00, 0x20, 0x00}, {FileOf(t2.trackFiles, t2Text.c_str()),
                                                                         FileOf(t2.trackFiles, "records.txt"),
                                                                         {},
                                                                         FileOf(t2.trackFiles, "RACE.LP"),
                                                                         FileOf(t2.trackFiles, "PASS1.LP")});
  seeds.Add("fuzz_forward_settings", forward);
  const ByteBuffer reverse = Parts({0}, {FileOf(blv2.trackFiles, (tc::ToLower(blv2.folderName) + ".txt").c_str()),
                                         FileOf(blv2.trackFiles, "records.txt"), FileOf(blv2.trackFiles, "RACE.LP"),
                                         FileOf(blv2.trackFiles, "PASS1.LP"), FileOf(blv2.gameFiles, "calendar")});
  seeds.Add("fuzz_reverse_settings", reverse);

  std::printf("make_fuzz_seeds: %d seeds in %s\n", seeds.Total(), argv[1]);
  return 0;
}
