// The two programs carry different versions of several shared modules (archive look-ups, texture
// writers, palette matcher, object reader). Each module is written once; every difference is a
// named choice on this flavour, so all of them can be listed by searching for it.
#pragma once

namespace tc {

enum class Flavour {
  Forward,  // t2toblv2: the reference versions
  Reverse,  // BLV2TOT2: the older versions
};

}  // namespace tc
