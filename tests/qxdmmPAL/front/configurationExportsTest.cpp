// The configuration exports over the fake family's configuration attribute
// sets: each export's writes in order, a failure injected at every write,
// the remote-session check, the multi-point rules, the cable compensation
// and the older entry points.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "exportSupport.h"
#include "qxdmmcaps/lookups.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "remote/tRemoteSessionManager.h"
#include "remote/testing.h"
#include "sessionSnapshot.h"

namespace fronttest {
namespace {

// The status a caller sees when a step that is mapped fails with -50410. A write that is reported
// by parameter returns -50410 itself, so tests compare against one or the other to tell the two
// paths apart.
constexpr ViStatus kConfigMapped50410 = static_cast<ViStatus>(0xBFFA4015);
// Expected where the session has no such attribute and the export passes the engine's code on, as
// ConfigureStartTrigger and ConfigureCableCompType do below.
constexpr ViStatus kConfigAttributeMissing = static_cast<ViStatus>(0xBFFA000C);
// Expected when a cable compensation value is NaN or infinite.
constexpr ViStatus kConfigNotNormal = static_cast<ViStatus>(0xBFFA401C);
// The top bit is clear, so as a signed status this is positive, a warning. The 0xBFFA codes above
// have that bit set and are negative, which makes them errors.
constexpr ViStatus kConfigWarning = static_cast<ViStatus>(0x4005BFE3);
constexpr double kConfigNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kConfigInf = std::numeric_limits<double>::infinity();

// Fixture for one session over the V31C attribute set. Its helpers read two different things:
// writes() shows what reached the fake's write log, while int32Of() and real64Of() show what the
// engine holds now. A rolled-back export can differ between the two, so many tests look at both.
class Configuration : public SessionExports {
 protected:
  void SetUp() override {
    SessionExports::SetUp();
    // Cleared after the base set-up, not before, so that a write logged while the session is being
    // made cannot appear in the log a test reads.
    fake().writeCount = 0;
  }
  int32_t attributeSet() const override { return qxtest::kFakeSetV31C; }
  const char* model() const override { return "Model:V31C;BoardType:PXI"; }

