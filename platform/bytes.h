// Little-endian reading and writing over byte buffers. Every reader is handed the bytes and their
// length and never reads past them: the checked getters report false instead of reading outside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tc {

using Bytes = std::span<const std::uint8_t>;
using ByteBuffer = std::vector<std::uint8_t>;

// True when [offset, offset + count) lies inside a buffer of `size` bytes (no overflow).
constexpr bool InRange(std::size_t size, std::size_t offset, std::size_t count) {
  return offset <= size && count <= size - offset;
}

// Unchecked little-endian loads; callers check the range first (see InRange or ByteCursor).
inline std::uint16_t LoadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t LoadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int32_t LoadI32(const std::uint8_t* p) { return static_cast<std::int32_t>(LoadU32(p)); }
inline std::int16_t LoadI16(const std::uint8_t* p) { return static_cast<std::int16_t>(LoadU16(p)); }

inline void StoreU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void StoreU32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

// Checked getters: false (and the output untouched) when the value does not lie inside the bytes.
inline bool GetU8(Bytes b, std::size_t off, std::uint8_t& v) {
  if (!InRange(b.size(), off, 1)) return false;
  v = b[off];
  return true;
}
inline bool GetU16(Bytes b, std::size_t off, std::uint16_t& v) {
  if (!InRange(b.size(), off, 2)) return false;
  v = LoadU16(b.data() + off);
  return true;
}
inline bool GetU32(Bytes b, std::size_t off, std::uint32_t& v) {
  if (!InRange(b.size(), off, 4)) return false;
  v = LoadU32(b.data() + off);
  return true;
}
inline bool GetI32(Bytes b, std::size_t off, std::int32_t& v) {
  if (!InRange(b.size(), off, 4)) return false;
  v = LoadI32(b.data() + off);
  return true;
}

// Value or fallback, for fields whose absence has a natural default.
inline std::uint32_t U32Or(Bytes b, std::size_t off, std::uint32_t fallback = 0) {
  std::uint32_t v = fallback;
  GetU32(b, off, v);
  return v;
}
inline std::int32_t I32Or(Bytes b, std::size_t off, std::int32_t fallback = 0) {
  std::int32_t v = fallback;
  GetI32(b, off, v);
  return v;
}

// True when the bytes at `off` equal `tag` (four-character codes are compared as stored bytes).
inline bool HasBytesAt(Bytes b, std::size_t off, std::string_view tag) {
  return InRange(b.size(), off, tag.size()) && std::memcmp(b.data() + off, tag.data(), tag.size()) == 0;
}

// A bounded cursor: reads advance the position; a read past the end fails and sets `failed`.
class ByteCursor {
 public:
  explicit ByteCursor(Bytes bytes, std::size_t pos = 0) : bytes_(bytes), pos_(pos) {}

  std::size_t Pos() const { return pos_; }
  std::size_t Size() const { return bytes_.size(); }
  std::size_t Left() const { return pos_ <= bytes_.size() ? bytes_.size() - pos_ : 0; }
  bool Failed() const { return failed_; }
  void Seek(std::size_t pos) { pos_ = pos; }
  bool Skip(std::size_t n) {
    if (!InRange(bytes_.size(), pos_, n)) return Fail();
    pos_ += n;
    return true;
  }
  bool U8(std::uint8_t& v) { return Take(1) && (v = bytes_[pos_ - 1], true); }
  bool U16(std::uint16_t& v) { return Take(2) && (v = LoadU16(bytes_.data() + pos_ - 2), true); }
  bool U32(std::uint32_t& v) { return Take(4) && (v = LoadU32(bytes_.data() + pos_ - 4), true); }
  bool I32(std::int32_t& v) { return Take(4) && (v = LoadI32(bytes_.data() + pos_ - 4), true); }
  // A view of the next n bytes, advancing past them.
  bool View(std::size_t n, Bytes& out) {
    if (!Take(n)) return false;
    out = bytes_.subspan(pos_ - n, n);
    return true;
  }
  bool I16(std::int16_t& v) { return Take(2) && (v = LoadI16(bytes_.data() + pos_ - 2), true); }
  // A cursor of its own over the next n bytes (a record or a fixed-size field), advancing past
  // them; what it reads can never reach beyond them.
  bool Sub(std::size_t n, ByteCursor& out) {
    Bytes part;
    if (!View(n, part)) return false;
    out = ByteCursor(part);
    return true;
  }
  // Copies the next out.size() bytes (a fixed-size field or struct), advancing past them.
  bool Copy(std::span<std::uint8_t> out) {
    if (!Take(out.size())) return false;
    if (!out.empty()) std::memcpy(out.data(), bytes_.data() + pos_ - out.size(), out.size());
    return true;
  }
  // The bytes from the position to the end (empty when the position lies beyond it).
  Bytes Rest() const { return pos_ <= bytes_.size() ? bytes_.subspan(pos_) : Bytes{}; }

 private:
  bool Take(std::size_t n) {
    if (!InRange(bytes_.size(), pos_, n)) return Fail();
    pos_ += n;
    return true;
  }
  bool Fail() {
    failed_ = true;
    return false;
  }
  Bytes bytes_;
  std::size_t pos_;
  bool failed_ = false;
};

// Appending writers for output buffers built in memory.
inline void PutU8(ByteBuffer& out, std::uint8_t v) { out.push_back(v); }
inline void PutU16(ByteBuffer& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void PutU32(ByteBuffer& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void PutI32(ByteBuffer& out, std::int32_t v) { PutU32(out, static_cast<std::uint32_t>(v)); }
inline void PutBytes(ByteBuffer& out, Bytes b) { out.insert(out.end(), b.begin(), b.end()); }
inline void PutText(ByteBuffer& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }
// Overwrite a value already appended (for sizes known only at the end).
inline void SetU32(ByteBuffer& out, std::size_t off, std::uint32_t v) { StoreU32(out.data() + off, v); }

}  // namespace tc
