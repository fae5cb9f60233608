// The V22A measuring road on the stand-in device: internal control kinds,
// the commit's trigger routing and acquisition sizes, the fetch's codes and
// the end of a finite acquisition, the status and trigger entry points and
// the device temperature.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "driverCommon/fetchRules.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "qxdmm25/sessionControl.h"
#include "qxdmm25/tV22AAttributeActualValue.h"
#include "qxmrl/testing.h"
#include "qxrt/codes.h"
#include "streams/iStreamReader.h"
#include "allocationSweep.h"
#include "driverCommon/sessionStateMachine.h"
#include "v22aSession.h"

namespace v22atest {

namespace {

using nQXMDBG100::tStatus2;

// Passed when a test writes the driver's own state attributes, so these writes are not marked as
// user settings. The writes that stand for the user's configuration pass 0 instead.
constexpr ViInt32 kOption = IVI_VAL_DONT_MARK_AS_SET_BY_USER;

// A pipeline head that answers scripted values, a read code and an
// acquisition status, and records the budget it was given.
class tScriptedHead final : public nQXDMM220::iStreamReader {
 public:
  // Does nothing, so the scripted answers and the read code stay as the test set them, however
  // often the session resets its pipeline head.
  void reset(tStatus2&) override {}
  // Hands out at most `count` values and never uses them up: each read starts again at answers[0].
  // With answers {1, 2, 3}, a read of 3 followed by a read of 1 gives 1, 2, 3 and then 1 again.
  uint32_t read(double* values, uint32_t count, uint32_t timeout, tStatus2& status) override {
    budget = timeout;
    uint32_t k = 0;
    for (; k < count && k < answers.size(); ++k) values[k] = answers[k];
    // The code is set after the values were copied, so a failing read still delivers its points.
    // With a read code of 0 the caller's status is not touched at all.
    if (readCode != 0) status.setCode(readCode, "test", "head", 1);
    return k;
  }
  void getAcqStatus(int16_t* state, uint32_t* available, tStatus2&) override {
    *state = acquisitionWord;
    *available = backlog;
    // Counted so that a test can tell an answer taken from the acquisition from one made out of
    // the session state alone.
    ++statusQueries;
  }
  void setDataPrimitiveID(uint32_t, tStatus2&) override {}
  void setAcqStatusPrimitiveID(uint32_t, tStatus2&) override {}
  void setBufferStreamID(uint32_t, tStatus2&) override {}

  // Fewer answers than the caller asks for make a short read: the return value is the number
  // copied, and the rest of the caller's array is left as it was.
  std::vector<double> answers;
  int32_t readCode = 0;
  uint32_t budget = 0;
  int16_t acquisitionWord = 0;
  uint32_t backlog = 0;
  int statusQueries = 0;
};

// A session whose pipeline head is `head` and whose state is `state`; the
// head is taken out again when the test ends.
class tHeadInstalled {
 public:
  // The session is given the bare address, so the head must outlive this object. The tests declare
  // the session, then the head, then this object, and destruction in reverse order takes the
  // address out while both still exist. The constructor uses EXPECT because gtest's fatal
  // assertions cannot be used in one.
  tHeadInstalled(ViSession vi, tScriptedHead& head) : _vi(vi) {
    EXPECT_EQ(Ivi_SetAttributeViAddr(vi, "", QXDMM_ATTR_DATA_TRANSFER_STREAM, 0, &head), VI_SUCCESS);
  }
  ~tHeadInstalled() { Ivi_SetAttributeViAddr(_vi, "", QXDMM_ATTR_DATA_TRANSFER_STREAM, 0, nullptr); }
  // A copy would clear the session's attribute when it is destroyed, while the first object still
  // counts on the head being installed.
  tHeadInstalled(const tHeadInstalled&) = delete;
  tHeadInstalled& operator=(const tHeadInstalled&) = delete;

 private:
  ViSession _vi;
};

// Writes the state attributes directly, with no commit or start behind them, so a test can put the
// session in a state the engine never reached. In these tests 0 is idle, 2 committed and 3
// running. An ASSERT that fails here leaves only this helper; the calling test goes on.
void setState(ViSession vi, ViInt32 state, ViInt32 previous) {
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_PREVIOUS_SESSION_STATE, kOption, previous), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_SESSION_STATE, kOption, state), VI_SUCCESS);
}

// A fixed range: the session measures through its pipeline (a real device
// asked to range automatically measures through the software auto-range).
void setFixedRange(ViSession vi) {
  // A positive range is fixed. The negative values used in this suite are the automatic ones: -1
  // ranges for every point and -3 ranges once.
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, 10.0), VI_SUCCESS);
}

}  // namespace

// ---- internal control

