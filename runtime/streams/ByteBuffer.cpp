/*
 * Keeps a growing byte array for its callers; a growth that fails sets failed, which nothing here
 * clears, and leaves the bytes already held in place.
 */
#include "qxrt/ByteBuffer.h"

#include <cstring>

#include "qxrt/memory.h"

namespace qxrt {

ByteBuffer::~ByteBuffer() { memFree(begin); }

bool ByteBuffer::reserve(size_t n) noexcept {
  if (n <= capacity()) return true;
  auto* p = static_cast<uint8_t*>(memAllocate(n));
  if (p == nullptr) {
    failed = true;
    return false;
  }
  size_t used = size();
  if (used != 0) std::memcpy(p, begin, used);
  memFree(begin);
  begin = p;
  end = p + used;
  capacityEnd = p + n;
  return true;
}

void ByteBuffer::push(uint8_t byte) noexcept {
  if (end == capacityEnd) {
    size_t used = size();
    if (used > SIZE_MAX / 2) {
      failed = true;
      return;
    }
    if (!reserve(used == 0 ? 1 : used * 2)) return;
  }
  *end++ = byte;
}

void ByteBuffer::insertFill(size_t n, uint8_t fill) noexcept {
  if (n == 0) return;
  size_t used = size();
  if (n > capacity() - used) {
    // Grows by the larger amount: 6 bytes used and 5 to add reserve 12, and so do 2 used and 10 to
    // add.
    size_t growth = used > n ? used : n;
    if (growth > SIZE_MAX - used) {
      failed = true;
      return;
    }
    if (!reserve(used + growth)) return;
  }
  std::memset(end, fill, n);
  end += n;
}

}  // namespace qxrt
