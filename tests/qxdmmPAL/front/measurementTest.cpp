// The measurement exports over the fake family: the export frame's rules
// (warnings, null pointers, a missing table), the time budgets, latency and
// buffering around reads, the fetch cache, waveforms, the import/export
// hooks and the self-test preparation.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "allocationSweep.h"
#include "exportSupport.h"
#include "privateObjects.h"
#include "qxivi/changeRecord.h"
#include "qxivi/testing.h"
#include "qxmsg/messageLookupTesting.h"
#include "sessionSnapshot.h"

namespace fronttest {
namespace {

// Bit 31 is clear, so as a signed status this is positive and passes a check for >= 0, while the
// 0xBFFA.... codes are negative and count as errors.
constexpr ViStatus kWarning = static_cast<ViStatus>(0x3FFA0001);

// The tests script the fake driver by slot number: fake().results[n] is what slot n returns from
// then on, until it is changed or reset, and _fake20.calls(n) counts the calls that reached it.
// Slot 1 is the initiate and slot 3 the fetch, so a scalar or multi-point read that is refused
// early leaves both counts alone.
class Measurement : public SessionExports {
 protected:
  // Tells whether a read put the latency back. A session starts at -1, and a value other than that
  // after a read is either the user's own or one the read left behind.
  ViInt32 latency() {
    ViInt32 value = 0;
    EXPECT_GE(Ivi_GetAttributeViInt32(_vi, nullptr, QXDMM_ATTR_LATENCY, 0, &value), 0);
    return value;
  }
};

// The same warning is scripted for two slots to show the two rules side by side: the reset turns
// it into VI_SUCCESS and records nothing, while the waveform fetch returns it unchanged.
TEST_F(Measurement, AWarningOfASlotIsDroppedButAWaveformPassesItOn) {
  fake().results[7] = kWarning;
  EXPECT_EQ(qxdmmPAL_reset(_vi), VI_SUCCESS);
  EXPECT_EQ(takeError(_vi).primary, 0);

  // Operation mode 1 is the waveform mode. Without it the fetch below would be refused with
  // kWrongMode and slot 14 would never be asked.
  ASSERT_EQ(Ivi_SetAttributeViInt32(_vi, nullptr, QXDMM_ATTR_OPERATION_MODE, 0, 1), VI_SUCCESS);
  fake().results[14] = kWarning;
  ViReal64 points[4];
  ViInt32 actual = -1;
  EXPECT_EQ(qxdmmPAL_FetchWaveform(_vi, 1000, 4, points, &actual), kWarning);
  // The count starts at -1, so a 1 here proves that the export fills its outputs even when it
  // returns a warning.
  EXPECT_EQ(actual, 1);
}

// A driver code with a counterpart is translated and leaves the secondary code 0: -50410 becomes
// 0xBFFA4015. A code without one, such as -5, becomes the general 0xBFFA4384, and the raw code is
// kept as the secondary so that it isn't lost.
TEST_F(Measurement, ASlotErrorIsMappedAndRecorded) {
  fake().results[0] = -50410;
  EXPECT_EQ(qxdmmPAL_Abort(_vi), static_cast<ViStatus>(0xBFFA4015));
  tErrorInfo info = takeError(_vi);
  EXPECT_EQ(info.primary, static_cast<ViStatus>(0xBFFA4015));
  EXPECT_EQ(info.secondary, 0);

  fake().results[0] = -5;
  EXPECT_EQ(qxdmmPAL_Abort(_vi), static_cast<ViStatus>(0xBFFA4384));
  EXPECT_EQ(takeError(_vi).secondary, -5);
}

TEST_F(Measurement, AnEmptySlotIsNotSupportedAndAMissingTableIsAnInvalidSession) {
  ViAddr table = nullptr;
  // The table's address is kept so that it can be put back before the test ends; until then a call
  // that needs the table cannot get to the driver.
  ASSERT_EQ(Ivi_GetAttributeViAddr(_vi, nullptr, QXDMM_ATTR_SUBLIB_FUNCS, 0, &table), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViAddr(_vi, nullptr, QXDMM_ATTR_SUBLIB_FUNCS, 0, nullptr), VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_Abort(_vi), kInvalidSession);
  tErrorInfo info = takeError(_vi);
  EXPECT_EQ(info.primary, kInvalidSession);
  EXPECT_EQ(info.secondary, 0);
  ASSERT_EQ(Ivi_SetAttributeViAddr(_vi, nullptr, QXDMM_ATTR_SUBLIB_FUNCS, 0, table), VI_SUCCESS);
  // The count is checked last, so it covers the whole time the table was missing: the abort was
  // refused before slot 0 was reached.
  EXPECT_EQ(_fake20.calls(0), 0u);
}

// One row for each pointer argument. The position counts the export's parameters from 1 with the
// session as the first, so the reading of Fetch(vi, 100, nullptr) is at 3. The slot is the first
// one the export would call if it went on.
struct tNullCase {
  const char* name;
  std::function<ViStatus(ViSession)> call;
  ViInt32 position;
  const char* text;
  size_t slot;
};

TEST_F(Measurement, ANullPointerIsRefusedAtItsPositionWithoutCallingTheDriver) {
  ViReal64 values[4];
  ViInt32 points = 0;
  ViInt16 result = 0;
  char text[256];
  // The lambdas capture the locals above by reference, so each call passes valid addresses for all
  // arguments but the one under test. The read rows watch slot 1 rather than 3, because a read
  // initiates before it fetches.
  const std::vector<tNullCase> cases = {
      {"Fetch", [&](ViSession vi) { return qxdmmPAL_Fetch(vi, 100, nullptr); }, 3, "Null address for Reading", 3},
      {"Read", [&](ViSession vi) { return qxdmmPAL_Read(vi, 100, nullptr); }, 3, "Null address for Reading", 1},
      {"FetchMultiPoint array",
       [&](ViSession vi) { return qxdmmPAL_FetchMultiPoint(vi, 100, 4, nullptr, &points); }, 4,
       "Null address for Reading Array", 3},
      {"FetchMultiPoint points",
       [&](ViSession vi) { return qxdmmPAL_FetchMultiPoint(vi, 100, 4, values, nullptr); }, 5,
       "Null address for Actual Points", 3},
      {"ReadMultiPoint array", [&](ViSession vi) { return qxdmmPAL_ReadMultiPoint(vi, 100, 4, nullptr, &points); },
       4, "Null address for Reading Array", 1},
      {"ReadMultiPoint points", [&](ViSession vi) { return qxdmmPAL_ReadMultiPoint(vi, 100, 4, values, nullptr); },
       5, "Null address for Actual Points", 1},
      {"self_test result", [&](ViSession vi) { return qxdmmPAL_self_test(vi, nullptr, text); }, 2,
       "Null address for Self Test Result", 8},
      {"self_test message", [&](ViSession vi) { return qxdmmPAL_self_test(vi, &result, nullptr); }, 3,
       "Null address for Self Test Message", 8},
      {"error_query code", [&](ViSession vi) { return qxdmmPAL_error_query(vi, nullptr, text); }, 2,
       "Null address for Error Code.", 6},
      {"error_query message", [&](ViSession vi) { return qxdmmPAL_error_query(vi, &points, nullptr); }, 3,
       "Null address for Error Message.", 6},
  };
  for (const tNullCase& c : cases) {
    // Several rows share a slot, so each row compares with the count just before its own call
    // instead of with zero.
    uint32_t before = _fake20.calls(c.slot);
    EXPECT_EQ(c.call(_vi), kNullPointer) << c.name;
    tErrorInfo info = takeError(_vi);
    EXPECT_EQ(info.primary, kNullPointer) << c.name;
    // The primary code is the same for all rows; only the secondary code and the text tell the
    // caller which argument was null.
    EXPECT_EQ(info.secondary, Ivi_ParamPositionError(c.position)) << c.name;
    EXPECT_EQ(info.elaboration, c.text) << c.name;
    EXPECT_EQ(_fake20.calls(c.slot), before) << c.name;
  }
}

TEST_F(Measurement, TimeBudgetsOutsideMinusOneToOneDayAreRefusedBeforeTheDriver) {
  ViReal64 reading = 0;
  // The limits are tested one step outside: -2 lies just below the special value -1, and 86400001
  // is one millisecond more than a day (24 * 60 * 60 * 1000 = 86400000). INT32_MIN covers the far
  // end of the negative range.
  for (ViInt32 budget : {-2, 86400001, INT32_MIN}) {
    EXPECT_EQ(qxdmmPAL_Read(_vi, budget, &reading), kInvalidValue) << budget;
    tErrorInfo info = takeError(_vi);
    EXPECT_EQ(info.secondary, Ivi_ParamPositionError(2)) << budget;
    EXPECT_FALSE(info.elaboration.empty()) << budget;
    EXPECT_EQ(qxdmmPAL_Fetch(_vi, budget, &reading), kInvalidValue) << budget;
  }
  // Both slots are checked because a read that validated its budget only before the fetch would
  // already have started an acquisition.
  EXPECT_EQ(_fake20.calls(1), 0u);
  EXPECT_EQ(_fake20.calls(3), 0u);
  // The limits themselves are valid. Zero is a real budget and not an error, and -1 arrives at the
  // driver as -1.
  for (ViInt32 budget : {86400000, 0, -1}) {
    EXPECT_EQ(qxdmmPAL_Read(_vi, budget, &reading), VI_SUCCESS) << budget;
    EXPECT_EQ(fake().lastMaximumTime.load(), budget);
  }
}

// The fake notes the latency it sees inside the initiate and the fetch, which is the only moment
// the forced value exists. After the call the attribute must read as it did before, whether the
// read worked or not.
TEST_F(Measurement, ReadsForceTheirLatencyOnlyWhileTheyRunAndBufferAfterAWarning) {
  ViReal64 reading = 0;
  ASSERT_EQ(latency(), -1);
  ASSERT_EQ(qxdmmPAL_Read(_vi, 1000, &reading), VI_SUCCESS);
  EXPECT_EQ(fake().latencyAtInitiate.load(), 1);
  EXPECT_EQ(fake().latencyAtFetch.load(), 1);
  EXPECT_EQ(latency(), -1);
  EXPECT_EQ(reading, 1.0);

  ViReal64 values[10];
  ViInt32 points = 0;
  // With ten points asked for, the forced latency is 10 instead of the 1 of a single read, so it
  // follows the size of the request.
  fake().readingCount = 10;
  ASSERT_EQ(qxdmmPAL_ReadMultiPoint(_vi, 1000, 10, values, &points), VI_SUCCESS);
  EXPECT_EQ(fake().latencyAtInitiate.load(), 10);
  EXPECT_EQ(latency(), -1);
  EXPECT_EQ(points, 10);

  // A latency the user set stays.
  ASSERT_EQ(Ivi_SetAttributeViInt32(_vi, nullptr, QXDMM_ATTR_LATENCY, 0, 3), VI_SUCCESS);
  // Only the value -1 is replaced for the time of a read. A 3 set by the user is what the driver
  // sees, and it is still 3 afterwards.
  ASSERT_EQ(qxdmmPAL_Read(_vi, 1000, &reading), VI_SUCCESS);
  EXPECT_EQ(fake().latencyAtInitiate.load(), 3);
  EXPECT_EQ(latency(), 3);

  // A failing initiate restores the latency too.
  ASSERT_EQ(Ivi_SetAttributeViInt32(_vi, nullptr, QXDMM_ATTR_LATENCY, 0, -1), VI_SUCCESS);
  fake().results[1] = -50410;
  EXPECT_EQ(qxdmmPAL_Read(_vi, 1000, &reading), static_cast<ViStatus>(0xBFFA4015));
  EXPECT_EQ(latency(), -1);
  fake().results[1] = 0;

  // A fetch's warning marks the acquisition buffered and reaches the caller as 0.
  ViInt32 buffered = 7;
  // Slot 3 is the fetch inside the read, so the warning comes up after the initiate has already
  // succeeded. The attribute reports it as -1; the 7 above would show a query that wrote nothing.
  fake().results[3] = kWarning;
  EXPECT_EQ(qxdmmPAL_Read(_vi, 1000, &reading), VI_SUCCESS);
  ASSERT_EQ(Ivi_GetAttributeViInt32(_vi, nullptr, QXDMM_ATTR_BUFFERED_AQ2, 0, &buffered), VI_SUCCESS);
  EXPECT_EQ(buffered, -1);
  fake().results[3] = 0;
  // The mark describes the latest acquisition only: a read without a warning sets it back to 0.
  EXPECT_EQ(qxdmmPAL_Read(_vi, 1000, &reading), VI_SUCCESS);
  ASSERT_EQ(Ivi_GetAttributeViInt32(_vi, nullptr, QXDMM_ATTR_BUFFERED_AQ2, 0, &buffered), VI_SUCCESS);
  EXPECT_EQ(buffered, 0);
}

// A read calls the initiate within its own locked frame. The error must be recorded once with the
// initiate's codes, and the lock must be released on this way out as well.
TEST_F(Measurement, AReadWhoseNestedInitiateFailsRecordsTheInitiatesErrorAndUnlocks) {
  struct tCase {
    ViStatus slotResult;
    ViStatus primary;
    ViStatus secondary;
  };
  // The three kinds of failing result: a driver code with a counterpart, one without, whose raw
  // value goes to the secondary code, and a status already in the plug-in's own range, which
  // passes through unchanged with secondary 0.
  const tCase cases[] = {
      {-50410, static_cast<ViStatus>(0xBFFA4015), 0},
      {-5, static_cast<ViStatus>(0xBFFA4384), -5},
      {static_cast<ViStatus>(0xBFFA4016), static_cast<ViStatus>(0xBFFA4016), 0},
  };
  // A value the reads of this test don't deliver, so finding it unchanged after each failure shows
  // that the caller's variable was not written.
  ViReal64 reading = -3.0;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.slotResult);
    fake().results[1] = c.slotResult;
    // The counts run on across the rows, so each row measures its own difference: one more
    // initiate and no fetch.
    const uint32_t initiates = _fake20.calls(1);
    const uint32_t fetches = _fake20.calls(3);
    EXPECT_EQ(qxdmmPAL_Read(_vi, 1000, &reading), c.primary);
    tErrorInfo info = takeError(_vi);
    EXPECT_EQ(info.primary, c.primary);
    EXPECT_EQ(info.secondary, c.secondary);
    EXPECT_EQ(info.elaboration, "");
    EXPECT_EQ(_fake20.calls(1), initiates + 1);
    EXPECT_EQ(_fake20.calls(3), fetches);
    EXPECT_EQ(reading, -3.0);
    expectUnlocked();
  }
  // A scripted result stays in force until it is cleared, and the read below has to succeed.
  fake().results[1] = 0;
  // The next read runs in a frame of its own again.
  EXPECT_EQ(qxdmmPAL_Read(_vi, 1000, &reading), VI_SUCCESS);
  EXPECT_EQ(takeError(_vi).primary, 0);
  expectUnlocked();
}

