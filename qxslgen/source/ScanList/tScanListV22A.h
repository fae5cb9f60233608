#pragma once
// The scan list of the V22A family: a Wait for Start entry heads the list,
// front-end registers are computed per entry, and entries know their word
// address for absolute jumps.

#include "ScanList/tScanList.h"

namespace nQXSLGEN300 {

class tScanListV22A : public tScanList {
 public:
  tScanListV22A(iScanListGenFactory* factory, tStatus2& status);

  // Inserts the Wait for Start entry, then the timing pass.
  void finishGeneration(tStatus2& status) override;
  void computeFrontEnd(iScanListEntry* entry, iScanListEntry* previous, tStatus2& status) override;
};

}  // namespace nQXSLGEN300