TEST_F(V22ATest, AnUnknownInternalControlKindIsRefusedAndChangesNothing) {
  tV22ASession s(qxtest::kV22AModels[qxtest::kModelPxiV22A]);
  ASSERT_TRUE(s.ready());
  for (ViInt32 kind : {5, 7, -1, INT_MAX}) {
    EXPECT_EQ(qxdmm25_InternalControl(s.vi(), kind, 0), nQXDMM220::kUnsupportedMode) << kind;
    // Read after each kind, so that a refused kind which moved the state is reported under its own
    // number.
    EXPECT_EQ(getInt32(s.vi(), QXDMM_ATTR_SESSION_STATE), 0) << kind;
  }
  // Unreserving an idle session and aborting it are no errors.
  EXPECT_EQ(qxdmm25_InternalControl(s.vi(), 1, 0), VI_SUCCESS);
  EXPECT_EQ(qxdmm25_InternalControl(s.vi(), 3, 0), VI_SUCCESS);
  EXPECT_EQ(getInt32(s.vi(), QXDMM_ATTR_SESSION_STATE), 0);
}

// ---- trigger routing

struct tRoutingCase {
  const char* name;
  // Positive for a fixed range, -1 for automatic ranging, -3 for automatic ranging once.
  ViReal64 range;
  // A type of -1 is the immediate trigger. The cases with type 1005 name a terminal, those with
  // type 3 name none.
  ViInt32 triggerType, sampleTriggerType, sampleCount;
  const char* source;
  const char* sampleTrigger;
  // The terminal for the measurement-complete signal; empty when none is routed.
  const char* destination;
  ViInt32 triggerSlope, sampleTriggerSlope;
  // The status code the routing step must leave, 0 when the combination is accepted.
  ViStatus expected;
};

TEST_F(V22ATest, TriggerRoutingRules) {
  using namespace nQXDMM220;
  // Terminals are compared by the last part of their path and without regard to case:
  // "/Dev1/PXI_Trig0" equals "pxi_trig0", and "/Dev1/PXI_TRIG2" clashes with a trigger on
  // "PXI_Trig2". The trigger and the sample trigger must agree in terminal and slope when more
  // than one sample is taken, so the same differing pair is refused with 5 samples and accepted
  // with 1.
  const tRoutingCase cases[] = {
      {"defaults", 10.0, -1, -1, 1, "", "", "", 1, 1, 0},
      {"auto range, immediate triggers", -1.0, -1, -1, 5, "", "", "", 1, 1, 0},
      {"auto range with a trigger", -1.0, 1005, -1, 1, "PXI_Trig0", "", "", 1, 1, kAutoRangeWithTrigger},
      {"auto range once with a sample trigger", -3.0, -1, 3, 1, "", "", "", 1, 1, kAutoRangeWithTrigger},
      {"fixed range with triggers", 10.0, 3, 3, 1, "", "", "", 1, 1, 0},
      {"same base name, other case and path", 10.0, 1005, 1005, 5, "/Dev1/PXI_Trig0", "pxi_trig0", "", 1, 1, 0},
      {"different terminals", 10.0, 1005, 1005, 5, "PXI_Trig0", "PXI_Trig1", "", 1, 1, kTriggerMismatch},
      {"different slopes", 10.0, 1005, 1005, 5, "PXI_Trig0", "PXI_Trig0", "", 1, 0, kTriggerMismatch},
      {"one sample: terminals not compared", 10.0, 1005, 1005, 1, "PXI_Trig0", "PXI_Trig1", "", 1, 1, 0},
      {"destination on the trigger", 10.0, 1005, -1, 1, "PXI_Trig2", "", "/Dev1/PXI_TRIG2", 1, 1, kTerminalClash},
      {"destination on the sample trigger", 10.0, -1, 1005, 5, "", "PXI_Trig3", "PXI_Trig3", 1, 1, kTerminalClash},
      {"destination elsewhere", 10.0, 1005, -1, 1, "PXI_Trig2", "", "PXI_Trig4", 1, 1, 0},
      {"ExternalVMC is never a clash", 10.0, 1005, -1, 1, "PXI_Trig2", "", "ExternalVMC", 1, 1, 0},
  };
  // One session serves the whole table, so each case has to write all nine attributes; one left
  // out would keep the value of the case before.
  tV22ASession s(qxtest::kV22AModels[qxtest::kModelPxiV22A]);
  ASSERT_TRUE(s.ready());
  const ViSession vi = s.vi();
  for (const tRoutingCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, c.range), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_TYPE, 0, c.triggerType), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, 0, c.sampleTriggerType), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, c.sampleCount), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViString(vi, "", QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, 0, c.source), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViString(vi, "", QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER, 0, c.sampleTrigger), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViString(vi, "", QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST, 0, c.destination),
              VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_SLOPE, 0, c.triggerSlope), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_TRIGGER_SLOPE, 0, c.sampleTriggerSlope),
              VI_SUCCESS);
    // A fresh status for each case, so that the refusal of one case is not carried into the next.
    tStatus2 status;
    // The routing step is called on its own, without a commit, so the code comes from these rules
    // and not from a later step.
    nQXDMM220::qxdmm25_ConfigureTriggerRouting(vi, status);
    EXPECT_EQ(status.code, c.expected);
  }
}

