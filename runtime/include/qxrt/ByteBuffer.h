#pragma once
// Growable byte array owned by the user of a tByteStreamWriter. Appending to a
// full buffer doubles it (1 byte first); a failed growth sets `failed`, drops
// the byte and changes nothing else.

#include <cstddef>
#include <cstdint>

namespace qxrt {

struct ByteBuffer {
  uint8_t* begin = nullptr;
  uint8_t* end = nullptr;
  bool failed = false;
  uint8_t* capacityEnd = nullptr;

  ByteBuffer() noexcept = default;
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;
  ~ByteBuffer();

  size_t size() const noexcept { return static_cast<size_t>(end - begin); }
  size_t capacity() const noexcept { return static_cast<size_t>(capacityEnd - begin); }
  bool reserve(size_t n) noexcept;
  void push(uint8_t byte) noexcept;
  // Grows by the larger of the size and n, then appends n copies of `fill`.
  void insertFill(size_t n, uint8_t fill) noexcept;
};

}  // namespace qxrt
