#pragma once
// The scan-acquisition information; one class for every family.

#include <cstdint>

#include "infoValues.h"
#include "qxslgen/iScanAcqInfo.h"

namespace nQXSLGEN300 {

class tScanAcqInfo : public iScanAcqInfo {
 public:
  // Allocates both value arrays (the allocator's code goes into the status),
  // then resets every value to 0.
  tScanAcqInfo(nQXDMMCAPS000::tDMMCaps* caps, nQXMDBG100::tStatus2& status);
  // Copies every value; an allocation failure leaves the copy incomplete.
  tScanAcqInfo(const tScanAcqInfo& source);
  tScanAcqInfo& operator=(const tScanAcqInfo&) = delete;
  ~tScanAcqInfo() override;

  void trace(nQXMDBG100::tTrace& stream) override;
  void setI32(int32_t id, int32_t value, nQXMDBG100::tStatus2& status) override;
  void setF64(int32_t id, double value, nQXMDBG100::tStatus2& status) override;
  int32_t getI32(int32_t id, nQXMDBG100::tStatus2& status) override;
  double getF64(int32_t id, nQXMDBG100::tStatus2& status) override;
  void reset(nQXMDBG100::tStatus2& status) override;
  const char* getI32AttributeName(int32_t id, nQXMDBG100::tStatus2& status) override;
  const char* getF64AttributeName(int32_t id, nQXMDBG100::tStatus2& status) override;
  iScanAcqInfo* clone(nQXMDBG100::tStatus2& status) override;
  nQXDMMCAPS000::tDMMCaps* getDMMCaps() override { return _caps; }

  void copyFrom(iScanAcqInfo& other, nQXMDBG100::tStatus2& status);
  bool complete() const { return _values.complete(); }

 private:
  tInfoValues _values;
  nQXDMMCAPS000::tDMMCaps* _caps;
};

}  // namespace nQXSLGEN300
