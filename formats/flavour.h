// The two programs carry different versions of several shared modules (archive look-ups, texture
// writers, palette matcher, object reader). Each module is written once and names its differences
// as the fields of one rules struct with a kForward and a kReverse instance (PaletteRules,
// TextureRules, SpriteRules); a flavour only picks the rules.
#pragma once

namespace tc {

enum class Flavour {
  Forward,  // t2toblv2: the reference versions
  Reverse,  // BLV2TOT2: the older versions
};

}  // namespace tc
