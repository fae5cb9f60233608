// The calibration, control and status exports that forward to one slot of
// the family driver: their null checks, the slot and arguments each reaches,
// and what becomes of the slot's errors and warnings.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "driverCommon/qxdmmValues.h"
#include "exportSupport.h"
#include "qxmdbg/tStatus2.h"
#include "remote/testing.h"
#include "remote/tRemoteSessionManager.h"

namespace fronttest::slotexports {
namespace {

// Positive as a signed ViStatus and so a warning, while the mapped error below has its top bit set
// and is negative.
constexpr ViStatus kSlotWarning = static_cast<ViStatus>(0x3FFA0001);
// The raw code the fake slot or the remote revoke returns. Exports must not pass it on as it is:
// callers get the mapped code of the next constant, 0xBFFA4015.
constexpr ViStatus kRevokeRefused = -50410;
constexpr ViStatus kRevokeRefusedMapped = static_cast<ViStatus>(0xBFFA4015);
// No valid index, so it must be tested for before a slot's call count is read.
constexpr size_t kNoSlot = SIZE_MAX;

struct tNullRow {
  const char* name;
  std::function<ViStatus(ViSession)> call;
  // Counted from 1 with the session as the first parameter. In GetCalDateAndTime the month follows
  // the session and one more argument, so its position is 3.
  ViInt32 position;
  const char* text;
  size_t slot;  // must stay uncalled; kNoSlot for the exports without one
};

using SlotExportNullChecks = SessionExports;

// Every refusal is checked in full: the returned code, the recorded primary, the position as the
// secondary, the exact text, a slot that was not called, and a session lock that was given back.
TEST_F(SlotExportNullChecks, ANullPointerIsRefusedAtItsPositionWithoutTheDriverAndTheLockIsFree) {
  // Valid targets for the pointers a row does not test, so that the null one alone causes the
  // refusal. The lambdas hold them by reference, which is fine as the rows do not outlive them.
  ViInt32 i = 0;
  ViReal64 r = 0;
  uint64_t counter = 0;
  // The row for day and minute passes two nulls and expects position 4, the day: the first null in
  // parameter order is the one reported, not the minute at 7.
  const std::vector<tNullRow> rows = {
      // Calibration and control.
      {"GetCalDateAndTime month", [&](ViSession vi) { return qxdmmPAL_GetCalDateAndTime(vi, 0, nullptr, &i, &i, &i, &i); }, 3, "Null address for Month", 16},
      {"GetCalDateAndTime day and minute", [&](ViSession vi) { return qxdmmPAL_GetCalDateAndTime(vi, 0, &i, nullptr, &i, &i, nullptr); }, 4, "Null address for Day", 16},
      {"GetCalDateAndTime year", [&](ViSession vi) { return qxdmmPAL_GetCalDateAndTime(vi, 0, &i, &i, nullptr, &i, &i); }, 5, "Null address for Year", 16},
      {"GetCalDateAndTime hour", [&](ViSession vi) { return qxdmmPAL_GetCalDateAndTime(vi, 0, &i, &i, &i, nullptr, &i); }, 6, "Null address for Hour", 16},
      {"GetCalDateAndTime minute", [&](ViSession vi) { return qxdmmPAL_GetCalDateAndTime(vi, 0, &i, &i, &i, &i, nullptr); }, 7, "Null address for Minute", 16},
      {"GetCalCount", [&](ViSession vi) { return qxdmmPAL_GetCalCount(vi, 0, nullptr); }, 3, "Null address for Count", 17},
      {"GetDevTemp", [&](ViSession vi) { return qxdmmPAL_GetDevTemp(vi, "", nullptr); }, 3, "Null address for Temperature", 18},
      {"GetLastCalTemp", [&](ViSession vi) { return qxdmmPAL_GetLastCalTemp(vi, 0, nullptr); }, 3, "Null address for Temperature", 19},
      {"SetCalPassword old", [&](ViSession vi) { return qxdmmPAL_SetCalPassword(vi, nullptr, "new"); }, 2, "Null address for Old Password", 28},
      {"SetCalPassword new", [&](ViSession vi) { return qxdmmPAL_SetCalPassword(vi, "old", nullptr); }, 3, "Null address for New Password", 28},
      {"GetExtCalRecommendedInterval", [&](ViSession vi) { return qxdmmPAL_GetExtCalRecommendedInterval(vi, nullptr); }, 2, "Null address for Months", 29},
      {"SetCalUserDefinedInfo", [&](ViSession vi) { return qxdmmPAL_SetCalUserDefinedInfo(vi, nullptr); }, 2, "Null address for Info", 30},
      {"GetCalUserDefinedInfoMaxSize", [&](ViSession vi) { return qxdmmPAL_GetCalUserDefinedInfoMaxSize(vi, nullptr); }, 2, "Null address for Info Size", 31},
      {"GetCalUserDefinedInfo size 5", [&](ViSession vi) { return qxdmmPAL_GetCalUserDefinedInfo(vi, 5, nullptr); }, 3, "Null address for Info String with non-zero Buffer Size", 32},
      {"GetCalUserDefinedInfo size 1", [&](ViSession vi) { return qxdmmPAL_GetCalUserDefinedInfo(vi, 1, nullptr); }, 3, "Null address for Info String with non-zero Buffer Size", 32},
      {"GetSelfCalSupported", [&](ViSession vi) { return qxdmmPAL_GetSelfCalSupported(vi, nullptr); }, 2, "Null address for Self Cal Supported status", 33},
      // Status and cache.
      {"GetMeasurementPeriod", [&](ViSession vi) { return qxdmmPAL_GetMeasurementPeriod(vi, nullptr); }, 2, "Null address for Period", 9},
      {"CalculateAccuracy multiplier", [&](ViSession vi) { return qxdmmPAL_CalculateAccuracy(vi, 1.0, nullptr, &r); }, 3, "Null address for Multiplier", 4},
      {"CalculateAccuracy offset", [&](ViSession vi) { return qxdmmPAL_CalculateAccuracy(vi, 1.0, &r, nullptr); }, 4, "Null address for Offset", 4},
      {"IsOverRange", [&](ViSession vi) { return qxdmmPAL_IsOverRange(vi, 1.0, nullptr); }, 3, "Null address for OverRange status", kNoSlot},
      {"IsUnderRange", [&](ViSession vi) { return qxdmmPAL_IsUnderRange(vi, 1.0, nullptr); }, 3, "Null address for UnderRange status", kNoSlot},
      {"CachedFetch", [&](ViSession vi) { return qxdmmPAL_CachedFetch(vi, nullptr); }, 2, "Null address for Reading", kNoSlot},
      {"GetLastRetrievedMeasurement backlog", [&](ViSession vi) { return qxdmmPAL_GetLastRetrievedMeasurement(vi, nullptr, &counter, &r, &i); }, 2, "Null address for Acquisition Backlog", kNoSlot},
      {"GetLastRetrievedMeasurement counter", [&](ViSession vi) { return qxdmmPAL_GetLastRetrievedMeasurement(vi, &i, nullptr, &r, &i); }, 3, "Null address for changeCounter", kNoSlot},
      {"GetLastRetrievedMeasurement reading", [&](ViSession vi) { return qxdmmPAL_GetLastRetrievedMeasurement(vi, &i, &counter, nullptr, &i); }, 4, "Null address for reading", kNoSlot},
      {"GetLastRetrievedMeasurement function", [&](ViSession vi) { return qxdmmPAL_GetLastRetrievedMeasurement(vi, &i, &counter, &r, nullptr); }, 5, "Null address for function", kNoSlot},
  };
  for (const tNullRow& row : rows) {
    // Compared with the count before the call, so a row does not depend on what opening the
    // session or earlier rows did to the slot. Several rows share one, such as slot 16.
    uint32_t before = row.slot != kNoSlot ? _fake20.calls(row.slot) : 0;
    EXPECT_EQ(row.call(_vi), kNullPointer) << row.name;
    tErrorInfo info = takeError(_vi);
    EXPECT_EQ(info.primary, kNullPointer) << row.name;
    EXPECT_EQ(info.secondary, Ivi_ParamPositionError(row.position)) << row.name;
    EXPECT_EQ(info.elaboration, row.text) << row.name;
    if (row.slot != kNoSlot) {
      EXPECT_EQ(_fake20.calls(row.slot), before) << row.name;
    }
    // Tried from another thread because the session lock can be taken again by the thread that
    // holds it, so a try from here would not show a lock left behind.
    EXPECT_TRUE(lockableFromAnotherThread(_vi)) << row.name;
  }
}

// The counterpart of the refusals above: these null pointers are legal.
TEST_F(SlotExportNullChecks, ASizeZeroBufferAndNullStatusPointersReachTheDriver) {
  // Size 0 with a null buffer goes through to the slot as null, where the same call with size 1 or
  // 5 is refused.
  EXPECT_EQ(qxdmmPAL_GetCalUserDefinedInfo(_vi, 0, nullptr), VI_SUCCESS);
  EXPECT_EQ(_fake20.calls(32), 1u);
  EXPECT_EQ(fake().arguments[32].pointers[0], nullptr);
  // Null status pointers become the export's own variables.
  fake().results[13] = kRevokeRefused;
  // Both outputs are null, yet the slot must see two real addresses, since the export puts its own
  // variables in their place. The slot's error still comes back mapped.
  EXPECT_EQ(qxdmmPAL_ReadStatus(_vi, nullptr, nullptr), kRevokeRefusedMapped);
  EXPECT_EQ(_fake20.calls(13), 1u);
  EXPECT_NE(fake().arguments[13].pointers[0], nullptr);
  EXPECT_NE(fake().arguments[13].pointers[1], nullptr);
  ViInt32 backlog = 0;
  fake().results[13] = 0;
  EXPECT_EQ(qxdmmPAL_ReadStatus(_vi, &backlog, nullptr), VI_SUCCESS);
  // The variable started at 0, so the 7 written by the fake shows that a pointer the caller did
  // give is used directly, even with the other one null.
  EXPECT_EQ(backlog, 7);
  // The error belongs to the first ReadStatus. The successful second call does not wipe it, so it
  // can still be read here.
  EXPECT_EQ(takeError(_vi).primary, kRevokeRefusedMapped);
}

// Its checks come before the lock: a session that cannot be locked still
// answers the null pointer, where the frame's checks answer the lock.
TEST_F(SlotExportNullChecks, TheLastRetrievedMeasurementChecksBeforeTakingTheLock) {
  // Opened and closed at once to get a handle that was valid and no longer is; session 0 is the
  // other one that cannot be locked.
  ViSession closed = openSimulated("Model:V31A");
  ASSERT_NE(closed, 0u);
  ASSERT_EQ(qxdmmPAL_close(closed), VI_SUCCESS);
  ViInt32 backlog = 0;
  uint64_t counter = 0;
  ViReal64 reading = 0;
  for (ViSession vi : {ViSession{0}, closed}) {
    // Clears the thread's error, so that the secondary code read below for session 0 can come only
    // from this round's call.
    Ivi_ClearErrorInfo(0);
    EXPECT_EQ(qxdmmPAL_GetLastRetrievedMeasurement(vi, &backlog, &counter, &reading, nullptr), kNullPointer) << vi;
    if (vi == 0) {
      // Read for session 0 only, where the error is kept for the thread. Position 5 is the
      // function pointer, the one null argument.
      EXPECT_EQ(takeError(0).secondary, Ivi_ParamPositionError(5));
    }
    // The contrast: this export is given a null pointer as well but answers for the session,
    // because it locks before it checks.
    EXPECT_EQ(qxdmmPAL_CachedFetch(vi, nullptr), kInvalidSession) << vi;
  }
  Ivi_ClearErrorInfo(0);
}

// One export call and what its slot must have seen.
struct tForwardRow {
  const char* name;
  std::function<ViStatus(ViSession)> call;
  size_t slot;
  // The slot's arguments are sorted by type, each list in call order and without the session.
  // ConfigureWaveformAcquisition(vi, 1, 10.0, 1000.0, 50) gives the ints 1 and 50 and the reals
  // 10.0 and 1000.0. For Control the ints hold a second value, 1, which the caller does not pass:
  // the export adds it.
  std::vector<int32_t> ints;
  std::vector<double> reals;
  // Compared as addresses, not by content, so a slot that was given a copy of the caller's data
  // would fail the row.
  std::vector<const void*> pointers;
};

// Holds one table of good calls that the tests below run under different conditions: a slot that
// succeeds, one that returns an error or a warning, and a remote revoke that is refused.
class SlotExportForwarding : public SessionExports {
 protected:
  // Built anew for each test. The lambdas and the expected pointers refer to members of the
  // fixture, so both name the same addresses and the rows must not outlive it.
  std::vector<tForwardRow> rows() {
    return {
        // Calibration and control.
        {"SelfCal", [](ViSession vi) { return qxdmmPAL_SelfCal(vi); }, 15, {}, {}, {}},
        {"GetCalDateAndTime", [this](ViSession vi) { return qxdmmPAL_GetCalDateAndTime(vi, 1, &_i[0], &_i[1], &_i[2], &_i[3], &_i[4]); }, 16, {1}, {}, {&_i[0], &_i[1], &_i[2], &_i[3], &_i[4]}},
        {"GetCalCount", [this](ViSession vi) { return qxdmmPAL_GetCalCount(vi, 1, &_i[0]); }, 17, {1}, {}, {&_i[0]}},
        {"GetDevTemp", [this](ViSession vi) { return qxdmmPAL_GetDevTemp(vi, _options, &_r[0]); }, 18, {}, {}, {_options, &_r[0]}},
        {"GetLastCalTemp", [this](ViSession vi) { return qxdmmPAL_GetLastCalTemp(vi, 0, &_r[0]); }, 19, {0}, {}, {&_r[0]}},
        {"CalAdjustGain", [](ViSession vi) { return qxdmmPAL_CalAdjustGain(vi, 4, 10.0, 1e6, 9.5); }, 22, {4}, {10.0, 1e6, 9.5}, {}},
        {"CalAdjustOffset", [](ViSession vi) { return qxdmmPAL_CalAdjustOffset(vi, 5, 1.0, 2.0); }, 23, {5}, {1.0, 2.0}, {}},
        {"CalAdjustMisc", [](ViSession vi) { return qxdmmPAL_CalAdjustMisc(vi, 6); }, 24, {6}, {}, {}},
        {"CalAdjustACFilter", [](ViSession vi) { return qxdmmPAL_CalAdjustACFilter(vi, 7, 1.5, 1000.0, 0.7); }, 25, {7}, {1.5, 1000.0, 0.7}, {}},
        {"RestoreLastExtCalConstants", [](ViSession vi) { return qxdmmPAL_RestoreLastExtCalConstants(vi); }, 27, {}, {}, {}},
        // The passwords reach the driver at the caller's addresses: not copied.
        {"SetCalPassword", [this](ViSession vi) { return qxdmmPAL_SetCalPassword(vi, _old, _new); }, 28, {}, {}, {_old, _new}},
        {"GetExtCalRecommendedInterval", [this](ViSession vi) { return qxdmmPAL_GetExtCalRecommendedInterval(vi, &_i[0]); }, 29, {}, {}, {&_i[0]}},
        {"SetCalUserDefinedInfo", [this](ViSession vi) { return qxdmmPAL_SetCalUserDefinedInfo(vi, _options); }, 30, {}, {}, {_options}},
        {"GetCalUserDefinedInfoMaxSize", [this](ViSession vi) { return qxdmmPAL_GetCalUserDefinedInfoMaxSize(vi, &_i[0]); }, 31, {}, {}, {&_i[0]}},
        {"GetCalUserDefinedInfo", [this](ViSession vi) { return qxdmmPAL_GetCalUserDefinedInfo(vi, 16, _text); }, 32, {16}, {}, {_text}},
        {"GetSelfCalSupported", [this](ViSession vi) { return qxdmmPAL_GetSelfCalSupported(vi, &_b); }, 33, {}, {}, {&_b}},
        {"Control", [](ViSession vi) { return qxdmmPAL_Control(vi, nQXDMM220::kKindAbort); }, 36, {nQXDMM220::kKindAbort, 1}, {}, {}},
        {"CalAdjustLinearization", [](ViSession vi) { return qxdmmPAL_CalAdjustLinearization(vi, 8, 2.5, 3.5, 4.5); }, 40, {8}, {2.5, 3.5, 4.5}, {}},
        {"VerifyCalibration", [this](ViSession vi) { return qxdmmPAL_VerifyCalibration(vi, nQXDMM220::kVerifyCalibrationConstants, _text, 64); }, 41, {nQXDMM220::kVerifyCalibrationConstants, 64}, {}, {_text}},
        // Status.
        {"ReadStatus", [this](ViSession vi) { return qxdmmPAL_ReadStatus(vi, &_i[0], &_s); }, 13, {}, {}, {&_i[0], &_s}},
        {"SendSoftwareTrigger", [](ViSession vi) { return qxdmmPAL_SendSoftwareTrigger(vi); }, 5, {}, {}, {}},
        {"GetMeasurementPeriod", [this](ViSession vi) { return qxdmmPAL_GetMeasurementPeriod(vi, &_r[0]); }, 9, {}, {}, {&_r[0]}},
        {"CalculateAccuracy", [this](ViSession vi) { return qxdmmPAL_CalculateAccuracy(vi, 1.25, &_r[0], &_r[1]); }, 4, {}, {1.25}, {&_r[0], &_r[1]}},
        {"ConfigureWaveformAcquisition", [](ViSession vi) { return qxdmmPAL_ConfigureWaveformAcquisition(vi, 1, 10.0, 1000.0, 50); }, 39, {1, 50}, {10.0, 1000.0}, {}},
    };
  }

