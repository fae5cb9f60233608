#pragma once
// Big-endian writer of the status library's serialization. Every operation does
// nothing when the status holds an error; after a write a failed growth of the
// buffer turns the status into -50352.

#include "qxorb/iDataWriter.h"
#include "qxrt/ByteBuffer.h"

namespace qxdmmPAL {

class tByteStreamWriter : public nQXORB100::iDataWriter {
 public:
  explicit tByteStreamWriter(qxrt::ByteBuffer& buffer) noexcept : _buffer(&buffer) {}
  // Releases nothing: the buffer belongs to the caller.
  ~tByteStreamWriter() override;

  void writeBlock(const void* bytes, uint32_t length, int32_t& status) override;
  // UTF-16: one unit up to 0xFFFF, a surrogate pair up to 0x10FFFF; the
  // conversion stops at the first larger value.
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
  void settle(int32_t& status) const noexcept;

  qxrt::ByteBuffer* _buffer;
};

}  // namespace qxdmmPAL