// ---- acquisition sizes

struct tAcquisitionCase {
  const char* name;
  // A count of 0 for samples or triggers makes the acquisition continuous. A buffer size or a
  // number of averages of -1 leaves the choice to the driver.
  ViInt32 sampleCount, triggerCount, bufferSize, averages;
  ViStatus expected;
  // acqSize counts conversions, not points, and a continuous acquisition has 0. The buffer takes
  // four bytes a conversion: 12 points x 3 conversions are 36 values and 144 bytes. A buffer size
  // given by the user counts points, so 1000 points with 2 averages are 1000 x 3 x 2 x 4 = 24000
  // bytes.
  uint32_t acqSize, bufferBytes, continuous;
};

// The last three cases pass 32 bits at different steps. 70000 x 70000 is already 4900000000
// points. 2^30 x 2 points still fit, but not once multiplied by 3 conversions and 4 averages. A
// buffer of 1073741823 points is 3221225469 values, which fit, but 12884901876 bytes, which do
// not. The capped case is different: its 15000000 values need 60000000 bytes, and the automatic
// buffer stops at 0x1000000.
TEST_F(V22ATest, AcquisitionSizesAndTheirRefusals) {
  using nQXDMM220::kInvalidValue;
  // The automatic aperture takes three conversions a reading (checked
  // below), so a point is 3 x averages values.
  const tAcquisitionCase cases[] = {
      {"one point: the smallest buffer", 1, 1, -1, -1, 0, 3, 136, 0},
      {"11 points: 132 bytes raised to 136", 11, 1, -1, -1, 0, 33, 136, 0},
      {"12 points", 12, 1, -1, -1, 0, 36, 144, 0},
      {"100 points", 50, 2, -1, -1, 0, 300, 1200, 0},
      {"averaged: four readings a point", 10, 1, -1, 4, 0, 120, 480, 0},
      {"continuous", 0, 1, -1, -1, 0, 0, 0x1000000, 1},
      {"continuous by trigger count", 5, 0, -1, -1, 0, 0, 0x1000000, 1},
      {"buffer given", 10, 1, 1000, -1, 0, 30, 12000, 0},
      {"buffer given, averaged", 10, 1, 1000, 2, 0, 60, 24000, 0},
      {"a large acquisition is capped", 5000000, 1, -1, -1, 0, 15000000, 0x1000000, 0},
      {"points beyond 32 bits", 70000, 70000, -1, -1, kInvalidValue, 0, 0, 0},
      {"values beyond 32 bits", 1 << 30, 2, -1, 4, kInvalidValue, 0, 0, 0},
      {"buffer beyond 32 bits", 1, 1, 1073741823, -1, kInvalidValue, 0, 0, 0},
  };
  for (const tAcquisitionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new session for each case: the refused ones expect an engine whose sizes are still 0,
    // which an earlier accepted case would have filled. The last argument asks for a session that
    // is not simulated.
    tV22ASession s(qxtest::kV22AModels[qxtest::kModelPxiV22A], true, 0x50, false);
    ASSERT_TRUE(s.ready());
    const ViSession vi = s.vi();
    // The rate fixes the reading period at 1 ms, and the automatic aperture then gives the three
    // conversions a reading that the table is worked out with.
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_READING_RATE, 0, 1000), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, c.sampleCount), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_COUNT, 0, c.triggerCount), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_BUFFER_SIZE, 0, c.bufferSize), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_NUMBER_OF_AVERAGES, 0, c.averages), VI_SUCCESS);
    tStatus2 status;
    // Checked first because the expected sizes contain this factor of 3; with another factor the
    // failures below would point at the wrong place.
    ASSERT_EQ(nQXDMM220::getSamplesPerReading(vi, "", nQXDMM220::getCapsPtr(vi), status), 3u);
    EXPECT_EQ(nQXDMM220::qxdmm25_ConfigureAcquisition(vi, &s.engine(), status), c.expected);
    if (c.expected != 0) {
      // Refused before the engine was given anything.
      EXPECT_EQ(s.engine().acqSize(), 0u);
      EXPECT_EQ(s.engine().streamBufferSize(), 0u);
      EXPECT_EQ(s.engine().effectiveRate(), 0.0);
      continue;
    }
    EXPECT_EQ(s.engine().acqSize(), c.acqSize);
    EXPECT_EQ(s.engine().streamBufferSize(), c.bufferBytes);
    EXPECT_EQ(s.engine().continuous(), c.continuous);
    // The averaged cases expect 1000 as well: averaging raises the number of conversions but does
    // not lower the rate the engine is given.
    EXPECT_EQ(s.engine().effectiveRate(), 1000.0);
  }
}

