// Palette matching: the source and target palettes, the 256-entry index map between them, and the
// 16-colour quantizer of the 4-bit textures. Kind 0 is the Belvane layout, kind 1 Tarrock 2's.
//
// The reverse program carries an older matcher; every difference is a field of PaletteRules. The
// forward program's extras (AddTextureColours, CountSourceColour, NearestInRange, MapToRange) work
// under either rules; the reverse program simply never calls them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "formats/flavour.h"
#include "platform/bytes.h"

namespace tc {

enum class PaletteKind { Belvane = 0, Tarrock = 1 };

// What the two programs' matchers do differently.
struct PaletteRules {
  bool fixedRange;          // a Belvane palette takes entries 24-175 from the reference palette
  bool sourceBuildsMap;     // setting the source builds the map once a target is there
  bool fillClearsSlots;     // the fill clears the per-track entries itself; taking a target never does
  bool kindBeforeRead;      // the target kind is stored even when its palette cannot be read
  bool mapsWithoutSource;   // BuildMap maps all 256 colours even before a source is set
  bool ranksTargetIndices;  // statistics count target indices written, not source colours
  bool blackKeepsZero;      // NearestSixteen of black is index 0, not the nearest of 1-15
  static const PaletteRules kForward;
  static const PaletteRules kReverse;
  static const PaletteRules& For(Flavour f);
};
inline constexpr PaletteRules PaletteRules::kForward{.fixedRange = true,
                                                     .sourceBuildsMap = true,
                                                     .fillClearsSlots = false,
                                                     .kindBeforeRead = false,
                                                     .mapsWithoutSource = false,
                                                     .ranksTargetIndices = false,
                                                     .blackKeepsZero = false};
inline constexpr PaletteRules PaletteRules::kReverse{.fixedRange = false,
                                                     .sourceBuildsMap = false,
                                                     .fillClearsSlots = true,
                                                     .kindBeforeRead = true,
                                                     .mapsWithoutSource = true,
                                                     .ranksTargetIndices = true,
                                                     .blackKeepsZero = true};
inline const PaletteRules& PaletteRules::For(Flavour f) { return f == Flavour::Forward ? kForward : kReverse; }

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

using Palette = std::array<Rgb, 256>;

inline constexpr std::size_t kPaletteBytes = 768;

// Colour expansions of 16-bit colours for comparison with palette colours.
Rgb Expand565(std::uint16_t v);
Rgb Expand555(std::uint16_t v);

// The palette held in the last 768 bytes of a file image (a 256-colour PCX picture); nothing when
// the image is shorter than that.
std::optional<Palette> PaletteAtEnd(Bytes fileImage);

class CPaletteMatcher {
 public:
  explicit CPaletteMatcher(Flavour flavour = Flavour::Forward) : CPaletteMatcher(PaletteRules::For(flavour)) {}
  explicit CPaletteMatcher(const PaletteRules& rules);

  void ResetMap();
  void ClearStatistics();

  // The 152 fixed colours of the Belvane layout (entries 24-175) are taken from this reference
  // palette, the default Belvane sky picture the forward driver embeds. Without a reference a
  // kind-0 palette keeps the entries it was given.
  void SetFixedColours(Bytes referencePaletteFile);
  void ApplyFixedRange(Palette& palette) const;

  // The target palette from a file as the run read it (nothing: it could not be read); false (and
  // nothing changed but the kind, under kindBeforeRead) when there is none or it is shorter than a
  // palette. keepSlots keeps the per-track entries and skips the fill.
  bool LoadTargetPalette(std::optional<Bytes> file, PaletteKind kind, bool keepSlots);
  // Set*: from the last 768 bytes of a file image in memory; false (and nothing changed) when the
  // image is shorter than a palette. Under fillClearsSlots, SetTargetPalette ignores keepSlots.
  bool SetSourcePalette(Bytes file, PaletteKind kind);
  bool SetTargetPalette(Bytes file, PaletteKind kind, bool keepSlots);
  // Overwrites the last 768 bytes of a file image with the target palette; false when it is
  // shorter than a palette (then it is left alone).
  bool StoreTargetPalette(ByteBuffer& file) const;

  void ClearFreeSlots();
  void FillFreeSlots();
  // Stores the colour at the next free entry by the rule of `kind` unless the target already has
  // it; true when it was stored.
  bool AddTargetColour(Rgb colour, PaletteKind kind);
  bool HasTargetColour(Rgb colour, int from) const;
  // Adds the 8 most used colours of the first level of a 4-bit flat texture (forward program);
  // false when the image does not hold that level and its colour table.
  bool AddTextureColours(Bytes mi4Image);
  void BuildMap(bool fill);