TEST_F(Measurement, ASuccessfulReadAllocatesNothing) {
  ViReal64 reading = 0;
  // The first read finds the message texts a failure would need.
  ASSERT_EQ(qxdmmPAL_Read(_vi, 1000, &reading), VI_SUCCESS);
  // A limited budget has to be charged for elapsed time and an unlimited one does not, so both
  // ways through the read are held to the rule.
  for (ViInt32 budget : {1000, -1}) {
    const uint64_t before = qxtest::allocationCount();
    EXPECT_EQ(qxdmmPAL_Read(_vi, budget, &reading), VI_SUCCESS) << budget;
    EXPECT_EQ(qxtest::allocationCount(), before) << budget;
  }
}

// A size of zero is answered before the pointers are looked at, which is why the read below
// succeeds with two null pointers. A negative size is an error at position 3, the size argument.
TEST_F(Measurement, AnEmptyArrayCallsNoSlotAndANegativeSizeIsRefused) {
  ViReal64 values[1];
  // Starts at 9 so that the 0 expected below must have been written by the export.
  ViInt32 points = 9;
  EXPECT_EQ(qxdmmPAL_FetchMultiPoint(_vi, 100, 0, values, &points), VI_SUCCESS);
  EXPECT_EQ(points, 0);
  EXPECT_EQ(qxdmmPAL_ReadMultiPoint(_vi, 100, 0, nullptr, nullptr), VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_FetchMultiPoint(_vi, 100, -1, values, &points), kInvalidValue);
  EXPECT_EQ(takeError(_vi).secondary, Ivi_ParamPositionError(3));
  EXPECT_EQ(_fake20.calls(1), 0u);
  EXPECT_EQ(_fake20.calls(3), 0u);
}

