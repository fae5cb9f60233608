#pragma once
// Identities of the dictionary's classes, of the hardware-database classes it
// names, and of the member tags it tests.

#include <cstdint>

#include "qxhwdbdd/classes.h"

// clang-format off
// The 21 persistent classes, in the order a class is declared after its base:
// class, base, class ID, GUID, display name.
#define QXSL_IDENTITY_TABLE(ROW)                                                                                 \
  ROW(CQXSLDMMPCIBus, CQXHWDBHWDBPCIBus, 1209191940, "04ce12c8-93eb-3ee3-c8ed-af958b92c45b", "DMM PCI Bus")       \
  ROW(CQXSLDMMV22ABus, CQXHWDBHWDBPCIBus, 1852648004, "442a6d2e-03b1-3a38-223d-c3c874666e5f", "DMM V22A Bus")     \
  ROW(CQXSLDMMPCIeBus, CQXHWDBHWDBPCIeBus, 1109135352, "f90f1c82-753e-3dc7-227c-db54746eab50", "DMM PCIe Bus")    \
  ROW(CQXSLDMMPXIBus, CQXHWDBHWDBPXIBus, 1152771122, "33e4b544-279a-3a91-0f85-99fda5c87e72", "DMM PXI Bus")       \
  ROW(CQXSLGuardCardPXIBus, CQXHWDBHWDBPXIBus, 1837935648, "20ac8cad-9f2d-386d-9322-f903ac9ec3ce",               \
      "GuardCard PXI Bus")                                                                                       \
  ROW(CQXSLDMMUSBBus, CQXHWDBHWDBMBDCUSBBus, 1147401192, "e9f36344-d657-3f5c-5509-e55217cfc0cf", "DMM USB Bus")   \
  ROW(CQXSLDMMDevice, CQXHWDBHWDBMeasurementDevice, 1143302846, "be6a2504-361d-3f16-56dd-be8a12d3457f",          \
      "DMM Device")                                                                                              \
  ROW(CQXSLPXIV31A, CQXSLDMMDevice, 1748389876, "f44f36a8-012b-3f75-c8bc-f3a7333a916c", "PXI-V31A")              \
  ROW(CQXSLPCIV31A, CQXSLDMMDevice, 2009200990, "5ff9c1b7-2ded-3ac7-6610-dba8140336c4", "PCI-V31A")              \
  ROW(CQXSLPXIV31B, CQXSLDMMDevice, 2013718832, "30e90678-3bc1-3bae-a65e-a54f25aaa77e", "PXI-V31B")              \
  ROW(CQXSLPXIV31C, CQXSLDMMDevice, 2045088614, "6693e5f9-d3a6-3a3a-3539-e5b4a89aa7ac", "PXI-V31C")              \
  ROW(CQXSLPXIG50A, CQXHWDBHWDBMeasurementDevice, 2034723196, "7c6947b9-3485-3b6a-fbc6-f5f1e9829031", "PXI-G50A") \
  ROW(CQXSLV22ADevice, CQXHWDBHWDBMeasurementDevice, 1505814320, "30e7c019-d110-3dde-b66b-f6823a2bd2ff",         \
      "V22A Device")                                                                                             \
  ROW(CQXSLPCIV22A, CQXSLV22ADevice, 2108949990, "e605b43d-4ee3-39f5-d89d-d8b899940e4c", "PCI-V22A")             \
  ROW(CQXSLPXIV22A, CQXSLV22ADevice, 1997703576, "99891277-2ee0-3850-f693-c12354207db1", "PXI-V22A")             \
  ROW(CQXSLPCIeV22A, CQXSLV22ADevice, 1258793760, "20ab074b-82bc-3f7d-c3a5-d9a4217d03fc", "PCIe-V22A")           \
  ROW(CQXSLUSBV22ADevice, CQXHWDBHWDBMeasurementDevice, 1241996582, "275d078a-2500-3aa3-0e22-dc5e37e9a2f5",      \
      "USB V22A Device")                                                                                         \
  ROW(CQXSLUSBV22A, CQXSLUSBV22ADevice, 1750122592, "61c050a8-ab22-3d13-8a46-9bcaf06b5767", "USB-V22A")          \
  ROW(CQXSLUSBDMMLoader, CQXSLUSBV22A, 1760579676, "5d50f0a8-d44f-3bfc-70ef-84b0179f9690", "USB-DMM Loader")     \
  ROW(CQXSLPCIDMMKVELCapabilities, CQXHWDBKVELCapabilities, 2120292340, "f41761be-e2c6-388b-7327-ee6daee8606d",  \
      "PCI DMM KVEL Capabilities")                                                                               \
  ROW(CQXSLPXIDMMKVELCapabilities, CQXSLPCIDMMKVELCapabilities, 2011852120,                                      \
      "586dea37-949e-3de6-ad65-b39041ede49a", "PXI DMM KVEL Capabilities")

