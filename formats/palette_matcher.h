// Palette matching: the source and target palettes, the 256-entry index map between them, and the
// 16-colour quantizer of the 4-bit textures. Kind 0 is the Belvane layout, kind 1 Tarrock 2's.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "formats/flavour.h"
#include "platform/bytes.h"

namespace tc {

enum class PaletteKind { Belvane = 0, Tarrock = 1 };

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

using Palette = std::array<Rgb, 256>;

// Colour expansions of 16-bit colours for comparison with palette colours.
Rgb Expand565(std::uint16_t v);
Rgb Expand555(std::uint16_t v);

class CPaletteMatcher {
 public:
  explicit CPaletteMatcher(Flavour flavour = Flavour::Forward);

  void ResetMap();
  void ClearStatistics();
  bool LoadSourcePalette(const std::string& path, PaletteKind kind);
  bool LoadTargetPalette(const std::string& path, PaletteKind kind, bool keepSlots);
  void SetSourcePalette(Bytes file, PaletteKind kind);
  void SetTargetPalette(Bytes file, PaletteKind kind, bool keepSlots);
  void StoreTargetPalette(const std::string& path) const;
  void AddTextureColours(Bytes mi4Image);
  void BuildMap(bool fill);

  std::uint8_t MapIndex(std::uint32_t index) const { return static_cast<std::uint8_t>(indexMap_[index & 0xFF]); }
  std::uint8_t MapColour(std::uint32_t value) const;
  std::uint8_t NearestTarget(std::uint8_t r, std::uint8_t g, std::uint8_t b) const;
  std::uint8_t NearestInRange(std::uint8_t r, std::uint8_t g, std::uint8_t b, int from, int to) const;
  void MapToRange(int from, int to);

  // Statistics of the texture being written: the forward program counts source colours, the
  // reverse program counts the target indices it writes.
  void CountSourceColour(std::uint32_t sourceIndex);
  void CountTargetIndex(std::uint8_t targetIndex);
  void BuildSixteen();
  std::uint8_t NearestSixteen(std::uint8_t r, std::uint8_t g, std::uint8_t b) const;
  std::uint16_t SixteenColour(int k) const;
  std::uint16_t SixteenIndex(std::uint8_t targetIndex) const { return sixteenIndex_[targetIndex]; }

  const Palette& SourcePalette() const { return sourcePalette_; }
  const Palette& TargetPalette() const { return targetPalette_; }
  Flavour flavour() const { return flavour_; }

 private:
  Flavour flavour_;
  std::array<std::uint32_t, 256> indexMap_{};
  Palette sourcePalette_{};
  Palette targetPalette_{};
  PaletteKind targetKind_ = PaletteKind::Belvane;
  bool sourceLoaded_ = false;
  bool targetLoaded_ = false;
  int nextFreeSlot_ = 256;
  std::array<std::uint16_t, 256> sixteenIndex_{};
  std::array<Rgb, 16> sixteenPalette_{};
};

}  // namespace tc