  // Returns the logged attribute ids, oldest first. Only the first writeCount entries are read, so
  // a test starts a new log by setting writeCount to 0, without clearing the entries themselves.
  std::vector<ViAttr> writes() {
    std::vector<ViAttr> log;
    // The second bound keeps the read inside the log when the count is higher than the number of
    // entries it can hold; ids beyond that are left out of the result.
    for (uint32_t i = 0; i < fake().writeCount.load() && i < qxtest::kFakeWriteLogSize; ++i) {
      log.push_back(fake().writeLog[i]);
    }
    return log;
  }
  ViInt32 int32Of(ViAttr id) {
    ViInt32 value = 0;
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. After a failed
    // read the test goes on with whatever value holds, normally 0, and the attribute id is printed
    // with the failure.
    EXPECT_EQ(Ivi_GetAttributeViInt32(_vi, nullptr, id, 0, &value), VI_SUCCESS) << id;
    return value;
  }
  ViReal64 real64Of(ViAttr id) {
    ViReal64 value = 0;
    EXPECT_EQ(Ivi_GetAttributeViReal64(_vi, nullptr, id, 0, &value), VI_SUCCESS) << id;
    return value;
  }
};

// One write an export should make. Its index in tConfigureCase::writes is its place in the
// sequence, which the refusal test uses to work out what was written before it.
struct tExpectedWrite {
  ViAttr attribute;
  // Positions count the session as 1, so the first argument after it is 2. In
  // ConfigureDigitalEdgeStartTrigger the trigger type is fixed by the export (0), the source is 2
  // and the delay is 3.
  ViInt32 position;  // the parameter a refusal reports; 0 for a value the export writes itself
  // The elaboration expected when this write is refused. It is compared only where the refusal is
  // reported by parameter, so the empty text beside position 0 is never checked.
  const char* text;
};

// One row of the table that three tests share: the write-order test, the refusal test and the
// remote revoke test. A new export added here is covered by all three, so both flags and the write
// list have to be right for each of them.
struct tConfigureCase {
  const char* name;
  std::function<ViStatus(ViSession)> call;
  // True when a refusal of each listed write is reported with its own status, position and text.
  // When false, only writes of caller arguments are; a fixed value gives the mapped code.
  // ConfigureSoftwareStartTrigger is false: refusing the trigger type gives the mapped code,
  // refusing the delay gives -50410 at position 2.
  bool named;
  // Whether one call should raise the revocation counter by one. It is false for the three cable
  // compensation rows.
  bool remoteCheck;
  std::vector<tExpectedWrite> writes;
};

// clang-format off
const std::vector<tConfigureCase>& configureCases() {
  // Built once and reused. Row order matters, because the write-order test runs all rows on one
  // session and then reads values that the last writer left. Arguments matter too:
  // ConfigureMultiPoint gets five samples and trigger 10 so that all four of its writes happen,
  // and ConfigureACBandwidth gets 20.0 twice, which shows that an equal minimum and maximum are
  // accepted.
  static const std::vector<tConfigureCase> cases = {
    {"DisableSampleTrigger", [](ViSession vi) { return qxdmmPAL_DisableSampleTrigger(vi); }, false, true,
     {{QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, 0, ""}, {QXDMM_ATTR_SAMPLE_INTERVAL, 0, ""}}},
    {"ConfigureSoftwareSampleTrigger", [](ViSession vi) { return qxdmmPAL_ConfigureSoftwareSampleTrigger(vi); }, false, true,
     {{QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, 0, ""}, {QXDMM_ATTR_SAMPLE_INTERVAL, 0, ""}}},
    {"ConfigureDigitalEdgeSampleTrigger", [](ViSession vi) { return qxdmmPAL_ConfigureDigitalEdgeSampleTrigger(vi, "PXI_Trig2"); }, false, true,
     {{QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, 0, ""}, {QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER, 2, "Sample Trigger (source)"}, {QXDMM_ATTR_SAMPLE_INTERVAL, 0, ""}}},
    {"ConfigureIntervalSampleTrigger", [](ViSession vi) { return qxdmmPAL_ConfigureIntervalSampleTrigger(vi, 0.25); }, true, true,
     {{QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, 2, "Sample Trigger (interval)"}, {QXDMM_ATTR_SAMPLE_INTERVAL, 2, "Sample Interval"}}},
    {"DisableStartTrigger", [](ViSession vi) { return qxdmmPAL_DisableStartTrigger(vi); }, false, true,
     {{QXDMM_ATTR_TRIGGER_TYPE, 0, ""}}},
    {"ConfigureSoftwareStartTrigger", [](ViSession vi) { return qxdmmPAL_ConfigureSoftwareStartTrigger(vi, 0.5); }, false, true,
     {{QXDMM_ATTR_TRIGGER_TYPE, 0, ""}, {QXDMM_ATTR_TRIGGER_DELAY, 2, "Trigger Delay"}}},
    {"ConfigureDigitalEdgeStartTrigger", [](ViSession vi) { return qxdmmPAL_ConfigureDigitalEdgeStartTrigger(vi, "PXI_Trig1", 0.5); }, false, true,
     {{QXDMM_ATTR_TRIGGER_TYPE, 0, ""}, {QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, 2, "Trigger Source"}, {QXDMM_ATTR_TRIGGER_DELAY, 3, "Trigger Delay"}}},
    {"ConfigureTrigger", [](ViSession vi) { return qxdmmPAL_ConfigureTrigger(vi, 3, 0.5); }, true, true,
     {{QXDMM_ATTR_TRIGGER_SOURCE, 2, "Trigger Source"}, {QXDMM_ATTR_TRIGGER_DELAY, 3, "Trigger Delay"}}},
    {"ConfigureTriggerSlope", [](ViSession vi) { return qxdmmPAL_ConfigureTriggerSlope(vi, 1); }, true, true,
     {{QXDMM_ATTR_TRIGGER_SLOPE, 2, "Trigger Slope"}}},
    {"ConfigureSampleTriggerSlope", [](ViSession vi) { return qxdmmPAL_ConfigureSampleTriggerSlope(vi, 1); }, true, true,
     {{QXDMM_ATTR_SAMPLE_TRIGGER_SLOPE, 2, "Sample Trigger Slope"}}},
    {"ConfigureMeasCompleteSlope", [](ViSession vi) { return qxdmmPAL_ConfigureMeasCompleteSlope(vi, 1); }, true, true,
     {{QXDMM_ATTR_MEAS_DEST_SLOPE, 2, "Measurement Complete Slope"}}},
    {"ConfigureMeasCompleteDest", [](ViSession vi) { return qxdmmPAL_ConfigureMeasCompleteDest(vi, 111); }, true, true,
     {{QXDMM_ATTR_MEAS_COMPLETE_DEST, 2, "Measurement Complete Destination"}}},
    {"ExportSignal", [](ViSession vi) { return qxdmmPAL_ExportSignal(vi, 1, "PXI_Trig3"); }, true, true,
     {{QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST, 3, "Output Terminal"}}},
    {"ConfigureMultiPointAcquisition", [](ViSession vi) { return qxdmmPAL_ConfigureMultiPointAcquisition(vi, 2, 5); }, true, true,
     {{QXDMM_ATTR_TRIGGER_COUNT, 2, "Trigger Count"}, {QXDMM_ATTR_SAMPLE_COUNT, 3, "Sample Count"}}},
    {"ConfigureMultiPoint", [](ViSession vi) { return qxdmmPAL_ConfigureMultiPoint(vi, 2, 5, 10, 0.01); }, true, true,
     {{QXDMM_ATTR_TRIGGER_COUNT, 2, "Trigger Count"}, {QXDMM_ATTR_SAMPLE_COUNT, 3, "Sample Count"},
      {QXDMM_ATTR_SAMPLE_TRIGGER, 4, "Sample Trigger"}, {QXDMM_ATTR_SAMPLE_INTERVAL, 5, "Sample Interval"}}},
    {"ConfigureAutoZeroMode", [](ViSession vi) { return qxdmmPAL_ConfigureAutoZeroMode(vi, 1); }, true, true,
     {{QXDMM_ATTR_AUTO_ZERO, 2, "Auto Zero Mode"}}},
    {"ConfigurePowerLineFrequency", [](ViSession vi) { return qxdmmPAL_ConfigurePowerLineFrequency(vi, 50.0); }, true, true,
     {{QXDMM_ATTR_POWERLINE_FREQ, 2, "Power Line Frequency"}}},
    {"ConfigureSampleDelayMode", [](ViSession vi) { return qxdmmPAL_ConfigureSampleDelayMode(vi, 1); }, true, true,
     {{QXDMM_ATTR_SAMPLE_DELAY_MODE, 2, "Sample Delay Mode"}}},
    {"ConfigureADCCalibration", [](ViSession vi) { return qxdmmPAL_ConfigureADCCalibration(vi, 1); }, true, true,
     {{QXDMM_ATTR_ADC_CALIBRATION, 2, "ADC Calibration (mode)"}}},
    {"ConfigureOffsetCompOhms", [](ViSession vi) { return qxdmmPAL_ConfigureOffsetCompOhms(vi, 1); }, true, true,
     {{QXDMM_ATTR_OFFSET_COMP_OHMS, 2, "Offset Compensated Ohms (mode)"}}},
    {"ConfigureCurrentSource", [](ViSession vi) { return qxdmmPAL_ConfigureCurrentSource(vi, 0.001); }, true, true,
     {{QXDMM_ATTR_CURRENT_SOURCE, 2, "Current Source"}}},
    {"ConfigureWaveformCoupling", [](ViSession vi) { return qxdmmPAL_ConfigureWaveformCoupling(vi, 1); }, true, true,
     {{QXDMM_ATTR_WAVEFORM_COUPLING, 2, "Waveform Coupling"}}},
    {"ConfigureFrequencyVoltageRange", [](ViSession vi) { return qxdmmPAL_ConfigureFrequencyVoltageRange(vi, 10.0); }, true, true,
     {{QXDMM_ATTR_FREQ_VOLTAGE_RANGE, 2, "Frequency Voltage Range"}}},
    {"ConfigureACBandwidth", [](ViSession vi) { return qxdmmPAL_ConfigureACBandwidth(vi, 20.0, 20.0); }, true, true,
     {{QXDMM_ATTR_AC_MIN_FREQ, 2, "AC Minimum Frequency"}, {QXDMM_ATTR_AC_MAX_FREQ, 3, "AC Maximum Frequency"}}},
    {"ConfigureTransducerType", [](ViSession vi) { return qxdmmPAL_ConfigureTransducerType(vi, 1); }, true, true,
     {{QXDMM_ATTR_TEMP_TRANSDUCER_TYPE, 2, "Transducer Type"}}},
    {"ConfigureThermocouple", [](ViSession vi) { return qxdmmPAL_ConfigureThermocouple(vi, 1, 2); }, true, true,
     {{QXDMM_ATTR_TEMP_TC_TYPE, 2, "Thermocouple Type"}, {QXDMM_ATTR_TEMP_TC_REF_JUNC_TYPE, 3, "Reference Junction Type"}}},
    {"ConfigureFixedRefJunction", [](ViSession vi) { return qxdmmPAL_ConfigureFixedRefJunction(vi, 25.0); }, true, true,
     {{QXDMM_ATTR_TEMP_TC_FIXED_REF_JUNC, 2, "Fixed Reference Junction (temperature)"}}},
    {"ConfigureRTDType", [](ViSession vi) { return qxdmmPAL_ConfigureRTDType(vi, 1, 100.0); }, true, true,
     {{QXDMM_ATTR_TEMP_RTD_TYPE, 2, "RTD Type"}, {QXDMM_ATTR_TEMP_RTD_RES, 3, "RTD Resistance"}}},
    {"ConfigureRTDCustom", [](ViSession vi) { return qxdmmPAL_ConfigureRTDCustom(vi, 1e-3, 1e-6, 1e-9); }, true, true,
     {{QXDMM_ATTR_TEMP_RTD_A, 2, "RTD Custom Coefficients (a)"}, {QXDMM_ATTR_TEMP_RTD_B, 3, "RTD Custom Coefficients (b)"},
      {QXDMM_ATTR_TEMP_RTD_C, 4, "RTD Custom Coefficients (c)"}}},
    {"ConfigureThermistorType", [](ViSession vi) { return qxdmmPAL_ConfigureThermistorType(vi, 1); }, true, true,
     {{QXDMM_ATTR_TEMP_THERMISTOR_TYPE, 2, "Thermistor Type"}}},
    {"ConfigureThermistorCustom", [](ViSession vi) { return qxdmmPAL_ConfigureThermistorCustom(vi, 1e-3, 1e-4, 1e-7); }, true, true,
     {{QXDMM_ATTR_TEMP_THERMISTOR_A, 2, "Thermistor Custom Coefficients (a)"}, {QXDMM_ATTR_TEMP_THERMISTOR_B, 3, "Thermistor Custom Coefficients (b)"},
      {QXDMM_ATTR_TEMP_THERMISTOR_C, 4, "Thermistor Custom Coefficients (c)"}}},
    {"ConfigureCableCompType", [](ViSession vi) { return qxdmmPAL_ConfigureCableCompType(vi, 1); }, true, false,
     {{QXDMM_ATTR_CABLE_COMP_TYPE, 2, "Cable Compensation Type"}}},
    {"ConfigureShortCableCompValues", [](ViSession vi) { return qxdmmPAL_ConfigureShortCableCompValues(vi, 0.5, 0.25); }, true, false,
     {{QXDMM_ATTR_SHORT_CABLE_COMP_RESISTANCE, 2, "Short Cable Compensation Resistance"},
      {QXDMM_ATTR_SHORT_CABLE_COMP_REACTANCE, 3, "Short Cable Compensation Reactance"}}},
    {"ConfigureOpenCableCompValues", [](ViSession vi) { return qxdmmPAL_ConfigureOpenCableCompValues(vi, 0.5, 0.25); }, true, false,
     {{QXDMM_ATTR_OPEN_CABLE_COMP_CONDUCTANCE, 2, "Open Cable Compensation Conductance"},
      {QXDMM_ATTR_OPEN_CABLE_COMP_SUSCEPTANCE, 3, "Open Cable Compensation Susceptance"}}},
    {"ConfigureMeasurementComplete", [](ViSession vi) { return qxdmmPAL_ConfigureMeasurementComplete(vi, 111, 1); }, false, true,
     {{QXDMM_ATTR_MEAS_COMPLETE_DEST, 2, "Measurement Complete Destination"}, {QXDMM_ATTR_MEAS_DEST_SLOPE, 3, "Measurement Complete Slope"}}},
  };
  return cases;
}
// clang-format on

TEST_F(Configuration, EachExportWritesItsAttributesInOrder) {
  // The rows share one session, so each export runs on the settings left by the rows before it.
  // The log is cleared per row, which keeps earlier writes out of the comparison.
  for (const tConfigureCase& c : configureCases()) {
    SCOPED_TRACE(c.name);
    fake().writeCount = 0;
    EXPECT_EQ(c.call(_vi), VI_SUCCESS);
    std::vector<ViAttr> expected;
    for (const tExpectedWrite& w : c.writes) expected.push_back(w.attribute);
    // Whole vectors are compared, so an extra, missing or swapped write fails just as a wrong one
    // does.
    EXPECT_EQ(writes(), expected);
    expectUnlocked();
  }
  // The last trigger exports of the table: digital edge, interval.
  EXPECT_EQ(int32Of(QXDMM_ATTR_TRIGGER_TYPE), 1005);
  // ConfigureIntervalSampleTrigger is the last row to write this attribute. ConfigureMultiPoint
  // comes later but writes QXDMM_ATTR_SAMPLE_TRIGGER, which is a different one.
  EXPECT_EQ(int32Of(QXDMM_ATTR_SAMPLE_TRIGGER_TYPE), 10);
  // The third coefficient of ConfigureRTDCustom, read back exactly. The row passes 1e-3, 1e-6 and
  // 1e-9, so a mix-up between the coefficients would show here.
  EXPECT_EQ(real64Of(QXDMM_ATTR_TEMP_RTD_C), 1e-9);
}

// The fake refuses the value in its check: every export but
// ConfigureMultiPoint, whose later writes depend on its earlier ones, checks
// all its values before the first write and so writes none.
TEST_F(Configuration, ARefusedValueEndsTheExportAtItsParameter) {
  // Set once for the whole test; failAttribute, changed on each inner pass, decides which write
  // the status applies to.
  fake().failStatus = -50410;
  for (const tConfigureCase& c : configureCases()) {
    // One pass per write of the row, so a row with three writes runs three times, each time with a
    // different attribute refused and the others accepted.
    for (size_t k = 0; k < c.writes.size(); ++k) {
      const tExpectedWrite& failing = c.writes[k];
      SCOPED_TRACE(std::string(c.name) + " write " + std::to_string(k));
      fake().failAttribute = failing.attribute;
      fake().writeCount = 0;
      // Taken on each pass, since the session's state is the result of all that ran before. The
      // comparison after the call then covers only what this one call changed.
      const tSnapshot before = snapshot(_vi);
      ViStatus status = c.call(_vi);
      tErrorInfo info = takeError(_vi);
      // An argument the attribute refuses is checked before any write and
      // named, in a plain export too.
      const bool argumentCheckedFirst = !c.named && failing.position != 0;
      // Traced for ConfigureDigitalEdgeSampleTrigger, a plain export: at k = 1 the refused value
      // is the caller's source, position 2, so this branch applies and expects -50410 with the
      // source's text. At k = 0 and k = 2 the position is 0, and the mapped code is expected
      // instead.
      if (c.named || argumentCheckedFirst) {
        // The write's own status, with the parameter's position and name.
        EXPECT_EQ(status, -50410);
        EXPECT_EQ(info.primary, -50410);
        EXPECT_EQ(info.secondary, Ivi_ParamPositionError(failing.position));
        EXPECT_EQ(info.elaboration, failing.text);
      } else {
        // The refused value was chosen by the export, so there is no argument to point at. Only
        // the code is compared here, not the position or the text.
        EXPECT_EQ(status, kConfigMapped50410);
        EXPECT_EQ(info.primary, kConfigMapped50410);
      }
      // What an export wrote before the refusal the engine puts back,
      // without writing it again.
      std::vector<ViAttr> expected;
      const bool checkedFirst = argumentCheckedFirst || std::string(c.name) != "ConfigureMultiPoint";
      // Adds entries only for ConfigureMultiPoint. With its third write refused (k = 2) the log
      // must hold the trigger count and the sample count; for the other rows the expected log is
      // empty whatever k is.
      for (size_t i = 0; i < k && !checkedFirst; ++i) expected.push_back(c.writes[i].attribute);
      EXPECT_EQ(writes(), expected);
      // Needed besides the log check: for ConfigureMultiPoint the log keeps the earlier writes,
      // while the session's values must still be those from before the call.
      expectSameSnapshot(_vi, before, c.name);
      expectUnlocked();
    }
  }
}

// Counts revocations around each call with a remote server allocated, then makes the revoke fail,
// then checks the two Perform exports, which are not in the table.
TEST_F(Configuration, TheRemoteRevokeRunsInEveryCheckedExportButNotInCableCompensation) {
  ViAddr value = nullptr;
  // The session keeps its manager as an address attribute. The assertions stop the test on a
  // failed read or a null pointer, since the manager is dereferenced right after.
  ASSERT_EQ(Ivi_GetAttributeViAddr(_vi, nullptr, QXDMM_ATTR_REMOTE_SESSION_MANAGER_PTR, 0, &value), VI_SUCCESS);
  auto* manager = static_cast<qxdmmPAL::tRemoteSessionManager*>(value);
  ASSERT_NE(manager, nullptr);
  // Sets up the conditions under which allocateIfEnabled() allocates. The assertion on
  // serverAllocated() ends the test if it did not, because the counts below are meant for a
  // session with a server.
  qxdmmPAL::tRemoteSessionManagerTesting::setAllocationConditions(*manager, 1, 1);
  nQXMDBG100::tStatus2 allocation;
  manager->allocateIfEnabled(allocation);
  ASSERT_TRUE(manager->serverAllocated());
  for (const tConfigureCase& c : configureCases()) {
    SCOPED_TRACE(c.name);
    // The counter runs on across calls, so only the difference belongs to this row. It is 1 even
    // for an export with several writes: ConfigureMultiPoint makes four writes and one revocation.
    uint32_t before = qxhost_test::counters().revocations;
    EXPECT_EQ(c.call(_vi), VI_SUCCESS);
    EXPECT_EQ(qxhost_test::counters().revocations - before, c.remoteCheck ? 1u : 0u);
  }
  // A refused revoke ends a checked export before its writes.
  qxhost_test::setRevokeResult(-50410);
  fake().writeCount = 0;
  EXPECT_EQ(qxdmmPAL_ConfigureTrigger(_vi, 3, 0.5), kConfigMapped50410);
  // An empty log shows that the revoke comes before the writes. Had it come later, the trigger
  // source would be listed here.
  EXPECT_TRUE(writes().empty());
  // Put back before the cable compensation calls, so that a revoke made there by mistake would
  // show up in the counter rather than as a failed call.
  qxhost_test::setRevokeResult(0);

  // The Perform exports need a capabilities record in the session and fail without one, so it is
  // installed first; otherwise an unchanged counter could just mean that they had stopped early.
  nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCapsByName("QX PXI-V31C");
  ASSERT_NE(caps, nullptr);
  ASSERT_EQ(Ivi_SetAttributeViAddr(_vi, nullptr, QXDMM_ATTR_CAPS_PTR, 0, caps), VI_SUCCESS);
  uint32_t before = qxhost_test::counters().revocations;
  ViReal64 first = 0;
  ViReal64 second = 0;
  EXPECT_EQ(qxdmmPAL_PerformShortCableComp(_vi, &first, &second), VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_PerformOpenCableComp(_vi, &first, &second), VI_SUCCESS);
  EXPECT_EQ(qxhost_test::counters().revocations, before);
}

// The band 1000 to 10 is refused as a pair, before either limit is written. Each value alone might
// be acceptable, so this check is separate from the attributes' own checks.
TEST_F(Configuration, ACBandwidthRefusesAnInvertedBandAndWritesNothing) {
  EXPECT_EQ(qxdmmPAL_ConfigureACBandwidth(_vi, 1000.0, 10.0), kInvalidValue);
  tErrorInfo info = takeError(_vi);
  EXPECT_EQ(info.primary, kInvalidValue);
  // The position is that of the maximum, the third parameter counting the session, even though the
  // text names the minimum first. The legacy qxdmmPAL_Configure reports its own band check at the
  // minimum instead.
  EXPECT_EQ(info.secondary, Ivi_ParamPositionError(3));
  EXPECT_EQ(info.elaboration, "AC Minimum Frequency must not be greater than AC Maximum Frequency");
  EXPECT_TRUE(writes().empty());
  expectUnlocked();
}

// If each value were checked only just before its own write, a bad second value would leave the
// first one written. The rows with a good first value and a bad second one rule that out through
// the empty log.
TEST_F(Configuration, CableValuesAreBothClassifiedBeforeEitherIsWritten) {
  struct tCase {
    double first;
    double second;
    ViInt32 position;
  };
  // Covers NaN and both infinities, and each position. The last row has two bad values and expects
  // position 2, so the first bad argument is the one reported.
  const tCase cases[] = {{kConfigNaN, 1.0, 2},
                         {1.0, kConfigNaN, 3},
                         {kConfigInf, 1.0, 2},
                         {1.0, -kConfigInf, 3},
                         {-kConfigInf, kConfigNaN, 2}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.second));
    fake().writeCount = 0;
    EXPECT_EQ(qxdmmPAL_ConfigureShortCableCompValues(_vi, c.first, c.second), kConfigNotNormal);
    tErrorInfo info = takeError(_vi);
    EXPECT_EQ(info.secondary, Ivi_ParamPositionError(c.position));
    EXPECT_EQ(info.elaboration,
              c.position == 2 ? "Short Cable Compensation Resistance" : "Short Cable Compensation Reactance");
    EXPECT_EQ(qxdmmPAL_ConfigureOpenCableCompValues(_vi, c.first, c.second), kConfigNotNormal);
    info = takeError(_vi);
    EXPECT_EQ(info.secondary, Ivi_ParamPositionError(c.position));
    EXPECT_EQ(info.elaboration,
              c.position == 2 ? "Open Cable Compensation Conductance" : "Open Cable Compensation Susceptance");
    // One check covers both exports, because the log is cleared at the top of the loop and not
    // between the two calls.
    EXPECT_TRUE(writes().empty());
    expectUnlocked();
  }
}

