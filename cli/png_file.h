// PNG encoding of a true-colour picture, for trackconv preview.
#pragma once

#include <string>

#include "formats/rgba_image.h"
#include "platform/bytes.h"
#include "platform/status.h"

namespace tc::cli {

// The PNG file of the picture in memory; empty when the picture has no pixels.
ByteBuffer EncodePng(const RgbaImage& image);
// CannotOpen when the picture has no pixels or the file cannot be created; Failed when it cannot
// be written whole.
Status WritePng(const std::string& path, const RgbaImage& image);

}  // namespace tc::cli
