// Refused platform allocations in every step of a simulated open, read and
// close, in the error texts and in the driver-setup options, and refused
// memory of the stand-ins on a read's message path: each run ends in success
// or a reported error, with nothing left live.
#include <optional>

#include "allocationSweep.h"
#include "driverCommon/tAttributeStateTable.h"
#include "driverSetupOptions.h"
#include "frontFixture.h"
#include "privateObjects.h"
#include "qxmsai/testing.h"
#include "qxmsg/messageLookupTesting.h"
#include "qxslgen/tGrowableArray.h"
#include "recordingOff.h"

namespace fronttest {
namespace {

using FrontAllocation = FrontTest;

// What a refused allocation may end in at the plug-in's boundary.
const std::initializer_list<int32_t> kOutOfMemoryCodes = {
    static_cast<int32_t>(0xBFFA0056), static_cast<int32_t>(0xBFFA4006), static_cast<int32_t>(0xBFFF003C),
    -50352, -52000};
// The same with the family library's load refused: the loader's records could
// not grow, and a failed load is 0xBFFA000A whatever its reason.
const std::initializer_list<int32_t> kOutOfMemoryOrLoadCodes = {
    static_cast<int32_t>(0xBFFA0056), static_cast<int32_t>(0xBFFA4006), static_cast<int32_t>(0xBFFF003C),
    -50352, -52000, kDriverLoadFailed};

// The platform allocator's refusals, then the stand-ins' own memory running
// short (as a host runs, without recordings).
TEST_F(FrontAllocation, ASimulatedOpenReadAndCloseSurviveEveryRefusal) {
  // The process's singletons first.
  ViSession warm = openSimulated("Model:V31A");
  ASSERT_NE(warm, 0u);
  ViReal64 reading = 0;
  ASSERT_EQ(qxdmmPAL_Read(warm, -1, &reading), VI_SUCCESS);
  ASSERT_EQ(qxdmmPAL_close(warm), VI_SUCCESS);
  Ivi_ClearErrorInfo(0);

  const qxtest::tRecordingOff asAHostRuns;
  for (const bool standIns : {false, true}) {
    SCOPED_TRACE(standIns ? "the stand-ins' memory" : "the platform allocator");
    std::optional<qxtest::tStandInBookkeepingSweeps> bookkeeping;
    if (standIns) bookkeeping.emplace();
    qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
        [&](qxtest::tFailPoint& fail) {
          ViSession vi = 77;
          fail.arm();
          ViStatus status =
              qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, "Simulate=1,DriverSetup=Model:V31A", &vi);
          ViStatus read = VI_SUCCESS;
          ViStatus closed = VI_SUCCESS;
          if (status >= 0) {
            read = qxdmmPAL_Read(vi, -1, &reading);
            closed = qxdmmPAL_close(vi);
          }
          fail.disarm();
          Ivi_ClearErrorInfo(0);
          // Whatever failed, the session and its simulated device are gone.
          EXPECT_EQ(qxivi_testLiveSessionCount(), _sessionsBefore) << "allocation " << fail.nth();
          EXPECT_EQ(qxmhwcf_test::liveCreatedObjects(), _objectsBefore) << "allocation " << fail.nth();
          if (status < 0) {
            EXPECT_EQ(vi, 0u) << "allocation " << fail.nth();
            return status;
          }
          return read < 0 ? read : closed;
        },
        standIns ? kOutOfMemoryOrLoadCodes : kOutOfMemoryCodes);
    // The stand-ins keep little for a session (the loader's search, for one).
    EXPECT_GT(result.failedRuns, standIns ? 1u : 10u);
  }
}