// ConfigureMultiPoint decides from its arguments and the delay mode which of its last two writes
// to make. The first part covers the case where both are skipped, the table the other
// combinations.
TEST_F(Configuration, MultiPointRules) {
  // One sample per trigger leaves sample trigger and interval alone, even an invalid trigger.
  fake().failAttribute = QXDMM_ATTR_SAMPLE_TRIGGER;
  // Arms a refusal of the sample trigger. The call below still succeeds, which shows that the
  // attribute is not even checked when it is left alone, and not merely missing from the log.
  fake().failStatus = kInvalidValue;
  EXPECT_EQ(qxdmmPAL_ConfigureMultiPoint(_vi, 3, 1, 12345, 0.5), VI_SUCCESS);
  EXPECT_EQ(writes(), (std::vector<ViAttr>{QXDMM_ATTR_TRIGGER_COUNT, QXDMM_ATTR_SAMPLE_COUNT}));
  // Disarms the refusal by naming no attribute; failStatus may stay as it is, since it applies
  // only to the attribute named here.
  fake().failAttribute = 0;

  struct tCase {
    ViInt32 triggerCount;
    ViInt32 sampleCount;
    ViInt32 sampleTrigger;
    ViInt32 delayMode;
    bool writesTrigger;
    bool writesInterval;
  };
  // The first row has one sample, like the call above that skipped the trigger, but its trigger
  // count is 0 where that call had 3, and this alone brings the trigger write back. The last two
  // rows differ only in delay mode, so the interval write can depend on nothing else there.
  const tCase cases[] = {
      {0, 1, 3, 0, true, false},  // no trigger count: the sample trigger is written
      {2, 5, 10, 0, true, true},  // the interval trigger writes the interval
      {2, 5, 3, 0, true, false},  // another trigger without delay mode: no interval
      {2, 5, 3, 1, true, true},   // another trigger with delay mode: the interval
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.triggerCount) + "/" + std::to_string(c.sampleCount) + "/" +
                 std::to_string(c.sampleTrigger) + "/" + std::to_string(c.delayMode));
    // Set on each pass because the mode stays in the session from one row to the next. It comes
    // before the log is cleared, so that this write is not counted among the export's own.
    ASSERT_EQ(Ivi_SetAttributeViInt32(_vi, nullptr, QXDMM_ATTR_SAMPLE_DELAY_MODE, 0, c.delayMode), VI_SUCCESS);
    fake().writeCount = 0;
    EXPECT_EQ(qxdmmPAL_ConfigureMultiPoint(_vi, c.triggerCount, c.sampleCount, c.sampleTrigger, 0.125), VI_SUCCESS);
    // Both counts come first in each row. For 2/5/3/1 the trigger and the interval are then
    // appended, giving four writes; for 0/1/3/0 only the trigger is, giving three.
    std::vector<ViAttr> expected = {QXDMM_ATTR_TRIGGER_COUNT, QXDMM_ATTR_SAMPLE_COUNT};
    if (c.writesTrigger) expected.push_back(QXDMM_ATTR_SAMPLE_TRIGGER);
    if (c.writesInterval) expected.push_back(QXDMM_ATTR_SAMPLE_INTERVAL);
    EXPECT_EQ(writes(), expected);
  }
}

