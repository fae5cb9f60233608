#pragma once
// The scan-acquisition information; one class for every family.

#include <cstdint>

#include "infoValues.h"
#include "qxslgen/iScanAcqInfo.h"

namespace nQXSLGEN300 {

class tScanAcqInfo : public tInfoObject<iScanAcqInfo> {
 public:
  // All values 0; see tInfoObject for allocation failures.
  tScanAcqInfo(nQXDMMCAPS000::tDMMCaps* caps, nQXMDBG100::tStatus2& status);
  tScanAcqInfo(const tScanAcqInfo& source) = default;
  ~tScanAcqInfo() override = default;

  void trace(nQXMDBG100::tTrace& stream) override;
  iScanAcqInfo* clone(nQXMDBG100::tStatus2& status) override;
};

}  // namespace nQXSLGEN300