TEST_F(FrontAllocation, ErrorTextsAndTheDriverSetupOptionsSurviveEveryRefusal) {
  char text[2048];
  ViStatus code = 0;
  Ivi_SetErrorInfo(0, VI_FALSE, static_cast<ViStatus>(0xBFFA4002), 0, "warm");
  qxdmmPAL_GetError(0, &code, sizeof text, text);
  qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        Ivi_SetErrorInfo(0, VI_FALSE, static_cast<ViStatus>(0xBFFA4002), 0, "elaboration");
        fail.arm();
        ViStatus status = qxdmmPAL_GetError(0, &code, sizeof text, text);
        fail.disarm();
        Ivi_ClearErrorInfo(0);
        return status;
      },
      kOutOfMemoryCodes);
  qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        qxdmmPAL::qxdmmDriverSetupOptions options(0);
        nQXMDBG100::tStatus2 status;
        fail.arm();
        options.parseOptionString("Simulate=1,DriverSetup=Model:V22A;BoardType:USB;Token1:5;Priority:2", status);
        qxstd::string model;
        options.getModel(model, status);
        fail.disarm();
        return status.code;
      },
      kOutOfMemoryCodes);
}

// The next message lookups start cold, as a process's first do: the runtime
// builds its message directory again and the status-string service reads its
// files again.
void forgetMessageTexts() {
  resetMessageDirectoryForTesting();
  qxmsai_test::forgetDirectories();
}

// Memory refused at each step of a read's check of its message texts, as in
// a process's first read (message directory, the status-string service's
// path, files and decoding), by the platform allocator or the stand-ins'
// own: a status, never an abort.
TEST_F(FrontAllocation, TheReadsMessagePathSurvivesEveryRefusal) {
  const qxtest::tRecordingOff asAHostRuns;
  ViSession vi = openSimulated("Model:V31A");
  ASSERT_NE(vi, 0u);
  ViReal64 reading = 0;
  ASSERT_EQ(qxdmmPAL_Read(vi, -1, &reading), VI_SUCCESS);
  for (const bool standIns : {false, true}) {
    SCOPED_TRACE(standIns ? "the stand-ins' memory" : "the platform allocator");
    std::optional<qxtest::tStandInBookkeepingSweeps> bookkeeping;
    if (standIns) bookkeeping.emplace();
    forgetMessageTexts();
    const qxtest::tSweepResult read = qxtest::sweepAllocationFailures(
        [&](qxtest::tFailPoint& fail) {
          fail.arm();
          const ViStatus status = qxdmmPAL_Read(vi, -1, &reading);
          fail.disarm();
          forgetMessageTexts();
          Ivi_ClearErrorInfo(vi);
          return status;
        },
        kOutOfMemoryCodes);
    EXPECT_GT(read.failedRuns, 3u);
  }
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
}

TEST_F(FrontAllocation, TheIdCollectionSurvivesEveryRefusal) {
  ViSession vi = openSimulated("Model:V31A");
  ASSERT_NE(vi, 0u);
  // A table with ids in its map and one moved to the apply order.
  nQXDMM220::tAttributeStateTable* table = nullptr;
  ASSERT_EQ(nQXDMM220::getAttributeStateTable(vi, &table), VI_SUCCESS);
  ASSERT_NE(table, nullptr);
  for (ViAttr id = 1299001; id <= 1299040; ++id) {
    EXPECT_EQ(table->addInt32Attribute(vi, id, "SWEPT", VI_FALSE, 1, 0, nullptr, nullptr), VI_SUCCESS);
  }
  EXPECT_EQ(table->addToApplyOrder(vi, 1299007), VI_SUCCESS);
  nQXSLGEN300::tGrowableArray<ViInt32> expected;
  EXPECT_EQ(qxdmmPAL::collectSessionAttributeIds(vi, expected), VI_SUCCESS);
  EXPECT_EQ(expected.size(), 40u);
  qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        nQXSLGEN300::tGrowableArray<ViInt32> ids;
        fail.arm();
        ViStatus status = qxdmmPAL::collectSessionAttributeIds(vi, ids);
        fail.disarm();
        if (status == VI_SUCCESS) {
          EXPECT_EQ(ids.size(), expected.size()) << "allocation " << fail.nth();
        }
        return status;
      },
      kOutOfMemoryCodes);
  EXPECT_GT(result.failedRuns, 0u);
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
}

}  // namespace
}  // namespace fronttest