// The delay mode is read between the third write and the interval write. Trigger 10 writes the
// interval even with delay mode off, as the rules above show, yet the failed read still ends the
// call, so the read is made for that trigger too.
TEST_F(Configuration, AFailingDelayModeReadIsMappedAndWritesNoInterval) {
  ASSERT_EQ(Ivi_SetAttrReadCallbackViInt32(
                _vi, QXDMM_ATTR_SAMPLE_DELAY_MODE,
                [](ViSession, ViSession, ViConstString, ViAttr, ViInt32*) -> ViStatus { return -50410; }),
            VI_SUCCESS);
  // Taken after the read callback is installed, so that both snapshots are made under the same
  // failing read and differ only if the export left something changed.
  const tSnapshot before = snapshot(_vi);
  EXPECT_EQ(qxdmmPAL_ConfigureMultiPoint(_vi, 2, 5, 10, 0.5), kConfigMapped50410);
  EXPECT_EQ(takeError(_vi).primary, kConfigMapped50410);
  // The three writes, which the engine puts back without writing them
  // again: the refused export leaves the session as it was.
  EXPECT_EQ(writes(),
            (std::vector<ViAttr>{QXDMM_ATTR_TRIGGER_COUNT, QXDMM_ATTR_SAMPLE_COUNT, QXDMM_ATTR_SAMPLE_TRIGGER}));
  expectSameSnapshot(_vi, before, "a failed delay-mode read");
  expectUnlocked();
}