// Readings of one conversion: the largest sample count, twice, nearly fills
// the acquisition's 32 bits and is taken, its automatic buffer capped at
// 16 MiB like any other; three times is refused.
TEST_F(V22ATest, AnAcquisitionOfOneValueReadingsFillsThirtyTwoBits) {
  using nQXDMM220::kInvalidValue;
  tV22ASession s(qxtest::kV22AModels[qxtest::kModelPxiV22A], true, 0x50, false);
  ASSERT_TRUE(s.ready());
  const ViSession vi = s.vi();
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_READING_RATE, 0, 1000), VI_SUCCESS);
  // An explicit aperture of a third of the 1 ms period replaces the automatic one and brings a
  // reading down to a single conversion, so points and values are the same number here.
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_APERTURE_TIME, 0, 1.0 / 3000), VI_SUCCESS);
  tStatus2 status;
  ASSERT_EQ(nQXDMM220::getSamplesPerReading(vi, "", nQXDMM220::getCapsPtr(vi), status), 1u);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, INT_MAX), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_COUNT, 0, 3), VI_SUCCESS);
  // The refusal gets a status of its own, because the accepted call below must start from one
  // without an error.
  tStatus2 thrice;
  // 3 x 2147483647 is 6442450941, above the 4294967295 that 32 bits hold. 2 x 2147483647 is
  // 4294967294, one below that limit.
  EXPECT_EQ(nQXDMM220::qxdmm25_ConfigureAcquisition(vi, &s.engine(), thrice), kInvalidValue);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_COUNT, 0, 2), VI_SUCCESS);
  EXPECT_EQ(nQXDMM220::qxdmm25_ConfigureAcquisition(vi, &s.engine(), status), VI_SUCCESS);
  EXPECT_EQ(s.engine().acqSize(), 2u * INT_MAX);
  // At four bytes a value the full acquisition would need more bytes than 32 bits can count. The
  // automatic size is cut to the cap instead of being refused, unlike a buffer size the user gives
  // that is too large.
  EXPECT_EQ(s.engine().streamBufferSize(), 0x1000000u);
}

