/*
 * Encodes values into a growing buffer and decodes them from a caller's bytes. Numbers and length
 * prefixes are written through writeBigEndian, which hands them to append; a block's content goes
 * to append directly. The reader takes numbers and lengths through readBigEndian, then copies text
 * from its current position. A negative status makes each call do nothing, while a warning lets it
 * go on. No type marks are stored, so values must be read in the order and widths they were
 * written.
 */
#include <cstring>

#include "qxorb/codes.h"
#include "qxorb/tMemoryStreams.h"
#include "qxpalu/memory.h"

namespace nQXORB100 {

namespace {

bool isHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

constexpr uint32_t kLastCodePoint = 0x10FFFF;

// Recorded only over 0, so an earlier warning or error stays.
void recordReadPastEnd(int32_t& status) {
  if (status == 0) status = kReadPastEnd;
}

void recordMemoryFull(int32_t& status) {
  if (status >= 0) status = kMemoryFull;
}

}  // namespace

iObjectWriter::~iObjectWriter() = default;
iObjectReader::~iObjectReader() = default;

tMemoryWriter::~tMemoryWriter() { _memDelete(_data); }

bool tMemoryWriter::append(const uint8_t* bytes, size_t length) noexcept {
  if (_failed) return false;
  // Subtracting on the right keeps the check itself from overflowing. It also bounds the total by
  // SIZE_MAX / 2, so the doubling below cannot wrap.
  if (length > SIZE_MAX / 2 - _size) {
    _failed = true;
    return false;
  }
  if (_size + length > _capacity) {
    // Capacity doubles from 64, unless one append needs more: at size 60 and capacity 64, another
    // 100 bytes need 160, which is above 128, so 160 is taken.
    size_t capacity = _capacity < 64 ? 64 : _capacity * 2;
    if (capacity < _size + length) capacity = _size + length;
    auto* p = static_cast<uint8_t*>(_memNewUsingCRT(capacity, 0, nullptr));
    if (p == nullptr) {
      _failed = true;
      return false;
    }
    if (_size != 0) std::memcpy(p, _data, _size);
    // The old buffer is freed only once its bytes are copied; a failed allocation returns earlier
    // and leaves the written data intact.
    _memDelete(_data);
    _data = p;
    _capacity = capacity;
  }
  if (length != 0) std::memcpy(_data + _size, bytes, length);
  _size += length;
  return true;
}

void tMemoryWriter::writeBigEndian(uint64_t value, int width, int32_t& status) noexcept {
  if (status < 0) return;
  uint8_t bytes[8];
  // The highest byte has the largest shift: 0x01020304 with width 4 is shifted by 24, 16, 8 and 0,
  // giving 01 02 03 04.
  for (int i = 0; i < width; ++i) bytes[i] = static_cast<uint8_t>(value >> ((width - 1 - i) * 8));
  if (!append(bytes, static_cast<size_t>(width))) recordMemoryFull(status);
}

void tMemoryWriter::writeBlock(const void* bytes, uint32_t length, int32_t& status) {
  if (status < 0) return;
  // A null pointer is written as an empty block, so a reader still finds a length.
  if (bytes == nullptr) length = 0;
  writeBigEndian(length, 4, status);
  if (status < 0) return;
  if (!append(static_cast<const uint8_t*>(bytes), length)) recordMemoryFull(status);
}

void tMemoryWriter::writeWideString(const wchar_t* text, size_t length, int32_t& status) {
  if (status < 0) return;
  if (text == nullptr) length = 0;
  size_t characters = 0;
  uint64_t units = 0;
  // The unit count precedes the text, so this pass finds it first. It also fixes how many
  // characters fit the 32-bit count and are valid; the second pass writes exactly those, which
  // keeps count and content in step.
  for (; characters < length; ++characters) {
    auto c = static_cast<uint32_t>(text[characters]);
    uint32_t need = c <= 0xFFFF ? 1 : 2;
    if (c > kLastCodePoint || units + need > UINT32_MAX) break;
    units += need;
  }
  writeBigEndian(units, 4, status);
  for (size_t i = 0; i < characters && status >= 0; ++i) {
    auto c = static_cast<uint32_t>(text[i]);
    if (c <= 0xFFFF) {
      writeBigEndian(c, 2, status);
      continue;
    }
    // Splits the code point into a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose upper
    // bits 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00.
    c -= 0x10000;
    writeBigEndian(0xD800 + (c >> 10), 2, status);
    writeBigEndian(0xDC00 + (c & 0x3FF), 2, status);
  }
}

void tMemoryWriter::writeI8(int8_t value, int32_t& status) { writeBigEndian(static_cast<uint8_t>(value), 1, status); }
void tMemoryWriter::writeU8(uint8_t value, int32_t& status) { writeBigEndian(value, 1, status); }
void tMemoryWriter::writeI16(int16_t value, int32_t& status) {
  writeBigEndian(static_cast<uint16_t>(value), 2, status);
}
void tMemoryWriter::writeU16(uint16_t value, int32_t& status) { writeBigEndian(value, 2, status); }
void tMemoryWriter::writeI32(int32_t value, int32_t& status) {
  writeBigEndian(static_cast<uint32_t>(value), 4, status);
}
void tMemoryWriter::writeU32(uint32_t value, int32_t& status) { writeBigEndian(value, 4, status); }
void tMemoryWriter::writeI64(int64_t value, int32_t& status) {
  writeBigEndian(static_cast<uint64_t>(value), 8, status);
}
void tMemoryWriter::writeU64(uint64_t value, int32_t& status) { writeBigEndian(value, 8, status); }

void tMemoryWriter::writeF32(float value, int32_t& status) {
  uint32_t bits;
  // memcpy takes the bit pattern unchanged; reading the float through an integer pointer would
  // break the aliasing rules.
  std::memcpy(&bits, &value, sizeof bits);
  writeBigEndian(bits, 4, status);
}

void tMemoryWriter::writeF64(double value, int32_t& status) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  writeBigEndian(bits, 8, status);
}

