/*
 * Writes integers, floating-point values, byte blocks and wide text to a byte buffer, highest byte
 * first. The bytes go through push(), and settle() then turns the buffer's failed flag into a
 * status code. A negative status makes a write do nothing, so a caller can make several writes in
 * a row and test once at the end.
 */
#include "qxstreams/tByteStreamWriter.h"

#include <cstring>

#include "qxrt/codes.h"

namespace qxdmmPAL {

namespace {

uint32_t utf16Units(uint32_t c) { return c <= 0xFFFF ? 1 : 2; }

// Values above this cannot be written as UTF-16; the conversion stops there.
constexpr uint32_t kLastCodePoint = 0x10FFFF;

}  // namespace

tByteStreamWriter::~tByteStreamWriter() = default;

void tByteStreamWriter::settle(int32_t& status) const noexcept {
  // A negative code already present is kept, so the first error is the one reported.
  if (_buffer->failed && status >= 0) status = qxrt::kStatus2MemoryFull;
}

void tByteStreamWriter::writeBigEndian(uint64_t value, int width, int32_t& status) noexcept {
  if (status < 0) return;
  for (int shift = (width - 1) * 8; shift >= 0 && !_buffer->failed; shift -= 8) {
    _buffer->push(static_cast<uint8_t>(value >> shift));
  }
  settle(status);
}

void tByteStreamWriter::writeBlock(const void* bytes, uint32_t length, int32_t& status) {
  if (status < 0) return;
  // The length goes ahead of the bytes, even when it is 0.
  writeBigEndian(length, 4, status);
  const auto* p = static_cast<const uint8_t*>(bytes);
  for (uint32_t i = 0; i < length && !_buffer->failed; ++i) _buffer->push(p[i]);
  settle(status);
}

void tByteStreamWriter::writeWideString(const wchar_t* text, size_t length, int32_t& status) {
  if (status < 0) return;
  if (text == nullptr) length = 0;
  // First pass: how many characters convert and into how many units.
  size_t characters = 0;
  uint64_t units = 0;
  for (; characters < length; ++characters) {
    uint32_t c = static_cast<uint32_t>(text[characters]);
    // Stops before a character that cannot be converted or would overflow the 32-bit count, so the
    // count written first matches the units that follow.
    if (c > kLastCodePoint || units + utf16Units(c) > UINT32_MAX) break;
    units += utf16Units(c);
  }
  writeBigEndian(units, 4, status);
  for (size_t i = 0; i < characters && status >= 0; ++i) {
    uint32_t c = static_cast<uint32_t>(text[i]);
    if (c <= 0xFFFF) {
      writeBigEndian(c, 2, status);
      continue;
    }
    // Splits the character into a surrogate pair: 0x1F600 becomes 0xF600 here, then 0xD83D and
    // 0xDE00.
    c -= 0x10000;
    writeBigEndian(0xD800 + (c >> 10), 2, status);
    writeBigEndian(0xDC00 + (c & 0x3FF), 2, status);
  }
}

void tByteStreamWriter::writeI8(int8_t value, int32_t& status) {
  writeBigEndian(static_cast<uint8_t>(value), 1, status);
}
void tByteStreamWriter::writeU8(uint8_t value, int32_t& status) { writeBigEndian(value, 1, status); }
void tByteStreamWriter::writeI16(int16_t value, int32_t& status) {
  writeBigEndian(static_cast<uint16_t>(value), 2, status);
}
void tByteStreamWriter::writeU16(uint16_t value, int32_t& status) { writeBigEndian(value, 2, status); }
void tByteStreamWriter::writeI32(int32_t value, int32_t& status) {
  writeBigEndian(static_cast<uint32_t>(value), 4, status);
}
void tByteStreamWriter::writeU32(uint32_t value, int32_t& status) { writeBigEndian(value, 4, status); }
void tByteStreamWriter::writeI64(int64_t value, int32_t& status) {
  writeBigEndian(static_cast<uint64_t>(value), 8, status);
}
void tByteStreamWriter::writeU64(uint64_t value, int32_t& status) { writeBigEndian(value, 8, status); }

void tByteStreamWriter::writeF32(float value, int32_t& status) {
  uint32_t bits;
  // Copies the bits instead of converting the number: 1.0 is written as 3F 80 00 00.
  std::memcpy(&bits, &value, sizeof bits);
  writeBigEndian(bits, 4, status);
}

void tByteStreamWriter::writeF64(double value, int32_t& status) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  writeBigEndian(bits, 8, status);
}

}  // namespace qxdmmPAL
