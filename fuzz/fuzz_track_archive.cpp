// Feeds arbitrary bytes to the track archive reader and its look-ups.
#include <cstddef>
#include <cstdint>

#include "formats/track_archive.h"

// Only an image that loads has its entries read to their last byte, then renamed and searched.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tc::CTrackArchive archive;
  if (archive.LoadImage(tc::ByteBuffer(data, data + size)) != tc::CTrackArchive::LoadResult::Loaded) return 0;
  for (std::size_t i = 0; i < archive.Count(); ++i) {
    const auto bytes = archive.EntryData(i);
    // Volatile keeps the compiler from dropping this read; an empty entry has no last byte to
    // index.
    volatile std::uint8_t sink = bytes.empty() ? 0 : bytes[bytes.size() - 1];
    (void)sink;
  }
  archive.RenameEntries("x", "yy");
  (void)archive.FindEntryData("sunny.pcx");
  (void)archive.IndexName("tree");
  return 0;
}