// The first argument after the session selects the outcome: 1 routes to the given terminal, 0
// succeeds and writes nothing, and -1 clears the terminal. The steps build on each other, since
// the last one needs a route to remove.
TEST_F(Configuration, ExportSignalRoutesRemovesOrIgnores) {
  EXPECT_EQ(qxdmmPAL_ExportSignal(_vi, 1, "PXI_Trig4"), VI_SUCCESS);
  char terminal[32] = "";
  ASSERT_EQ(Ivi_GetAttributeViString(_vi, nullptr, QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST, 0, sizeof terminal, terminal),
            VI_SUCCESS);
  EXPECT_STREQ(terminal, "PXI_Trig4");
  // Drops the write of the first route from the log, so that the emptiness below speaks for signal
  // 0 alone.
  fake().writeCount = 0;
  EXPECT_EQ(qxdmmPAL_ExportSignal(_vi, 0, "PXI_Trig5"), VI_SUCCESS);
  EXPECT_TRUE(writes().empty());
  EXPECT_EQ(qxdmmPAL_ExportSignal(_vi, -1, "ignored"), VI_SUCCESS);
  ASSERT_EQ(Ivi_GetAttributeViString(_vi, nullptr, QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST, 0, sizeof terminal, terminal),
            VI_SUCCESS);
  // The terminal held PXI_Trig4 before, so an empty string shows a real removal. The text passed
  // with -1 is not stored.
  EXPECT_STREQ(terminal, "");
}

// The same attribute and the same value 3 are tried by both routes, so the user set can only be
// refused for who is writing, not for what is written.
TEST_F(Configuration, ACheckedAttributeIsWrittenByAConfigureExportButNotByAUserSet) {
  // QXDMM_ATTR_TRIGGER_TYPE is not user-writable.
  EXPECT_LT(qxdmmPAL_SetAttributeViInt32(_vi, nullptr, QXDMM_ATTR_TRIGGER_TYPE, 3), 0);
  EXPECT_EQ(qxdmmPAL_ConfigureSoftwareStartTrigger(_vi, 0.0), VI_SUCCESS);
  EXPECT_EQ(int32Of(QXDMM_ATTR_TRIGGER_TYPE), 3);

  // A coerced user set leaves a record; the configure export leaves none.
  ASSERT_EQ(Ivi_SetAttributeViBoolean(_vi, nullptr, IVI_ATTR_RECORD_COERCIONS, 0, VI_TRUE), VI_SUCCESS);
  // 58.0 is stored as 60.0, so a coercion does take place; the empty record that follows is
  // therefore the export's behavior and not a lack of anything to record.
  EXPECT_EQ(qxdmmPAL_ConfigurePowerLineFrequency(_vi, 58.0), VI_SUCCESS);
  EXPECT_EQ(real64Of(QXDMM_ATTR_POWERLINE_FREQ), 60.0);
  char record[256] = "";
  EXPECT_EQ(qxdmmPAL_GetNextCoercionRecord(_vi, sizeof record, record), VI_SUCCESS);
  EXPECT_STREQ(record, "");
  // The counterpart to the empty record: a user set of a value that is also coerced, with the same
  // recording switch on, does leave a record. Without it the earlier check would pass even if
  // recording never worked.
  EXPECT_EQ(qxdmmPAL_SetAttributeViReal64(_vi, nullptr, QXDMM_ATTR_POWERLINE_FREQ, 52.0), VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_GetNextCoercionRecord(_vi, sizeof record, record), VI_SUCCESS);
  EXPECT_NE(std::string(record).find("was coerced from"), std::string::npos) << record;
}