// The driver delivers five points into an array with room for eight. The cache has to take the
// last point delivered, 5.0, and not the last element of the array, and it holds one reading
// however many came.
TEST_F(Measurement, TheFetchCacheHoldsTheLastPointOfAMultiPointRead) {
  fake().readingCount = 5;
  ViReal64 values[8] = {};
  ViInt32 points = 0;
  ASSERT_EQ(qxdmmPAL_ReadMultiPoint(_vi, 1000, 8, values, &points), VI_SUCCESS);
  ASSERT_EQ(points, 5);
  qxdmmPAL::tCachedReading cached;
  ASSERT_EQ(qxdmmPAL::getFetchCache(_vi, cached), VI_SUCCESS);
  EXPECT_EQ(cached.hasReading, 1);
  EXPECT_EQ(cached.reading, 5.0);
  EXPECT_EQ(cached.count, 1u);
  EXPECT_EQ(cached.function, 1);
}

TEST_F(Measurement, WaveformExportsNeedTheWaveformModeAndPointExportsThePointMode) {
  ViReal64 values[4];
  ViInt32 points = 0;
  EXPECT_EQ(qxdmmPAL_FetchWaveform(_vi, 100, 4, values, &points), kWrongMode);
  EXPECT_EQ(qxdmmPAL_ReadWaveform(_vi, 100, 4, values, &points), kWrongMode);
  // Neither the fetch nor the read of a waveform got as far as its slot; the sum is zero only if
  // both counts are.
  EXPECT_EQ(_fake20.calls(14) + _fake20.calls(38), 0u);
  ASSERT_EQ(Ivi_SetAttributeViInt32(_vi, nullptr, QXDMM_ATTR_OPERATION_MODE, 0, 1), VI_SUCCESS);
  ViReal64 reading = 0;
  EXPECT_EQ(qxdmmPAL_Read(_vi, 100, &reading), kWrongMode);
  EXPECT_EQ(qxdmmPAL_ReadWaveform(_vi, 100, 4, values, &points), VI_SUCCESS);
  // A waveform read is a single driver call through slot 38, unlike a point read, which is made of
  // an initiate and a fetch.
  EXPECT_EQ(_fake20.calls(38), 1u);
}

