// Refused allocations: every run of an operation with its k-th platform
// allocation refused ends in a clean error or in success, and leaves no block
// behind once the device is destroyed.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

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

// What a commit left in the runtime and the route services: the scan list
// the controller deployed, and the trigger route's signal modifiers; empty
// when the AI control is not deployed or names a primitive that is not, or
// when the engine is not committed and verified.
struct tDeployedCommit {
  std::vector<uint16_t> scanList;
  uint32_t triggerModifiers = 0;
  bool whole = false;
  bool operator==(const tDeployedCommit&) const = default;
};

tDeployedCommit deployedCommit(tInspectableEngine& engine) {
  tDeployedCommit result;
  tStatus2 status;
  uint32_t verified = 0;
  engine.getIsVerified(verified, status);
  const auto ai = qxmrl_test::deployedSettings(engine.aiControlID());
  if (verified != 1 || engine.state() != tQXGEL::kRuntimeCommitted || !ai.has_value()) return result;
  const auto slc = qxmrl_test::deployedSettings(ai->scanListID);
  const auto fifo = qxmrl_test::deployedSettings(ai->fifoID);
  const auto trigger = qxmrl_test::deployedSettings(ai->triggerID);
  if (!slc || !fifo || !trigger || qxmrl_test::supervisorRole(slc->supervisor) != "SLC" ||
      qxmrl_test::supervisorRole(fifo->supervisor) != "FIFO" ||
      qxmrl_test::supervisorRole(trigger->supervisor) != "TRIG") {
    return result;
  }
  result.scanList = slc->scanList;
  for (const qxmru_test::tSpecifierRecord& s : qxmru_test::specifiers()) {
    if (s.live && s.destination == L"Scanner Advanced") result.triggerModifiers = s.modifiers;
  }
  result.whole = true;
  return result;
}

// A commit (of a first read, or of a later one after a change) with each
// allocation refused in turn, once or from then on, of the engine or of the
// framework's runtime (which then takes a change list only in part); then
// the same commit with memory back. It works and deploys what a commit that
// never failed deploys: a failed build, scan list or deployment leaves
// nothing the next commit takes for done.
TEST_F(Allocation, ACommitThatRanShortLeavesNothingTheNextCommitTakesForDone) {
  session = std::make_unique<qxtest::tEngineSession>(qxtest::kPXIV31A, false);
  tRecordingHead head;
  session->setAddr(QXDMM_ATTR_DATA_TRANSFER_STREAM, &head);
  enum class tChange { kNone, kMeasurement, kMeasurementAndTrigger };
  struct tCase {
    const char* name;
    tMode mode;
    tChange later;       // a first commit, or a commit after this change
    bool andLater;       // every allocation from the refused one on
    bool standInMemory;  // the framework's memory runs short, not the engine's
    bool sanitized;      // run under the address sanitizer too, where a run costs ten times more
  };
  // clang-format off
  const tCase cases[] = {
    {.name = "first commit",                 .mode = kPIO, .later = tChange::kNone,                  .andLater = false, .standInMemory = false, .sanitized = true},
    {.name = "new measurement",              .mode = kPIO, .later = tChange::kMeasurement,           .andLater = false, .standInMemory = false, .sanitized = false},
    {.name = "new measurement and trigger, heap ran out",
                                             .mode = kPIO, .later = tChange::kMeasurementAndTrigger, .andLater = true,  .standInMemory = false, .sanitized = false},
    {.name = "the runtime's memory",         .mode = kPIO, .later = tChange::kNone,                  .andLater = false, .standInMemory = true,  .sanitized = true},
    {.name = "DMA, the runtime's memory ran out",
                                             .mode = kDMA, .later = tChange::kNone,                  .andLater = true,  .standInMemory = true,  .sanitized = false},
  };
  // clang-format on
#if defined(__SANITIZE_ADDRESS__)
  constexpr bool kUnderAddressSanitizer = true;
#else
  constexpr bool kUnderAddressSanitizer = false;
#endif
  for (const tCase& c : cases) {
    if (kUnderAddressSanitizer && !c.sanitized) continue;
    SCOPED_TRACE(c.name);
    // The engine up to the commit under test; `before` what a first commit
    // deployed ahead of a change.
    tDeployedCommit before;
    auto ready = [&](tStatus2& status) {
      session->setDirty(true);
      session->set(QXDMM_ATTR_RANGE, 10.0);
      session->set(QXDMM_ATTR_TRIGGER_SLOPE, 0);
      auto engine = std::make_unique<tInspectableEngine>(session->vi(), status);
      engine->createDevice(status);
      engine->setDataTransferMode(c.mode, status);
      engine->setStreamBufferSize(4000, status);
      engine->setAcqSize(100, status);
      if (c.later == tChange::kNone) return engine;
      engine->control(tQXGEL::kControlCommit, status);
      before = deployedCommit(*engine);
      session->set(QXDMM_ATTR_RANGE, 1.0);
      session->setBoolean(QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY, true);
      session->setBoolean(QXDMM_ATTR_SCANLIST_DIRTY, true);
      if (c.later == tChange::kMeasurementAndTrigger) {
        session->set(QXDMM_ATTR_TRIGGER_SLOPE, 1);
        session->setBoolean(QXDMM_ATTR_TRIGGER_CONFIG_DIRTY, true);
      }
      return engine;
    };
    auto takeDown = [](tInspectableEngine& engine) {
      tStatus2 teardown;
      engine.control(tQXGEL::kControlUnreserve, teardown);
      engine.destroyDevice(teardown);
    };
    tDeployedCommit expected;
    {
      tStatus2 status;
      auto engine = ready(status);
      engine->control(tQXGEL::kControlCommit, status);
      ASSERT_EQ(status.code, 0);
      expected = deployedCommit(*engine);
      ASSERT_TRUE(expected.whole);
      ASSERT_FALSE(expected.scanList.empty());
      ASSERT_EQ(expected.triggerModifiers, c.later == tChange::kMeasurementAndTrigger ? 2u : 0u);
      if (c.later != tChange::kNone) {
        ASSERT_NE(expected.scanList, before.scanList) << "the change must show";
      }
      takeDown(*engine);
    }
    std::optional<qxtest::tStandInBookkeepingSweeps> standInMemory;
    if (c.standInMemory) standInMemory.emplace();
    const qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
        [&](qxtest::tFailPoint& fail) {
          tStatus2 status;
          auto engine = ready(status);
          EXPECT_EQ(status.code, 0);
          fail.arm();
          engine->control(tQXGEL::kControlCommit, status);
          fail.disarm();
          tStatus2 again;
          engine->control(tQXGEL::kControlCommit, again);
          EXPECT_EQ(again.code, 0) << "allocation " << fail.nth() << " refused";
          EXPECT_EQ(deployedCommit(*engine), expected) << "allocation " << fail.nth() << " refused";
          takeDown(*engine);
          return status.code;
        },
        {nQXDMM220::kStatus2MemoryFull, kPlatformMemoryFull}, c.andLater);
    EXPECT_GT(result.failedRuns, 10u);
  }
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
