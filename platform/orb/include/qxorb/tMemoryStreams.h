#pragma once
// Object streams over memory. Every number is written most significant byte
// first: 8-bit values as 1 byte, 16-bit as 2, 32-bit as 4, 64-bit as 8, floats
// by their bit patterns; a block is its length as 4 bytes, then the bytes; a
// wide string is its count of UTF-16 units as 4 bytes, then each unit as 2
// bytes (code points above 0x10FFFF end the text).
//
// tMemoryWriter appends to a buffer of its own on the platform allocator. A
// growth that fails drops the value, sets kMemoryFull in the status (replacing
// a warning) and every later write fails the same way.
//
// tMemoryReader reads a caller's bytes. A value that runs past the end reads
// its missing bytes as 0 and, over a status of 0, records kReadPastEnd (a
// warning); strings are bounded by the bytes left, whatever their length says.
// Nothing is read on an error status.

#include <cstddef>
#include <cstdint>

#include "qxorb/codes.h"
#include "qxorb/export.h"
#include "qxorb/iObjectWriter.h"

namespace nQXORB100 {

class QXORB_API tMemoryWriter final : public iObjectWriter {
 public:
  tMemoryWriter() noexcept = default;
  ~tMemoryWriter() override;
  tMemoryWriter(const tMemoryWriter&) = delete;
  tMemoryWriter& operator=(const tMemoryWriter&) = delete;

  const uint8_t* data() const noexcept { return _data; }
  size_t size() const noexcept { return _size; }
  bool failed() const noexcept { return _failed; }

  void writeBlock(const void* bytes, uint32_t length, int32_t& status) override;
  void writeWideString(const wchar_t* text, size_t length, int32_t& status) override;
  void writeI8(int8_t value, int32_t& status) override;
  void writeU8(uint8_t value, int32_t& status) override;
  void writeI16(int16_t value, int32_t& status) override;
  void writeU16(uint16_t value, int32_t& status) override;
  void writeI32(int32_t value, int32_t& status) override;
  void writeU32(uint32_t value, int32_t& status) override;
  void writeI64(int64_t value, int32_t& status) override;
  void writeU64(uint64_t value, int32_t& status) override;
  void writeF32(float value, int32_t& status) override;
  void writeF64(double value, int32_t& status) override;

 private:
  void writeBigEndian(uint64_t value, int width, int32_t& status) noexcept;
  bool append(const uint8_t* bytes, size_t length) noexcept;

  uint8_t* _data = nullptr;
  size_t _size = 0;
  size_t _capacity = 0;
  bool _failed = false;
};

class QXORB_API tMemoryReader final : public iObjectReader {
 public:
  tMemoryReader(const void* bytes, size_t size) noexcept
      : _bytes(static_cast<const uint8_t*>(bytes)), _size(bytes != nullptr ? size : 0) {}
  ~tMemoryReader() override;

  size_t position() const noexcept { return _position; }
  size_t remaining() const noexcept { return _size - _position; }

  void readString(tString& out, int32_t& status) override;
  void readWideString(tWString& out, int32_t& status) override;
  int8_t readI8(int32_t& status) override;
  uint8_t readU8(int32_t& status) override;
  int16_t readI16(int32_t& status) override;
  uint16_t readU16(int32_t& status) override;
  int32_t readI32(int32_t& status) override;
  uint32_t readU32(int32_t& status) override;
  int64_t readI64(int32_t& status) override;
  uint64_t readU64(int32_t& status) override;
  float readF32(int32_t& status) override;
  double readF64(int32_t& status) override;

 private:
  uint64_t readBigEndian(int width, int32_t& status) noexcept;

  const uint8_t* _bytes;
  size_t _size;
  size_t _position = 0;
};

}  // namespace nQXORB100