// Each later step asks for 4.5 digits where 5.5 is stored, so a resolution written by mistake
// would show at once.
TEST_F(Measurement, ConfigureSetsTheResolutionUnlessTheRangeIsAutomatic) {
  EXPECT_EQ(qxdmmPAL_ConfigureMeasurement(_vi, 1, 10.0, 5.5), VI_SUCCESS);
  EXPECT_EQ(fake().lastFunction.load(), 1);
  EXPECT_EQ(fake().lastRange.load(), 10.0);
  EXPECT_EQ(fake().lastResolution.load(), 5.5);
  ViReal64 digits = 0;
  ASSERT_EQ(Ivi_GetAttributeViReal64(_vi, nullptr, QXDMM_ATTR_RESOLUTION_DIGITS, 0, &digits), VI_SUCCESS);
  EXPECT_EQ(digits, 5.5);

  // Auto-range leaves the resolution. A temperature range is never
  // automatic: refused before anything is written, without the driver.
  EXPECT_EQ(qxdmmPAL_ConfigureMeasurement(_vi, 1, -1.0, 4.5), VI_SUCCESS);
  ASSERT_EQ(Ivi_GetAttributeViReal64(_vi, nullptr, QXDMM_ATTR_RESOLUTION_DIGITS, 0, &digits), VI_SUCCESS);
  EXPECT_EQ(digits, 5.5);
  // Function 108 is a temperature function. The checks that follow cover the resolution and the
  // function, since a refusal halfway would leave the session with the new function and the old
  // settings.
  EXPECT_EQ(qxdmmPAL_ConfigureMeasurement(_vi, 108, -1.0, 4.5), kInvalidValue);
  ASSERT_EQ(Ivi_GetAttributeViReal64(_vi, nullptr, QXDMM_ATTR_RESOLUTION_DIGITS, 0, &digits), VI_SUCCESS);
  EXPECT_EQ(digits, 5.5);
  ViInt32 function = 0;
  ASSERT_EQ(Ivi_GetAttributeViInt32(_vi, nullptr, QXDMM_ATTR_FUNCTION, 0, &function), VI_SUCCESS);
  EXPECT_EQ(function, 1);

  // The same configuration with the resolution in absolute units, which has its own attribute:
  // 0.25 must be stored there as given.
  EXPECT_EQ(qxdmmPAL_ConfigureMeasurementAbsolute(_vi, 1, 10.0, 0.25), VI_SUCCESS);
  ViReal64 absolute = 0;
  ASSERT_EQ(Ivi_GetAttributeViReal64(_vi, nullptr, QXDMM_ATTR_RESOLUTION_ABSOLUTE, 0, &absolute), VI_SUCCESS);
  EXPECT_EQ(absolute, 0.25);
  // Four configurations were asked for and three reached the driver; the missing one is the
  // refused temperature range.
  EXPECT_EQ(_fake20.calls(2), 3u);
}

