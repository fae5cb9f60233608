/*
 * Opens hardware configurations by device name over a table of devices the fixture fills, and
 * reads product numbers back by identity. The count of open configurations shows whether
 * initialize and finalize were paired and whether a failed initialize left one behind. Further
 * tests cover refused names, a refused allocation, and entries replaced or removed while the test
 * runs. The device table and the locale outlive a test, so the fixture sets both up before it and
 * puts them back after it.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "qxmhwcf/deviceStore.h"
#include "qxmhwcf/tMHWConfiguration.h"
#include "qxmhwcf/testing.h"
#include "qxpalu/testing.h"

#include "mhwcfTestSupport.h"

namespace {

using nQXMHWCF100::tMHWConfiguration;

using mhwcftest::guidOf;

class HardwareConfiguration : public ::testing::Test {
 protected:
  void SetUp() override {
    // The second device has a name outside ASCII, entered as narrow text and looked up as wide
    // text, so the tests run in a UTF-8 locale.
    std::setlocale(LC_ALL, "C.UTF-8");
    qxmhwcf_test::clearDevices();
    qxmhwcf_test::addDevice({guidOf(1), "PXI1Slot2", 11728, false});
    qxmhwcf_test::addDevice({guidOf(2), "Gerät", 29492, true});
  }
  void TearDown() override {
    qxpalu_test::disarm();
    qxmhwcf_test::clearDevices();
    std::setlocale(LC_ALL, "C");
  }
};

TEST_F(HardwareConfiguration, OpensByNameAndReadsTheProductNumberByIdentity) {
  struct tCase {
    const wchar_t* name;
    nQXORB100::tGUID device;
    uint32_t productNumber;
  };
  const tCase cases[] = {{L"PXI1Slot2", guidOf(1), 11728}, {L"Gerät", guidOf(2), 29492}};
  for (const tCase& c : cases) {
    nQXMDBG100::tStatus2 status;
    tMHWConfiguration* configuration = tMHWConfiguration::initialize(c.name, 0, status);
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(qxmhwcf_test::openConfigurations(), 1);
    uint32_t productNumber = 0;
    configuration->getDeviceConfiguration().getProductNumber(c.device, productNumber, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(productNumber, c.productNumber);
    tMHWConfiguration::finalize(configuration, status);
    EXPECT_EQ(qxmhwcf_test::openConfigurations(), 0);
  }
}

TEST_F(HardwareConfiguration, ReportsUnknownNamesAndIdentitiesAndRespectsAnError) {
  struct tCase {
    const wchar_t* name;
    int32_t before;
    int32_t after;
  };
  // Names match by case, a null name counts as unknown, and an error already in the status is
  // kept: -4 stays -4 although that name exists.
  const tCase cases[] = {{L"PXI1Slot3", 0, nQXMHWCF100::kUnknownDeviceName},
                         {L"pxi1slot2", 0, nQXMHWCF100::kUnknownDeviceName},
                         {nullptr, 0, nQXMHWCF100::kUnknownDeviceName},
                         {L"PXI1Slot2", -4, -4}};
  for (const tCase& c : cases) {
    nQXMDBG100::tStatus2 status;
    status.code = c.before;
    EXPECT_EQ(tMHWConfiguration::initialize(c.name, 0, status), nullptr);
    EXPECT_EQ(status.code, c.after);
  }
  EXPECT_EQ(qxmhwcf_test::openConfigurations(), 0);

  nQXMDBG100::tStatus2 status;
  tMHWConfiguration* configuration = tMHWConfiguration::initialize(L"PXI1Slot2", 0, status);
  ASSERT_NE(configuration, nullptr);
  // A value that no device in the table has, to show that a failed read leaves the output alone.
  uint32_t productNumber = 77;
  configuration->getDeviceConfiguration().getProductNumber(guidOf(9), productNumber, status);
  EXPECT_EQ(status.code, nQXMHWCF100::kUnknownDevice);
  EXPECT_EQ(productNumber, 77u);
  // finalize runs on an error status.
  tMHWConfiguration::finalize(configuration, status);
  tMHWConfiguration::finalize(nullptr, status);
  EXPECT_EQ(qxmhwcf_test::openConfigurations(), 0);
}

TEST_F(HardwareConfiguration, AConfigurationThatCannotBeAllocatedIsReported) {
  nQXMDBG100::tStatus2 status;
  // The device exists, so the refused allocation is what makes initialize fail.
  qxpalu_test::failAllocation(1, true);
  EXPECT_EQ(tMHWConfiguration::initialize(L"PXI1Slot2", 0, status), nullptr);
  qxpalu_test::disarm();
  EXPECT_EQ(status.code, -50352);
  EXPECT_EQ(qxmhwcf_test::openConfigurations(), 0);
}

TEST_F(HardwareConfiguration, TheStoreIsReadAsItIsNow) {
  nQXMHWCF100::store::tDeviceInfo info{};
  nQXORB100::tString name;
  ASSERT_EQ(nQXMHWCF100::store::findDevice(guidOf(2), info, &name), 0);
  EXPECT_EQ(info.productNumber, 29492u);
  EXPECT_TRUE(info.simulated);
  EXPECT_STREQ(name.data(), "Gerät");

  qxmhwcf_test::addDevice({guidOf(2), "Dev2", 9376, false});  // replaces the entry
  // A null name pointer asks for the device data alone.
  ASSERT_EQ(nQXMHWCF100::store::findDevice(guidOf(2), info, nullptr), 0);
  EXPECT_EQ(info.productNumber, 9376u);
  EXPECT_FALSE(info.simulated);
  // Still two entries: the identity is the key, since the name and the product number both
  // changed.
  EXPECT_EQ(qxmhwcf_test::devices().size(), 2u);

  qxmhwcf_test::removeDevice(guidOf(2));
  EXPECT_EQ(nQXMHWCF100::store::findDevice(guidOf(2), info, nullptr), nQXMHWCF100::kUnknownDevice);
  nQXMDBG100::tStatus2 status;
  EXPECT_EQ(tMHWConfiguration::initialize(L"Dev2", 0, status), nullptr);
  EXPECT_EQ(status.code, nQXMHWCF100::kUnknownDeviceName);
}

}  // namespace
