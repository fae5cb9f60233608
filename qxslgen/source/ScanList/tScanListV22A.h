#pragma once
// The scan list of the V22A family: a Wait for Start entry heads the list,
// front-end registers are computed per entry, and entries know their word
// address for absolute jumps.

#include "ScanList/tScanList.h"

namespace nQXSLGEN300 {

class tScanListV22A : public tScanList {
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
  // Inserts the Wait for Start entry, then the timing pass.
  void finishGeneration(tStatus2& status) override;
  void computeFrontEnd(iScanListEntry* entry, iScanListEntry* previous, tStatus2& status) override;
};

}  // namespace nQXSLGEN300
