/*
 * Serializes values into and out of the parameter blocks that control calls carry. The typed
 * readers and writers of the delegating base turn each value into little-endian bytes and pass
 * them to readBytes and writeBytes, which the fixed-size block serves from a buffer of constant
 * size and the growable block from one that it reallocates. Each block moves its read and write
 * ends separately, so fields must be read in the order they were written. Failures go into the
 * status passed along, and a status that is already fatal turns later reads and writes into
 * no-ops, so a caller can chain many fields and check once at the end.
 */
#include <cstring>

#include "qxmrl/codes.h"
#include "qxmrl/controlParameterBlock.h"
#include "qxpalu/memory.h"
#include "state.h"

namespace nQXMRL100 {

namespace {

constexpr char kFile[] = "tControlParameterBlock";

// Reads `length` of the `size` readable bytes from the read position on;
// reading past them zero-fills the destination and fails.
void readWritten(const uint8_t* data, uint32_t size, uint32_t& readPosition, void* bytes, uint32_t length,
                 nQXMDBG100::tStatus2& status) {
  // A fatal status leaves the destination untouched, unlike an over-read, which zeroes it; callers
  // must initialize what they pass.
  if (status.isFatal() || length == 0) return;
  // The subtraction cannot wrap, because readPosition only advances after this check and so never
  // passes size. At position 6 of 8, a length of 4 exceeds the remaining 2 and fails, whereas
  // adding position and length could overflow for huge lengths.
  if (bytes == nullptr || length > size - readPosition) {
    if (bytes != nullptr) std::memset(bytes, 0, length);
    qxmrl::setError(status, kBlockOverRead, kFile, __LINE__);
    return;
  }
  std::memcpy(bytes, data + readPosition, length);
  readPosition += length;
}

}  // namespace

// Since this is noexcept, a null result makes the new expression yield null without running the
// constructor, so callers must check for it.
void* iControlParameterBlock::operator new(size_t size) noexcept { return _memNewUsingCRT(size, 0, nullptr); }
void iControlParameterBlock::operator delete(void* p) noexcept { _memDelete(p); }
iControlParameterBlock::~iControlParameterBlock() = default;
tDelegatingControlParameterBlock::~tDelegatingControlParameterBlock() = default;

// Shifting instead of copying memory keeps the byte order independent of the host: 0x1234 with
// width 2 becomes 34 12. The width must not exceed 8, the size of the local buffer.
void tDelegatingControlParameterBlock::writeLittleEndian(uint64_t value, int width, nQXMDBG100::tStatus2& status) {
  uint8_t bytes[8];
  for (int i = 0; i < width; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  writeBytes(bytes, static_cast<uint32_t>(width), status);
}

uint64_t tDelegatingControlParameterBlock::readLittleEndian(int width, nQXMDBG100::tStatus2& status) {
  // Zeroed so that a read skipped on a fatal status yields 0 rather than stack garbage.
  uint8_t bytes[8] = {};
  readBytes(bytes, static_cast<uint32_t>(width), status);
  uint64_t value = 0;
  // Starts at the most significant byte, which is stored last: 34 12 gives 0x12, then 0x1234.
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

void tDelegatingControlParameterBlock::writeU8(uint8_t value, nQXMDBG100::tStatus2& status) {
  writeLittleEndian(value, 1, status);
}
void tDelegatingControlParameterBlock::writeU16(uint16_t value, nQXMDBG100::tStatus2& status) {
  writeLittleEndian(value, 2, status);
}
void tDelegatingControlParameterBlock::writeI32(int32_t value, nQXMDBG100::tStatus2& status) {
  writeLittleEndian(static_cast<uint32_t>(value), 4, status);
}
void tDelegatingControlParameterBlock::writeU32(uint32_t value, nQXMDBG100::tStatus2& status) {
  writeLittleEndian(value, 4, status);
}
void tDelegatingControlParameterBlock::writeU64(uint64_t value, nQXMDBG100::tStatus2& status) {
  writeLittleEndian(value, 8, status);
}
void tDelegatingControlParameterBlock::writeF64(double value, nQXMDBG100::tStatus2& status) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  writeLittleEndian(bits, 8, status);
}

// Writes a U32 byte count and then the characters without a terminator, so "ab" becomes 02 00 00
// 00 61 62. Null is written like an empty text, as a zero count alone.
void tDelegatingControlParameterBlock::writeText(const char* text, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  size_t length = text != nullptr ? std::strlen(text) : 0;
  // Keeps the total, including the 4 count bytes, within 32 bits.
  if (length > UINT32_MAX - 4) {
    qxmrl::setError(status, kBlockOverflow, kFile, __LINE__);
    return;
  }
  // One write, so a text that does not fit leaves nothing behind.
  uint32_t total = static_cast<uint32_t>(length) + 4;
  uint8_t small[64];
  // Texts of up to 60 characters fit the stack buffer with their count and need no allocation.
  uint8_t* bytes = total <= sizeof small ? small : static_cast<uint8_t*>(_memNewUsingCRT(total, 0, nullptr));
  if (bytes == nullptr) {
    qxmrl::setError(status, kMemoryFull, kFile, __LINE__);
    return;
  }
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(length >> (8 * i));
  if (length != 0) std::memcpy(bytes + 4, text, length);
  writeBytes(bytes, total, status);
  if (bytes != small) _memDelete(bytes);
}

uint8_t tDelegatingControlParameterBlock::readU8(nQXMDBG100::tStatus2& status) {
  return static_cast<uint8_t>(readLittleEndian(1, status));
}
uint16_t tDelegatingControlParameterBlock::readU16(nQXMDBG100::tStatus2& status) {
  return static_cast<uint16_t>(readLittleEndian(2, status));
}
int32_t tDelegatingControlParameterBlock::readI32(nQXMDBG100::tStatus2& status) {
  return static_cast<int32_t>(readLittleEndian(4, status));
}
uint32_t tDelegatingControlParameterBlock::readU32(nQXMDBG100::tStatus2& status) {
  return static_cast<uint32_t>(readLittleEndian(4, status));
}
uint64_t tDelegatingControlParameterBlock::readU64(nQXMDBG100::tStatus2& status) { return readLittleEndian(8, status); }
double tDelegatingControlParameterBlock::readF64(nQXMDBG100::tStatus2& status) {
  uint64_t bits = readLittleEndian(8, status);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Replaces the text only once all its bytes have been read; a failed read leaves the old value.
// The count is consumed even when the characters then fail to read.
void tDelegatingControlParameterBlock::readText(nQXORB100::tString& text, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  uint32_t length = readU32(status);
  if (status.isFatal()) return;
  if (length == 0) {
    text.clear();
    return;
  }
  // A count no block could back is refused before anything is allocated for it.
  if (length > getSize()) {
    qxmrl::setError(status, kBlockOverRead, kFile, __LINE__);
    return;
  }
  auto* bytes = static_cast<char*>(_memNewUsingCRT(length, 0, nullptr));
  if (bytes == nullptr) {
    qxmrl::setError(status, kMemoryFull, kFile, __LINE__);
    return;
  }
  // The size check above ignores what was already consumed; this read does the exact check against
  // the remaining bytes.
  readBytes(bytes, length, status);
  if (status.isNotFatal() && !text.assign(bytes, length)) qxmrl::setError(status, kMemoryFull, kFile, __LINE__);
  _memDelete(bytes);
}

// On a fatal status or a failed allocation the size stays 0, so any later non-empty access is
// refused instead of touching memory.
tFixedSizeControlParameterBlock::tFixedSizeControlParameterBlock(uint32_t size, nQXMDBG100::tStatus2& status) noexcept
    : _data(_inline), _size(0), _owned(false) {
  if (status.isFatal()) return;
  if (size <= kInlineSize) {
    _size = size;
    return;
  }
  void* bytes = _memNewUsingCRT(size, 0, nullptr);
  if (bytes == nullptr) {
    qxmrl::setError(status, kMemoryFull, kFile, __LINE__);
    return;
  }
  // The whole block is readable whether or not it was written, so the heap bytes need defined
  // contents.
  std::memset(bytes, 0, size);
  _data = static_cast<uint8_t*>(bytes);
  _size = size;
  _owned = true;
}

// Borrows the caller's buffer, which must outlive the block and is not freed by it. A null buffer
// gives an empty block.
tFixedSizeControlParameterBlock::tFixedSizeControlParameterBlock(void* buffer, uint32_t size) noexcept
    : _data(static_cast<uint8_t*>(buffer)), _size(buffer != nullptr ? size : 0), _owned(false) {
  if (buffer == nullptr) _data = _inline;
}

tFixedSizeControlParameterBlock::~tFixedSizeControlParameterBlock() {
  if (_owned) _memDelete(_data);
}

void tFixedSizeControlParameterBlock::writeBytes(const void* bytes, uint32_t length, nQXMDBG100::tStatus2& status) {
  if (status.isFatal() || length == 0) return;
  // All or nothing: a write that does not fit stores no part and leaves the position where it was.
  if (bytes == nullptr || length > _size - _writePosition) {
    qxmrl::setError(status, kBlockOverflow, kFile, __LINE__);
    return;
  }
  std::memcpy(_data + _writePosition, bytes, length);
  _writePosition += length;
}

void tFixedSizeControlParameterBlock::readBytes(void* bytes, uint32_t length, nQXMDBG100::tStatus2& status) {
  readWritten(_data, _size, _readPosition, bytes, length, status);
}

// Resets only the positions; the contents and size stay, so a filled block can be read or
// overwritten from the start.
void tFixedSizeControlParameterBlock::rewind() noexcept {
  _writePosition = 0;
  _readPosition = 0;
}

tGrowableControlParameterBlock::tGrowableControlParameterBlock(uint32_t initialCapacity,
                                                               nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal() || initialCapacity == 0) return;
  _data = static_cast<uint8_t*>(_memNewUsingCRT(initialCapacity, 0, nullptr));
  if (_data == nullptr) {
    qxmrl::setError(status, kMemoryFull, kFile, __LINE__);
    return;
  }
  _capacity = initialCapacity;
}

tGrowableControlParameterBlock::~tGrowableControlParameterBlock() { _memDelete(_data); }

void tGrowableControlParameterBlock::writeBytes(const void* bytes, uint32_t length, nQXMDBG100::tStatus2& status) {
  if (status.isFatal() || length == 0) return;
  // Rules out wraparound in the sum below.
  if (bytes == nullptr || length > UINT32_MAX - _size) {
    qxmrl::setError(status, kBlockOverflow, kFile, __LINE__);
    return;
  }
  uint32_t need = _size + length;
  if (need > _capacity) {
    // Doubling keeps repeated small appends cheap, and 64-bit arithmetic keeps it from wrapping.
    // With capacity 16 and 40 bytes needed, 32 is too small and 40 is taken.
    uint64_t grown = _capacity < 16 ? 16 : static_cast<uint64_t>(_capacity) * 2;
    if (grown < need) grown = need;
    if (grown > UINT32_MAX) grown = UINT32_MAX;
    auto* p = static_cast<uint8_t*>(_memNewUsingCRT(static_cast<size_t>(grown), 0, nullptr));
    if (p == nullptr) {
      qxmrl::setError(status, kMemoryFull, kFile, __LINE__);
      return;
    }
    // The old buffer is released only after the new one exists, so a failed allocation leaves the
    // earlier contents intact.
    if (_size != 0) std::memcpy(p, _data, _size);
    _memDelete(_data);
    _data = p;
    _capacity = static_cast<uint32_t>(grown);
  }
  std::memcpy(_data + _size, bytes, length);
  _size = need;
}

void tGrowableControlParameterBlock::readBytes(void* bytes, uint32_t length, nQXMDBG100::tStatus2& status) {
  readWritten(_data, _size, _readPosition, bytes, length, status);
}

// Discards the contents, since the size here counts the bytes written, but keeps the capacity for
// reuse.
void tGrowableControlParameterBlock::rewind() noexcept {
  _size = 0;
  _readPosition = 0;
}

}  // namespace nQXMRL100