  // Five separate elements for the five outputs of GetCalDateAndTime, so that two swapped outputs
  // show up as different addresses.
  ViInt32 _i[5] = {};
  ViReal64 _r[2] = {};
  ViBoolean _b = VI_FALSE;
  ViInt16 _s = 0;
  char _text[64] = "";
  // These are pointers rather than arrays: the pointer value itself is what must arrive at the
  // slot.
  const char* _options = "options";
  const char* _old = "old secret";
  const char* _new = "new secret";
};

TEST_F(SlotExportForwarding, EachExportCallsItsSlotOnceWithItsArgumentsInOrder) {
  for (const tForwardRow& row : rows()) {
    uint32_t before = _fake20.calls(row.slot);
    // Wipes what an earlier call left in the slot's record. Otherwise old arguments could match
    // the row although this call passed none.
    std::memset(&fake().arguments[row.slot], 0, sizeof fake().arguments[row.slot]);
    EXPECT_EQ(row.call(_vi), VI_SUCCESS) << row.name;
    // Exactly one more call: this catches an export that never reaches its slot as well as one
    // that calls it twice.
    EXPECT_EQ(_fake20.calls(row.slot), before + 1) << row.name;
    const qxtest::tFakeFamilyControl::tArguments& seen = fake().arguments[row.slot];
    // Only the listed arguments are compared. A row with three empty lists, such as SelfCal,
    // checks just the returned status and the call count.
    for (size_t k = 0; k < row.ints.size(); ++k) EXPECT_EQ(seen.ints[k], row.ints[k]) << row.name << " int " << k;
    for (size_t k = 0; k < row.reals.size(); ++k) EXPECT_EQ(seen.reals[k], row.reals[k]) << row.name << " real " << k;
    for (size_t k = 0; k < row.pointers.size(); ++k)
      EXPECT_EQ(seen.pointers[k], row.pointers[k]) << row.name << " pointer " << k;
  }
}

// Each row runs twice, first with an error from its slot and then with a warning.
TEST_F(SlotExportForwarding, ErrorsAreMappedAndRecordedAndOnlyTheWaveformAcquisitionKeepsAWarning) {
  for (const tForwardRow& row : rows()) {
    fake().results[row.slot] = kRevokeRefused;
    EXPECT_EQ(row.call(_vi), kRevokeRefusedMapped) << row.name;
    // Taking the error also empties the record, which the second half relies on when it expects no
    // error at all.
    tErrorInfo info = takeError(_vi);
    EXPECT_EQ(info.primary, kRevokeRefusedMapped) << row.name;

    fake().results[row.slot] = kSlotWarning;
    // Slot 39 is ConfigureWaveformAcquisition. It returns the warning and records it as the
    // primary code; the other exports in the table turn it into VI_SUCCESS and record nothing.
    const bool keepsWarning = row.slot == 39;
    EXPECT_EQ(row.call(_vi), keepsWarning ? kSlotWarning : VI_SUCCESS) << row.name;
    EXPECT_EQ(takeError(_vi).primary, keepsWarning ? kSlotWarning : VI_SUCCESS) << row.name;
    // Puts the slot back to success, so that the injected warning does not outlast its row.
    fake().results[row.slot] = 0;
  }
}

TEST_F(SlotExportForwarding, ARefusedRemoteRevokeEndsEveryExportBeforeItsSlot) {
  qxdmmPAL::tRemoteSessionManager* manager = nullptr;
  ViAddr value = nullptr;
  // The session keeps its manager as a plain address attribute, hence the cast back to the type
  // before use.
  ASSERT_EQ(Ivi_GetAttributeViAddr(_vi, nullptr, QXDMM_ATTR_REMOTE_SESSION_MANAGER_PTR, 0, &value), VI_SUCCESS);
  manager = static_cast<qxdmmPAL::tRemoteSessionManager*>(value);
  ASSERT_NE(manager, nullptr);
  // Sets the conditions under which allocateIfEnabled really allocates a server. The assertion
  // after it makes sure of that, since the loop is about the revoke of an allocated one.
  qxdmmPAL::tRemoteSessionManagerTesting::setAllocationConditions(*manager, 1, 1);
  nQXMDBG100::tStatus2 status;
  manager->allocateIfEnabled(status);
  ASSERT_TRUE(manager->serverAllocated());
  // Set only after the allocation, so that the refusal meets the exports and not the setup.
  qxhost_test::setRevokeResult(kRevokeRefused);
  for (const tForwardRow& row : rows()) {
    uint32_t before = _fake20.calls(row.slot);
    // The revoke's refusal is mapped just like a slot's error with the same raw code, so the
    // returned status alone cannot tell the two apart. The unchanged call count does.
    EXPECT_EQ(row.call(_vi), kRevokeRefusedMapped) << row.name;
    EXPECT_EQ(_fake20.calls(row.slot), before) << row.name;
    // Empties the session's record, so that each export starts without the error of the one
    // before.
    takeError(_vi);
  }
  // The result is not set through the session or its manager, so it is put back here, before the
  // session is torn down and other tests run.
  qxhost_test::setRevokeResult(0);
}

// This export is kept out of the table because its slot in the fake is empty. It must answer by
// itself with kNotSupported, recorded without a secondary code, instead of calling through the
// empty entry.
TEST_F(SlotExportForwarding, TheEmptyLCSlotIsNotSupportedAndRecorded) {
  EXPECT_EQ(qxdmmPAL_CalAdjustLC(_vi, 1), kNotSupported);
  tErrorInfo info = takeError(_vi);
  EXPECT_EQ(info.primary, kNotSupported);
  EXPECT_EQ(info.secondary, 0);
  EXPECT_EQ(_fake20.calls(qxtest::kFakeEmptySlotLC), 0u);
}

}  // namespace
}  // namespace fronttest::slotexports
