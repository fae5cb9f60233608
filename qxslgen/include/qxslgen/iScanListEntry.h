#pragma once
// One step of the sequencer program: a bag of 72 attributes addressed by the
// kSLE* ids (Int32 0 to 46, Float64 47 to 71). An id the entry's family lacks,
// or an id outside 0 to 71, reads 0 and ignores writes and calculations.
// Operations that read or write attributes do nothing (or answer 0, 0.0, "")
// when the status already holds an error.

#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "qxmdbg/tTrace.h"

namespace nQXDMMCAPS000 {
struct tDMMCaps;
}

namespace nQXSLGEN300 {

class iMeasurementInfo;

class iScanListEntry : public nQXMDBG100::iTraceable {
 public:
  virtual void setI32(int32_t id, int32_t value, nQXMDBG100::tStatus2& status) = 0;
  virtual void setF64(int32_t id, double value, nQXMDBG100::tStatus2& status) = 0;
  virtual int32_t getI32(int32_t id, nQXMDBG100::tStatus2& status) = 0;
  virtual double getF64(int32_t id, nQXMDBG100::tStatus2& status) = 0;
  virtual void calculateI32(int32_t id, nQXMDBG100::tStatus2& status) = 0;
  virtual void calculateF64(int32_t id, nQXMDBG100::tStatus2& status) = 0;
  virtual void setFunctionDefaultRange(nQXMDBG100::tStatus2& status) = 0;
  virtual void makeWaitForTrigger(nQXMDBG100::tStatus2& status) = 0;
  // Forwards to the hardware entry's encode; does not look at the status.
  virtual void writeHW(uint16_t* output, nQXMDBG100::tStatus2& status) = 0;
  virtual void applyAutoSettle(int32_t scanning, int32_t* firstEntry, nQXMDBG100::tStatus2& status) = 0;
  virtual iMeasurementInfo* getMeasurementInfo() = 0;
  virtual nQXDMMCAPS000::tDMMCaps* getDMMCaps() = 0;
  // The attribute's access bits (1 readable, 2 writable, 4 calculated) & mask.
  virtual int32_t isAccessibleI32(int32_t id, int32_t mask, nQXMDBG100::tStatus2& status) = 0;
  virtual int32_t isAccessibleF64(int32_t id, int32_t mask, nQXMDBG100::tStatus2& status) = 0;
  virtual void clearAll(nQXMDBG100::tStatus2& status) = 0;
  virtual const char* getI32AttributeName(int32_t id, nQXMDBG100::tStatus2& status) = 0;
  virtual const char* getF64AttributeName(int32_t id, nQXMDBG100::tStatus2& status) = 0;
  // A complete copy of the same class; null when the status holds an error or
  // any part of the copy could not be made.
  virtual iScanListEntry* clone(nQXMDBG100::tStatus2& status) = 0;
};

}  // namespace nQXSLGEN300
