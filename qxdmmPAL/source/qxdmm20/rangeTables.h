#pragma once
// The V31x stored range tables: one set per model, then the tables common
// to all models.

#include <span>

#include "driverCommon/attributeFrame.h"

namespace nQXDMM220 {

// A model's tables and the self-test routine its sessions use.
struct tModelTables {
  const char* name;
  ViInt32 selfTestIndex;
  std::span<const tTableStep> steps;
};

// Resolution in digits on the V31B: 3.5 to 7.5 for the functions that reach
// 7.5 digits (the others keep the common 3.5 to 6.5).
extern IviRangeTable kResolutionDigitsTableV31B;

// PXI-V31A, PCI-V31A, V31B, V31C, in self-test index order.
extern const tModelTables kV31xModelTables[4];
extern const std::span<const tTableStep> kV31xCommonTables;

// The set of a record: family 5 (V31A) on bus kind 3 or 4 the PXI set, on
// any other bus the PCI set; family 6 the V31B set, family 7 the V31C set;
// null for any other family.
const tModelTables* modelTablesOf(const nQXDMMCAPS000::tDMMCaps& caps) noexcept;

// The model's set, QXDMM_ATTR_SELFTEST_INDEX (option flags 4), then the
// common tables; 0xBFFA4000 for a record of another family.
ViStatus installV31xRangeTables(ViSession session, const nQXDMMCAPS000::tDMMCaps& caps);

}  // namespace nQXDMM220