TEST_F(Measurement, TheBudgetRunsOnTheMonotonicClockAndMinusOneIsNeverCharged) {
  qxpalu_test::tTestClock clock;
  // The clock doesn't advance by itself, so the only time charged is the fake's delay and the
  // remaining budgets below are exact.
  clock.stepNanoseconds = 0;
  qxpalu_test::installTestClock(clock);
  fake().delayMilliseconds[1] = 1500;
  ViReal64 reading = 0;
  // The initiate takes 1500 ms of a budget of 1000, so nothing is left and the read gives up
  // before it fetches.
  EXPECT_EQ(qxdmmPAL_Read(_vi, 1000, &reading), kMaxTimeExceeded);
  EXPECT_EQ(_fake20.calls(3), 0u);
  EXPECT_EQ(qxdmmPAL_Read(_vi, 2000, &reading), VI_SUCCESS);
  // The fetch gets what the initiate left over: 2000 - 1500 = 500.
  EXPECT_EQ(fake().lastMaximumTime.load(), 500);
  EXPECT_EQ(qxdmmPAL_Read(_vi, -1, &reading), VI_SUCCESS);
  EXPECT_EQ(fake().lastMaximumTime.load(), -1);
  ViReal64 values[2];
  ViInt32 points = 0;
  // One millisecond short of the 1500 the initiate takes. The multi-point read charges its budget
  // in the same way as the single one.
  EXPECT_EQ(qxdmmPAL_ReadMultiPoint(_vi, 1499, 2, values, &points), kMaxTimeExceeded);
  // Of the four reads only those with 2000 and -1 got as far as the fetch.
  EXPECT_EQ(_fake20.calls(3), 2u);
}

