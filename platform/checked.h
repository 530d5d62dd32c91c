// Checked size arithmetic for values read from files. A width, height, count or offset from a
// file can be anything up to its field's maximum, and an unsigned product or sum of such values
// wraps silently (no sanitizer sees it), which turns a size check into a pass and a loop into a
// read past the end. Every size computed from file values goes through these: nothing on overflow.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>

namespace tc {

// a * b as a std::size_t, or nothing when a value is negative or the product does not fit.
template <std::integral A, std::integral B>
constexpr std::optional<std::size_t> CheckedMul(A a, B b) {
  if constexpr (std::is_signed_v<A>)
    if (a < 0) return std::nullopt;
  if constexpr (std::is_signed_v<B>)
    if (b < 0) return std::nullopt;
  std::size_t out = 0;
  if (__builtin_mul_overflow(static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(b), &out)) return std::nullopt;
  return out;
}

// a + b as a std::size_t, or nothing when a value is negative or the sum does not fit.
template <std::integral A, std::integral B>
constexpr std::optional<std::size_t> CheckedAdd(A a, B b) {
  if constexpr (std::is_signed_v<A>)
    if (a < 0) return std::nullopt;
  if constexpr (std::is_signed_v<B>)
    if (b < 0) return std::nullopt;
  std::size_t out = 0;
  if (__builtin_add_overflow(static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(b), &out)) return std::nullopt;
  return out;
}

// The optional forms, so a chain of steps stays one expression: nothing in, nothing out.
template <std::integral B>
constexpr std::optional<std::size_t> CheckedMul(std::optional<std::size_t> a, B b) {
  return a ? CheckedMul(*a, b) : std::nullopt;
}
template <std::integral B>
constexpr std::optional<std::size_t> CheckedAdd(std::optional<std::size_t> a, B b) {
  return a ? CheckedAdd(*a, b) : std::nullopt;
}

}  // namespace tc

namespace tc {

// The cap on one output file built from one source member: 64 times the member plus 1 MiB. Every
// writer reads only the bytes its member holds (the checks above), so a member's outputs grow
// with it; the cap bounds by how much, so a small hostile member cannot fill the disk or the
// memory. The margin keeps tiny members whose outputs have a fixed least size (a default picture
// frame, a sprite's 256 x 256 image) well inside it; no real track's output comes near 64 times.
inline constexpr std::size_t kOutputCapFactor = 64;
inline constexpr std::size_t kOutputCapMargin = std::size_t{1} << 20;

constexpr std::size_t OutputCapFor(std::size_t memberSize) {
  const auto cap = CheckedAdd(CheckedMul(memberSize, kOutputCapFactor), kOutputCapMargin);
  return cap ? *cap : static_cast<std::size_t>(-1);
}

constexpr bool WithinOutputCap(std::size_t outputSize, std::size_t memberSize) {
  return outputSize <= OutputCapFor(memberSize);
}

}  // namespace tc