// The automatic transfer mode is programmed I/O on USB (a USB device has
// no DMA coordinator) and DMA elsewhere; an explicit mode is left as set.
TEST_F(V22ATest, TheAutomaticTransferModeFollowsTheBus) {
  using Mode = nQXDMM220::tQXGEL::tTransferMode;
  const struct {
    qxtest::tV22AModel model;
    Mode expected;
  } cases[] = {
      {qxtest::kModelPxiV22A, Mode::kTransferDMA},
      {qxtest::kModelPciV22A, Mode::kTransferDMA},
      {qxtest::kModelPcieV22A, Mode::kTransferDMA},
      {qxtest::kModelUsbV22A, Mode::kTransferProgrammedIO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(qxtest::kV22AModels[c.model].name);
    tV22ASession s(qxtest::kV22AModels[c.model], true, 0x50, false);
    ASSERT_TRUE(s.ready());
    // The transfer mode is not written, so each session takes the automatic one.
    ASSERT_EQ(Ivi_SetAttributeViInt32(s.vi(), "", QXDMM_ATTR_READING_RATE, 0, 1000), VI_SUCCESS);
    tStatus2 status;
    EXPECT_EQ(nQXDMM220::qxdmm25_ConfigureAcquisition(s.vi(), &s.engine(), status), VI_SUCCESS);
    EXPECT_EQ(s.engine().mode(), c.expected);
  }
}

// ---- fetch

TEST_F(V22ATest, TheAutomaticFetchBudgetUsesTheV22AMargin) {
  EXPECT_EQ(nQXDMM220::automaticPointBudget(0.02, 0.01, 10, nQXDMM220::kV22APeriodMargin), 2400u);
  // The first two arguments change places and the budget stays the same, so their order does not
  // matter.
  EXPECT_EQ(nQXDMM220::automaticPointBudget(0.01, 0.02, 10, nQXDMM220::kV22APeriodMargin), 2400u);
  // Beyond a day the budget is a day, never a wrapped integer.
  EXPECT_EQ(nQXDMM220::automaticPointBudget(1.0e6, 0.0, INT_MAX, nQXDMM220::kV22APeriodMargin), 86400000u);
}

TEST_F(V22ATest, AFetchOutsideARunningSessionIsRefused) {
  tV22ASession s(qxtest::kV22AModels[qxtest::kModelPxiV22A], true, 0x50, false);
  ASSERT_TRUE(s.ready());
  setFixedRange(s.vi());
  tScriptedHead head;
  // The head has a point ready, so an actual count of 0 shows that the fetch was refused before
  // its result could reach the caller.
  head.answers = {1.0};
  tHeadInstalled installed(s.vi(), head);
  for (ViInt32 state : {0, 1, 2}) {
    setState(s.vi(), state, 0);
    ViReal64 value = 0.0;
    // Starts at -1, so the 0 expected below must have been written by the refused fetch.
    ViInt32 actual = -1;
    EXPECT_EQ(qxdmm25_FetchMultiPoint(s.vi(), 100, 1, &value, &actual), nQXDMM220::kNotInitiated) << state;
    EXPECT_EQ(actual, 0);
  }
}

// The device's status word counts only when the read itself reported nothing. A read code of 0
// with the word 01 00 becomes kDeviceStatusError, while a read code of -50352 or a warning stands
// whatever the word says. A device time-out is the one read code in the table that is translated,
// into kMaxTimeExceeded.
struct tFetchCase {
  const char* name;
  int32_t readCode;
  std::vector<uint8_t> statusWord;  // empty: the device's own answer
  ViStatus expected;
};

TEST_F(V22ATest, FetchCodes) {
  const tFetchCase cases[] = {
      {"clean", 0, {}, 0},
      {"device status word", 0, {0x01, 0x00}, nQXDMM220::kDeviceStatusError},
      {"a zero status word", 0, {0x00, 0x00}, 0},
      {"read time-out", nQXDMM220::kDeviceTimeout, {}, nQXDMM220::kMaxTimeExceeded},
      {"an error is never replaced by the word", -50352, {0x01, 0x00}, -50352},
      {"a warning is never replaced by the word", nQXDMM220::kOverRangeWarning, {0x01, 0x00},
       nQXDMM220::kOverRangeWarning},
  };
  for (const tFetchCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Done before the session opens, so that a reply scripted for one case does not answer in the
    // next.
    qxmrl_test::reset();
    tV22ASession s(qxtest::kV22AModels[qxtest::kModelPxiV22A], true, 0x50, false);
    ASSERT_TRUE(s.ready());
    const ViSession vi = s.vi();
    setFixedRange(vi);
    // A sample count of 0 makes the acquisition continuous. With a finite count the two points
    // could complete it, and the fetch would then stop the session as well.
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, 0), VI_SUCCESS);
    if (!c.statusWord.empty()) qxmrl_test::scriptControl(s.device(), 13, qxmrl_test::tReply{0, c.statusWord});
    tScriptedHead head;
    head.answers = {1.5, 2.5};
    head.readCode = c.readCode;
    tHeadInstalled installed(vi, head);
    // State 3 lets the fetch through to the head; any lower state would end it with kNotInitiated.
    setState(vi, 3, 2);
    ViReal64 values[2] = {};
    ViInt32 actual = -1;
    EXPECT_EQ(qxdmm25_FetchMultiPoint(vi, 500, 2, values, &actual), c.expected);
    // Both points are handed over in every case, also when the read timed out or failed.
    EXPECT_EQ(actual, 2);
    EXPECT_EQ(values[1], 2.5);
    // An explicit time-out reaches the head unchanged; only -1 has the driver work one out.
    EXPECT_EQ(head.budget, 500u);
    // Points that came are counted, also after a failed read.
    EXPECT_EQ(getInt32(vi, QXDMM_ATTR_SAMPLES_FETCHED_THIS_ACQ), 2);
  }
}

TEST_F(V22ATest, AFetchWithTheAutomaticBudgetUsesTheDefaultTimeout) {
  tV22ASession s(qxtest::kV22AModels[qxtest::kModelPxiV22A], true, 0x50, false);
  ASSERT_TRUE(s.ready());
  setFixedRange(s.vi());
  tScriptedHead head;
  head.answers = {1.0, 2.0, 3.0};
  tHeadInstalled installed(s.vi(), head);
  setState(s.vi(), 3, 2);
  tStatus2 status;
  // Worked out on the same session, after the range is set and for the same 3 points as the fetch
  // below, so that both calculations start from the same configuration.
  const uint32_t expected = nQXDMM220::getDefaultFetchTimeout(s.vi(), 3, status);
  ASSERT_EQ(status.code, 0);
  EXPECT_GE(expected, 1000u) << "at least the one second of margin";
  ViReal64 values[3] = {};
  ViInt32 actual = 0;
  EXPECT_EQ(qxdmm25_FetchMultiPoint(s.vi(), -1, 3, values, &actual), VI_SUCCESS);
  EXPECT_EQ(head.budget, expected);
  // -1 is the only negative time-out with a meaning; -2 is refused as an invalid value, not taken
  // as automatic.
  EXPECT_EQ(qxdmm25_FetchMultiPoint(s.vi(), -2, 3, values, &actual), nQXDMM220::kInvalidValue);
  EXPECT_EQ(qxdmm25_FetchMultiPoint(s.vi(), 10, 3, values, nullptr), nQXDMM220::kNullPointer);
}

