/*
 * Maps a source palette's colours to the nearest entries of a target palette and reduces a
 * texture's colours to sixteen. Taking a target sets its fixed and per-track entries as the rules
 * say, then BuildMap may fill free entries from the source before it searches the nearest entry of
 * each source index. The searches share a cache that has to be replaced with each change of the
 * target or its kind. The sixteen colours need their own order of calls: clear the statistics,
 * count pixels, run BuildSixteen, then look colours up.
 */
#include "formats/palette_matcher.h"

#include <algorithm>
#include <utility>

namespace tc {

namespace {

constexpr std::size_t kHistogramSize = 32768;
constexpr int kFixedFirst = 24;
constexpr int kFixedEnd = 176;  // one past the last fixed Belvane colour
constexpr int kBelvaneFreeFirst = 176;
constexpr int kFreeEnd = 240;  // one past the last per-track entry of both layouts
// Tarrock's free entries come in two runs, used in this order: 196-239, then 8-23, 60 in all.
constexpr int kTarrockFreeFirst = 196;
constexpr int kTarrockLowFirst = 8;
constexpr int kTarrockLowEnd = 24;
// Both branches of AddTargetColour refuse this value, so no colour can be added until
// ClearFreeSlots sets a real slot.
constexpr int kNoSlot = 256;

// Search range [from, to) of NearestTarget per layout.
std::pair<int, int> SearchRange(PaletteKind kind) {
  return kind == PaletteKind::Belvane ? std::pair{16, 240} : std::pair{1, 256};
}

// Distance on the top five bits of each component, as the games compare colours.
std::uint32_t Distance5(Rgb a, Rgb b) {
  // Masking leaves multiples of 8, so 7 and 0 are equal here while 8 and 7 differ by 8.
  const int dr = (a.r & 0xF8) - (b.r & 0xF8);
  const int dg = (a.g & 0xF8) - (b.g & 0xF8);
  const int db = (a.b & 0xF8) - (b.b & 0xF8);
  return static_cast<std::uint32_t>(dr * dr + dg * dg + db * db);
}

// Uses all eight bits, because the sixteen colours are compared more finely than palette entries
// are.
std::uint32_t Distance8(Rgb a, Rgb b) {
  const int dr = a.r - b.r;
  const int dg = a.g - b.g;
  const int db = a.b - b.b;
  return static_cast<std::uint32_t>(dr * dr + dg * dg + db * db);
}

bool SameColour5(Rgb a, Rgb b) {
  return (a.r & 0xF8) == (b.r & 0xF8) && (a.g & 0xF8) == (b.g & 0xF8) && (a.b & 0xF8) == (b.b & 0xF8);
}

// Nearest entry of [from, to) (from < to); the first of equally near entries wins.
std::uint8_t NearestEntry(const Palette& palette, Rgb c, int from, int to) {
  int best = from;
  std::uint32_t bestDistance = Distance5(c, palette[from]);
  for (int i = from + 1; i < to; ++i) {
    const std::uint32_t d = Distance5(c, palette[i]);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return static_cast<std::uint8_t>(best);
}

// Filling the low bits makes 31 reach 255 and 1 become 15, while 0 stays 0 so that black remains
// exactly black for the tests on it.
std::uint8_t Widen5(unsigned c5) { return static_cast<std::uint8_t>(c5 == 0 ? 0 : (c5 << 3) | 7); }

bool IsBlack(Rgb c) { return c.r == 0 && c.g == 0 && c.b == 0; }

}  // namespace

Rgb Expand565(std::uint16_t v) {
  Rgb c{static_cast<std::uint8_t>((v >> 11) << 3), static_cast<std::uint8_t>(((v >> 5) & 0x3F) << 2),
        static_cast<std::uint8_t>((v & 0x1F) << 3)};
  // Zero components are left alone: 0x0800 expands to red 15, but 0 must stay pure black, which
  // NearestTarget answers without a search.
  if (c.r) c.r |= 7;
  if (c.g) c.g |= 3;
  if (c.b) c.b |= 7;
  return c;
}

Rgb Expand555(std::uint16_t v) { return {Widen5((v >> 10) & 0x1F), Widen5((v >> 5) & 0x1F), Widen5(v & 0x1F)}; }

std::optional<Palette> PaletteAtEnd(Bytes fileImage) {
  // Must come before the subtraction below, which would wrap for a shorter image. Past it the 768
  // bytes are certain to be there, so the reads go unchecked.
  if (fileImage.size() < kPaletteBytes) return std::nullopt;
  ByteCursor in(fileImage, fileImage.size() - kPaletteBytes);
  Palette palette;
  for (Rgb& c : palette) {
    in.U8(c.r);
    in.U8(c.g);
    in.U8(c.b);
  }
  return palette;
}

CPaletteMatcher::NearestCache::NearestCache() : entries(new std::atomic<std::uint16_t>[kHistogramSize]) {
  // Relaxed stores are enough, since no other thread can hold the cache while it is being
  // constructed.
  for (std::size_t i = 0; i < kHistogramSize; ++i) entries[i].store(0, std::memory_order_relaxed);
}

CPaletteMatcher::CPaletteMatcher(const PaletteRules& rules)
    : rules_(rules), colourHistogram_(kHistogramSize, 0), nearest_(std::make_shared<const NearestCache>()) {
  ResetMap();
}

// Returns to the identity map. The target's colours, its kind and the statistics stay, but with
// targetLoaded_ false a new source builds no map until a target is taken again.
void CPaletteMatcher::ResetMap() {
  for (std::uint32_t i = 0; i < 256; ++i) indexMap_[i] = i;
  sourcePalette_.fill(Rgb{});
  sourceLoaded_ = false;
  targetLoaded_ = false;
  nextFreeSlot_ = kNoSlot;
}

// Needed before each texture: the ranking writes just the entries it has colours for, so without
// this the rest of sixteenPalette_ would still hold the previous texture's colours.
void CPaletteMatcher::ClearStatistics() {
  std::fill(colourHistogram_.begin(), colourHistogram_.end(), 0u);
  indexUsage_.fill(0);
  sixteenIndex_.fill(0);
  sixteenPalette_.fill(Rgb{});
}

// Affects palettes taken afterwards, not those already held. A reference too short for a palette
// empties fixedColours_, and ApplyFixedRange then does nothing.
void CPaletteMatcher::SetFixedColours(Bytes referencePaletteFile) {
  fixedColours_ = PaletteAtEnd(referencePaletteFile);
}

void CPaletteMatcher::ApplyFixedRange(Palette& palette) const {
  if (!rules_.fixedRange || !fixedColours_) return;
  std::copy(fixedColours_->begin() + kFixedFirst, fixedColours_->begin() + kFixedEnd, palette.begin() + kFixedFirst);
}

void CPaletteMatcher::TakeSourcePalette(const Palette& palette, PaletteKind kind) {
  sourcePalette_ = palette;
  sourceLoaded_ = true;
  if (kind == PaletteKind::Belvane) ApplyFixedRange(sourcePalette_);
  // Without sourceBuildsMap the target that follows builds it.
  if (rules_.sourceBuildsMap && targetLoaded_) BuildMap(true);
}

void CPaletteMatcher::TakeTargetPalette(const Palette& palette, PaletteKind kind, bool keepSlots, bool fill) {
  targetPalette_ = palette;
  targetKind_ = kind;
  // The fresh cache stays valid through the edits below because nothing searches before BuildMap;
  // a lookup placed between them would store answers for a half-made palette.
  TargetChanged();
  targetLoaded_ = true;
  if (kind == PaletteKind::Belvane) ApplyFixedRange(targetPalette_);
  // The kind has to be set by now, as it selects which entries are cleared. With keepSlots
  // nextFreeSlot_ also stays where it was, so a later fill continues from there, or adds nothing
  // if it is 256.
  if (!keepSlots && !rules_.fillClearsSlots) ClearFreeSlots();
  BuildMap(fill);
}

// A file that cannot be read leaves palettes and map as they were.
bool CPaletteMatcher::LoadTargetPalette(std::optional<Bytes> file, PaletteKind kind, bool keepSlots) {
  if (rules_.kindBeforeRead) targetKind_ = kind;
  // Comes before the file is checked because the line above may have changed the kind, and with it
  // the search range the cached answers were found in.
  TargetChanged();
  if (!file) return false;
  const auto palette = PaletteAtEnd(*file);
  if (!palette) return false;
  TakeTargetPalette(*palette, kind, keepSlots, !keepSlots);
  return true;
}

bool CPaletteMatcher::SetSourcePalette(Bytes file, PaletteKind kind) {
  const auto palette = PaletteAtEnd(file);
  if (!palette) return false;
  TakeSourcePalette(*palette, kind);
  return true;
}

bool CPaletteMatcher::SetTargetPalette(Bytes file, PaletteKind kind, bool keepSlots) {
  if (rules_.kindBeforeRead) targetKind_ = kind;
  TargetChanged();
  const auto palette = PaletteAtEnd(file);
  if (!palette) return false;
  TakeTargetPalette(*palette, kind, keepSlots, true);
  return true;
}

bool CPaletteMatcher::StoreTargetPalette(ByteBuffer& file) const {
  // A file too short to hold a palette would only be damaged further by writing one into it.
  if (file.size() < kPaletteBytes) return false;
  std::uint8_t* at = file.data() + (file.size() - kPaletteBytes);
  for (const Rgb& c : targetPalette_) {
    *at++ = c.r;
    *at++ = c.g;
    *at++ = c.b;
  }
  return true;
}

// Cleared entries are black, and indexMap_ is not rebuilt here, so it keeps its old answers until
// BuildMap or MapToRange runs.
void CPaletteMatcher::ClearFreeSlots() {
  TargetChanged();
  if (targetKind_ == PaletteKind::Belvane) {
    std::fill(targetPalette_.begin() + kBelvaneFreeFirst, targetPalette_.begin() + kFreeEnd, Rgb{});
    nextFreeSlot_ = kBelvaneFreeFirst;
  } else {
    std::fill(targetPalette_.begin() + kTarrockFreeFirst, targetPalette_.begin() + kFreeEnd, Rgb{});
    std::fill(targetPalette_.begin() + kTarrockLowFirst, targetPalette_.begin() + kTarrockLowEnd, Rgb{});
    nextFreeSlot_ = kTarrockFreeFirst;
  }
}

void CPaletteMatcher::FillFreeSlots() {
  if (rules_.fillClearsSlots) ClearFreeSlots();
  // Order decides who gets a place when slots run out: source entries 196-254 go first, then
  // 1-195. Entries 0 and 255 are never offered.
  for (int i = 196; i <= 254; ++i) AddTargetColour(sourcePalette_[i], targetKind_);
  for (int i = 1; i <= 195; ++i) AddTargetColour(sourcePalette_[i], targetKind_);
}

// Leaves indexMap_ alone, so callers that add colours directly must run BuildMap for the map to
// use them. A near-black colour takes no slot while a cleared entry remains, since HasTargetColour
// finds that entry equal.
bool CPaletteMatcher::AddTargetColour(Rgb colour, PaletteKind kind) {
  if (kind == PaletteKind::Belvane) {
    if (nextFreeSlot_ >= kFreeEnd) return false;
    if (HasTargetColour(colour, 16)) return false;
  } else {
    // Wraps from the end of the upper run to the lower one; reaching 24 there means both runs are
    // used up.
    if (nextFreeSlot_ == kFreeEnd) nextFreeSlot_ = kTarrockLowFirst;
    if (nextFreeSlot_ == kTarrockLowEnd || nextFreeSlot_ >= kNoSlot) return false;
    if (HasTargetColour(colour, 0)) return false;
  }
  targetPalette_[nextFreeSlot_++] = colour;
  // The new entry may be nearer to some colours than their cached answers.
  TargetChanged();
  return true;
}

bool CPaletteMatcher::HasTargetColour(Rgb colour, int from) const {
  for (int i = std::max(from, 0); i < 256; ++i)
    if (SameColour5(targetPalette_[i], colour)) return true;
  return false;
}

bool CPaletteMatcher::AddTextureColours(Bytes mi4Image) {
  ByteCursor in(mi4Image, 8);
  std::uint32_t width = 0, height = 0, levels = 0;
  if (!in.U32(width) || !in.U32(height) || !in.U32(levels)) return false;
  // Two pixels share a byte and odd widths round up, so width 5 takes 3 bytes. Widening first
  // keeps the largest width from wrapping to 0.
  const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) + 1) / 2;
  // The first level's pixels follow the level table, and its 16 colours follow them.
  Bytes pixels, table;
  // Each level takes 12 bytes in the table, so with 3 levels the pixels start at 24 + 36 = 60.
  in.Seek(24 + 12ull * levels);
  if (!in.View(rowBytes * height, pixels) || !in.View(32, table)) return false;

