// Opening and closing sessions over the fake family: the models, the
// loader's choices, re-opening, and what a failed open leaves behind.
#include <cstring>
#include <string>

#include "frontFixture.h"

namespace fronttest {
namespace {

ViInt32 int32Of(ViSession vi, ViAttr id) {
  ViInt32 value = -12345;
  EXPECT_GE(Ivi_GetAttributeViInt32(vi, nullptr, id, 0, &value), 0) << id;
  return value;
}

std::string stringOf(ViSession vi, ViAttr id) {
  char text[512] = "";
  EXPECT_GE(Ivi_GetAttributeViString(vi, nullptr, id, 0, sizeof text, text), 0) << id;
  return text;
}

ViAddr addrOf(ViSession vi, ViAttr id) {
  ViAddr value = nullptr;
  EXPECT_GE(Ivi_GetAttributeViAddr(vi, nullptr, id, 0, &value), 0) << id;
  return value;
}

using OpenClose = FrontTest;

TEST_F(OpenClose, EachModelOpensItsFamilyAndClosesWithoutTrace) {
  struct tRow {
    const char* driverSetup;
    ViInt32 product;
    const char* library;
    const char* rewritten;
  };
  const tRow rows[] = {
      {"Model:V31A;BoardType:PXI", 11728, "qxdmm20", "Model:V31A;BoardType:PXI"},
      {"model:v31a;boardtype:pci", 11712, "qxdmm20", "Model:v31a;BoardType:pci"},
      {"Model:V31B;BoardType:PXI", 28938, "qxdmm20", "Model:V31B;BoardType:PXI"},
      {"Model:V31C;BoardType:PXI", 28886, "qxdmm20", "Model:V31C;BoardType:PXI"},
      {"Model:V22A;BoardType:PXI", 29527, "qxdmm25", "Model:V22A;BoardType:PXI"},
      {"Model:V22A;BoardType:PCI", 9376, "qxdmm25", "Model:V22A;BoardType:PCI"},
      {"Model:V22A;BoardType:PCIe", 29348, "qxdmm25", "Model:V22A;BoardType:PCIe"},
      {"Model:V22A;BoardType:USB", 29492, "qxdmm25", "Model:V22A;BoardType:USB"},
      {"", 11728, "qxdmm20", "Model:V31A;BoardType:PXI"},
      {"Model:V22A", 29527, "qxdmm25", "Model:V22A;BoardType:PXI"},
      {"BoardType:USB", 29492, "qxdmm25", "Model:V22A;BoardType:USB"},
      {"Model:V31C", 28886, "qxdmm20", "Model:V31C;BoardType:PXI"},
  };
  for (const tRow& row : rows) {
    ViSession vi = openSimulated(row.driverSetup);
    ASSERT_NE(vi, 0u) << row.driverSetup;
    EXPECT_EQ(int32Of(vi, QXDMM_ATTR_CONFIG_PRODUCT_NUMBER), row.product) << row.driverSetup;
    EXPECT_EQ(stringOf(vi, IVI_ATTR_DRIVER_SETUP), row.rewritten);
    EXPECT_EQ(stringOf(vi, QXDMM_ATTR_SERIAL_NUMBER), "0");
    EXPECT_NE(addrOf(vi, QXDMM_ATTR_IVISIM_DEVICE_PTR), nullptr);
    EXPECT_NE(addrOf(vi, QXDMM_ATTR_IVISIM_DEVICE_GUID_PTR), nullptr);
    EXPECT_EQ(addrOf(vi, QXDMM_ATTR_CONFIG_DEVICE_GUID), nullptr);
    auto* library = static_cast<iLib*>(addrOf(vi, QXDMM_ATTR_SUBLIB_HANDLE));
    ASSERT_NE(library, nullptr);
    EXPECT_STREQ(library->getBaseName(), row.library);
    qxtest::tFakeFamily& fake = std::strcmp(row.library, "qxdmm20") == 0 ? _fake20 : _fake25;
    // The simulated device's generated name is the name the driver saw.
    std::string seen = fake.control().resourceNameSeen;
    EXPECT_EQ(seen.rfind("IVISimDMM", 0), 0u) << seen;
    EXPECT_EQ(stringOf(vi, IVI_ATTR_IO_RESOURCE_DESCRIPTOR), "Dev1");
    EXPECT_EQ(qxmhwcf_test::liveCreatedObjects(), _objectsBefore + 1);
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS) << row.driverSetup;
    EXPECT_EQ(qxmhwcf_test::liveCreatedObjects(), _objectsBefore);
  }
}

}  // namespace
}  // namespace fronttest
