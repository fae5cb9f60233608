// Small entry points and the cable-compensation measurement on simulated
// sessions.

#include <gtest/gtest.h>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverSession.h"
#include "qxdmm20/entryPoints.h"
#include "qxivi/codes.h"
#include "qxmrl/testing.h"

namespace entrypoints {

// Drives small driver entry points on simulated sessions and checks both their status codes and
// what they leave untouched. Each block builds a session for one model, initializes it, makes its
// calls and closes it. The simulated framework's state lives outside the fixture, so it is reset
// before and after each test.
constexpr uint32_t kEpBoardRevisionAddress = 0x4000 + 0xFE0;

class EntryPoints : public ::testing::Test {
 protected:
  void SetUp() override { qxmrl_test::reset(); }
  void TearDown() override { qxmrl_test::reset(); }
};

TEST_F(EntryPoints, CompensationOnlyOnV31CAndOnlyForLCFunctions) {
  {
    qxtest::tDriverSession session(qxtest::kV31xModels[0].productNumber);
    ASSERT_TRUE(session.ready());
    ASSERT_EQ(qxdmm20_IviInit("Dev", VI_FALSE, VI_FALSE, session.vi()), VI_SUCCESS);
    const ViInt32 functions[3] = {100001, 100002, 100003};
    // Nonzero start values show whether the refused call wrote to its outputs: first must still be
    // 7.0 afterwards.
    ViReal64 first = 7.0;
    ViReal64 second = 8.0;
    EXPECT_EQ(qxdmm20_DoCompMeasurement(session.vi(), functions, 0, &first, &second),
              nQXDMM220::kFunctionNotSupported);
    EXPECT_EQ(first, 7.0);
    ViInt32 function = 0;
    EXPECT_EQ(Ivi_GetAttributeViInt32(session.vi(), "", QXDMM_ATTR_FUNCTION, 0, &function), VI_SUCCESS);
    EXPECT_EQ(function, 1);
    EXPECT_EQ(qxdmm20_IviClose(session.vi()), VI_SUCCESS);
  }
  {
    qxtest::tDriverSession session(qxtest::kV31xModels[3].productNumber, 0x50);
    ASSERT_TRUE(session.ready());
    // The revision byte goes to 0x4000 + 0xFE0 = 0x4FE0 before init, so it is already in place
    // when init runs.
    ASSERT_TRUE(qxmrl_test::seedEEPROM(session.device(), kEpBoardRevisionAddress, {'C'}));
    ASSERT_EQ(qxdmm20_IviInit("Dev", VI_FALSE, VI_FALSE, session.vi()), VI_SUCCESS);
    const ViInt32 functions[3] = {100001, 100002, 100003};
    ViReal64 first = 0.0;
    ViReal64 second = 0.0;
    // A different error from the one in the first block: the model is accepted here, and these
    // function codes are refused.
    EXPECT_EQ(qxdmm20_DoCompMeasurement(session.vi(), functions, 0, &first, &second),
              static_cast<ViStatus>(0xBFFA401B));
    EXPECT_EQ(qxdmm20_IviClose(session.vi()), VI_SUCCESS);
  }
}

TEST_F(EntryPoints, StatusTriggerAndPeriodOfAnIdleSession) {
  qxtest::tDriverSession session(qxtest::kV31xModels[0].productNumber);
  ASSERT_TRUE(session.ready());
  const ViSession vi = session.vi();
  ASSERT_EQ(qxdmm20_IviInit("Dev", VI_FALSE, VI_FALSE, vi), VI_SUCCESS);
  // Neither -1 can pass the checks below, so 0 and 4 must have been written by the call.
  ViInt32 backlog = -1;
  ViInt16 acquisition = -1;
  EXPECT_EQ(qxdmm20_ReadStatus(vi, &backlog, &acquisition), VI_SUCCESS);
  EXPECT_EQ(backlog, 0);
  EXPECT_EQ(acquisition, 4);
  EXPECT_EQ(qxdmm20_ReadStatus(vi, nullptr, &acquisition), static_cast<ViStatus>(0xBFFA000F));
  // Committed, not running: the trigger sends nothing.
  ASSERT_EQ(qxdmm20_InternalControl(vi, 0, 0), VI_SUCCESS);
  // Counted after the commit, so events from the commit itself do not spoil the comparison.
  const size_t before = qxmrl_test::events().size();
  EXPECT_EQ(qxdmm20_SendSoftwareTrigger(vi), VI_SUCCESS);
  EXPECT_EQ(qxmrl_test::events().size(), before);
  ViReal64 period = 0.0;
  EXPECT_EQ(qxdmm20_GetMeasurementPeriod(vi, &period), VI_SUCCESS);
  EXPECT_GT(period, 0.0);
  EXPECT_EQ(qxdmm20_IviClose(vi), VI_SUCCESS);
}

}  // namespace entrypoints