// Trigger count x sample count points end the acquisition: the session
// stops and is running no more. Fewer keep it running.
TEST_F(V22ATest, AFinishedAcquisitionStopsTheSession) {
  tV22ASession s(qxtest::kV22AModels[qxtest::kModelPxiV22A]);
  ASSERT_TRUE(s.ready());
  const ViSession vi = s.vi();
  // 2 samples x 2 triggers make 4 points. The first fetch brings the counter to 3 and the session
  // keeps running; the second brings it to 4 and ends the acquisition.
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, 2), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_COUNT, 0, 2), VI_SUCCESS);
  tScriptedHead head;
  head.answers = {1.0, 2.0, 3.0};
  tHeadInstalled installed(vi, head);
  setState(vi, 3, 2);
  ViReal64 values[3] = {};
  ViInt32 actual = 0;
  ASSERT_EQ(qxdmm25_FetchMultiPoint(vi, 100, 3, values, &actual), VI_SUCCESS);
  EXPECT_EQ(getInt32(vi, QXDMM_ATTR_SESSION_STATE), 3) << "3 of 4 points";
  ASSERT_EQ(qxdmm25_FetchMultiPoint(vi, 100, 1, values, &actual), VI_SUCCESS);
  EXPECT_EQ(getInt32(vi, QXDMM_ATTR_SAMPLES_FETCHED_THIS_ACQ), 4);
  // Only leaving state 3 is required; the test does not fix which state the stop leads to.
  EXPECT_NE(getInt32(vi, QXDMM_ATTR_SESSION_STATE), 3) << "the fourth point ends the acquisition";
}

// ---- status and trigger

struct tReadStatusCase {
  ViReal64 range;
  ViInt32 state;
  // The head reports a backlog of 7 throughout, so 7 shows that its answer was passed on and 0
  // that it was not asked.
  ViInt32 backlog;
  // 4 for states 0 and 1. In state 2 it is 2 under software ranging, but 1 when the acquisition is
  // asked, although the head's word is 0 in each case. In state 3 it is 0 either way.
  ViInt16 status;
  bool asksTheDevice;
};

// Ranging every point in software (-1), the state alone answers; auto-range
// once (-3) and fixed ranges ask the acquisition.
TEST_F(V22ATest, ReadStatusBySoftwareAutoRanging) {
  // The range alone does not decide who is asked: an idle session with range -3 is answered from
  // its state too, with status 4 and no backlog.
  const tReadStatusCase cases[] = {
      {-1.0, 0, 0, 4, false}, {-1.0, 1, 0, 4, false}, {-1.0, 2, 0, 2, false}, {-1.0, 3, 0, 0, false},
      {-3.0, 0, 0, 4, false}, {-3.0, 2, 7, 1, true},  {-3.0, 3, 7, 0, true},  {10.0, 2, 7, 1, true},
  };
  tV22ASession s(qxtest::kV22AModels[qxtest::kModelPxiV22A], true, 0x50, false);
  ASSERT_TRUE(s.ready());
  const ViSession vi = s.vi();
  tScriptedHead head;
  head.acquisitionWord = 0;
  head.backlog = 7;
  tHeadInstalled installed(vi, head);
  for (const tReadStatusCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "range " << c.range << " state " << c.state);
    ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, c.range), VI_SUCCESS);
    setState(vi, c.state, 0);
    // The counter runs on through all cases, so each one compares it with its own starting value.
    const int before = head.statusQueries;
    ViInt32 backlog = -1;
    ViInt16 acquisition = -1;
    EXPECT_EQ(qxdmm25_ReadStatus(vi, &backlog, &acquisition), VI_SUCCESS);
    EXPECT_EQ(backlog, c.backlog);
    EXPECT_EQ(acquisition, c.status);
    EXPECT_EQ(head.statusQueries != before, c.asksTheDevice);
  }
  ViInt16 acquisition = 0;
  EXPECT_EQ(qxdmm25_ReadStatus(vi, nullptr, &acquisition), nQXDMM220::kNullPointer);
}

TEST_F(V22ATest, TheSoftwareTriggerIsSentOnlyToARunningSessionWithoutSoftwareRanging) {
  tV22ASession s(qxtest::kV22AModels[qxtest::kModelPxiV22A], true, 0x50, false);
  ASSERT_TRUE(s.ready());
  const ViSession vi = s.vi();
  // Here auto-range once (-3) is treated like -1, although the status call above tells the two
  // apart. The session is in state 3 both times, so the range alone holds the trigger back.
  for (ViReal64 range : {-1.0, -3.0}) {
    ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, range), VI_SUCCESS);
    setState(vi, 3, 2);
    const size_t before = qxmrl_test::events().size();
    EXPECT_EQ(qxdmm25_SendSoftwareTrigger(vi), VI_SUCCESS) << range;
    EXPECT_EQ(qxmrl_test::events().size(), before) << range;
  }
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, 10.0), VI_SUCCESS);
  // Now the range is fixed and only the state, committed but not running, holds the trigger back.
  setState(vi, 2, 0);
  const size_t before = qxmrl_test::events().size();
  EXPECT_EQ(qxdmm25_SendSoftwareTrigger(vi), VI_SUCCESS);
  EXPECT_EQ(qxmrl_test::events().size(), before) << "committed, not running";
}