tMemoryReader::~tMemoryReader() = default;

uint64_t tMemoryReader::readBigEndian(int width, int32_t& status) noexcept {
  if (status < 0) return 0;
  uint64_t value = 0;
  // Each byte goes to its place at once, so the bytes missing at the end stay
  // 0 and no shift reaches the value's width.
  for (int i = 0; i < width; ++i) {
    // With only 12 34 left, a width of 4 gives 0x12340000 and the warning, and the position stops
    // at the end.
    if (_position >= _size) {
      recordReadPastEnd(status);
      return value;
    }
    value |= uint64_t{_bytes[_position++]} << ((width - 1 - i) * 8);
  }
  return value;
}

void tMemoryReader::readString(tString& out, int32_t& status) {
  if (status < 0) return;
  uint32_t length = readU32(status);
  // Limiting the length before assign keeps a huge prefix from causing a huge allocation. A length
  // of 10 with 4 bytes left gives 4 characters and the warning.
  size_t available = length < remaining() ? length : remaining();
  if (available == 0) {
    out.clear();
  } else if (!out.assign(reinterpret_cast<const char*>(_bytes + _position), available)) {
    recordMemoryFull(status);
    return;
  }
  _position += available;
  if (available < length) recordReadPastEnd(status);
}

// A high surrogate joins the low surrogate after it; without one the text ends
// there. A lone low surrogate is kept as it is.
void tMemoryReader::readWideString(tWString& out, int32_t& status) {
  if (status < 0) return;
  uint32_t count = readU32(status);
  // Only whole units count: 7 bytes left hold 3, and a count of 5 then takes those 3 and moves the
  // position past the odd byte to the end.
  size_t whole = remaining() / 2;
  size_t units = count < whole ? count : whole;
  const uint8_t* p = _bytes + _position;
  if (units == 0) {
    out.clear();
  } else {
    // One place per unit is enough, since a pair becomes a single character. So push_back below
    // never has to grow, and its result needs no check.
    if (!out.reserve(units)) {
      recordMemoryFull(status);
      return;
    }
    out.clear();
    for (size_t i = 0; i < units; ++i) {
      uint32_t u = static_cast<uint32_t>(p[2 * i]) << 8 | p[2 * i + 1];
      if (isHighSurrogate(u)) {
        if (i + 1 == units) break;
        uint32_t low = static_cast<uint32_t>(p[2 * i + 2]) << 8 | p[2 * i + 3];
        if (!isLowSurrogate(low)) break;
        // Reverses the writer's split: 0xD83D and 0xDE00 give 0x3D * 0x400 + 0x200 + 0x10000,
        // which is 0x1F600.
        u = (u - 0xD800) * 0x400 + (low - 0xDC00) + 0x10000;
        ++i;
      }
      out.push_back(static_cast<wchar_t>(u));
    }
  }
  if (units < count) {
    _position = _size;
    recordReadPastEnd(status);
    return;
  }
  // Skips all the units, even when an unpaired high surrogate ended the text early, so the next
  // value is read from its proper place.
  _position += units * 2;
}

int8_t tMemoryReader::readI8(int32_t& status) { return static_cast<int8_t>(readBigEndian(1, status)); }
uint8_t tMemoryReader::readU8(int32_t& status) { return static_cast<uint8_t>(readBigEndian(1, status)); }
int16_t tMemoryReader::readI16(int32_t& status) { return static_cast<int16_t>(readBigEndian(2, status)); }
uint16_t tMemoryReader::readU16(int32_t& status) { return static_cast<uint16_t>(readBigEndian(2, status)); }
int32_t tMemoryReader::readI32(int32_t& status) { return static_cast<int32_t>(readBigEndian(4, status)); }
uint32_t tMemoryReader::readU32(int32_t& status) { return static_cast<uint32_t>(readBigEndian(4, status)); }
int64_t tMemoryReader::readI64(int32_t& status) { return static_cast<int64_t>(readBigEndian(8, status)); }
uint64_t tMemoryReader::readU64(int32_t& status) { return readBigEndian(8, status); }

float tMemoryReader::readF32(int32_t& status) {
  auto bits = static_cast<uint32_t>(readBigEndian(4, status));
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

double tMemoryReader::readF64(int32_t& status) {
  uint64_t bits = readBigEndian(8, status);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace nQXORB100
