/*
 * Supplies the class data from which the catalogue is generated at compile time. The enumerators
 * of tClass double as row indices of kClassTable, so the enumerator list, the row order and the
 * GUID order have to change together; static checks in catalogue.cpp stop the build when they
 * drift apart. Rows refer to other classes by name, and catalogue.cpp turns those names into GUID
 * addresses, looking for parents first in kClassTable and then in kOutsideParents.
 */
#pragma once
// The catalogue's classes in table order, which is ascending GUID order, with
// the per-class values the attribute rules draw on. Parents and bus classes
// are named; the outside parents' GUIDs follow.

#include <cstdint>
#include <iterator>

#include "qxneutral/guidText.h"

namespace qxslsdc {

using qxneutral::guidFromText;

// clang-format off
enum tClass : int {
  // An enumerator's value is its row's index: kUSBV22A is 11, and kClassTable[11] is its row.
  // kClassCount has to stay last so that it equals the number of rows, 21. The enum is unscoped,
  // so a tClass can index an array without a cast.
  kDMMPCIBus, kPCIeV22A, kGuardCardPXIBus, kUSBV22ADevice, kV22ADevice, kPXIV31B, kDMMPXIBus, kDMMV22ABus,
  kPXIDMMKVELCapabilities, kUSBDMMLoader, kPCIV31A, kUSBV22A, kPXIV31C, kPXIG50A, kPXIV22A, kDMMDevice, kPCIV22A,
  kDMMUSBBus, kPCIDMMKVELCapabilities, kPXIV31A, kDMMPCIeBus, kClassCount
};
// clang-format on

constexpr int32_t kNoBusKind = 0;
// A null pointer and not an empty name, so it has to be tested for before a name is looked up.
constexpr const char* kNoBusClass = nullptr;

struct tClassRow {
  // Must equal the row's own position, since records are generated by this value but sliced by
  // index.
  tClass row;
  // Sort key of the table, strictly ascending; two rows with the same GUID fail the build.
  qxneutral::tGuidBytes guid;
  // Resolves the parent and bus class references of other rows; no attribute rule hands it out.
  const char* name;
  int32_t attributes;     // how many attributes the rules must give the class
  int32_t productNumber;  // 0 for non-products
  // Reaches the catalogue for products alone, as attribute 8998; the value 12583 also selects the
  // rules for PXI products.
  int32_t busKind;
  const char32_t* displayName;
  // Names a row of this table or an entry of kOutsideParents; a name found in neither stops the
  // build.
  const char* parent;
  // Names a row of this table or is kNoBusClass; the outside parents are not searched for it.
  const char* busClass;
};

// clang-format off
constexpr tClassRow kClassTable[] = {
  {kDMMPCIBus, guidFromText("04ce12c8-93eb-3ee3-c8ed-af958b92c45b"), "CQXSLDMMPCIBus", 10, 0, kNoBusKind, U"", "CQXHWDBHWDBPCIBus", kNoBusClass},
  {kPCIeV22A, guidFromText("20ab074b-82bc-3f7d-c3a5-d9a4217d03fc"), "CQXSLPCIeV22A", 28, 29348, 13612, U"PCIe-V22A", "CQXSLV22ADevice", "CQXSLDMMPCIeBus"},
  {kGuardCardPXIBus, guidFromText("20ac8cad-9f2d-386d-9322-f903ac9ec3ce"), "CQXSLGuardCardPXIBus", 10, 0, kNoBusKind, U"", "CQXHWDBHWDBPXIBus", kNoBusClass},
  {kUSBV22ADevice, guidFromText("275d078a-2500-3aa3-0e22-dc5e37e9a2f5"), "CQXSLUSBV22ADevice", 33, 0, kNoBusKind, U"", "CQXHWDBHWDBMeasurementDevice", kNoBusClass},
  {kV22ADevice, guidFromText("30e7c019-d110-3dde-b66b-f6823a2bd2ff"), "CQXSLV22ADevice", 33, 0, kNoBusKind, U"", "CQXHWDBHWDBMeasurementDevice", kNoBusClass},
  {kPXIV31B, guidFromText("30e90678-3bc1-3bae-a65e-a54f25aaa77e"), "CQXSLPXIV31B", 35, 28938, 12583, U"PXI-V31B", "CQXSLDMMDevice", "CQXSLDMMPXIBus"},
  {kDMMPXIBus, guidFromText("33e4b544-279a-3a91-0f85-99fda5c87e72"), "CQXSLDMMPXIBus", 10, 0, kNoBusKind, U"", "CQXHWDBHWDBPXIBus", kNoBusClass},
  {kDMMV22ABus, guidFromText("442a6d2e-03b1-3a38-223d-c3c874666e5f"), "CQXSLDMMV22ABus", 10, 0, kNoBusKind, U"", "CQXHWDBHWDBPCIBus", kNoBusClass},
  {kPXIDMMKVELCapabilities, guidFromText("586dea37-949e-3de6-ad65-b39041ede49a"), "CQXSLPXIDMMKVELCapabilities", 10, 0, kNoBusKind, U"", "CQXSLPCIDMMKVELCapabilities", kNoBusClass},
  {kUSBDMMLoader, guidFromText("5d50f0a8-d44f-3bfc-70ef-84b0179f9690"), "CQXSLUSBDMMLoader", 26, 29528, 12586, U"USB-DMM Loader", "CQXSLUSBV22A", "CQXSLDMMUSBBus"},
  {kPCIV31A, guidFromText("5ff9c1b7-2ded-3ac7-6610-dba8140336c4"), "CQXSLPCIV31A", 33, 11712, 12582, U"PCI-V31A", "CQXSLDMMDevice", "CQXSLDMMPCIBus"},
  {kUSBV22A, guidFromText("61c050a8-ab22-3d13-8a46-9bcaf06b5767"), "CQXSLUSBV22A", 25, 29492, 12586, U"USB-V22A", "CQXSLUSBV22ADevice", "CQXSLDMMUSBBus"},
  {kPXIV31C, guidFromText("6693e5f9-d3a6-3a3a-3539-e5b4a89aa7ac"), "CQXSLPXIV31C", 35, 28886, 12583, U"PXI-V31C", "CQXSLDMMDevice", "CQXSLDMMPXIBus"},
  {kPXIG50A, guidFromText("7c6947b9-3485-3b6a-fbc6-f5f1e9829031"), "CQXSLPXIG50A", 33, 29180, 12583, U"PXI-G50A", "CQXHWDBHWDBMeasurementDevice", "CQXSLGuardCardPXIBus"},
  {kPXIV22A, guidFromText("99891277-2ee0-3850-f693-c12354207db1"), "CQXSLPXIV22A", 30, 29527, 12583, U"PXI-V22A", "CQXSLV22ADevice", "CQXSLDMMPXIBus"},
  {kDMMDevice, guidFromText("be6a2504-361d-3f16-56dd-be8a12d3457f"), "CQXSLDMMDevice", 28, 0, kNoBusKind, U"", "CQXHWDBHWDBMeasurementDevice", kNoBusClass},
  {kPCIV22A, guidFromText("e605b43d-4ee3-39f5-d89d-d8b899940e4c"), "CQXSLPCIV22A", 28, 9376, 12582, U"PCI-V22A", "CQXSLV22ADevice", "CQXSLDMMPCIBus"},
  {kDMMUSBBus, guidFromText("e9f36344-d657-3f5c-5509-e55217cfc0cf"), "CQXSLDMMUSBBus", 10, 0, kNoBusKind, U"", "CQXHWDBHWDBMBDCUSBBus", kNoBusClass},
  {kPCIDMMKVELCapabilities, guidFromText("f41761be-e2c6-388b-7327-ee6daee8606d"), "CQXSLPCIDMMKVELCapabilities", 10, 0, kNoBusKind, U"", "CQXHWDBKVELCapabilities", kNoBusClass},
  {kPXIV31A, guidFromText("f44f36a8-012b-3f75-c8bc-f3a7333a916c"), "CQXSLPXIV31A", 41, 11728, 12583, U"PXI-V31A", "CQXSLDMMDevice", "CQXSLDMMPXIBus"},
  {kDMMPCIeBus, guidFromText("f90f1c82-753e-3dc7-227c-db54746eab50"), "CQXSLDMMPCIeBus", 10, 0, kNoBusKind, U"", "CQXHWDBHWDBPCIeBus", kNoBusClass},
};
// clang-format on
static_assert(std::size(kClassTable) == kClassCount);

struct tOutsideParent {
  const char* name;
  qxneutral::tGuidBytes guid;
};

// Searched from front to back, so the order is free. A name that also occurred in kClassTable
// would resolve there and not reach this list.
constexpr tOutsideParent kOutsideParents[] = {
    {"CQXHWDBHWDBPCIBus", guidFromText("58c84782-c288-38c5-6d8f-e5ec0c56731d")},
    {"CQXHWDBHWDBPXIBus", guidFromText("88041e50-656c-3c10-2d87-a37cc765aeed")},
    {"CQXHWDBHWDBPCIeBus", guidFromText("4e084fee-f5f0-3eb9-bd08-e3010e829fe7")},
    {"CQXHWDBHWDBMBDCUSBBus", guidFromText("3b276d59-97bc-3ef3-0de0-c717c1894ac3")},
    {"CQXHWDBHWDBMeasurementDevice", guidFromText("fd0cec60-8263-383f-d0af-c3369715499c")},
    {"CQXHWDBKVELCapabilities", guidFromText("63be28df-865b-3a3c-c5c2-db8b872d1dcc")},
};

// The bus kind (attribute 8998) of the PXI products.
constexpr int32_t kBusPXI = 12583;

}  // namespace qxslsdc