// ---- device temperature

namespace {

// A snapshot of the settings a temperature measurement may disturb, taken before and after it and
// compared as a whole.
struct tUserConfiguration {
  ViInt32 function, sampleCount, triggerCount, averages, triggerType;
  // The two settle times come from different attributes. The stored one keeps -1 for an automatic
  // time, while settleTime reads as the time this stands for. Comparing both catches an automatic
  // setting that came back as a fixed number of the same length.
  ViReal64 range, digits, triggerDelay, settleTime, storedSettleTime;
  std::string triggerSource;
  // The doubles are compared exactly: a restored setting has to be the same value, not one close
  // to it.
  bool operator==(const tUserConfiguration&) const = default;
};

tUserConfiguration readConfiguration(ViSession vi) {
  // The values are matched to the fields by position alone, and neighbouring fields share a type,
  // so two swapped lines would still compile. Keep this order the same as the struct's.
  return {getInt32(vi, QXDMM_ATTR_FUNCTION),
          getInt32(vi, QXDMM_ATTR_SAMPLE_COUNT),
          getInt32(vi, QXDMM_ATTR_TRIGGER_COUNT),
          getInt32(vi, QXDMM_ATTR_NUMBER_OF_AVERAGES),
          getInt32(vi, QXDMM_ATTR_TRIGGER_TYPE),
          getReal64(vi, QXDMM_ATTR_RANGE),
          getReal64(vi, QXDMM_ATTR_RESOLUTION_DIGITS),
          getReal64(vi, QXDMM_ATTR_TRIGGER_DELAY),
          getReal64(vi, QXDMM_ATTR_SETTLE_TIME),
          getReal64(vi, QXDMM_ATTR_SETTLE_TIME_USED),
          getString(vi, QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE)};
}

}  // namespace

// The temperature is measured over a 4-wire configuration with an automatic
// settle time; whatever the measurement answers, the user's configuration is
// back afterwards (the settle time still automatic, not the temperature
// function's fixed one), and a failed measurement writes no temperature.
TEST_F(V22ATest, TheDeviceTemperatureLeavesTheUsersConfiguration) {
  tV22ASession s(qxtest::kV22AModels[qxtest::kModelPxiV22A]);
  ASSERT_TRUE(s.ready());
  const ViSession vi = s.vi();
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, nQXDMM220::kFunctionFourWireResistance),
            VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, 1000.0), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_RESOLUTION_DIGITS, 0, 6.5), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, 7), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_NUMBER_OF_AVERAGES, 0, 2), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_TYPE, 0, 1005), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViString(vi, "", QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, 0, "PXI_Trig3"), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_TRIGGER_DELAY, 0, 0.25), VI_SUCCESS);
  // Taken after the last write, so it holds the complete configuration that must come back.
  const tUserConfiguration before = readConfiguration(vi);
  // The test needs an automatic settle time to begin with; with a fixed one it could not show that
  // the automatic setting survives.
  ASSERT_EQ(before.storedSettleTime, -1.0);
  ASSERT_GT(before.settleTime, 0.0) << "the automatic time, read as the time it stands for";

  // A value no measurement is expected to give, so that a temperature left unwritten can be
  // recognised.
  ViReal64 temperature = -999.0;
  const ViStatus result = qxdmm25_GetDevTemp(vi, "", &temperature);
  // Compared before the result is checked, and with EXPECT, so the restoring is tested also when
  // the measurement fails; the message then carries the code in hex.
  EXPECT_EQ(readConfiguration(vi), before) << std::hex << result;
  EXPECT_EQ(getInt32(vi, QXDMM_ATTR_FUNCTION), nQXDMM220::kFunctionFourWireResistance);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_SETTLE_TIME_USED), -1.0) << "an automatic settle time stays automatic";
  EXPECT_EQ(result, VI_SUCCESS);
  EXPECT_NE(temperature, -999.0);
  EXPECT_EQ(qxdmm25_GetDevTemp(vi, "", nullptr), nQXDMM220::kNullPointer);
  // The session's pipeline goes with the session.
  EXPECT_EQ(nQXDMM220::destroyStreamPipeline(vi), VI_SUCCESS);
}

