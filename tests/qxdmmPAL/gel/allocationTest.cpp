// Refused allocations: every run of an operation with its k-th platform
// allocation refused ends in a clean error or in success, and leaves no block
// behind once the device is destroyed.
#include <gtest/gtest.h>

#include <memory>

#include "allocationSweep.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "engineFixture.h"
#include "gel/tExtCalValueQueue.h"
#include "qxmrl/testing.h"
#include "qxmru/testing.h"

namespace geltest {
namespace {

constexpr int32_t kPlatformMemoryFull = -52000;

class Allocation : public EngineTest {};

TEST_F(Allocation, CreatingTheDevice) {
  session = std::make_unique<qxtest::tEngineSession>(qxtest::kPXIV31A, true);
  const qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
      [this](qxtest::tFailPoint& fail) {
        tStatus2 status;
        int32_t code;
        {
          fail.arm();
          auto engine = std::make_unique<tInspectableEngine>(session->vi(), status);
          if (engine == nullptr) return nQXDMM220::kStatus2MemoryFull;
          engine->createDevice(status);
          code = status.code;
          tStatus2 teardown;
          engine->destroyDevice(teardown);
          fail.disarm();
        }
        EXPECT_EQ(qxmrl_test::liveObjects().runtimes, 0);
        EXPECT_EQ(qxmru_test::liveSpecifiers(), 0);
        return code;
      },
      {nQXDMM220::kStatus2MemoryFull, kPlatformMemoryFull, nQXDMM220::kMissingObject});
  EXPECT_GT(result.failedRuns, 10u);
}

TEST_F(Allocation, TheFirstBuildWithDMA) {
  session = std::make_unique<qxtest::tEngineSession>(qxtest::kPXIV31A, false);
  tRecordingHead head;
  session->setAddr(QXDMM_ATTR_DATA_TRANSFER_STREAM, &head);
  const qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
      [this](qxtest::tFailPoint& fail) {
        session->setDirty(true);
        tStatus2 status;
        auto engine = std::make_unique<tInspectableEngine>(session->vi(), status);
        engine->createDevice(status);
        engine->setDataTransferMode(nQXSLD110::tFIFOPrimitiveSettings::kTransferDMA, status);
        EXPECT_EQ(status.code, 0);
        fail.arm();
        engine->control(tQXGEL::kControlCommit, status);
        fail.disarm();
        const int32_t code = status.code;
        tStatus2 teardown;
        engine->control(tQXGEL::kControlUnreserve, teardown);
        engine->destroyDevice(teardown);
        return code;
      },
      {nQXDMM220::kStatus2MemoryFull, kPlatformMemoryFull, nQXDMM220::kMissingObject});
  EXPECT_GT(result.failedRuns, 10u);
}

TEST_F(Allocation, GeneratingTheScanList) {
  session = std::make_unique<qxtest::tEngineSession>(qxtest::kPXIV31A, true);
  qxtest::sweepAllocationFailures(
      [this](qxtest::tFailPoint& fail) {
        tStatus2 status;
        auto engine = std::make_unique<tInspectableEngine>(session->vi(), status);
        engine->createDevice(status);
        nQXSLGEN300::tMeasurementInfoArray& infos = engine->getMeasurementInfoVtrRef(status);
        engine->fillMeasurementInfo(infos[0], "", status);
        engine->fillScanAcqInfo(status);
        EXPECT_EQ(status.code, 0);
        fail.arm();
        engine->generateScanList(status);
        fail.disarm();
        const int32_t code = status.code;
        tStatus2 teardown;
        engine->destroyDevice(teardown);
        return code;
      },
      {nQXDMM220::kStatus2MemoryFull, kPlatformMemoryFull});
}

TEST(ExtCalValueQueueAllocation, EveryRefusedGrowthKeepsTheQueue) {
  qxtest::sweepAllocationFailures(
      [](qxtest::tFailPoint& fail) {
        nQXDMM220::tExtCalValueQueue queue;
        // No allocation of the test's own while the refusal is armed.
        double pushed[40];
        int count = 0;
        fail.arm();
        for (int i = 0; i < 40; ++i) {
          if (queue.push(i)) pushed[count++] = i;
        }
        fail.disarm();
        double value = -1;
        for (int i = 0; i < count; ++i) {
          EXPECT_TRUE(queue.pop(value));
          EXPECT_EQ(value, pushed[i]);
        }
        EXPECT_FALSE(queue.pop(value));
        return queue.failed() ? nQXDMM220::kStatus2MemoryFull : 0;
      },
      {nQXDMM220::kStatus2MemoryFull});
}

}  // namespace
}  // namespace geltest