TEST_F(Measurement, AnImportResetsTheConfigurationFirstAndAuxResultsAreNotMapped) {
  qxtest::tAuxDoubleControl* aux = qxtest::auxDouble();
  ASSERT_NE(aux, nullptr);
  const char configuration[] = "{}";
  ASSERT_EQ(qxdmmPAL_ImportAttributeConfigurationBuffer(_vi, sizeof configuration, configuration), VI_SUCCESS);
  ASSERT_EQ(_fake20.calls(37), 1u);
  // The fake family and the import double number their calls in one common order, so the smaller
  // number means that the reset came before the import.
  EXPECT_LT(_fake20.lastCall(37), aux->lastCall[qxtest::kAuxImportBuffer].load());

  // The same -50410 that a driver slot would have translated to 0xBFFA4015 comes back raw, because
  // it is a result of the import library.
  aux->results[qxtest::kAuxImportFile] = -50410;
  EXPECT_EQ(qxdmmPAL_ImportAttributeConfigurationFile(_vi, "/nonexistent"), -50410);
  // Saving drops a warning, while the export into a buffer below hands the same warning to the
  // caller. For an export call the positive value may not be mistaken for an error.
  aux->results[qxtest::kAuxSave] = kWarning;
  EXPECT_EQ(qxdmmPAL_SaveAttributes(_vi), VI_SUCCESS);
  aux->results[qxtest::kAuxExportBuffer] = kWarning;
  char buffer[16];
  EXPECT_EQ(qxdmmPAL_ExportAttributeConfigurationBuffer(_vi, sizeof buffer, buffer), kWarning);

  // A failing reset keeps the import from running.
  fake().results[37] = -50410;
  // The earlier import has been counted already, so the check is that the number stays the same.
  uint32_t imports = aux->calls[qxtest::kAuxImportBuffer].load();
  EXPECT_EQ(qxdmmPAL_ImportAttributeConfigurationBuffer(_vi, sizeof configuration, configuration),
            static_cast<ViStatus>(0xBFFA4015));
  EXPECT_EQ(aux->calls[qxtest::kAuxImportBuffer].load(), imports);
}