  std::uint8_t MapIndex(std::uint32_t index) const { return static_cast<std::uint8_t>(indexMap_[index & 0xFF]); }
  std::uint8_t MapColour(std::uint32_t value) const;
  std::uint8_t NearestTarget(std::uint8_t r, std::uint8_t g, std::uint8_t b) const;
  std::uint8_t NearestTarget(Rgb c) const { return NearestTarget(c.r, c.g, c.b); }
  std::uint8_t NearestTarget565(std::uint16_t v) const { return NearestTarget(Expand565(v)); }
  std::uint8_t NearestInRange(std::uint8_t r, std::uint8_t g, std::uint8_t b, int from, int to) const;
  void MapToRange(int from, int to);

  // Statistics of the texture being written: source colours, or under ranksTargetIndices the target
  // indices written. BuildSixteen ranks the one its rules use.
  void CountSourceColour(std::uint32_t sourceIndex);
  void CountTargetIndex(std::uint8_t targetIndex) { ++indexUsage_[targetIndex]; }
  // Many pixels at once: sourceCounts[i] pixels of source index i, counted as the rules' statistic
  // (source colours, or target indices through targetOf).
  void CountPixels(const std::array<std::uint32_t, 256>& sourceCounts, const std::array<std::uint8_t, 256>& targetOf);
  void BuildSixteen();
  std::uint8_t NearestSixteen(std::uint8_t r, std::uint8_t g, std::uint8_t b) const;
  std::uint8_t NearestSixteen(Rgb c) const { return NearestSixteen(c.r, c.g, c.b); }
  std::uint8_t NearestSixteen565(std::uint16_t v) const { return NearestSixteen(Expand565(v)); }
  std::uint16_t SixteenColour(int k) const;
  std::uint16_t SixteenIndex(std::uint8_t targetIndex) const { return sixteenIndex_[targetIndex]; }

  const Palette& SourcePalette() const { return sourcePalette_; }
  const Palette& TargetPalette() const { return targetPalette_; }
  const std::array<Rgb, 16>& SixteenPalette() const { return sixteenPalette_; }
  std::uint32_t IndexUsage(std::uint8_t targetIndex) const { return indexUsage_[targetIndex]; }
  std::uint32_t ColourCount(std::uint32_t colour15) const { return colourHistogram_[colour15 & 0x7FFF]; }
  PaletteKind TargetKind() const { return targetKind_; }
  int NextFreeSlot() const { return nextFreeSlot_; }
  bool SourceLoaded() const { return sourceLoaded_; }

 private:
  void TakeSourcePalette(const Palette& palette, PaletteKind kind);
  void TakeTargetPalette(const Palette& palette, PaletteKind kind, bool keepSlots, bool fill);
  void RankSourceColours();
  void RankTargetIndices();
  void TargetChanged() { nearest_ = std::make_shared<const NearestCache>(); }

  PaletteRules rules_;
  std::vector<std::uint32_t> colourHistogram_;  // 32768 counters, per 15-bit source colour
  std::array<std::uint32_t, 256> indexUsage_{};
  std::array<std::uint32_t, 256> indexMap_{};
  Palette sourcePalette_{};
  Palette targetPalette_{};
  std::optional<Palette> fixedColours_;
  PaletteKind targetKind_ = PaletteKind::Belvane;
  bool sourceLoaded_ = false;
  bool targetLoaded_ = false;
  int nextFreeSlot_ = 256;
  std::array<std::uint16_t, 256> sixteenIndex_{};
  std::array<Rgb, 16> sixteenPalette_{};
  // NearestTarget per 15-bit colour, plus one (0: not yet searched): the search compares only the
  // top five bits of each component, so one answer per 15-bit colour is exact. A new one whenever
  // the target palette or its kind changes. The conversion's workers share the answers, through
  // the run's matcher and through the copies of it they write with (until a copy's target
  // changes): an entry is one atomic word, and two threads that search the same colour store the
  // same answer.
  struct NearestCache {
    NearestCache();
    std::unique_ptr<std::atomic<std::uint16_t>[]> entries;
  };
  std::shared_ptr<const NearestCache> nearest_;
};

// Copies of a run's matcher for its workers, each reused member after member, so a worker's
// writers can keep their statistics in a matcher of their own. Take gives a copy of the matcher as
// it was when the pool was made, but for the statistics a previous user left in it, which every
// writer that reads them starts afresh. Nothing may change the original while the pool is used.
class CPaletteMatcherPool {
 public:
  explicit CPaletteMatcherPool(const CPaletteMatcher& original) : original_(original) {}
  std::unique_ptr<CPaletteMatcher> Take();
  void Give(std::unique_ptr<CPaletteMatcher> matcher);

 private:
  const CPaletteMatcher& original_;
  std::mutex lock_;
  std::vector<std::unique_ptr<CPaletteMatcher>> free_;
};

}  // namespace tc
