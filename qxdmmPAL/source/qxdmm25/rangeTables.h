#pragma once
// The V22A stored range tables and their installation.

#include <span>

#include "driverCommon/attributeFrame.h"

namespace nQXDMM220 {

// The tables of every V22A record, after the common ones.
extern const std::span<const tTableStep> kV22ATableSteps;
// The trigger tables a PXI record installs in place of the PCI ones.
extern const std::span<const tTableStep> kV22APxiTableSteps;

// The common tables, the V22A tables, then the PXI trigger tables on bus
// kinds 3 and 4; 0xBFFA4000 for a bus kind other than 1 to 4 and 6. The
// first failure is returned.
ViStatus installV22ARangeTables(ViSession session, const nQXDMMCAPS000::tDMMCaps& caps);

}  // namespace nQXDMM220
