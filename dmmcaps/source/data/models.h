/*
 * Holds one compile-time row of identity data per model and maps a row to the family whose tables
 * it uses. The enumerators follow the order of the rows, so a tModel value is also a row index and
 * both lists must change together. The product number is entered in two forms, and a mismatch
 * stops the build.
 */
#pragma once
// The model table: identity of the eight records.

#include <cstdint>

#include "data/family.h"

namespace nQXDMMCAPS000::data {

struct tModelLine {
  const char* model;
  uint32_t deviceId;
  uint32_t deviceIdHex;  // the same product number as written in hexadecimal
  const char* productName;
  const char* shortName;
  const char* familyName;
  const char* busName;
  uint32_t busKind;
  uint32_t familyCode;
  const char* driverLibrary;
};

// kModelCount sizes kModels, so an enumerator added without a row leaves a zeroed row that still
// passes the product-number check.
enum tModel : uint32_t { kPCIV22A, kPCIeV22A, kPXIV22A, kUSBV22A, kPCIV31A, kPXIV31A, kPXIV31B, kPXIV31C, kModelCount };

// clang-format off
inline constexpr tModelLine kModels[kModelCount] = {
//  model        deviceId  (hex)     productName      shortName    family  bus     kind code driverLibrary
  {"PCI-V22A",   9376,     0x24A0,  "QX PCI-V22A",   "PCIV22A",   "V22A", "PCI",  1,   4,   "qxdmm25"},
  {"PCIe-V22A",  29348,    0x72A4,  "QX PCIe-V22A",  "PCIeV22A",  "V22A", "PCIE", 2,   4,   "qxdmm25"},
  {"PXI-V22A",   29527,    0x7357,  "QX PXI-V22A",   "PXIV22A",   "V22A", "PXI",  3,   4,   "qxdmm25"},
  {"USB-V22A",   29492,    0x7334,  "QX USB-V22A",   "USBV22A",   "V22A", "USB",  6,   4,   "qxdmm25"},
  {"PCI-V31A",   11712,    0x2DC0,  "QX PCI-V31A",   "PCIV31A",   "V31A", "PCI",  1,   5,   "qxdmm20"},
  {"PXI-V31A",   11728,    0x2DD0,  "QX PXI-V31A",   "PXIV31A",   "V31A", "PXI",  3,   5,   "qxdmm20"},
  {"PXI-V31B",   28938,    0x710A,  "QX PXI-V31B",   "PXIV31B",   "V31B", "PXI",  3,   6,   "qxdmm20"},
  {"PXI-V31C",   28886,    0x70D6,  "QX PXI-V31C",   "PXIV31C",   "V31C", "PXI",  3,   7,   "qxdmm20"},
};
// clang-format on

constexpr bool decimalAndHexAgree() {
  for (const tModelLine& m : kModels)
    if (m.deviceId != m.deviceIdHex) return false;
  return true;
}
static_assert(decimalAndHexAgree(), "a product number differs between its two forms");

// Codes 4 to 7 become columns 0 to 3: PXI-V31B has code 6, and 6 - 4 = 2 is kV31B. A code below 4
// would wrap to a huge value.
constexpr tFamily familyOf(const tModelLine& m) { return static_cast<tFamily>(m.familyCode - 4); }

}  // namespace nQXDMMCAPS000::data