// Runs through the compensation call in stages: no record, a record with codes, a record whose
// codes are all -1, and then a warning and an error from the driver. The session's record is
// swapped along the way, so the stages depend on their order.
TEST_F(Configuration, CableCompensationPassesTheRecordsCodesAndKindToTheDriver) {
  nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCapsByName("QX PXI-V31C");
  ASSERT_NE(caps, nullptr);
  ViReal64 first = 0;
  ViReal64 second = 0;
  // No record: the missing-record code, mapped, and no driver call.
  EXPECT_EQ(qxdmmPAL_PerformShortCableComp(_vi, &first, &second), static_cast<ViStatus>(0xBFFA003C));
  EXPECT_EQ(takeError(_vi).primary, static_cast<ViStatus>(0xBFFA003C));
  // Entry 35 of the fake stands for the compensation call, in this count and in results[35] below.
  // Zero means that the missing record was noticed before the driver was reached.
  EXPECT_EQ(_fake20.calls(35), 0u);

  ASSERT_EQ(Ivi_SetAttributeViAddr(_vi, nullptr, QXDMM_ATTR_CAPS_PTR, 0, caps), VI_SUCCESS);
  // Two values that differ in size and sign, so that swapped outputs would fail the comparisons
  // below.
  fake().compResults[0] = 1.5;
  fake().compResults[1] = -2.5;
  EXPECT_EQ(qxdmmPAL_PerformShortCableComp(_vi, &first, &second), VI_SUCCESS);
  // Kind 0 is passed for the short compensation and kind 1 for the open one, each with its own
  // three codes from the same record.
  EXPECT_EQ(fake().compKind.load(), 0);
  EXPECT_EQ(std::vector<int32_t>(fake().compCodes, fake().compCodes + 3),
            (std::vector<int32_t>{100062, 100063, 100064}));
  EXPECT_EQ(first, 1.5);
  EXPECT_EQ(second, -2.5);
  EXPECT_EQ(qxdmmPAL_PerformOpenCableComp(_vi, &first, &second), VI_SUCCESS);
  EXPECT_EQ(fake().compKind.load(), 1);
  EXPECT_EQ(std::vector<int32_t>(fake().compCodes, fake().compCodes + 3),
            (std::vector<int32_t>{100059, 100060, 100061}));

  // Another model's -1 codes go to the driver unchanged.
  nQXDMMCAPS000::tDMMCaps* other = nQXDMMCAPS000::findDMMCapsByName("QX PXI-V31A");
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(Ivi_SetAttributeViAddr(_vi, nullptr, QXDMM_ATTR_CAPS_PTR, 0, other), VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_PerformShortCableComp(_vi, &first, &second), VI_SUCCESS);
  EXPECT_EQ(std::vector<int32_t>(fake().compCodes, fake().compCodes + 3), (std::vector<int32_t>{-1, -1, -1}));
  // Brings back the first record, so that the warning and error steps below run with its codes and
  // not with the -1 ones.
  ASSERT_EQ(Ivi_SetAttributeViAddr(_vi, nullptr, QXDMM_ATTR_CAPS_PTR, 0, caps), VI_SUCCESS);

  // A warning comes back unrecorded; an error is mapped.
  fake().results[35] = kConfigWarning;
  EXPECT_EQ(qxdmmPAL_PerformOpenCableComp(_vi, &first, &second), kConfigWarning);
  // A primary code of 0 means that no error was stored: the caller learns of the warning from the
  // return value only.
  EXPECT_EQ(takeError(_vi).primary, 0);
  fake().results[35] = -50410;
  EXPECT_EQ(qxdmmPAL_PerformOpenCableComp(_vi, &first, &second), kConfigMapped50410);
  EXPECT_EQ(takeError(_vi).primary, kConfigMapped50410);
  expectUnlocked();
}

