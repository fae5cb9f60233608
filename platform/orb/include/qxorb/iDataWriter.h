#pragma once
// Serialization sink of the object broker. Every operation takes the caller's
// int32 status and does nothing once it holds an error.

#include <cstddef>
#include <cstdint>

#include "qxorb/export.h"

namespace nQXORB100 {

class QXORB_API iDataWriter {
 public:
  virtual ~iDataWriter();
  virtual void writeBlock(const void* bytes, uint32_t length, int32_t& status) = 0;
  virtual void writeWideString(const wchar_t* text, size_t length, int32_t& status) = 0;
  virtual void writeI8(int8_t value, int32_t& status) = 0;
  virtual void writeU8(uint8_t value, int32_t& status) = 0;
  virtual void writeI16(int16_t value, int32_t& status) = 0;
  virtual void writeU16(uint16_t value, int32_t& status) = 0;
  virtual void writeI32(int32_t value, int32_t& status) = 0;
  virtual void writeU32(uint32_t value, int32_t& status) = 0;
  virtual void writeI64(int64_t value, int32_t& status) = 0;
  virtual void writeU64(uint64_t value, int32_t& status) = 0;
  virtual void writeF32(float value, int32_t& status) = 0;
  virtual void writeF64(double value, int32_t& status) = 0;
};

}  // namespace nQXORB100
