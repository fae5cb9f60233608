// Refused allocations: the V22A engine's device creation, the V22A
// attribute set and the teardown end in a clean error or in success with the
// k-th platform allocation refused, and leave no block behind.
#include <gtest/gtest.h>

#include <memory>

#include "allocationSweep.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/qxdmmAttributes.h"
#include "log/tCalibrationReport.h"
#include "qxdmm25/attributeSet.h"
#include "v22aSession.h"

namespace v22atest {
namespace {

constexpr int32_t kPlatformMemoryFull = -52000;

TEST_F(V22ATest, CreatingTheDeviceAndTheAttributeSet) {
  const qxtest::tDriverModel& model = qxtest::kV22AModels[qxtest::kModelPxiV22A];
  const qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        // The session and the pointer attribute are set up before the fail point is armed, so a
        // refusal hits the engine's and attribute set's allocations and not the preparation.
        qxtest::tDriverSession session(model.productNumber, 0x70);
        EXPECT_TRUE(session.ready());
        const ViSession vi = session.vi();
        EXPECT_EQ(Ivi_AddAttributeViAddr(vi, QXDMM_ATTR_QXGEL_PTR, "QXDMM_ATTR_QXGEL_PTR", nullptr, 0x8058, nullptr,
                                         nullptr),
                  VI_SUCCESS);
        int32_t code = 0;
        fail.arm();
        {
          // The inner block destroys the statuses and the engine before the fail point is disarmed
          // and the live objects are counted; without it they would still be alive at the count.
          nQXMDBG100::tStatus2 status;
          auto engine = std::unique_ptr<nQXDMM220::tQXGEL2>(new nQXDMM220::tQXGEL2(vi, status));
          if (engine == nullptr) {
            code = nQXDMM220::kOutOfMemory;
          } else {
            Ivi_SetAttributeViAddr(vi, "", QXDMM_ATTR_QXGEL_PTR, IVI_VAL_DONT_MARK_AS_SET_BY_USER, engine.get());
            engine->createDevice(status);
            code = status.code;
            if (code >= 0) code = nQXDMM220::addAttributes(vi);
            // The teardown runs after a failed creation too. It gets a status of its own, so the
            // earlier error neither stops it nor is replaced by it.
            nQXMDBG100::tStatus2 teardown;
            engine->destroyDevice(teardown);
          }
        }
        fail.disarm();
        EXPECT_EQ(qxmrl_test::liveObjects().runtimes, 0);
        EXPECT_EQ(qxmru_test::liveSpecifiers(), 0);
        return code;
      },
      {nQXDMM220::kStatus2MemoryFull, kPlatformMemoryFull, nQXDMM220::kOutOfMemory, IVI_ERROR_OUT_OF_MEMORY});
  // A sweep that met hardly any allocation would pass without testing much, hence the lower bound.
  EXPECT_GT(result.failedRuns, 10u);
}

TEST(ReportAllocation, ARefusedBufferIsRecordedAndTheReportPrintsNothing) {
  qxtest::sweepAllocationFailures(
      [](qxtest::tFailPoint& fail) {
        nQXMDBG100::tStatus2 status;
        fail.arm();
        nQXDMM220::tCalibrationReport report(status);
        fail.disarm();
        // Printing 12 with a line feed gives three characters; with the buffer refused the result
        // is 0. The fail point is already disarmed, so only the constructor's allocation was at
        // risk.
        EXPECT_EQ(report.print("%d\n", 12), status.code == 0 ? 3 : 0);
        return status.code;
      },
      {nQXDMM220::kStatus2MemoryFull});
}

}  // namespace
}  // namespace v22atest
