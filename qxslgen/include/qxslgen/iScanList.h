#pragma once
// The scan list of a device: takes copies of the measurement and acquisition
// information, generates the four entry lists (once per acquisition, once per
// record, per sample, end) and writes them as hardware words. Scan-list
// attributes are the kSL* ids (Int32 1 to 12, Float64 13 to 21); other ids
// read 0. Every operation returns at once when the status holds an error.

#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "qxmdbg/tTrace.h"
#include "qxslgen/tGrowableArray.h"

namespace nQXSLGEN300 {

class iMeasurementInfo;
class iScanAcqInfo;

using tMeasurementInfoArray = tGrowableArray<iMeasurementInfo*>;

class iScanList : public nQXMDBG100::iTraceable {
 public:
  virtual void generate(nQXMDBG100::tStatus2& status) = 0;
  virtual int32_t getI32(int32_t id, nQXMDBG100::tStatus2& status) = 0;
  virtual double getF64(int32_t id, nQXMDBG100::tStatus2& status) = 0;
  virtual void setI32(int32_t id, int32_t value, nQXMDBG100::tStatus2& status) = 0;
  virtual void setF64(int32_t id, double value, nQXMDBG100::tStatus2& status) = 0;
  // Drops any previous result and keeps clones of the inputs.
  virtual void setInputs(const tMeasurementInfoArray& infos, iScanAcqInfo* acquisition,
                         nQXMDBG100::tStatus2& status) = 0;
  virtual const char* getI32AttributeName(int32_t id, nQXMDBG100::tStatus2& status) = 0;
  virtual const char* getF64AttributeName(int32_t id, nQXMDBG100::tStatus2& status) = 0;
  virtual iScanAcqInfo* getScanAcqInfo(nQXMDBG100::tStatus2& status) = 0;
  // Writes kSLNumScanListElements words; 0xFFFC9513 when `length` is too short.
  virtual void writeHWScanList(uint16_t* words, int32_t length, nQXMDBG100::tStatus2& status) = 0;
};

}  // namespace nQXSLGEN300
