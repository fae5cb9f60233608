// Refused platform allocations in a named configure export and in the
// channel-name export: each run ends in success or an out-of-memory code,
// with nothing left live and the session lock released.
#include "allocationSweep.h"
#include "exportSupport.h"

namespace fronttest {
namespace {

const std::initializer_list<int32_t> kExportsOutOfMemoryCodes = {static_cast<int32_t>(0xBFFA0056),
                                                                 static_cast<int32_t>(0xBFFA4006),
                                                                 static_cast<int32_t>(0xBFFF003C), -50352, -52000};

class ExportsAllocation : public SessionExports {
 protected:
  int32_t attributeSet() const override { return qxtest::kFakeSetV31C; }
  const char* model() const override { return "Model:V31C;BoardType:PXI"; }
  // One armed call; the lock is free afterwards whatever it returned.
  ViStatus sweepRun(qxtest::tFailPoint& fail, const std::function<ViStatus()>& call) {
    fail.arm();
    ViStatus status = call();
    fail.disarm();
    expectUnlocked();
    Ivi_ClearErrorInfo(_vi);
    Ivi_ClearErrorInfo(0);
    return status;
  }
};

TEST_F(ExportsAllocation, ANamedConfigureExportSurvivesEveryRefusal) {
  ASSERT_EQ(qxdmmPAL_ConfigureMultiPoint(_vi, 2, 5, 10, 0.01), VI_SUCCESS);
  qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        return sweepRun(fail, [&] { return qxdmmPAL_ConfigureMultiPoint(_vi, 2, 5, 10, 0.01); });
      },
      kExportsOutOfMemoryCodes);
  EXPECT_GT(result.failedRuns, 0u);
}

TEST_F(ExportsAllocation, GetChannelNameSurvivesEveryRefusal) {
  char name[16];
  ASSERT_EQ(qxdmmPAL_GetChannelName(_vi, 1, sizeof name, name), VI_SUCCESS);
  qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        return sweepRun(fail, [&] { return qxdmmPAL_GetChannelName(_vi, 1, sizeof name, name); });
      },
      kExportsOutOfMemoryCodes);
  EXPECT_GT(result.failedRuns, 0u);
  EXPECT_STREQ(name, qxtest::kFakeChannelName);
}

}  // namespace
}  // namespace fronttest
