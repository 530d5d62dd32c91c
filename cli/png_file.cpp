/*
 * Turns an RGBA picture into PNG bytes in memory with stb_image_write, compiled here without its
 * own file functions, and saves them through WriteWholeFile. An empty buffer is how a failed
 * encoding reaches the writer.
 */
#include "cli/png_file.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "platform/file.h"

namespace tc::cli {

namespace {
void Append(void* context, void* data, int size) {
  auto* out = static_cast<ByteBuffer*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

ByteBuffer EncodePng(const RgbaImage& image) {
  ByteBuffer out;
  if (image.width <= 0 || image.height <= 0) return out;
  // Four bytes a pixel and rows without padding, hence a stride of width * 4. Partial output is
  // dropped on failure.
  if (!stbi_write_png_to_func(Append, &out, image.width, image.height, 4, image.rgba.data(), image.width * 4))
    out.clear();
  return out;
}

Status WritePng(const std::string& path, const RgbaImage& image) {
  const ByteBuffer png = EncodePng(image);
  if (png.empty()) return Status::CannotOpen("no pixels");
  return WriteWholeFile(path, png);
}

}  // namespace tc::cli
