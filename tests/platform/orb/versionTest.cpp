/*
 * Checks how compareVersion tests a desired version range against the range the library reports,
 * and which status wins. The library's range is set per row and outlives the call, so the fixture
 * resets it after the test.
 */
#include <gtest/gtest.h>

#include "qxorb/testing.h"
#include "qxorb/version.h"

namespace {

class BrokerVersion : public ::testing::Test {
 protected:
  void TearDown() override { qxorb_test::resetVersionRange(); }
};

TEST_F(BrokerVersion, ChecksTheDesiredRangeAgainstTheSettableRange) {
  struct tCase {
    uint32_t current;
    uint32_t oldest;
    uint32_t desiredCurrent;
    uint32_t desiredOldest;
    int32_t status;
    int32_t expected;
  };
  // The ranges must overlap. In the third row the oldest 0x1650C030 lies above the desired current
  // 0x1650C02D; in the fourth the current 0x1650C020 is one below the desired oldest. The second
  // row has its desired range reversed.
  const tCase cases[] = {
      {nQXORB100::kCurrentVersion, nQXORB100::kOldestCompatibleVersion, 0x1650C02D, 0x0100C001, 0, 0},
      {nQXORB100::kCurrentVersion, nQXORB100::kOldestCompatibleVersion, 0x0100C001, 0x1650C02D, 0, -50000},
      {0x1650C040, 0x1650C030, 0x1650C02D, 0x0100C001, 0, -50253},  // desired current too old
      {0x1650C020, 0x01000000, 0x1650C02D, 0x1650C021, 0, -50252},  // desired oldest too new
      {0x1650C020, 0x01000000, 0x1650C02D, 0x0100C001, 3, 3},       // a warning stays on overlap
      {0x1650C040, 0x1650C030, 0x1650C02D, 0x0100C001, 3, -50253},  // and gives way to a mismatch
      {0x1650C040, 0x1650C030, 0x1650C02D, 0x0100C001, -9, -9},     // an error stays
  };
  for (const tCase& c : cases) {
    qxorb_test::setVersionRange(c.current, c.oldest);
    int32_t status = c.status;
    nQXORB100::compareVersion(c.desiredCurrent, c.desiredOldest, status, "qxsldu");
    EXPECT_EQ(status, c.expected) << std::hex << c.current << " " << c.oldest << " " << c.desiredCurrent;
  }
}

}  // namespace
