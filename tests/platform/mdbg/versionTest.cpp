#include <gtest/gtest.h>

#include "qxmdbg/testing.h"
#include "qxmdbg/version.h"

namespace {

TEST(CompareVersion, ReportsRangeMismatchesIntoTheStatus) {
  struct tCase {
    uint32_t desiredCurrent;
    uint32_t desiredOldest;
    int32_t status;
    int32_t expected;
  };
  const tCase cases[] = {
      {0x1650C02D, 0x01204002, 0, 0},       // the request of the measurement drivers
      {0x01000000, 0x02000000, 0, -50000},  // desired current below desired oldest
      {0x01000000, 0x01000000, 0, -50253},  // below the oldest compatible version
      {0x1650C041, 0x1650C041, 0, -50252},  // desired oldest above the current version
      {0x1650C040, 0x01204002, 0, 0},       // exactly the installed range
      {0x1650C02D, 0x01204002, 7, 7},       // a warning survives an overlap
      {0x01000000, 0x01000000, 7, -50253},  // and gives way to a mismatch
      {0x01000000, 0x02000000, -5, -5},     // an error is left as it was
  };
  for (const auto& c : cases) {
    int32_t status = c.status;
    nQXMDBG100::compareVersion(c.desiredCurrent, c.desiredOldest, status, "qxdmm20");
    EXPECT_EQ(status, c.expected) << std::hex << c.desiredCurrent << " " << c.desiredOldest << std::dec << " "
                                  << c.status;
  }
  uint32_t current = 0;
  uint32_t oldest = 0;
  nQXMDBG100::getCurrentVersion(current);
  nQXMDBG100::getOldestCompatibleVersion(oldest);
  EXPECT_EQ(current, nQXMDBG100::kCurrentVersion);
  EXPECT_EQ(oldest, nQXMDBG100::kOldestCompatibleVersion);
}

}  // namespace

namespace {

// The qxdmm20 request 0x1650C02D..0x01204002 fails once the installed range
// moves above it, and passes again after the reset.
TEST(CompareVersion, ChecksAgainstTheRangeATestSets) {
  nQXMDBG100::testing::setVersionRange(0x1650D000, 0x1650C030);
  int32_t status = 0;
  nQXMDBG100::compareVersion(0x1650C02D, 0x01204002, status, "qxdmm20");
  EXPECT_EQ(status, -50253);
  nQXMDBG100::testing::setVersionRange(0x01204001, 0x01000000);
  status = 0;
  nQXMDBG100::compareVersion(0x1650C02D, 0x01204002, status, "qxdmm20");
  EXPECT_EQ(status, -50252);
  nQXMDBG100::testing::resetVersionRange();
  status = 0;
  nQXMDBG100::compareVersion(0x1650C02D, 0x01204002, status, "qxdmm20");
  EXPECT_EQ(status, 0);
}

}  // namespace