// Refused allocations anywhere in the measurement end it with the
// allocator's code, no temperature and the 4-wire configuration back.
TEST_F(V22ATest, TheDeviceTemperatureUnderRefusedAllocations) {
  const qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
      [](qxtest::tFailPoint& fail) {
        tV22ASession s(qxtest::kV22AModels[qxtest::kModelPxiV22A], true, 0x60);
        // EXPECT here and below, because gtest's fatal assertions return without a value and
        // cannot be used in a lambda that returns a code.
        EXPECT_TRUE(s.ready());
        const ViSession vi = s.vi();
        EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, nQXDMM220::kFunctionFourWireResistance),
                  VI_SUCCESS);
        const tUserConfiguration before = readConfiguration(vi);
        ViReal64 temperature = -999.0;
        // Armed around the measurement only, so that opening the session and writing its
        // configuration are not hit by a refused allocation.
        fail.arm();
        const ViStatus code = qxdmm25_GetDevTemp(vi, "", &temperature);
        // Must come before the configuration is read back: that read builds strings and could be
        // refused memory itself.
        fail.disarm();
        EXPECT_EQ(readConfiguration(vi), before) << std::hex << code;
        // A run that ends without an error may have written a temperature, so only failed runs
        // must leave the starting value.
        if (code < 0) {
          EXPECT_EQ(temperature, -999.0);
        }
        // The session's pipeline goes with the session.
        Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_SESSION_STATE, kOption, 0);
        nQXDMM220::destroyStreamPipeline(vi);
        return code;
      },
      {nQXDMM220::kStatus2MemoryFull, nQXDMM220::kOutOfMemory, nQXDMM220::kSessionOutOfMemory, qxrt::kMemoryFull});
  // Without a failed run the sweep would have tested nothing and still passed.
  EXPECT_GT(result.failedRuns, 0u);
}

// A real device asked to range automatically is committed on the largest
// range of its function and marked running without a start (the fetch
// starts it range by range); the user's range stays automatic. A simulated
// session takes the ordinary road and runs.
TEST_F(V22ATest, InitiateOfASoftwareAutoRangingSession) {
  for (bool simulated : {false, true}) {
    SCOPED_TRACE(simulated ? "simulated" : "real device");
    qxmrl_test::reset();
    tV22ASession s(qxtest::kV22AModels[qxtest::kModelPxiV22A], true, 0x50, simulated);
    ASSERT_TRUE(s.ready());
    const ViSession vi = s.vi();
    // The range is not written in this test: the session opens with automatic ranging, and the
    // rest depends on that.
    ASSERT_EQ(getReal64(vi, QXDMM_ATTR_RANGE), -1.0);
    ASSERT_EQ(qxdmm25_Initiate(vi), VI_SUCCESS);
    EXPECT_EQ(getInt32(vi, QXDMM_ATTR_SESSION_STATE), 3);
    // The commit on the largest range must not show in the user's attribute, which still reads -1.
    EXPECT_EQ(getReal64(vi, QXDMM_ATTR_RANGE), -1.0);
    tStatus2 status;
    nQXDMM220::tQXGEL::_tRuntimeState runtime{};
    s.engine().getRuntimeState(runtime, status);
    // The session attribute says 3 in both runs, so only the engine's own state tells them apart:
    // committed on the real device, running when simulated.
    EXPECT_EQ(runtime, simulated ? nQXDMM220::tQXGEL::kRuntimeRunning : nQXDMM220::tQXGEL::kRuntimeCommitted);
    // The abort has to work from both engine states, also where the engine was never started, and
    // bring the session back to 0.
    EXPECT_EQ(qxdmm25_Abort(vi), VI_SUCCESS);
    EXPECT_EQ(getInt32(vi, QXDMM_ATTR_SESSION_STATE), 0);
    EXPECT_EQ(nQXDMM220::destroyStreamPipeline(vi), VI_SUCCESS);
  }
}

// Auto-ranging and a configured trigger cannot be combined: the commit says
// so and the range is still automatic.
TEST_F(V22ATest, ACommitOfAutoRangingWithATriggerIsRefused) {
  tV22ASession s(qxtest::kV22AModels[qxtest::kModelPxiV22A], true, 0x50, false);
  ASSERT_TRUE(s.ready());
  // Only the trigger type is set; the range is still the automatic one the session opened with,
  // and the two together cause the refusal.
  ASSERT_EQ(Ivi_SetAttributeViInt32(s.vi(), "", QXDMM_ATTR_TRIGGER_TYPE, 0, 3), VI_SUCCESS);
  EXPECT_EQ(qxdmm25_Initiate(s.vi()), nQXDMM220::kAutoRangeWithTrigger);
  EXPECT_EQ(getReal64(s.vi(), QXDMM_ATTR_RANGE), -1.0);
  // The refused start leaves the session idle, neither committed nor running.
  EXPECT_EQ(getInt32(s.vi(), QXDMM_ATTR_SESSION_STATE), 0);
}

}  // namespace v22atest
