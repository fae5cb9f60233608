#include "qxstreams/tByteStreamReader.h"

#include <cstring>

#include "qxrt/codes.h"
#include "qxrt/component.h"
#include "qxrt/runtimeProfile.h"

namespace qxdmmPAL {

namespace {

void recordReadPastEnd(int32_t& status) {
  if (status == 0) status = qxrt::kReadPastEnd;
}

void recordMemoryFull(int32_t& status) {
  if (status >= 0) status = qxrt::kStatus2MemoryFull;
}

bool isHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

tByteStreamReader::~tByteStreamReader() = default;

tApalSourceLocation tByteStreamReader::readPastEndSource() noexcept {
  return {qxrt::kRuntimeProfile.readPastEndFile, qxrt::kRuntimeProfile.readPastEndLine, qxrt::kComponent, nullptr};
}

uint64_t tByteStreamReader::readBigEndian(int width, int32_t& status) noexcept {
  if (status < 0) return 0;
  uint64_t value = 0;
  // Each byte goes to its place at once, so the bytes missing at the end stay
  // 0 and no shift reaches the value's width.
  for (int i = 0; i < width; ++i) {
    if (_source.position >= _source.size) {
      recordReadPastEnd(status);
      return value;
    }
    value |= uint64_t{_source.bytes[_source.position++]} << ((width - 1 - i) * 8);
  }
  return value;
}

// A length that runs past the data yields the bytes that are there and 88800;
// storage is never reserved beyond the bytes left, whatever the length says.
void tByteStreamReader::readString(nQXORB100::tString& out, int32_t& status) {
  if (status < 0) return;
  uint32_t length = readU32(status);
  uint32_t available = length < remaining() ? length : remaining();
  if (available == 0) {
    out.clear();
  } else if (!out.assign(reinterpret_cast<const char*>(_source.bytes + _source.position), available)) {
    recordMemoryFull(status);
    return;
  }
  _source.position += available;
  if (available < length) recordReadPastEnd(status);
}

// UTF-16 units to 32-bit characters. A high surrogate joins the low surrogate
// that follows it; a lone surrogate of either half is kept as it is, so the
// rest of the text is never lost and writing the text again gives the same
// units.
void tByteStreamReader::readWideString(nQXORB100::tWString& out, int32_t& status) {
  if (status < 0) return;
  uint32_t count = readU32(status);
  uint32_t whole = remaining() / 2;
  uint32_t units = count < whole ? count : whole;
  const uint8_t* p = _source.bytes + _source.position;
  if (units == 0) {
    out.clear();
  } else {
    if (!out.reserve(units)) {
      recordMemoryFull(status);
      return;
    }
    out.clear();
    for (uint32_t i = 0; i < units; ++i) {
      uint32_t u = static_cast<uint32_t>(p[2 * i]) << 8 | p[2 * i + 1];
      if (isHighSurrogate(u) && i + 1 < units) {
        uint32_t low = static_cast<uint32_t>(p[2 * i + 2]) << 8 | p[2 * i + 3];
        if (isLowSurrogate(low)) {
          u = (u - 0xD800) * 0x400 + (low - 0xDC00) + 0x10000;
          ++i;
        }
      }
      out.push_back(static_cast<wchar_t>(u));
    }
  }
  if (units < count) {
    // The last unit is incomplete or missing: the text ends at the data's end.
    _source.position = _source.size;
    recordReadPastEnd(status);
    return;
  }
  _source.position += units * 2;
}

int8_t tByteStreamReader::readI8(int32_t& status) { return static_cast<int8_t>(readBigEndian(1, status)); }
uint8_t tByteStreamReader::readU8(int32_t& status) { return static_cast<uint8_t>(readBigEndian(1, status)); }
int16_t tByteStreamReader::readI16(int32_t& status) { return static_cast<int16_t>(readBigEndian(2, status)); }
uint16_t tByteStreamReader::readU16(int32_t& status) { return static_cast<uint16_t>(readBigEndian(2, status)); }
int32_t tByteStreamReader::readI32(int32_t& status) { return static_cast<int32_t>(readBigEndian(4, status)); }
uint32_t tByteStreamReader::readU32(int32_t& status) { return static_cast<uint32_t>(readBigEndian(4, status)); }
int64_t tByteStreamReader::readI64(int32_t& status) { return static_cast<int64_t>(readBigEndian(8, status)); }
uint64_t tByteStreamReader::readU64(int32_t& status) { return readBigEndian(8, status); }

float tByteStreamReader::readF32(int32_t& status) {
  auto bits = static_cast<uint32_t>(readBigEndian(4, status));
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

double tByteStreamReader::readF64(int32_t& status) {
  uint64_t bits = readBigEndian(8, status);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace qxdmmPAL
