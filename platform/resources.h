// Embedded resources: the bytes of a FILEDATA resource by number, from the table each program links.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/bytes.h"

namespace tc {

struct EmbeddedFile {
  std::uint32_t id;
  const std::uint8_t* data;
  std::size_t size;
};

class ResourceTable {
 public:
  constexpr ResourceTable() = default;
  constexpr explicit ResourceTable(std::span<const EmbeddedFile> files) : files_(files) {}
  // The resource with the numeric name id (its low 16 bits), or nothing.
  std::optional<Bytes> Find(std::uint32_t id) const {
    for (const auto& f : files_)
      if (f.id == (id & 0xFFFF)) return Bytes(f.data, f.size);
    return std::nullopt;
  }
  std::span<const EmbeddedFile> Files() const { return files_; }

 private:
  std::span<const EmbeddedFile> files_;
};

}  // namespace tc
