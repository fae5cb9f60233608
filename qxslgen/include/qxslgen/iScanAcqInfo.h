#pragma once
// The acquisition as a whole: triggers, samples, scan-advance waits, delays
// and rate, addressed by the kSAI* ids (Int32 1 to 5, Float64 6 to 8). Same
// status and id rules as the measurement information.

#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "qxmdbg/tTrace.h"

namespace nQXDMMCAPS000 {
struct tDMMCaps;
}

namespace nQXSLGEN300 {

class iScanAcqInfo : public nQXMDBG100::iTraceable {
 public:
  virtual void setI32(int32_t id, int32_t value, nQXMDBG100::tStatus2& status) = 0;
  virtual void setF64(int32_t id, double value, nQXMDBG100::tStatus2& status) = 0;
  virtual int32_t getI32(int32_t id, nQXMDBG100::tStatus2& status) = 0;
  virtual double getF64(int32_t id, nQXMDBG100::tStatus2& status) = 0;
  virtual void reset(nQXMDBG100::tStatus2& status) = 0;
  virtual const char* getI32AttributeName(int32_t id, nQXMDBG100::tStatus2& status) = 0;
  virtual const char* getF64AttributeName(int32_t id, nQXMDBG100::tStatus2& status) = 0;
  virtual iScanAcqInfo* clone(nQXMDBG100::tStatus2& status) = 0;
  virtual nQXDMMCAPS000::tDMMCaps* getDMMCaps() = 0;
};

}  // namespace nQXSLGEN300
