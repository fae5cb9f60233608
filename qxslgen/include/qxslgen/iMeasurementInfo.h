#pragma once
// One measurement that a scan list must contain: function, range, input
// impedance, auto-zero, averaging, decimation and timing, addressed by the
// kMI* ids (Int32 1 to 22, Float64 23 to 32). Every operation does nothing
// (readers answer 0, 0.0 or "") when the status already holds an error; ids
// outside their space read 0 and ignore writes.

#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "qxmdbg/tTrace.h"

namespace nQXDMMCAPS000 {
struct tDMMCaps;
}

namespace nQXSLGEN300 {

class iMeasurementInfo : public nQXMDBG100::iTraceable {
 public:
  virtual void setI32(int32_t id, int32_t value, nQXMDBG100::tStatus2& status) = 0;
  virtual void setF64(int32_t id, double value, nQXMDBG100::tStatus2& status) = 0;
  virtual int32_t getI32(int32_t id, nQXMDBG100::tStatus2& status) = 0;
  virtual double getF64(int32_t id, nQXMDBG100::tStatus2& status) = 0;
  virtual void reset(nQXMDBG100::tStatus2& status) = 0;
  // `nested` 0 writes the block with its header and closing line; 1 only the lines.
  virtual void traceNested(nQXMDBG100::tTrace& stream, int32_t nested) = 0;
  virtual const char* getI32AttributeName(int32_t id, nQXMDBG100::tStatus2& status) = 0;
  virtual const char* getF64AttributeName(int32_t id, nQXMDBG100::tStatus2& status) = 0;
  // A new object of the same class with equal values; null on failure.
  virtual iMeasurementInfo* clone(nQXMDBG100::tStatus2& status) = 0;
  virtual nQXDMMCAPS000::tDMMCaps* getDMMCaps() = 0;
};

}  // namespace nQXSLGEN300
