#pragma once
// The scan list of the V31x family (V31A, V31B, V31C).

#include "ScanList/tScanList.h"

namespace nQXSLGEN300 {

class tScanListV31A : public tScanList {
 public:
  using tScanList::tScanList;

  void setInputs(const tMeasurementInfoArray& infos, iScanAcqInfo* acquisition, tStatus2& status) override;
  void writeHWScanList(uint16_t* words, int32_t length, tStatus2& status) override;
  double resolveAutoTime(iScanListEntry* entry, iScanListEntry* other, int32_t kind, tStatus2& status) override;
  bool isAutoRange(int32_t range, tStatus2& status) override;
  bool isAutoRangeOnce(int32_t range, tStatus2& status) override;
  bool skipsAutoRangeEntry(int32_t mode, tStatus2& status) override;
  void appendADCCalibration(tEntryList& list, tStatus2& status, double measureTime) override;
  void appendPowerVoltageLoop(tEntryList& list, tStatus2& status) override;
  // The timing pass over the four lists.
  void finishGeneration(tStatus2& status) override;
};

}  // namespace nQXSLGEN300
