#pragma once
// Serialization source of the object broker. Every operation takes the
// caller's int32 status and returns 0 (or leaves the string alone) once it
// holds an error.

#include <cstdint>

#include "qxorb/export.h"
#include "qxorb/tString.h"

namespace nQXORB100 {

class QXORB_API iDataReader {
 public:
  virtual ~iDataReader();
  virtual void readString(tString& out, int32_t& status) = 0;
  virtual void readWideString(tWString& out, int32_t& status) = 0;
  virtual int8_t readI8(int32_t& status) = 0;
  virtual uint8_t readU8(int32_t& status) = 0;
  virtual int16_t readI16(int32_t& status) = 0;
  virtual uint16_t readU16(int32_t& status) = 0;
  virtual int32_t readI32(int32_t& status) = 0;
  virtual uint32_t readU32(int32_t& status) = 0;
  virtual int64_t readI64(int32_t& status) = 0;
  virtual uint64_t readU64(int32_t& status) = 0;
  virtual float readF32(int32_t& status) = 0;
  virtual double readF64(int32_t& status) = 0;
};

}  // namespace nQXORB100