// The order of the dictionary's class list; a class stands after its parent.
#define QXSL_CLASS_LIST(ITEM)                                                                                 \
  ITEM(CQXSLDMMPCIBus) ITEM(CQXSLV22ADevice) ITEM(CQXSLPCIeV22A) ITEM(CQXSLGuardCardPXIBus)                    \
  ITEM(CQXSLUSBV22ADevice) ITEM(CQXSLDMMDevice) ITEM(CQXSLPXIV31B) ITEM(CQXSLDMMPXIBus) ITEM(CQXSLDMMV22ABus) \
  ITEM(CQXSLPCIDMMKVELCapabilities) ITEM(CQXSLPXIDMMKVELCapabilities) ITEM(CQXSLUSBV22A)                      \
  ITEM(CQXSLUSBDMMLoader) ITEM(CQXSLPCIV31A) ITEM(CQXSLPXIV31C) ITEM(CQXSLPXIG50A) ITEM(CQXSLPXIV22A)         \
  ITEM(CQXSLPCIV22A) ITEM(CQXSLDMMUSBBus) ITEM(CQXSLPXIV31A) ITEM(CQXSLDMMPCIeBus)
// clang-format on

namespace qxsldd {

// Class IDs of the hardware-database classes named here: as parents in the
// metadata, or as the classes of child objects.
template <class T>
struct tOutsideClass;

#define QXSL_OUTSIDE_CLASS(name, classID)        \
  template <>                                    \
  struct tOutsideClass<name> {                   \
    static constexpr int32_t kClassID = classID; \
  };
QXSL_OUTSIDE_CLASS(CQXHWDBHWDBPCIBus, 1112000600)
QXSL_OUTSIDE_CLASS(CQXHWDBHWDBPXIBus, 1344144520)
QXSL_OUTSIDE_CLASS(CQXHWDBHWDBPCIeBus, 1850673230)
QXSL_OUTSIDE_CLASS(CQXHWDBHWDBMBDCUSBBus, 1500325690)
QXSL_OUTSIDE_CLASS(CQXHWDBHWDBMeasurementDevice, 1626082556)
QXSL_OUTSIDE_CLASS(CQXHWDBKVELCapabilities, 1596505698)
QXSL_OUTSIDE_CLASS(CQXHWDBHWDBCalibrationDisplayCapabilities, 1766223944)
QXSL_OUTSIDE_CLASS(CQXHWDBHWDBSelfTestPreferences, 1297552554)
QXSL_OUTSIDE_CLASS(CQXHWDBHWDBDocumentationDisplayCapabilities, 1105629362)
QXSL_OUTSIDE_CLASS(CQXHWDBHWDBWDMCapabilities, 1862901052)
QXSL_OUTSIDE_CLASS(CQXHWDBHWDBOfflineDeviceCapabilities, 1914274044)
QXSL_OUTSIDE_CLASS(CQXHWDBHWDBDriverFinalizerCapabilities, 1652935308)
QXSL_OUTSIDE_CLASS(CQXHWDBKVELCommunicationCapabilities, 1160156420)
#undef QXSL_OUTSIDE_CLASS

// Without their GUIDs, the outside IDs can still be held to the shape every
// class ID has: bit 31 clear, bit 30 set, bit 0 clear.
constexpr bool hasClassIdShape(int32_t classID) {
  return (static_cast<uint32_t>(classID) & 0xC0000001u) == 0x40000000u;
}

// Own classes carry their ID; outside ones have it from the table above.
template <class T>
constexpr int32_t classIdOf() {
  if constexpr (requires { T::kClassID; }) {
    return T::kClassID;
  } else {
    static_assert(hasClassIdShape(tOutsideClass<T>::kClassID));
    return tOutsideClass<T>::kClassID;
  }
}

// Member tags. A tag in the list an InitializeInstance is given suppresses
// the child that would fill the member. Compared as 64-bit numbers:
// kTagCapabilities is positive, not sign-extended from 32 bits.
inline constexpr long kTagBus = 0x20C00012;                   // the bus object of a product
inline constexpr long kTagCapabilities = 0xE2C0C014;          // the capability objects and their list
inline constexpr long kTagKVELCommunication = 0x20C00019;     // the PCI KVEL capabilities' communication object
inline constexpr long kTagPXIKVELCommunication = 0x20C0001A;  // the PXI KVEL capabilities' second one
static_assert(kTagCapabilities == 3804282900L);

}  // namespace qxsldd