  // Only the width's pixels of each row count; an odd width leaves a padding nibble per row.
  std::array<std::uint32_t, 16> counts{};
  for (std::uint64_t y = 0; y < height; ++y) {
    const std::uint8_t* row = pixels.data() + y * rowBytes;
    // Even columns are in the high nibble, odd ones in the low nibble.
    for (std::uint64_t x = 0; x < width; ++x) ++counts[(x & 1) ? row[x / 2] & 0x0F : row[x / 2] >> 4];
  }
  std::vector<int> values;
  for (int v = 0; v < 16; ++v)
    if (counts[v] > 0) values.push_back(v);
  // Stability makes equal counts keep the lower pixel value first, which settles both which eight
  // survive and the order they take slots in.
  std::stable_sort(values.begin(), values.end(), [&](int a, int b) { return counts[a] > counts[b]; });
  if (values.size() > 8) values.resize(8);
  // Colours already present or without a free slot are dropped silently; the result tells only
  // whether the image could be read.
  for (int v : values) AddTargetColour(Expand565(LoadU16(table.data() + 2 * v)), PaletteKind::Belvane);
  return true;
}

void CPaletteMatcher::BuildMap(bool fill) {
  // Before a source is set sourcePalette_ is all black, so under mapsWithoutSource every index
  // maps to 0.
  if (!sourceLoaded_ && !rules_.mapsWithoutSource) return;
  // The fill needs a source.
  if (sourceLoaded_ && fill) FillFreeSlots();
  for (int i = 0; i < 256; ++i) indexMap_[i] = NearestTarget(sourcePalette_[i]);
}

