#pragma once
// Reader of what tByteStreamWriter writes. Nothing happens on a negative
// status. A value that runs past the end reads its missing bytes as 0 and, over
// a status of 0, records 88800 once; no later byte of that value is read.

#include <cstdint>

#include "qxerr/Status.h"
#include "qxorb/iDataReader.h"

namespace qxdmmPAL {

struct tArrayReader {
  const uint8_t* bytes;
  uint32_t size;
  uint32_t position;
};

class tByteStreamReader : public nQXORB100::iDataReader {
 public:
  tByteStreamReader(const uint8_t* bytes, uint32_t size) noexcept : _source{bytes, size, 0} {}
  ~tByteStreamReader() override;

  // Source of the 88800 this library's reader records: the int32 status
  // carries the code only, the location belongs to the reader's build.
  static tApalSourceLocation readPastEndSource() noexcept;

  uint32_t position() const noexcept { return _source.position; }
  uint32_t remaining() const noexcept { return _source.size - _source.position; }

  void readString(nQXORB100::tString& out, int32_t& status) override;
  void readWideString(nQXORB100::tWString& out, int32_t& status) override;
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

  tArrayReader _source;
};

}  // namespace qxdmmPAL
