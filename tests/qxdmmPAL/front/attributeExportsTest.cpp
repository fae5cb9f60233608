// The attribute-access exports over the fake family: user-call rules, the
// null checks, the engine's records, channel names, validity and the
// restore of saved attributes.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "exportSupport.h"

namespace fronttest {
namespace {

// Calls the attribute-access and lock exports on a session of the fake family and checks three
// things: the returned status, the error record left on the session, and whether the lock is free
// afterwards. A typical case calls an export, takes the record with takeError and compares its
// primary code, secondary code and elaboration, then calls expectUnlocked. Scripted results on the
// test doubles stay in force until a test changes them, and their call counters add up over the
// test. Expected values therefore depend on the order of the calls before them.
constexpr ViStatus kAttrWarning = static_cast<ViStatus>(0x3FFA0001);

using AttributeExports = SessionExports;

// The restore double's result is scripted before each revert, so the four calls cover success, two
// error codes and a warning on the same session.
TEST_F(AttributeExports, RevertAttributesReturnsTheRestoreErrorUnmappedAndAWarningAsSuccess) {
  qxtest::tAuxDoubleControl* aux = qxtest::auxDouble();
  ASSERT_NE(aux, nullptr);
  EXPECT_EQ(qxdmmPAL_RevertAttributes(_vi), VI_SUCCESS);
  EXPECT_EQ(aux->calls[qxtest::kAuxRestore].load(), 1u);
  EXPECT_EQ(aux->lastSession[qxtest::kAuxRestore].load(), _vi);

  // A negative result from the restore comes back as it is: -50410 in, -50410 out.
  aux->results[qxtest::kAuxRestore] = -50410;
  EXPECT_EQ(qxdmmPAL_RevertAttributes(_vi), -50410);
  expectUnlocked();
  aux->results[qxtest::kAuxRestore] = static_cast<ViStatus>(0xBFFA0056);
  EXPECT_EQ(qxdmmPAL_RevertAttributes(_vi), static_cast<ViStatus>(0xBFFA0056));
  // 0x3FFA0001 has its top bit clear, so as a signed status it is positive, a warning. The export
  // turns it into VI_SUCCESS, where the two negative codes above pass through.
  aux->results[qxtest::kAuxRestore] = kAttrWarning;
  EXPECT_EQ(qxdmmPAL_RevertAttributes(_vi), VI_SUCCESS);
  expectUnlocked();
  // The counter was never reset: one success, two errors and one warning make four, so each revert
  // reached the restore exactly once.
  EXPECT_EQ(aux->calls[qxtest::kAuxRestore].load(), 4u);
}

TEST_F(AttributeExports, RevertAttributesOnAClosedHandleReachesNoRestore) {
  qxtest::tAuxDoubleControl* aux = qxtest::auxDouble();
  ASSERT_NE(aux, nullptr);
  // The handle is copied before the close because the member is zeroed afterwards, and the closed
  // value is still needed for the call below.
  ViSession closed = _vi;
  ASSERT_EQ(qxdmmPAL_close(_vi), VI_SUCCESS);
  _vi = 0;
  EXPECT_EQ(qxdmmPAL_RevertAttributes(closed), kInvalidSession);
  EXPECT_EQ(qxdmmPAL_RevertAttributes(0), kInvalidSession);
  // Zero calls show that both the closed handle and handle 0 are refused before the restore is
  // tried.
  EXPECT_EQ(aux->calls[qxtest::kAuxRestore].load(), 0u);
}

// Gives the fixture the attribute set and model string of the V31C. The tests on typed attributes,
// channel names, warnings and queries below run on it.
class AttributeExportsV31C : public SessionExports {
 protected:
  int32_t attributeSet() const override { return qxtest::kFakeSetV31C; }
  const char* model() const override { return "Model:V31C;BoardType:PXI"; }
};

// One row for each null pointer tried. Position counts the export's parameters from 1 with the
// session first, so Value in GetAttributeViInt32(vi, channel, id, value) is 4.
struct tAttrNullCase {
  const char* name;
  // Passes null for the output under test. Where an export has two outputs, the other one points
  // to real storage, so the refusal can have just one cause.
  std::function<ViStatus(ViSession)> call;
  ViInt32 position;
  const char* text;
};

// The attribute rows also pass a null channel, which must not be the reason: the recorded position
// is that of the output. A buffer size of -1 counts as non-zero, so it needs a buffer too. The
// "revision_query instrument" row returns VI_SUCCESS if the driver text was written, which then
// fails the comparison. That pins the rule that both pointers are checked before either buffer is
// filled.
TEST_F(AttributeExportsV31C, ANullPointerIsRecordedAtItsPositionWithoutTheEngineCall) {
  // clang-format off
  const tAttrNullCase cases[] = {
    {"GetAttributeViInt32", [](ViSession vi) { return qxdmmPAL_GetAttributeViInt32(vi, nullptr, QXDMM_ATTR_FUNCTION, nullptr); }, 4, "Null address for Value"},
    {"GetAttributeViReal64", [](ViSession vi) { return qxdmmPAL_GetAttributeViReal64(vi, nullptr, QXDMM_ATTR_RANGE, nullptr); }, 4, "Null address for Value"},
    {"GetAttributeViBoolean", [](ViSession vi) { return qxdmmPAL_GetAttributeViBoolean(vi, nullptr, IVI_ATTR_SIMULATE, nullptr); }, 4, "Null address for Value"},
    {"GetAttributeViSession", [](ViSession vi) { return qxdmmPAL_GetAttributeViSession(vi, nullptr, QXDMM_ATTR_FUNCTION, nullptr); }, 4, "Null address for Value"},
    {"GetAttributeViString", [](ViSession vi) { return qxdmmPAL_GetAttributeViString(vi, nullptr, QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, 10, nullptr); }, 5, "Null address for Value with non-zero Buffer Size"},
    {"GetNextInterchangeWarning", [](ViSession vi) { return qxdmmPAL_GetNextInterchangeWarning(vi, 10, nullptr); }, 3, "Null address for Warning String with non-zero Buffer Size"},
    {"GetNextCoercionRecord", [](ViSession vi) { return qxdmmPAL_GetNextCoercionRecord(vi, -1, nullptr); }, 3, "Null address for Record with non-zero Buffer Size"},
    {"GetViReal64Type", [](ViSession vi) { return qxdmmPAL_GetViReal64Type(vi, 1.0, nullptr); }, 3, "Null address for Type"},
    {"GetChannelName", [](ViSession vi) { return qxdmmPAL_GetChannelName(vi, 1, 8, nullptr); }, 4, "Null address for Channel Name with non-zero Buffer Size"},
    {"revision_query driver", [](ViSession vi) { char b[256]; return qxdmmPAL_revision_query(vi, nullptr, b); }, 2, "Null address for Driver Revision"},
    {"revision_query instrument", [](ViSession vi) { char b[256] = "untouched"; ViStatus s = qxdmmPAL_revision_query(vi, b, nullptr); return std::string(b) == "untouched" ? s : VI_SUCCESS; }, 3, "Null address for Instrument Revision"},
    {"GetApertureTimeInfo time", [](ViSession vi) { ViInt32 u = 0; return qxdmmPAL_GetApertureTimeInfo(vi, nullptr, &u); }, 2, "Null address for Aperture Time"},
    {"GetApertureTimeInfo units", [](ViSession vi) { ViReal64 t = 0; return qxdmmPAL_GetApertureTimeInfo(vi, &t, nullptr); }, 3, "Null address for Aperture Time Units"},
    {"GetDigitsOfPrecision", [](ViSession vi) { return qxdmmPAL_GetDigitsOfPrecision(vi, nullptr); }, 2, "Null address for Digits"},
    {"GetAutoRangeValue", [](ViSession vi) { return qxdmmPAL_GetAutoRangeValue(vi, nullptr); }, 2, "Null address for Auto Range Value"},
    {"IsAttributeValid", [](ViSession vi) { return qxdmmPAL_IsAttributeValid(vi, nullptr, QXDMM_ATTR_FUNCTION, nullptr); }, 4, "Null address for Valid"},
  };
  // clang-format on
  for (const tAttrNullCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(_vi), kNullPointer);
    tErrorInfo info = takeError(_vi);
    EXPECT_EQ(info.primary, kNullPointer);
    // The secondary code carries the parameter position, while the primary code is the same for
    // each row. The two together tell which pointer was null.
    EXPECT_EQ(info.secondary, Ivi_ParamPositionError(c.position));
    EXPECT_EQ(info.elaboration, c.text);
    // The refusal path must not leave the session locked either.
    expectUnlocked();
  }
}

// A size of 0 asks how many bytes are needed, so a null buffer is allowed. The same null with size
// 10 is refused in the table above.
TEST_F(AttributeExportsV31C, SizeZeroWithANullBufferReachesTheEngine) {
  ASSERT_EQ(qxdmmPAL_SetAttributeViString(_vi, nullptr, QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, "PXI_Trig0"), VI_SUCCESS);
  // "PXI_Trig0" has 9 characters, and the terminator makes 10. The needed size comes back as a
  // positive status.
  EXPECT_EQ(qxdmmPAL_GetAttributeViString(_vi, nullptr, QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, 0, nullptr), 10);
  char value[16] = "";
  // The 16 bytes offered cover the 10 needed, so the text is copied whole and the status is
  // VI_SUCCESS instead of a size.
  EXPECT_EQ(qxdmmPAL_GetAttributeViString(_vi, nullptr, QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, sizeof value, value),
            VI_SUCCESS);
  EXPECT_STREQ(value, "PXI_Trig0");
  // An empty queue's text needs one byte.
  EXPECT_EQ(qxdmmPAL_GetNextCoercionRecord(_vi, 0, nullptr), 1);
  EXPECT_EQ(qxdmmPAL_GetNextInterchangeWarning(_vi, 0, nullptr), 1);
}

TEST_F(AttributeExportsV31C, TheUserCallRulesApplyToSetCheckAndGet) {
  // Not user-writable: refused to the user, set and checked by the driver.
  ViStatus refused = qxdmmPAL_SetAttributeViInt32(_vi, nullptr, QXDMM_ATTR_TRIGGER_TYPE, 3);
  EXPECT_LT(refused, 0);
  EXPECT_EQ(takeError(_vi).elaboration, "QXDMM_ATTR_TRIGGER_TYPE");
  // Check follows the same user rule as Set, so a caller can't get a yes from Check for a value
  // that Set would refuse.
  EXPECT_LT(qxdmmPAL_CheckAttributeViInt32(_vi, nullptr, QXDMM_ATTR_TRIGGER_TYPE, 3), 0);
  EXPECT_EQ(takeError(_vi).elaboration, "QXDMM_ATTR_TRIGGER_TYPE");
  // The start value -7 differs from both 0 and the refused 3. Reading 0 shows that the get wrote
  // its output and that the refused set stored nothing.
  ViInt32 value = -7;
  EXPECT_EQ(qxdmmPAL_GetAttributeViInt32(_vi, nullptr, QXDMM_ATTR_TRIGGER_TYPE, &value), VI_SUCCESS);
  EXPECT_EQ(value, 0);
  // A refused set must not mark the attribute as set by the user.
  EXPECT_EQ(qxdmmPAL_AttributeWasSetByUser(_vi, nullptr, QXDMM_ATTR_TRIGGER_TYPE), VI_FALSE);

  // The driver's check callback answers for Check and Set alike, status
  // unmapped; a refused real value's error information names the attribute.
  _fake20.control().failAttribute = QXDMM_ATTR_TRIGGER_DELAY;
  // The fake fails with this status just for the attribute named in failAttribute.
  _fake20.control().failStatus = -50410;
  EXPECT_EQ(qxdmmPAL_CheckAttributeViReal64(_vi, nullptr, QXDMM_ATTR_TRIGGER_DELAY, 1.0), -50410);
  tErrorInfo info = takeError(_vi);
  EXPECT_EQ(info.primary, -50410);
  EXPECT_EQ(info.elaboration, "QXDMM_ATTR_TRIGGER_DELAY");
  EXPECT_EQ(qxdmmPAL_SetAttributeViReal64(_vi, nullptr, QXDMM_ATTR_TRIGGER_DELAY, 1.0), -50410);
  EXPECT_EQ(takeError(_vi).elaboration, "QXDMM_ATTR_TRIGGER_DELAY");
  // Clearing the attribute is enough to end the scripted failure: failStatus still holds -50410,
  // yet the next set succeeds.
  _fake20.control().failAttribute = 0;
  EXPECT_EQ(qxdmmPAL_SetAttributeViReal64(_vi, nullptr, QXDMM_ATTR_TRIGGER_DELAY, 1.0), VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_AttributeWasSetByUser(_vi, nullptr, QXDMM_ATTR_TRIGGER_DELAY), VI_TRUE);
  EXPECT_EQ(qxdmmPAL_CheckAttributeViString(_vi, nullptr, QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, "x"), VI_SUCCESS);
  // Recording has to be on before the power line frequency is set below, or the engine would keep
  // no coercion record to read.
  EXPECT_EQ(qxdmmPAL_SetAttributeViBoolean(_vi, nullptr, IVI_ATTR_RECORD_COERCIONS, VI_TRUE), VI_SUCCESS);
  ViBoolean record = VI_FALSE;
  EXPECT_EQ(qxdmmPAL_GetAttributeViBoolean(_vi, nullptr, IVI_ATTR_RECORD_COERCIONS, &record), VI_SUCCESS);
  EXPECT_EQ(record, VI_TRUE);

  // A user set that the driver coerces leaves a record; copy and size rules.
  EXPECT_EQ(qxdmmPAL_SetAttributeViReal64(_vi, nullptr, QXDMM_ATTR_POWERLINE_FREQ, 59.0), VI_SUCCESS);
  // Asking for the size leaves the record in the queue, which is why the read below can still
  // fetch it.
  ViStatus needed = qxdmmPAL_GetNextCoercionRecord(_vi, 0, nullptr);
  EXPECT_GT(needed, 0);
  // The size answer is also recorded.
  EXPECT_EQ(takeError(_vi).primary, needed);
  // The needed size includes the terminator, so a buffer of exactly that many bytes takes the
  // whole text.
  std::vector<char> text(static_cast<size_t>(needed));
  EXPECT_EQ(qxdmmPAL_GetNextCoercionRecord(_vi, needed, text.data()), VI_SUCCESS);
  EXPECT_NE(std::string(text.data()).find("QXDMM_ATTR_POWERLINE_FREQ"), std::string::npos) << text.data();
  // The complete read took the record out of the queue. The next one finds it empty and overwrites
  // the buffer with an empty string.
  EXPECT_EQ(qxdmmPAL_GetNextCoercionRecord(_vi, needed, text.data()), VI_SUCCESS);
  EXPECT_STREQ(text.data(), "");
  expectUnlocked();
}

TEST_F(AttributeExportsV31C, InterchangeWarningsAreQueuedClearedAndReset) {
  // The warning is logged straight through the engine, so the test needs no configuration that
  // would provoke one.
  ASSERT_EQ(Ivi_LogInterchangeWarning(_vi, "Trigger source was not set."), VI_SUCCESS);
  char warning[64] = "";
  EXPECT_EQ(qxdmmPAL_GetNextInterchangeWarning(_vi, sizeof warning, warning), VI_SUCCESS);
  EXPECT_STREQ(warning, "Trigger source was not set.");
  ASSERT_EQ(Ivi_LogInterchangeWarning(_vi, "Second."), VI_SUCCESS);
  // "Second." has not been read yet, so the empty text below can only come from the clear.
  EXPECT_EQ(qxdmmPAL_ClearInterchangeWarnings(_vi), VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_GetNextInterchangeWarning(_vi, sizeof warning, warning), VI_SUCCESS);
  EXPECT_STREQ(warning, "");
  EXPECT_EQ(qxdmmPAL_ResetInterchangeCheck(_vi), VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_InvalidateAllAttributes(_vi), VI_SUCCESS);
}

TEST_F(AttributeExportsV31C, ChannelNamesFollowTheSizeRules) {
  // The expected sizes below assume a name of five characters, six bytes with the terminator. A
  // different fake name fails here first.
  ASSERT_EQ(std::string(qxtest::kFakeChannelName).size(), 5u);
  struct tCase {
    ViInt32 size;
    ViStatus result;
    const char* written;
  };
  // Size 0 writes nothing and returns 6. Size 3 takes two characters and a terminator, "ch", and
  // also returns 6. Size 6 fits exactly and returns 0, and -1 copies without a limit.
  const tCase cases[] = {{0, 6, "#######"}, {3, 6, "ch"}, {6, 0, "chan0"}, {-1, 0, "chan0"}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.size);
    // The filler shows whether the buffer was touched. Eight bytes also leave room for the
    // unlimited copy of six.
    char name[8] = "#######";
    EXPECT_EQ(qxdmmPAL_GetChannelName(_vi, 1, c.size, name), c.result);
    EXPECT_STREQ(name, c.written);
    expectUnlocked();
  }
  // An index out of range is recorded at position 2 with the index's name.
  ViStatus status = qxdmmPAL_GetChannelName(_vi, 2, 0, nullptr);
  // Size 0 with a null buffer is a valid size query, so the index is the one thing left to refuse.
  // Index 1 was accepted above, and 2 is already past the end.
  EXPECT_LT(status, 0);
  tErrorInfo info = takeError(_vi);
  EXPECT_EQ(info.primary, status);
  EXPECT_EQ(info.secondary, Ivi_ParamPositionError(2));
  EXPECT_EQ(info.elaboration, "Index");
  expectUnlocked();
}