std::uint8_t CPaletteMatcher::MapColour(std::uint32_t value) const {
  // Small values are indices, larger ones 0xRRGGBB: 0x000080 is index 128, while 0x010000 is
  // searched as a colour. Blues with no red or green therefore cannot be passed as colours.
  if (value < 256) return MapIndex(value);
  return NearestTarget(static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                       static_cast<std::uint8_t>(value));
}

std::uint8_t CPaletteMatcher::NearestTarget(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
  // Has to precede the cache: (0,0,0) and (7,7,7) share key 0, but only exact black gets entry 0
  // by rule, and the other is searched.
  if (r == 0 && g == 0 && b == 0) return 0;
  std::atomic<std::uint16_t>& entry = nearest_->entries[((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)];
  std::uint16_t known = entry.load(std::memory_order_relaxed);
  if (known == 0) {
    const auto [from, to] = SearchRange(targetKind_);
    // Entry 255 is stored as 256, which is why the cache words are wider than a byte.
    known = static_cast<std::uint16_t>(NearestEntry(targetPalette_, {r, g, b}, from, to) + 1);
    entry.store(known, std::memory_order_relaxed);
  }
  return static_cast<std::uint8_t>(known - 1);
}

// Unlike NearestTarget there is no black rule: the caller's range is the whole contract, so the
// result always lies in [from, to).
std::uint8_t CPaletteMatcher::NearestInRange(std::uint8_t r, std::uint8_t g, std::uint8_t b, int from, int to) const {
  from = std::clamp(from, 0, 255);
  to = std::clamp(to, 0, 256);
  // An empty range has nothing to compare and gives its clamped start: 50 to 50 returns 50.
  if (from >= to) return static_cast<std::uint8_t>(from);
  // Goes round the cache, whose answers belong to the layout's whole search range.
  return NearestEntry(targetPalette_, {r, g, b}, from, to);
}

// Replaces the whole map, with black also kept inside the range; the next BuildMap overwrites it.
void CPaletteMatcher::MapToRange(int from, int to) {
  for (int i = 0; i < 256; ++i) {
    const Rgb c = sourcePalette_[i];
    indexMap_[i] = NearestInRange(c.r, c.g, c.b, from, to);
  }
}

void CPaletteMatcher::CountSourceColour(std::uint32_t sourceIndex) {
  const Rgb c = sourcePalette_[sourceIndex & 0xFF];
  // The key packs five bits per component: (255, 128, 8) gives 31 << 10 | 16 << 5 | 1 = 32257.
  ++colourHistogram_[((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3)];
}

void CPaletteMatcher::CountPixels(const std::array<std::uint32_t, 256>& sourceCounts,
                                  const std::array<std::uint8_t, 256>& targetOf) {
  for (std::size_t i = 0; i < 256; ++i) {
    if (sourceCounts[i] == 0) continue;
    if (rules_.ranksTargetIndices) {
      // Source indices sharing a target add up: 10 and 5 pixels that both map to 40 count 15
      // there.
      indexUsage_[targetOf[i]] += sourceCounts[i];
      continue;
    }
    const Rgb c = sourcePalette_[i];
    colourHistogram_[((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3)] += sourceCounts[i];
  }
}

void CPaletteMatcher::BuildSixteen() {
  if (rules_.ranksTargetIndices)
    RankTargetIndices();
  else
    RankSourceColours();
  // Runs after the ranking because it looks up the palette just built. It is a snapshot, so a
  // later change of the target palette needs another BuildSixteen.
  for (int j = 0; j < 256; ++j) sixteenIndex_[j] = NearestSixteen(targetPalette_[j]);
}

// The 15 most counted 15-bit colours, equal counts in increasing colour order.
void CPaletteMatcher::RankSourceColours() {
  std::vector<std::uint32_t> ranked;
  for (std::uint32_t c = 0; c < kHistogramSize; ++c)
    if (colourHistogram_[c] > 0) ranked.push_back(c);
  // Fifteen at most, since entry 0 is never given a ranked colour. With fewer, the remaining
  // entries keep what they held.
  const std::size_t taken = std::min<std::size_t>(ranked.size(), 15);
  std::partial_sort(ranked.begin(), ranked.begin() + taken, ranked.end(), [&](std::uint32_t a, std::uint32_t b) {
    return colourHistogram_[a] != colourHistogram_[b] ? colourHistogram_[a] > colourHistogram_[b] : a < b;
  });
  for (std::size_t k = 0; k < taken; ++k) {
    const std::uint32_t c = ranked[k];
    sixteenPalette_[k + 1] = {Widen5((c >> 10) & 0x1F), Widen5((c >> 5) & 0x1F), Widen5(c & 0x1F)};
  }
}

// The target colours of the most used indices, unchanged, passing over near-black ones.
void CPaletteMatcher::RankTargetIndices() {
  std::vector<int> ranked;
  for (int i = 0; i < 256; ++i)
    if (indexUsage_[i] > 0) ranked.push_back(i);
  std::stable_sort(ranked.begin(), ranked.end(), [&](int a, int b) { return indexUsage_[a] > indexUsage_[b]; });
  int next = 1;
  for (int i : ranked) {
    if (next > 15) break;
    const Rgb c = targetPalette_[i];
    // Skipped colours use up no entry: (8, 8, 8) is passed over and the next index takes its
    // place, while (9, 0, 0) is kept.
    if (c.r <= 8 && c.g <= 8 && c.b <= 8) continue;
    sixteenPalette_[next++] = c;
  }
}

std::uint8_t CPaletteMatcher::NearestSixteen(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
  const Rgb c{r, g, b};
  if (rules_.blackKeepsZero && IsBlack(c)) return 0;
  // The search starts at 1, so index 0 comes only from the black rule above. On equal distances
  // the lower index wins.
  int best = 1;
  std::uint32_t bestDistance = Distance8(c, sixteenPalette_[1]);
  for (int k = 2; k < 16; ++k) {
    const std::uint32_t d = Distance8(c, sixteenPalette_[k]);
    if (d < bestDistance) {
      best = k;
      bestDistance = d;
    }
  }
  return static_cast<std::uint8_t>(best);
}

std::uint16_t CPaletteMatcher::SixteenColour(int k) const {
  const Rgb c = sixteenPalette_[k & 15];
  // Packs to 5-6-5 by dropping low bits, so (255, 0, 0) becomes 0xF800, which Expand565 turns back
  // into the same colour.
  return static_cast<std::uint16_t>(((c.r & 0xF8) << 8) | ((c.g & 0xFC) << 3) | (c.b >> 3));
}

std::unique_ptr<CPaletteMatcher> CPaletteMatcherPool::Take() {
  {
    // The lock covers just the list; its scope ends before the copy below, so workers can copy the
    // original at the same time.
    std::lock_guard<std::mutex> guard(lock_);
    if (!free_.empty()) {
      std::unique_ptr<CPaletteMatcher> matcher = std::move(free_.back());
      free_.pop_back();
      return matcher;
    }
  }
  return std::make_unique<CPaletteMatcher>(original_);
}

void CPaletteMatcherPool::Give(std::unique_ptr<CPaletteMatcher> matcher) {
  std::lock_guard<std::mutex> guard(lock_);
  free_.push_back(std::move(matcher));
}

}  // namespace tc
