// A simulated PXI-V31A session on the real V31x library through the
// status, cache and formatting exports.
#include <string>

#include "frontFixture.h"

namespace fronttest::exportsmoke {
namespace {

using ExportSmoke = FrontTest;

TEST_F(ExportSmoke, AReadIsCachedAndFormatted) {
  // The path is reset before the session opens, since opening is what loads the family library.
  qxpalu_test::resetLibrarySearchPath();
  ViSession vi = openSimulated("Model:V31A;BoardType:PXI");
  ASSERT_NE(vi, 0u);
  EXPECT_EQ(qxdmmPAL_ConfigureMeasurement(vi, 1, 10.0, 5.5), VI_SUCCESS);
  ViReal64 reading = 0;
  EXPECT_EQ(qxdmmPAL_Read(vi, -1, &reading), VI_SUCCESS);
  // The -1 start value lies far from the simulated reading near 5, so equality with it means the
  // cached fetch really wrote its result.
  ViReal64 cached = -1;
  EXPECT_EQ(qxdmmPAL_CachedFetch(vi, &cached), VI_SUCCESS);
  EXPECT_EQ(cached, reading);
  ViInt32 backlog = 0;
  ViInt16 state = 0;
  EXPECT_EQ(qxdmmPAL_CachedReadStatus(vi, &backlog, &state), VI_SUCCESS);
  // The cached fetch above has not used up the one reading taken: it still counts as backlog.
  EXPECT_EQ(backlog, 1);
  char mode[QXDMMPAL_FORMAT_TEXT_SIZE];
  char range[QXDMMPAL_FORMAT_TEXT_SIZE];
  char text[QXDMMPAL_FORMAT_TEXT_SIZE];
  ASSERT_EQ(qxdmmPAL_FormatMeas(1, 10.0, 5.5, cached, mode, range, text), VI_SUCCESS);
  EXPECT_STREQ(mode, "V DC");
  EXPECT_STREQ(range, "10.00");
  // Only sign, two integer digits and three decimals are compared. The fourth decimal may vary
  // with the simulated value.
  EXPECT_EQ(std::string(text).substr(0, 7), " 05.000") << text;
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
}

}  // namespace
}  // namespace fronttest::exportsmoke