TEST_F(AttributeExportsV31C, AMissingAttributeIsNotValidAndLeavesNoErrorBehind) {
  // Starts as VI_TRUE, so the VI_FALSE below has to be written by the call.
  ViBoolean valid = VI_TRUE;
  // Plants an error under handle 0, the calling thread's own record, so the test can tell whether
  // the query leaves that record empty too.
  Ivi_SetErrorInfo(0, VI_FALSE, static_cast<ViStatus>(0xBFFA4006), 0, "left by the thread");
  // An unknown id is an answer here and not a failure: the status is VI_SUCCESS, and the lookup
  // error inside the engine must not show up in either record.
  EXPECT_EQ(qxdmmPAL_IsAttributeValid(_vi, nullptr, 1159999, &valid), VI_SUCCESS);
  EXPECT_EQ(valid, VI_FALSE);
  EXPECT_EQ(takeError(_vi).primary, 0);
  EXPECT_EQ(takeError(0).primary, 0);
  EXPECT_EQ(qxdmmPAL_IsAttributeValid(_vi, nullptr, QXDMM_ATTR_TRIGGER_DELAY, &valid), VI_SUCCESS);
  EXPECT_EQ(valid, VI_TRUE);
  expectUnlocked();
}

TEST_F(AttributeExportsV31C, ReadOnlyQueries) {
  // These values are written through the engine with option flags 0, not through the exports,
  // because the user rules would get in the way: QXDMM_ATTR_AUTO_RANGE_VALUE, for one, is
  // read-only to callers.
  ASSERT_EQ(Ivi_SetAttributeViInt32(_vi, nullptr, QXDMM_ATTR_APERTURE_TIME_UNITS, 0, 1), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViReal64(_vi, nullptr, QXDMM_ATTR_APERTURE_TIME, 0, 0.02), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViReal64(_vi, nullptr, QXDMM_ATTR_AUTO_RANGE_VALUE, 0, 100.0), VI_SUCCESS);
  ViReal64 time = 0;
  ViInt32 units = 0;
  EXPECT_EQ(qxdmmPAL_GetApertureTimeInfo(_vi, &time, &units), VI_SUCCESS);
  // Exact comparison is intended: the query must hand back the stored double without converting it
  // to other units.
  EXPECT_EQ(time, 0.02);
  EXPECT_EQ(units, 1);
  ViReal64 digits = 0;
  EXPECT_EQ(qxdmmPAL_GetDigitsOfPrecision(_vi, &digits), VI_SUCCESS);
  EXPECT_EQ(digits, 5.5);
  ViReal64 autoRange = 0;
  EXPECT_EQ(qxdmmPAL_GetAutoRangeValue(_vi, &autoRange), VI_SUCCESS);
  EXPECT_EQ(autoRange, 100.0);

  const double values[] = {1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  // Paired with the values above by index, so the two arrays must keep the same order.
  const ViInt32 types[] = {IVI_VAL_TYPE_NORMAL, IVI_VAL_TYPE_NAN, IVI_VAL_TYPE_PINF, IVI_VAL_TYPE_NINF};
  for (size_t i = 0; i < 4; ++i) {
    ViInt32 type = -1;
    EXPECT_EQ(qxdmmPAL_GetViReal64Type(_vi, values[i], &type), VI_SUCCESS);
    EXPECT_EQ(type, types[i]);
  }

  char driver[256] = "";
  char instrument[256] = "";
  // Accepts warnings as well as success, since a positive status is not a failure.
  EXPECT_GE(qxdmmPAL_revision_query(_vi, driver, instrument), 0);
  expectUnlocked();
}

TEST_F(AttributeExportsV31C, TheCallerMayHoldTheLockAcrossCalls) {
  ViBoolean hasLock = VI_FALSE;
  EXPECT_EQ(qxdmmPAL_LockSession(_vi, &hasLock), VI_SUCCESS);
  EXPECT_EQ(hasLock, VI_TRUE);
  // The thread already holds the lock, so the export must be able to take it again without
  // blocking. The unlock afterwards has to release the caller's own hold.
  EXPECT_EQ(qxdmmPAL_ConfigureTriggerSlope(_vi, 1), VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_UnlockSession(_vi, &hasLock), VI_SUCCESS);
  EXPECT_EQ(hasLock, VI_FALSE);
  expectUnlocked();
}

// The lock functions' refusals leave a text: an unlock of a lock this
// thread does not hold says so, whatever flag it came with; a flag that is
// neither VI_TRUE nor VI_FALSE is refused at its position before the engine
// sees it, so a lock is never skipped for a flag never set.
TEST_F(AttributeExports, ARefusedLockOrUnlockSaysWhy) {
  constexpr ViStatus kLockNotHeld = static_cast<ViStatus>(0xBFFA0016);
  // Each row is a call that must be refused. Without withFlag the export gets a null pointer and
  // the value in flag goes unused. A secondary of 0 means that the refusal blames no parameter.
  const struct {
    const char* what;
    bool lock;
    bool withFlag;
    ViBoolean flag;
    ViStatus code;
    ViStatus secondary;
    const char* said;
  } rows[] = {
      {"unlock without a flag", false, false, 0, kLockNotHeld, 0, "does not hold the session's lock"},
      {"unlock with VI_TRUE", false, true, VI_TRUE, kLockNotHeld, 0, "does not hold the session's lock"},
      {"unlock with 7", false, true, 7, kInvalidValue, Ivi_ParamPositionError(2), "neither VI_TRUE nor VI_FALSE"},
      {"unlock with 255", false, true, 255, kInvalidValue, Ivi_ParamPositionError(2), "neither VI_TRUE nor VI_FALSE"},
      {"lock with 7", true, true, 7, kInvalidValue, Ivi_ParamPositionError(2), "neither VI_TRUE nor VI_FALSE"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ViBoolean flag = row.flag;
    ViBoolean* given = row.withFlag ? &flag : nullptr;
    // Removes the record of the previous row, so the text read below belongs to this call.
    Ivi_ClearErrorInfo(_vi);
    EXPECT_EQ(row.lock ? qxdmmPAL_LockSession(_vi, given) : qxdmmPAL_UnlockSession(_vi, given), row.code);
    // A refused call must leave the caller's flag alone, because the caller uses it to decide
    // whether an unlock is still due.
    EXPECT_EQ(flag, row.flag);
    ViStatus code = 0;
    char text[1024] = "";
    // Reads the finished message through the export, as a caller would see it, where the other
    // tests take the raw record.
    EXPECT_EQ(qxdmmPAL_GetError(_vi, &code, sizeof text, text), VI_SUCCESS);
    EXPECT_EQ(code, row.code);
    EXPECT_NE(std::string(text).find(row.said), std::string::npos) << text;
    // When a parameter is at fault, the message must give both its position and its name.
    if (row.secondary != 0) {
      EXPECT_NE(std::string(text).find("Parameter 2"), std::string::npos) << text;
      EXPECT_NE(std::string(text).find("Caller Has Lock"), std::string::npos) << text;
    }
    // Nothing was locked or unlocked: another thread takes the lock.
    EXPECT_TRUE(lockableFromAnotherThread(_vi));
  }
  // Held, the lock is given back with the flag the lock set.
  ViBoolean hasLock = VI_FALSE;
  ASSERT_EQ(qxdmmPAL_LockSession(_vi, &hasLock), VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_UnlockSession(_vi, &hasLock), VI_SUCCESS);
  EXPECT_EQ(hasLock, VI_FALSE);
  expectUnlocked();
}

}  // namespace
}  // namespace fronttest