// An import or a revert runs in a frame that writes settings: the engine
// records every change of the reset before an import (the family's slot,
// then the defaults the plug-in stores of what the attribute-state table
// lists) and of the import library's writes, and a failure of any step has
// them put back, the user's marks included. A level of the record that
// cannot be opened refuses the operation before anything changes.
TEST_F(Measurement, AFailedImportOrRevertPutsEveryChangeBack) {
  qxtest::tAuxDoubleControl* aux = qxtest::auxDouble();
  ASSERT_NE(aux, nullptr);
  constexpr ViStatus kRefusedDocument = static_cast<ViStatus>(0xBFFA87B6);
  constexpr ViStatus kOutOfMemory = static_cast<ViStatus>(0xBFFA0056);
  constexpr size_t kReset = 37;
  constexpr ViInt32 kSetSlope = 1;
  // The defaults describe a run in which nothing is refused and nothing is called, so each row
  // names only what it scripts and what it expects.
  struct tRow {
    const char* what;
    qxtest::tAuxExport operation;    // kAuxImportBuffer or kAuxRestore
    ViStatus operated = VI_SUCCESS;  // the double's scripted result
    ViStatus reset = VI_SUCCESS;     // the family's reset slot's
    ViStatus levelRefused = VI_SUCCESS;
    ViInt32 recordingRefused = 0;  // the nth recording call refused as a shortage
    ViStatus expected = VI_SUCCESS;
    uint32_t resets = 0;
    uint32_t operations = 0;
  };
  // The expected counts show how far each operation got. A revert has no reset before it, hence 0
  // resets. When the second recording is refused, the family's reset has already run (1) but the
  // library is not called (0). When the level can't be opened, both stay 0.
  const tRow rows[] = {
      {.what = "an import that works", .operation = qxtest::kAuxImportBuffer, .resets = 1, .operations = 1},
      {.what = "an import the library refuses", .operation = qxtest::kAuxImportBuffer, .operated = kRefusedDocument,
       .expected = kRefusedDocument, .resets = 1, .operations = 1},
      {.what = "a revert the library refuses", .operation = qxtest::kAuxRestore, .operated = kRefusedDocument,
       .expected = kRefusedDocument, .operations = 1},
      {.what = "a reset the family refuses", .operation = qxtest::kAuxImportBuffer, .reset = -50410,
       .expected = static_cast<ViStatus>(0xBFFA4015), .resets = 1},
      {.what = "a default the record cannot take", .operation = qxtest::kAuxImportBuffer, .recordingRefused = 2,
       .expected = kOutOfMemory, .resets = 1},
      {.what = "a level that cannot be opened", .operation = qxtest::kAuxImportBuffer, .levelRefused = kOutOfMemory,
       .expected = kOutOfMemory},
  };
  // A session whose configuration attributes the attribute-state table lists.
  fake().attributeSet = qxtest::kFakeSetV31A;
  fake().listThroughTable = true;
  // The attribute set is scripted before this open, so the test uses a session of its own instead
  // of the fixture's, which is already open.
  const ViSession vi = openSimulated(model());
  ASSERT_NE(vi, 0u);
  const char configuration[] = "{}";
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.what);
    // Clears the counts and scripted results of the row before, so the counts below can be
    // compared directly with the row's numbers.
    qxtest::resetAuxDouble();
    _fake20.reset();
    // A setting the reset stores the default of, set by the user.
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_SLOPE, 0, kSetSlope), VI_SUCCESS);
    // Taken after the user's setting and before the operation, so the comparison at the end
    // includes the slope and its mark.
    const tSnapshot before = snapshot(vi);
    aux->results[row.operation] = row.operated;
    fake().results[kReset] = row.reset;
    // The refusals are armed only now; armed earlier, they could hit the test's own setting of the
    // slope. A row without a refusal passes 0 and so disarms the one before it.
    ASSERT_EQ(qxivi_testRefuseChangeRecordOpening(vi, row.levelRefused), VI_SUCCESS);
    ASSERT_EQ(qxivi_testRefuseChangeRecording(vi, row.recordingRefused), VI_SUCCESS);
    const ViStatus status = row.operation == qxtest::kAuxRestore
                                ? qxdmmPAL_RevertAttributes(vi)
                                : qxdmmPAL_ImportAttributeConfigurationBuffer(vi, sizeof configuration, configuration);
    EXPECT_EQ(status, row.expected);
    EXPECT_EQ(_fake20.calls(kReset), row.resets);
    EXPECT_EQ(aux->calls[row.operation].load(), row.operations);
    // Taken once, right after the operation, so that the attribute queries below cannot disturb
    // what it recorded.
    const tErrorInfo error = takeError(vi);
    if (row.expected == VI_SUCCESS) {
      // The reset stored the default and took the mark away.
      ViInt32 slope = kSetSlope;
      EXPECT_EQ(Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_SLOPE, 0, &slope), VI_SUCCESS);
      EXPECT_EQ(slope, 0);
      EXPECT_EQ(Ivi_AttributeWasSetByUser(vi, "", QXDMM_ATTR_TRIGGER_SLOPE), VI_FALSE);
      // A successful import is meant to change the session, so it must not reach the snapshot
      // comparison below.
      continue;
    }
    // The plug-in records what it refused; the double records nothing.
    if (row.operations == 0) {
      EXPECT_EQ(error.primary, row.expected);
    }
    EXPECT_EQ(error.elaboration.find("put back"), std::string::npos) << error.elaboration;
    expectSameSnapshot(vi, before, row.what);
  }
  // The last rows' scripting is cleared before the session is closed. The close is needed here,
  // since the fixture's teardown counts the sessions left open.
  fake().results[kReset] = VI_SUCCESS;
  ASSERT_EQ(qxivi_testRefuseChangeRecording(vi, 0), VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
}