// These entry points report failures in their own ways, so codes, positions and texts here must
// not be assumed to match those of the Configure exports in the table.
TEST_F(Configuration, TheLegacyEntryPoints) {
  EXPECT_EQ(qxdmmPAL_SetAutoZero(_vi, 2), VI_SUCCESS);
  EXPECT_EQ(int32Of(QXDMM_ATTR_AUTO_ZERO), 2);
  EXPECT_EQ(qxdmmPAL_SetPowerlineFrequency(_vi, 50.0), VI_SUCCESS);
  EXPECT_EQ(real64Of(QXDMM_ATTR_POWERLINE_FREQ), 50.0);
  fake().failAttribute = QXDMM_ATTR_AUTO_ZERO;
  fake().failStatus = -50410;
  // The status is handed on unmapped, and the elaboration is the attribute's name, where
  // ConfigureAutoZeroMode would give the parameter text "Auto Zero Mode".
  EXPECT_EQ(qxdmmPAL_SetAutoZero(_vi, 1), -50410);
  EXPECT_EQ(takeError(_vi).elaboration, "QXDMM_ATTR_AUTO_ZERO");
  fake().failAttribute = 0;

  // Neither family driver has the start-trigger attributes.
  EXPECT_EQ(qxdmmPAL_ConfigureStartTrigger(_vi, 1, 2), kConfigAttributeMissing);
  EXPECT_EQ(takeError(_vi).primary, kConfigAttributeMissing);
  // A session that has them takes the three writes all or none: a second
  // value it refuses leaves the first two as they were.
  ASSERT_EQ(Ivi_AddAttributeViBoolean(_vi, 1150012, "START_TRIGGER_ENABLE", VI_FALSE, 0, nullptr, nullptr), VI_SUCCESS);
  ASSERT_EQ(Ivi_AddAttributeViInt32(_vi, 1150008, "START_TRIGGER_FIRST", 0, 0, nullptr, nullptr, nullptr), VI_SUCCESS);
  ASSERT_EQ(Ivi_AddAttributeViInt32(_vi, 1150009, "START_TRIGGER_SECOND", 0, 0, nullptr, nullptr, nullptr), VI_SUCCESS);
  // Accepts values below 10 only, so 99 makes the third write fail while 2, used further down,
  // passes.
  ASSERT_EQ(Ivi_SetAttrCheckCallbackViInt32(_vi, 1150009,
                                            [](ViSession, ViConstString, ViAttr, ViInt32 value) -> ViStatus {
                                              return value < 10 ? VI_SUCCESS : kInvalidValue;
                                            }),
            VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_ConfigureStartTrigger(_vi, 1, 99), kInvalidValue);
  takeError(_vi);
  // Starts as the opposite of the expected value, and the integer below starts at -1, so that a
  // read that left its output untouched could not pass.
  ViBoolean enabled = VI_TRUE;
  ASSERT_EQ(Ivi_GetAttributeViBoolean(_vi, "", 1150012, 0, &enabled), VI_SUCCESS);
  EXPECT_EQ(enabled, VI_FALSE);
  // The rollback has to undo more than the value: the mark that a user set the attribute must be
  // gone too, as if the refused call had not been made.
  EXPECT_EQ(Ivi_AttributeWasSetByUser(_vi, "", 1150012), VI_FALSE);
  ViInt32 first = -1;
  ASSERT_EQ(Ivi_GetAttributeViInt32(_vi, "", 1150008, 0, &first), VI_SUCCESS);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(Ivi_AttributeWasSetByUser(_vi, "", 1150008), VI_FALSE);
  // The same call with an accepted second value goes through, which shows that the earlier refusal
  // came from 99 alone and left nothing behind that blocks a later call.
  EXPECT_EQ(qxdmmPAL_ConfigureStartTrigger(_vi, 1, 2), VI_SUCCESS);
  ASSERT_EQ(Ivi_GetAttributeViInt32(_vi, "", 1150008, 0, &first), VI_SUCCESS);
  EXPECT_EQ(first, 1);

  // The legacy configure: the band check for every function, the band only for AC.
  fake().writeCount = 0;
  // Function 1 does not write the band, as the next call shows, yet the inverted band is refused.
  // Position 5 is the minimum, counting the session, function, range and resolution before it.
  EXPECT_EQ(qxdmmPAL_Configure(_vi, 1, 10.0, 5.5, 1000.0, 10.0), kInvalidValue);
  tErrorInfo info = takeError(_vi);
  EXPECT_EQ(info.secondary, Ivi_ParamPositionError(5));
  EXPECT_EQ(info.elaboration, "Maximum frequency has to be larger than minimum frequency. (acMinimumFrequency)");
  EXPECT_TRUE(writes().empty());
  EXPECT_EQ(qxdmmPAL_Configure(_vi, 1, 10.0, 5.5, 20.0, 300.0), VI_SUCCESS);
  EXPECT_TRUE(writes().empty());  // function, range and resolution have no write callbacks
  // Function 2 writes the two limits, minimum first. The arguments are otherwise those of the call
  // before, so the function alone makes the difference.
  EXPECT_EQ(qxdmmPAL_Configure(_vi, 2, 10.0, 5.5, 20.0, 300.0), VI_SUCCESS);
  EXPECT_EQ(writes(), (std::vector<ViAttr>{QXDMM_ATTR_AC_MIN_FREQ, QXDMM_ATTR_AC_MAX_FREQ}));
  // The status is still the -50410 set earlier in this test. The call below uses function 4, which
  // therefore writes the band as well, and the refused maximum is reported at position 6.
  fake().failAttribute = QXDMM_ATTR_AC_MAX_FREQ;
  EXPECT_EQ(qxdmmPAL_Configure(_vi, 4, 10.0, 5.5, 20.0, 300.0), -50410);
  info = takeError(_vi);
  EXPECT_EQ(info.secondary, Ivi_ParamPositionError(6));
  EXPECT_EQ(info.elaboration, "AC Max Frequency (acMaximumFrequency)");
  expectUnlocked();
}

// The same helpers over the V22A set. The attribute set, the model string and the fake family
// belong together, so all three are overridden; changing one alone would pair the session with a
// fake of another family.
class ConfigurationV22A : public Configuration {
 protected:
  int32_t attributeSet() const override { return qxtest::kFakeSetV22A; }
  const char* model() const override { return "Model:V22A"; }
  qxtest::tFakeFamily& family() override { return _fake25; }
};

// Two exports meet a missing attribute and answer differently: waveform coupling turns it into the
// unsupported-function code with no position or text, while cable compensation keeps the engine's
// code and adds a sentence.
TEST_F(ConfigurationV22A, AMissingSettingIsAnUnsupportedFunctionOnlyForTheFourExports) {
  EXPECT_EQ(qxdmmPAL_ConfigureWaveformCoupling(_vi, 1), kNotSupported);
  tErrorInfo info = takeError(_vi);
  EXPECT_EQ(info.primary, kNotSupported);
  EXPECT_EQ(info.secondary, 0);
  EXPECT_EQ(info.elaboration, "");
  // The cable-compensation exports keep the engine's code and say what the
  // model lacks.
  EXPECT_EQ(qxdmmPAL_ConfigureCableCompType(_vi, 1), kConfigAttributeMissing);
  info = takeError(_vi);
  EXPECT_EQ(info.secondary, 0);
  EXPECT_EQ(info.elaboration, "Cable compensation is not supported by this device.");
  expectUnlocked();
}

