/*
 * Checks how packed version numbers are read, printed and compared, and how the package log
 * records what libraries report. The log and the version range belong to the process, so the
 * fixture empties the log before a test and puts the range back after it. Calls go in through the
 * platform's functions and are read back through the test hooks, in call order.
 */
#include <gtest/gtest.h>

#include <string>

#include "qxpalu/package.h"
#include "qxpalu/testing.h"

namespace {

TEST(SSVersion, TextFormTable) {
  struct tCase {
    uint32_t packed;
    const char* text;
  };
  // From the top, the fields are 8 bits major, 4 minor, 4 update, 4 phase and 12 build. 0x1650C039
  // splits into 0x16, 5, 0, 0xC and 0x039, which reads 22.5.0f57. Phases 4, 8, 10 and 12 print as
  // d, a, b and f; the other phases here print as p with the phase and build numbers, except that
  // phase 0 with build 0 prints no suffix.
  const tCase cases[] = {
      {0x1650C039, "22.5.0f57"}, {0x1650C000, "22.5.0f0"},          {0x01100000, "1.1.0"},    {0x0100C001, "1.0.0f1"},
      {0x02004003, "2.0.0d3"},   {0x16508010, "22.5.0a16"},         {0x1650A005, "22.5.0b5"}, {0x01101005, "1.1.0p1.5"},
      {0x01100007, "1.1.0p0.7"}, {0xFFFFFFFF, "255.15.15p15.4095"},
  };
  for (const tCase& c : cases) EXPECT_STREQ(tSSVersion(c.packed).toString().c_str(), c.text) << std::hex << c.packed;
  tSSVersion v(0x1650C039);
  EXPECT_EQ(v.major(), 22u);
  EXPECT_EQ(v.minor(), 5u);
  EXPECT_EQ(v.update(), 0u);
  EXPECT_EQ(v.phase(), 12u);
  EXPECT_EQ(v.build(), 57u);
  EXPECT_LT(tSSVersion(0x01100000), v);
}

class PackageSystem : public ::testing::Test {
 protected:
  void SetUp() override { qxpalu_test::clearPackageRecords(); }
  void TearDown() override { qxpalu_test::resetPalVersionRange(); }
};

int32_t handler(int32_t) { return 0; }

TEST_F(PackageSystem, RecordsEventsAndLoadStatusesInOrder) {
  pkgModulePackageEventLog(0, "libx.so.1", "1.0f1 build", "ssMain", &handler);
  // Null texts are accepted and read back as empty strings.
  pkgModulePackageEventLog(2, nullptr, nullptr, nullptr, nullptr);
  libSetSSPackageClientLoadStatus(-5);
  auto events = qxpalu_test::packageEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].event, 0);
  EXPECT_EQ(events[0].libraryName, "libx.so.1");
  EXPECT_EQ(events[0].buildText, "1.0f1 build");
  EXPECT_EQ(events[0].hookName, "ssMain");
  EXPECT_EQ(events[0].handler, &handler);
  EXPECT_EQ(events[1].event, 2);
  EXPECT_EQ(events[1].libraryName, "");
  EXPECT_EQ(qxpalu_test::packageLoadStatuses(), std::vector<int32_t>{-5});
  qxpalu_test::clearPackageRecords();
  EXPECT_TRUE(qxpalu_test::packageEvents().empty());
}

// A process that loads and unloads libraries for days keeps a log of fixed
// size: the newest records, in call order.
TEST_F(PackageSystem, TheLogKeepsOnlyItsNewestRecords) {
  // Goes 40 over the limit, so records 0 to 39 drop out and number 40 becomes the oldest. The
  // statuses are the negated numbers and must lose the same 40.
  const size_t logged = qxpalu_test::kPackageLogLimit + 40;
  for (size_t i = 0; i < logged; ++i) {
    pkgModulePackageEventLog(static_cast<int32_t>(i), "libx.so.1", "1.0f1 build", "ssMain", &handler);
    libSetSSPackageClientLoadStatus(-static_cast<int32_t>(i));
  }
  const auto events = qxpalu_test::packageEvents();
  const auto statuses = qxpalu_test::packageLoadStatuses();
  ASSERT_EQ(events.size(), qxpalu_test::kPackageLogLimit);
  ASSERT_EQ(statuses.size(), qxpalu_test::kPackageLogLimit);
  EXPECT_EQ(events.front().event, 40);
  EXPECT_EQ(events.back().event, static_cast<int32_t>(logged - 1));
  EXPECT_EQ(statuses.front(), -40);
  EXPECT_EQ(statuses.back(), -static_cast<int32_t>(logged - 1));
}

TEST_F(PackageSystem, ComparesVersionsAgainstTheSettableRange) {
  struct tCase {
    uint32_t current;
    uint32_t oldest;
    uint32_t desiredCurrent;
    uint32_t desiredOldest;
    int32_t expected;
  };
  // The second row asks for a current version older than its own oldest, which is an invalid
  // request. In the third the desired current ...02B lies below the oldest supported ...030; in
  // the fourth the current ...020 lies below the desired oldest ...021. These two have codes of
  // their own, so a caller can tell which side is too old.
  const tCase cases[] = {
      {kPalCurrentVersion, kPalOldestCompatibleVersion, 0x1650C02B, 0x02004003, 0},
      {kPalCurrentVersion, kPalOldestCompatibleVersion, 0x02004003, 0x1650C02B, -50000},
      {0x1650C040, 0x1650C030, 0x1650C02B, 0x02004003, -50253},
      {0x1650C020, 0x01000000, 0x1650C02B, 0x1650C021, -50252},
  };
  for (const tCase& c : cases) {
    qxpalu_test::setPalVersionRange(c.current, c.oldest);
    EXPECT_EQ(palCompareVersion(tSSVersion(c.desiredCurrent), tSSVersion(c.desiredOldest)), c.expected);
    EXPECT_EQ(palGetCurrentVersion().getPacked(), c.current);
    EXPECT_EQ(palGetOldestCompatibleVersion().getPacked(), c.oldest);
  }
  EXPECT_TRUE(palStatusIsNonfatal(0));
  EXPECT_TRUE(palStatusIsNonfatal(50202));
  EXPECT_FALSE(palStatusIsNonfatal(-1));
}

}  // namespace
