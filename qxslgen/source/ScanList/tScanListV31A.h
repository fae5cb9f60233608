#pragma once
// The scan list of the V31x family (V31A, V31B, V31C).

#include "ScanList/tScanList.h"

namespace nQXSLGEN300 {

class tScanListV31A : public tScanList {
 public:
  tScanListV31A(iScanListGenFactory* factory, tStatus2& status);

  // The timing pass over the four lists.
  void finishGeneration(tStatus2& status) override;
};

}  // namespace nQXSLGEN300