TEST_F(Measurement, AFetchFailsWithTheLookupsStatusWithoutTheCatalogue) {
  const char* saved = std::getenv("QXDMM_SHARE_DIR");
  ASSERT_NE(saved, nullptr);
  // A copy is needed: the pointer from getenv may become invalid once setenv changes the variable.
  std::string share = saved;
  setenv("QXDMM_SHARE_DIR", "/nonexistent-share", 1);
  // The directory found earlier is remembered, so a change of the variable takes effect only after
  // this reset. The same holds for the way back below.
  resetMessageDirectoryForTesting();
  ViReal64 reading = 0;
  // The status is kept and checked only after the catalogue is back, so the variable is restored
  // whatever the fetch returns.
  ViStatus status = qxdmmPAL_Fetch(_vi, 100, &reading);
  setenv("QXDMM_SHARE_DIR", share.c_str(), 1);
  resetMessageDirectoryForTesting();
  EXPECT_EQ(status, kInternalError);
  EXPECT_EQ(takeError(_vi).secondary, -200235);
  // The texts are looked up before the driver is called, so a missing catalogue stops even a fetch
  // that would have worked.
  EXPECT_EQ(_fake20.calls(3), 0u);
  EXPECT_EQ(qxdmmPAL_Fetch(_vi, 100, &reading), VI_SUCCESS);
}

using SelfTestPrep = FrontTest;

// Runs on the plain fixture without an open session, because the export opens and closes one
// itself.
TEST_F(SelfTestPrep, OpensCallsTheEmptySlotAndCloses) {
  qxsysapi_test::tDevice device;
  device.alias = "Dev1";
  device.productNumber = 11728;
  device.guid[0] = 0x42;
  qxsysapi_test::setDevices({device});
  EXPECT_EQ(qxdmmPAL_SelfTestPrep("Dev1", VI_FALSE, VI_FALSE, "secret"), kNotSupported);
  // One call each to slots 10 and 12 although the step between them isn't supported: the failure
  // must not keep the session from being closed. The teardown checks the same through the number
  // of live sessions.
  EXPECT_EQ(_fake20.calls(10), 1u);
  EXPECT_EQ(_fake20.calls(12), 1u);
  // The null argument is refused before anything is opened, so the count of slot 10 stays at the 1
  // of the first call.
  EXPECT_EQ(qxdmmPAL_SelfTestPrep("Dev1", VI_FALSE, VI_FALSE, nullptr), kNullPointer);
  EXPECT_EQ(_fake20.calls(10), 1u);
}

}  // namespace
}  // namespace fronttest