// Bad arguments have to be found before the function is written, or a refused call would leave the
// session measuring something else. The cable compensation exports are in the table for their null
// output pointers only.
TEST_F(Configuration, MeasureChecksItsBudgetAndPointersBeforeTheFunctionChanges) {
  qxpalu_test::tTestClock clock;
  // A step of 0 keeps the test clock from advancing by itself. It stays installed until
  // removeTestClock() at the end of the test.
  clock.stepNanoseconds = 0;
  qxpalu_test::installTestClock(clock);
  // The measure rows below ask for function 3. Starting from 1 makes an early function write
  // visible when the attribute is read back after each call.
  ASSERT_EQ(Ivi_SetAttributeViInt32(_vi, nullptr, QXDMM_ATTR_FUNCTION, 0, 1), VI_SUCCESS);
  ViReal64 reading = 0;
  ViReal64 readings[4];
  ViInt32 points = 0;
  struct tCase {
    const char* name;
    // Takes no arguments: the lambdas capture the session and the output variables by reference,
    // so one signature fits calls with different parameters.
    std::function<ViStatus()> call;
    ViStatus code;
    ViInt32 position;
    const char* text;
  };
  // clang-format off
  const tCase cases[] = {
    {"Measure -2", [&] { return qxdmmPAL_Measure(_vi, 3, -2, &reading); }, kInvalidValue, 3, "Maximum Time(ms)"},
    {"Measure 86400001", [&] { return qxdmmPAL_Measure(_vi, 3, 86400001, &reading); }, kInvalidValue, 3, "Maximum Time(ms)"},
    {"Measure null reading", [&] { return qxdmmPAL_Measure(_vi, 3, 100, nullptr); }, kNullPointer, 4, "Null address for Reading"},
    {"MeasureMultiPoint -2", [&] { return qxdmmPAL_MeasureMultiPoint(_vi, 3, -2, 4, readings, &points); }, kInvalidValue, 3, "Maximum Time(ms)"},
    {"MeasureMultiPoint size -1", [&] { return qxdmmPAL_MeasureMultiPoint(_vi, 3, 100, -1, readings, &points); }, kInvalidValue, 4, "Array Size"},
    {"MeasureMultiPoint null array", [&] { return qxdmmPAL_MeasureMultiPoint(_vi, 3, 100, 4, nullptr, &points); }, kNullPointer, 5, "Null address for Reading Array"},
    {"MeasureMultiPoint null points", [&] { return qxdmmPAL_MeasureMultiPoint(_vi, 3, 100, 4, readings, nullptr); }, kNullPointer, 6, "Null address for Actual Points"},
    {"PerformShortCableComp first", [&] { return qxdmmPAL_PerformShortCableComp(_vi, nullptr, &reading); }, kNullPointer, 2, "Null address for Resistance"},
    {"PerformShortCableComp second", [&] { return qxdmmPAL_PerformShortCableComp(_vi, &reading, nullptr); }, kNullPointer, 3, "Null address for Reactance"},
    {"PerformOpenCableComp first", [&] { return qxdmmPAL_PerformOpenCableComp(_vi, nullptr, &reading); }, kNullPointer, 2, "Null address for Conductance"},
    {"PerformOpenCableComp second", [&] { return qxdmmPAL_PerformOpenCableComp(_vi, &reading, nullptr); }, kNullPointer, 3, "Null address for Susceptance"},
  };
  // clang-format on
  nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCapsByName("QX PXI-V31C");
  ASSERT_NE(caps, nullptr);
  // With the record in place, a missing one cannot be the reason why the four Perform rows fail.
  ASSERT_EQ(Ivi_SetAttributeViAddr(_vi, nullptr, QXDMM_ATTR_CAPS_PTR, 0, caps), VI_SUCCESS);
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), c.code);
    tErrorInfo info = takeError(_vi);
    EXPECT_EQ(info.primary, c.code);
    EXPECT_EQ(info.secondary, Ivi_ParamPositionError(c.position));
    EXPECT_EQ(info.elaboration, c.text);
    EXPECT_EQ(int32Of(QXDMM_ATTR_FUNCTION), 1);
    expectUnlocked();
  }
  // Entry 3 is the fetch and entry 35 the compensation call. Checked once after the loop, the zero
  // counts hold for all the rows together.
  EXPECT_EQ(_fake20.calls(3), 0u);
  EXPECT_EQ(_fake20.calls(35), 0u);

  // The accepted edges, next to the refused -2 and 86400001 above: -1, 0 and 86400000 all pass and
  // reach the driver unchanged.
  for (ViInt32 budget : {-1, 0, 86400000}) {
    SCOPED_TRACE(budget);
    EXPECT_EQ(qxdmmPAL_Measure(_vi, 3, budget, &reading), VI_SUCCESS);
    EXPECT_EQ(fake().lastMaximumTime.load(), budget);
  }
  // Now the function has changed, which confirms that the unchanged 1 in the loop was due to the
  // refusals.
  EXPECT_EQ(int32Of(QXDMM_ATTR_FUNCTION), 3);
  qxpalu_test::removeTestClock();
}

// The latency is seen at two moments: latencyAtFetch is what the fake found during the fetch, and
// latency() reads the attribute once the export has returned. Only the first may show the forced
// value.
TEST_F(Configuration, MeasureForcesTheLatencyOnlyForItsRead) {
  auto latency = [&] { return int32Of(QXDMM_ATTR_LATENCY); };
  ViReal64 reading = 0;
  EXPECT_EQ(qxdmmPAL_Measure(_vi, 1, -1, &reading), VI_SUCCESS);
  // Forced to 1 for a single reading and, further down, to 10 for ten readings. Back in the
  // session the attribute reads -1 each time.
  EXPECT_EQ(fake().latencyAtFetch.load(), 1);
  EXPECT_EQ(latency(), -1);
  EXPECT_EQ(reading, 1.0);

  fake().readingCount = 10;
  ViReal64 readings[10];
  ViInt32 points = 0;
  EXPECT_EQ(qxdmmPAL_MeasureMultiPoint(_vi, 1, -1, 10, readings, &points), VI_SUCCESS);
  EXPECT_EQ(points, 10);
  EXPECT_EQ(fake().latencyAtFetch.load(), 10);
  EXPECT_EQ(latency(), -1);

  // A failed fetch also restores it; its error is mapped.
  fake().results[3] = -50410;
  EXPECT_EQ(qxdmmPAL_Measure(_vi, 1, -1, &reading), kConfigMapped50410);
  EXPECT_EQ(takeError(_vi).primary, kConfigMapped50410);
  EXPECT_EQ(latency(), -1);
  // The multi-point export has to restore the latency after a failed fetch as well, so both are
  // run against the same failing driver call.
  EXPECT_EQ(qxdmmPAL_MeasureMultiPoint(_vi, 1, -1, 10, readings, &points), kConfigMapped50410);
  EXPECT_EQ(takeError(_vi).primary, kConfigMapped50410);
  EXPECT_EQ(latency(), -1);
  expectUnlocked();

  // A failing function write is recorded at position 2 with its own status.
  fake().results[3] = 0;
  ASSERT_EQ(Ivi_SetAttrCheckCallbackViInt32(
                _vi, QXDMM_ATTR_FUNCTION, [](ViSession, ViConstString, ViAttr, ViInt32) -> ViStatus { return -50410; }),
            VI_SUCCESS);
  // Earlier calls in this test have already fetched, so the count is noted here and compared
  // afterwards instead of being expected to be 0.
  uint32_t fetches = _fake20.calls(3);
  EXPECT_EQ(qxdmmPAL_Measure(_vi, 1, -1, &reading), -50410);
  tErrorInfo info = takeError(_vi);
  EXPECT_EQ(info.secondary, Ivi_ParamPositionError(2));
  EXPECT_EQ(info.elaboration, "Measurement Function");
  // The refused function write ends the call before the fetch, so no reading is taken with the
  // wrong function.
  EXPECT_EQ(_fake20.calls(3), fetches);
}

// Both measure exports have to succeed on the V22A session too, where a latency setting that
// cannot be forced must not turn into an error.
TEST_F(ConfigurationV22A, ASessionWithoutLatencyMeasures) {
  ViReal64 reading = 0;
  EXPECT_EQ(qxdmmPAL_Measure(_vi, 1, -1, &reading), VI_SUCCESS);
  EXPECT_EQ(reading, 1.0);
  ViReal64 readings[3];
  ViInt32 points = 0;
  // The fake is given as many readings as the array holds, so the actual point count must come
  // back as 3.
  fake().readingCount = 3;
  EXPECT_EQ(qxdmmPAL_MeasureMultiPoint(_vi, 1, -1, 3, readings, &points), VI_SUCCESS);
  EXPECT_EQ(points, 3);
}

}  // namespace
}  // namespace fronttest
