// Forward object translation: a T2 object, read and prepared by CObjectFile, written as a file in
// the BLV2 object layout (an object already in the BLV2 layout is rewritten, object_rewrite.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "formats/object_file.h"
#include "formats/object_output.h"

namespace tc {

inline constexpr std::size_t kMarkerSize = 28;
inline constexpr std::size_t kPlaceholderBlockSize = 64;
// Horizon objects are scaled down by powers of ten until their largest x is at most this.
inline constexpr std::int32_t kHorizonLimit = 100000;

// Writes the object as the file of that name (in the target track folder); a T2 object with
// external objects first makes one file per external object beside it, named by its number. An
// object without records (no root) has nothing to write and is skipped: no file is made. Returns
// the output of the file made last, whose result holds every file made, in order.
CObjectOutput WriteTranslated(const CObjectFile& object, const std::string& name,
                              const ObjectWriteOptions& options = {});
// True when WriteTranslated makes a file of its name for this object.
bool HasObjectToWrite(const CObjectFile& object);

// The steps of the translation, public for their tests.
void TranslateRecord(CObjectOutput& out, const CObjectNode& node);
void WriteSections(CObjectOutput& out);
void WriteSplit(CObjectOutput& out, const std::string& name);
// What a horizon's coordinates are divided by: the power of ten that brings its largest x to at
// most kHorizonLimit.
std::int32_t HorizonDivisor(const CObjectFile& object);
void MarkReachable(CObjectOutput& out, const CObjectNode& start);

// The BLV2 texture flags of a textured polygon's mode.
std::uint32_t TextureFlags(std::int32_t mode);
// The 28 marker bytes as they are written, and the 64-byte placeholder block.
std::array<std::uint8_t, kMarkerSize> MarkerBytes();
std::array<std::uint8_t, kPlaceholderBlockSize> PlaceholderBlock();

}  // namespace tc
