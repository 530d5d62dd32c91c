// Bytes for a large image that is filled in place as soon as it is allocated (the source archive
// read whole). Unlike a ByteBuffer they are not zero-filled first, and where the system has them a
// large buffer lies on huge pages, so filling it takes a few page faults instead of one per 4 KiB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <utility>

#include "platform/bytes.h"

namespace tc {

// The system's memory for a CLargeBuffer of `bytes` bytes (platform/large_buffer_*.cpp); nullptr
// when there is none. FreeLarge takes the same count back.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* memory, std::size_t bytes);

class CLargeBuffer {
 public:
  CLargeBuffer() = default;
  // `size` bytes of undefined value; std::bad_alloc when the memory is not there.
  explicit CLargeBuffer(std::size_t size)
      : data_(static_cast<std::uint8_t*>(AllocateLarge(size))), size_(size), capacity_(size) {
    if (!data_) throw std::bad_alloc();
  }
  // A buffer holding a copy of the bytes.
  static CLargeBuffer CopyOf(Bytes bytes) {
    CLargeBuffer copy(bytes.size());
    if (!bytes.empty()) std::memcpy(copy.data(), bytes.data(), bytes.size());
    return copy;
  }
  ~CLargeBuffer() { Release(); }
  CLargeBuffer(CLargeBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  CLargeBuffer& operator=(CLargeBuffer&& other) noexcept {
    if (this != &other) {
      Release();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
  }
  CLargeBuffer(const CLargeBuffer&) = delete;
  CLargeBuffer& operator=(const CLargeBuffer&) = delete;

  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Bytes View() const { return Bytes(data_, size_); }
  std::span<std::uint8_t> Span() { return std::span<std::uint8_t>(data_, size_); }
  // Keeps only the first `size` bytes (a read that came out short); the memory stays until Release.
  void Shrink(std::size_t size) {
    if (size < size_) size_ = size;
  }
  // Gives the memory back to the system; the buffer is empty afterwards.
  void Release() {
    if (data_) FreeLarge(data_, capacity_);
    data_ = nullptr;
    size_ = capacity_ = 0;
  }

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;  // what AllocateLarge was asked for
};

}  // namespace tc
