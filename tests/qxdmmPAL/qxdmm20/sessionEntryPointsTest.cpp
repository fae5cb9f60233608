// Entry points, internal control and the status-word decoding on initialized
// simulated sessions, whose engines reach the framework stand-in's devices
// (EEPROM, status register, self-test).

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "allocationSweep.h"
#include "calibrationRecordSeed.h"
#include "dataRoot.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/sessionContext.h"
#include "driverSession.h"
#include "engineSession.h"
#include "gel/familySeam.h"
#include "gel/tQXGEL.h"
#include "qxdmm20/entryPoints.h"
#include "qxdmm20/sessionControl.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxivi/codes.h"
#include "qxivi/valueTables.h"
#include "qxmdbg/testing.h"
#include "qxmrl/testing.h"
#include "qxmsg/messageLookup.h"
#include "qxmsrl/bufferInputStream.h"
#include "qxmsrl/testing.h"
#include "qxpalu/testing.h"
#include "qxsld/tScanListControllerPrimitiveSettings.h"
#include "shareTree.h"
#include "streams/compensationFilters.h"
#include "streams/iStreamReader.h"
#include "streams/streamSupport.h"
#include "streams/tIsUnderRangeFilter.h"
#include "streams/tMXStreamReader.h"
#include "streams/tStatusExtractor.h"
#include "streams/tUpstreamOwner.h"
#include "streams/wordDecoders.h"
#include "timeZone.h"
#include "v31xDeviceSession.h"

namespace sessionep {

using nQXDMM220::tQXGEL;
using nQXMDBG100::tStatus2;
using qxtest::tInitialized;
using qxtest::tSessionShape;

// The platform allocator's code for a refused allocation.
constexpr int32_t kSepPlatformMemoryFull = -52000;

// The bit pattern of a double, so that NaN values compare too.
uint64_t sepBits(double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

class SessionEntryPoints : public ::testing::Test {
 protected:
  void SetUp() override { qxmrl_test::reset(); }
  void TearDown() override {
    EXPECT_EQ(qxmrl_test::liveObjects().runtimes, 0);
    qxmrl_test::reset();
  }
};

// ---- calibration records

TEST_F(SessionEntryPoints, CalibrationRecordsAreReadFromTheEngineEEPROM) {
  tInitialized s;
  ASSERT_TRUE(s.open());
  tQXGEL* engine = s.engine();
  const nQXDMMCAPS000::tDMMCaps* caps = s.caps();
  ASSERT_NE(engine, nullptr);
  ASSERT_NE(caps, nullptr);
  // 15 July 2022, 13:30 UTC; -25.345 and 25.345 degrees; 7 self-calibrations.
  ASSERT_EQ(qxtest::seedCalibrationRecords(*engine, *caps, 7), 0);

  {
    qxtest::tTimeZoneScope zone("XXX-1");  // UTC+1, no daylight saving
    ViInt32 month = 0, day = 0, year = 0, hour = 0, minute = 0;
    EXPECT_EQ(qxdmm20_GetCalDateAndTime(s.vi(), 1, &month, &day, &year, &hour, &minute), VI_SUCCESS);
    EXPECT_EQ((std::vector<ViInt32>{month, day, year, hour, minute}), (std::vector<ViInt32>{7, 15, 2022, 14, 30}));
    EXPECT_EQ(qxdmm20_GetCalDateAndTime(s.vi(), 1, &month, nullptr, &year, &hour, &minute), IVI_ERROR_NULL_POINTER);
  }
  ViReal64 temperature = 0.0;
  EXPECT_EQ(qxdmm20_GetLastCalTemp(s.vi(), 1, &temperature), VI_SUCCESS);
  EXPECT_DOUBLE_EQ(temperature, -25.345);
  EXPECT_EQ(qxdmm20_GetLastCalTemp(s.vi(), 0, &temperature), VI_SUCCESS);
  EXPECT_DOUBLE_EQ(temperature, 25.345);
  ViInt32 count = -1;
  EXPECT_EQ(qxdmm20_GetCalCount(s.vi(), 0, &count), VI_SUCCESS);
  EXPECT_EQ(count, 7);
  // Every read gave its reservation back: the EEPROM can be reserved and
  // released again by its next user.
  tStatus2 again;
  engine->reserveEEPROM(again);
  engine->releaseEEPROM(again);
  EXPECT_EQ(again.code, 0);
}

// ---- self-test, device temperature, waveform configuration

TEST_F(SessionEntryPoints, SimulatedSelfTestPassesAndResetsTheSession) {
  qxtest::tShareTree share(qxtest::committedShareTree().c_str());
  qxtest::installAllFirmware();
  tInitialized s;
  ASSERT_TRUE(s.open());
  ASSERT_EQ(Ivi_SetAttributeViInt32(s.vi(), "", QXDMM_ATTR_SAMPLE_COUNT, 0, 5), VI_SUCCESS);
  ASSERT_EQ(qxdmm20_Initiate(s.vi()), VI_SUCCESS);
  ViInt16 result = -1;
  ViChar message[256];
  std::memset(message, 'x', sizeof message);
  EXPECT_EQ(qxdmm20_self_test(s.vi(), &result, message), VI_SUCCESS);
  EXPECT_EQ(result, 0);
  EXPECT_STREQ(message, "Self-test passed.");
  // The reset after the test: idle, and the configuration back to defaults.
  EXPECT_EQ(s.int32(QXDMM_ATTR_SESSION_STATE), 0);
  EXPECT_EQ(s.int32(QXDMM_ATTR_SAMPLE_COUNT), 1);
  EXPECT_EQ(qxdmm20_self_test(s.vi(), nullptr, message), IVI_ERROR_NULL_POINTER);
}

// The user's values of the 23 attributes the device-temperature measurement
// sets and of the two its function's write changes, as "id=value" texts
// (real values by their bits).
std::vector<std::string> deviceTemperatureSettings(const tInitialized& s) {
  const ViSession vi = s.vi();
  const ViAttr texts[] = {QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER,
                          QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST};
  const ViAttr int32s[] = {
      QXDMM_ATTR_OPERATION_MODE,     QXDMM_ATTR_FUNCTION,        QXDMM_ATTR_READING_RATE,
      QXDMM_ATTR_LATENCY,            QXDMM_ATTR_TRIGGER_TYPE,    QXDMM_ATTR_SAMPLE_COUNT,
      QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, QXDMM_ATTR_TRIGGER_COUNT,  QXDMM_ATTR_APERTURE_TIME_UNITS,
      QXDMM_ATTR_AUTO_ZERO,          QXDMM_ATTR_ADC_CALIBRATION, QXDMM_ATTR_DC_NOISE_REJECTION,
      QXDMM_ATTR_BUFFER_SIZE,        QXDMM_ATTR_NUMBER_OF_AVERAGES, QXDMM_ATTR_DATA_PROCESSING_TYPE,
  };
  const ViAttr real64s[] = {QXDMM_ATTR_RESOLUTION_DIGITS,        QXDMM_ATTR_TRIGGER_DELAY, QXDMM_ATTR_APERTURE_TIME,
                            QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, QXDMM_ATTR_SETTLE_TIME,   QXDMM_ATTR_INPUT_RESISTANCE};
  static_assert(std::size(texts) + std::size(int32s) + std::size(real64s) == 24);
  std::vector<std::string> values;
  for (ViAttr id : texts) {
    ViChar text[512] = {};
    EXPECT_EQ(Ivi_GetAttributeViString(vi, "", id, 0, sizeof text, text), VI_SUCCESS) << id;
    values.push_back(std::to_string(id) + "=" + text);
  }
  for (ViAttr id : int32s) values.push_back(std::to_string(id) + "=" + std::to_string(s.int32(id)));
  for (ViAttr id : real64s) values.push_back(std::to_string(id) + "=" + std::to_string(sepBits(s.real64(id))));
  ViBoolean check = VI_TRUE;
  EXPECT_EQ(Ivi_GetAttributeViBoolean(vi, "", QXDMM_ATTR_WAVEFORM_OVERRANGE_CHECK, 0, &check), VI_SUCCESS);
  values.push_back("overrange check=" + std::to_string(check));
  return values;
}

// User values that differ from the temperature configuration where the model
// allows it, and an input resistance other than the one the function implies.
void setUserValuesAgainstDeviceTemperature(ViSession vi) {
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, 1), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, 1.0), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_INPUT_RESISTANCE, 0, 1e10), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, 7), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_COUNT, 0, 3), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_RESOLUTION_DIGITS, 0, 6.5), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_TRIGGER_DELAY, 0, 0.25), VI_SUCCESS);
}

// The 23 attributes the device-temperature measurement sets and the input
// resistance its function's write changes: each has its user's value again
// although the measurement itself fails, after the query and after the
// self-calibration's temperature, which measures with the same configuration.
TEST_F(SessionEntryPoints, DeviceTemperatureRestoresEveryAttributeItSet) {
  tInitialized s;
  ASSERT_TRUE(s.open());
  const ViSession vi = s.vi();
  setUserValuesAgainstDeviceTemperature(vi);
  const std::vector<std::string> before = deviceTemperatureSettings(s);
  ASSERT_EQ(s.real64(QXDMM_ATTR_INPUT_RESISTANCE), 1e10);
  qxtest::tTestClockScope clock;
  ViReal64 temperature = -1.0;
  EXPECT_EQ(qxdmm20_GetDevTemp(vi, "", &temperature), VI_SUCCESS);
  EXPECT_EQ(temperature, 0.0);
  EXPECT_EQ(deviceTemperatureSettings(s), before);
  tStatus2 measured;
  nQXDMM220::SelfCal_GetCurrentCalTemp(vi, temperature, measured);
  EXPECT_EQ(measured.code, 0);
  EXPECT_EQ(deviceTemperatureSettings(s), before);
  EXPECT_EQ(qxdmm20_GetDevTemp(vi, "", nullptr), IVI_ERROR_NULL_POINTER);
}

// With any one platform allocation refused, the measurement still gives every
// attribute its user's value back and leaves nothing allocated: a restore
// that fails does not keep the later ones from being written.
TEST_F(SessionEntryPoints, DeviceTemperatureRestoresEverythingWhenAnAllocationIsRefused) {
  tInitialized s;
  ASSERT_TRUE(s.open());
  const ViSession vi = s.vi();
  setUserValuesAgainstDeviceTemperature(vi);
  const std::vector<std::string> before = deviceTemperatureSettings(s);
  qxtest::tTestClockScope clock;
  // Each run starts and ends alike: the engine holds what a measurement
  // made (a failed one may drop it, the next makes it again), the runtime is
  // idle and there is no pipeline.
  const auto settle = [&] {
    ViReal64 again = -1.0;
    EXPECT_EQ(qxdmm20_GetDevTemp(vi, "", &again), VI_SUCCESS);
    EXPECT_EQ(qxdmm20_InternalControl(vi, 3, 0), VI_SUCCESS);
    EXPECT_EQ(nQXDMM220::destroyStreamPipeline(vi), VI_SUCCESS);
  };
  settle();
  const qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        ViReal64 temperature = -1.0;
        fail.arm();
        const ViStatus code = qxdmm20_GetDevTemp(vi, "", &temperature);
        fail.disarm();
        EXPECT_EQ(deviceTemperatureSettings(s), before) << "allocation " << fail.nth() << " refused";
        settle();
        if (code == VI_SUCCESS) {
          EXPECT_EQ(temperature, 0.0);
        }
        return code;
      },
      {nQXDMM220::kStatus2MemoryFull, kSepPlatformMemoryFull});
  EXPECT_GT(result.failedRuns, 0u);
}

TEST_F(SessionEntryPoints, WaveformConfigurationNamesTheFailingParameter) {
  qxtest::tShareTree share(qxtest::committedShareTree().c_str());
  tInitialized s;
  ASSERT_TRUE(s.open());
  const ViStatus failed = qxdmm20_ConfigureWaveformAcquisition(s.vi(), 1003, 10.0, -5.0, 100);
  EXPECT_LT(failed, 0) << std::hex << failed;
  ViStatus primary = 0;
  ViStatus secondary = 0;
  ViChar elaboration[256] = {};
  ASSERT_EQ(Ivi_GetErrorInfo(s.vi(), &primary, &secondary, elaboration), VI_SUCCESS);
  EXPECT_EQ(primary, failed);
  EXPECT_EQ(secondary, Ivi_ParamPositionError(4));
  EXPECT_STREQ(elaboration, "Waveform Rate");
  // Every value is checked before the first write: the mode and the earlier
  // arguments are as they were.
  EXPECT_EQ(s.int32(QXDMM_ATTR_OPERATION_MODE), 0);
  EXPECT_EQ(s.int32(QXDMM_ATTR_FUNCTION), 1);
}

// ---- measurement period

TEST_F(SessionEntryPoints, AnLCMeasurementPeriodCoversItsAverages) {
  tInitialized s({.model = qxtest::kModelV31C, .identity = 0x50});
  ASSERT_TRUE(s.open());
  ASSERT_EQ(Ivi_SetAttributeViInt32(s.vi(), "", QXDMM_ATTR_FUNCTION, 0, 1005), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(s.vi(), "", QXDMM_ATTR_LC_NUMBER_MEAS_TO_AVERAGE, 0, 20), VI_SUCCESS);
  ViReal64 period = 0.0;
  ASSERT_EQ(qxdmm20_GetMeasurementPeriod(s.vi(), &period), VI_SUCCESS);
  tStatus2 status;
  double first = 0.0;
  double nth = 0.0;
  s.engine()->getMeasurementPeriod(first, nth, status);
  ASSERT_EQ(status.code, 0);
  ASSERT_GT(nth, 0.0);
  EXPECT_DOUBLE_EQ(period, 19 * nth + first);
  EXPECT_EQ(qxdmm20_GetMeasurementPeriod(s.vi(), nullptr), IVI_ERROR_NULL_POINTER);
}

// ---- internal control

// A head whose acquisition is still running, for the front end's commit.
class tSepRunningHead final : public nQXDMM220::iStreamReader {
 public:
  void reset(tStatus2&) override { ++resets; }
  uint32_t read(double*, uint32_t, uint32_t, tStatus2&) override { return 0; }
  void getAcqStatus(int16_t* state, uint32_t* available, tStatus2&) override {
    *state = 0;
    *available = 0;
  }
  void setDataPrimitiveID(uint32_t, tStatus2&) override {}
  void setAcqStatusPrimitiveID(uint32_t, tStatus2&) override {}
  void setBufferStreamID(uint32_t, tStatus2&) override {}
  int resets = 0;
};

TEST_F(SessionEntryPoints, InternalControlKindsAndTheFrontEndsCommitWhileAcquiring) {
  tInitialized s;
  ASSERT_TRUE(s.open());
  const ViSession vi = s.vi();
  EXPECT_EQ(qxdmm20_InternalControl(vi, 7, 0), nQXDMM220::kUnsupportedMode);
  EXPECT_EQ(qxdmm20_InternalControl(vi, -1, 0), nQXDMM220::kUnsupportedMode);
  EXPECT_EQ(s.states().first, 0);

  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, 5), VI_SUCCESS);
  ASSERT_EQ(qxdmm20_Initiate(vi), VI_SUCCESS);
  ASSERT_EQ(s.states(), (std::pair<ViInt32, ViInt32>{3, 2}));
  const ViAddr generator = s.head();
  ASSERT_NE(generator, nullptr);
  {
    // The front end's commit finds the points still coming: nothing is
    // sent, nothing changes.
    tSepRunningHead running;
    ASSERT_EQ(Ivi_SetAttributeViAddr(vi, "", QXDMM_ATTR_DATA_TRANSFER_STREAM, 0, &running), VI_SUCCESS);
    nQXMDBG100::testing::tTraceCapture capture;
    EXPECT_EQ(qxdmm20_InternalControl(vi, 0, 1), static_cast<ViStatus>(0xBFFA4021));
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(running.resets, 0);
    EXPECT_EQ(s.head(), &running);
    EXPECT_EQ(s.states(), (std::pair<ViInt32, ViInt32>{3, 2}));
    ASSERT_EQ(Ivi_SetAttributeViAddr(vi, "", QXDMM_ATTR_DATA_TRANSFER_STREAM, 0, generator), VI_SUCCESS);
  }
  // The abort kind ends the acquisition: back to idle.
  nQXMDBG100::testing::tTraceCapture capture;
  EXPECT_EQ(qxdmm20_InternalControl(vi, 3, 0), VI_SUCCESS);
  EXPECT_EQ(s.states().first, 0);
  std::vector<std::string> codes;
  for (const auto& line : capture.lines()) codes.push_back(line.text);
  EXPECT_EQ(codes, (std::vector<std::string>{"engine control 3", "engine control 4", "engine control 5"}));
}

// The engine control codes a capture saw, in order.
std::vector<std::string> sepEngineCodes(const nQXMDBG100::testing::tTraceCapture& capture) {
  std::vector<std::string> codes;
  for (const auto& line : capture.lines()) {
    if (line.text.rfind("engine control ", 0) == 0) codes.push_back(line.text.substr(15));
  }
  return codes;
}

// ---- simulated acquisitions

// The generator of a simulated session ends with the acquisition: every
// trigger's samples, here 5 samples for each of 2 triggers.
TEST_F(SessionEntryPoints, ASimulatedAcquisitionDeliversTheSamplesOfEveryTrigger) {
  tInitialized s;
  ASSERT_TRUE(s.open());
  const ViSession vi = s.vi();
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, 1), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, 10.0), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, 5), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_COUNT, 0, 2), VI_SUCCESS);
  qxtest::tTestClockScope clock;
  ASSERT_EQ(qxdmm20_Initiate(vi), VI_SUCCESS);
  std::vector<ViReal64> values(10, -1.0);
  ViInt32 points = -1;
  EXPECT_EQ(qxdmm20_FetchMultiPoint(vi, 10000, 10, values.data(), &points), VI_SUCCESS);
  EXPECT_EQ(points, 10);
  for (ViReal64 v : values) EXPECT_GE(v, 5.0) << "half the range and up";
  EXPECT_EQ(s.int32(QXDMM_ATTR_SAMPLES_FETCHED_THIS_ACQ), 10);
  EXPECT_EQ(s.states(), (std::pair<ViInt32, ViInt32>{2, 3})) << "the last point ends the acquisition";
}

// qxdmm20_ReadWaveform: the initiate and the fetch share one budget, measured
// on the monotonic timebase; a failure of either is the call's result and the
// session's error.
TEST_F(SessionEntryPoints, ReadWaveformInitiatesAndFetchesWithinOneBudget) {
  constexpr uint64_t kMillisecond = 1000000;
  constexpr ViStatus kWrongOperationMode = static_cast<ViStatus>(0xBFFA4016);
  constexpr ViStatus kTerminalUnavailable = static_cast<ViStatus>(0xBFFA4012);
  constexpr ViInt32 kUntouched = -7;
  struct tCase {
    const char* name;
    ViInt32 operationMode;             // 1: waveform, 0: multimeter
    bool externalTriggerOnATakenPath;  // the initiate fails
    uint64_t clockStep;                // nanoseconds per clock reading
    ViInt32 maximumTime;
    ViStatus result;
    ViInt32 points;
    std::pair<ViInt32, ViInt32> states;
  };
  const tCase cases[] = {
      {"a waveform of 5 points", 1, false, kMillisecond, 1000, VI_SUCCESS, 5, {2, 3}},
      {"the automatic budget", 1, false, kMillisecond, -1, VI_SUCCESS, 5, {2, 3}},
      {"the initiate spends the budget", 1, false, 1000 * kMillisecond, 500, nQXDMM220::kMaxTimeExceeded, kUntouched,
       {3, 2}},
      {"a multimeter configuration", 0, false, kMillisecond, 1000, kWrongOperationMode, 0, {3, 2}},
      {"the initiate fails", 1, true, kMillisecond, 1000, kTerminalUnavailable, kUntouched, {0, -1}},
  };
  qxtest::tShareTree share(qxtest::committedShareTree().c_str());
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    qxmrl_test::reset();
    tInitialized s;
    ASSERT_TRUE(s.open());
    const ViSession vi = s.vi();
    // A multimeter configuration is the session's default.
    if (c.operationMode == 1) {
      ASSERT_EQ(qxdmm20_ConfigureWaveformAcquisition(vi, 1003, 10.0, 1000.0, 5), VI_SUCCESS);
    }
    if (c.externalTriggerOnATakenPath) {
      ASSERT_EQ(Ivi_SetAttributeViString(vi, "", QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, 0, "/Dev/External"), VI_SUCCESS);
      ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_TYPE, 0, 1005), VI_SUCCESS);
      ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_KVEL_COMM_PATH, 0, 25), VI_SUCCESS);
    }
    std::vector<ViReal64> waveform(5, -1.0);
    ViInt32 points = kUntouched;
    {
      qxtest::tTestClockScope clock(c.clockStep);
      EXPECT_EQ(qxdmm20_ReadWaveform(vi, c.maximumTime, 5, waveform.data(), &points), c.result);
    }
    EXPECT_EQ(points, c.points);
    EXPECT_EQ(s.states(), c.states);
    ViStatus primary = 0;
    ViStatus secondary = 0;
    ViChar elaboration[256] = {};
    ASSERT_EQ(Ivi_GetErrorInfo(vi, &primary, &secondary, elaboration), VI_SUCCESS);
    EXPECT_EQ(primary, c.result);
    if (c.result != VI_SUCCESS) continue;
    for (ViReal64 v : waveform) EXPECT_GE(v, 5.0) << "half the range and up";
    EXPECT_EQ(s.int32(QXDMM_ATTR_SAMPLES_FETCHED_THIS_ACQ), 5);
  }
}

// ---- trigger routing and the noise rejection's rate limit

// The trigger terminals and counts a commit checks: an external terminal
// needs a communication path without bit 0, triggering every sample and
// the acquisition needs one terminal and slope for both, and the
// measurement-complete signal cannot leave on a trigger's terminal. Base
// names compare without case; the two trigger texts compare whole.
TEST_F(SessionEntryPoints, TriggerRoutingTable) {
  constexpr ViStatus kUnavailable = static_cast<ViStatus>(0xBFFA4012);
  constexpr ViStatus kMismatch = static_cast<ViStatus>(0xBFFA4004);
  constexpr ViStatus kClash = static_cast<ViStatus>(0xBFFA401A);
  constexpr ViInt32 T = 1005;  // a terminal names the trigger
  struct tCase {
    const char* name;
    const char* source;
    ViInt32 type;
    ViInt32 slope;
    const char* sample;
    ViInt32 sampleType;
    ViInt32 sampleSlope;
    const char* destination;
    ViInt32 samples;
    ViInt32 mode;
    ViInt32 path;
    ViStatus code;
  };
  const tCase cases[] = {
      {"nothing routed", "", -1, 1, "", -1, 1, "", 1, 0, 25, VI_SUCCESS},
      {"external trigger, path free", "/Dev/External", T, 1, "", -1, 1, "", 1, 0, 24, VI_SUCCESS},
      {"external trigger, path taken", "/Dev/eXternal", T, 1, "", -1, 1, "", 1, 0, 25, kUnavailable},
      {"external sample trigger, path taken", "", -1, 1, "EXTERNAL", T, 1, "", 5, 0, 25, kUnavailable},
      {"external sample trigger, one sample", "", -1, 1, "External", T, 1, "", 1, 0, 25, VI_SUCCESS},
      {"external sample trigger, waveform", "", -1, 1, "External", T, 1, "", 5, 1, 25, VI_SUCCESS},
      {"same terminal and slope", "PXI_Trig0", T, 0, "PXI_Trig0", T, 0, "", 5, 0, 24, VI_SUCCESS},
      {"same base name, other path", "PXI_Trig0", T, 1, "/Dev/PXI_Trig0", T, 1, "", 5, 0, 24, kMismatch},
      {"same terminal, other case", "PXI_Trig0", T, 1, "pxi_trig0", T, 1, "", 5, 0, 24, kMismatch},
      {"same terminal, other slope", "PXI_Trig0", T, 0, "PXI_Trig0", T, 1, "", 5, 0, 24, kMismatch},
      {"other terminals, one sample", "PXI_Trig0", T, 0, "PXI_Trig1", T, 1, "", 1, 0, 24, VI_SUCCESS},
      {"other terminals, waveform", "PXI_Trig0", T, 0, "PXI_Trig1", T, 1, "", 5, 1, 24, VI_SUCCESS},
      {"complete on the trigger's terminal", "/Dev/pxi_trig1", T, 1, "", -1, 1, "PXI_Trig1", 1, 0, 24, kClash},
      {"complete on an unused trigger text", "PXI_Trig1", -1, 1, "", -1, 1, "PXI_Trig1", 1, 0, 24, VI_SUCCESS},
      {"complete on the sample trigger's terminal", "", -1, 1, "PXI_TRIG2", T, 1, "/Dev/PXI_Trig2", 5, 0, 24,
       kClash},
      {"complete on the sample terminal, one sample", "", -1, 1, "PXI_Trig2", T, 1, "PXI_Trig2", 1, 0, 24,
       VI_SUCCESS},
      {"complete on its default destination", "ExternalVMC", T, 1, "", -1, 1, "/Dev/externalvmc", 1, 0, 24,
       VI_SUCCESS},
      {"complete on another terminal", "PXI_Trig0", T, 1, "PXI_Trig0", T, 1, "PXI_Trig3", 5, 0, 24, VI_SUCCESS},
  };
  tInitialized s;
  ASSERT_TRUE(s.open());
  const ViSession vi = s.vi();
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_OPERATION_MODE, 0, c.mode), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViString(vi, "", QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, 0, c.source), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViString(vi, "", QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER, 0, c.sample), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViString(vi, "", QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST, 0, c.destination), VI_SUCCESS);
    const std::pair<ViAttr, ViInt32> int32s[] = {
        {QXDMM_ATTR_TRIGGER_TYPE, c.type},         {QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, c.sampleType},
        {QXDMM_ATTR_TRIGGER_SLOPE, c.slope},       {QXDMM_ATTR_SAMPLE_TRIGGER_SLOPE, c.sampleSlope},
        {QXDMM_ATTR_SAMPLE_COUNT, c.samples},      {QXDMM_ATTR_KVEL_COMM_PATH, c.path},
    };
    for (const auto& [id, value] : int32s) ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", id, 0, value), VI_SUCCESS) << id;
    tStatus2 status;
    nQXDMM220::configureTriggerRouting(vi, status);
    EXPECT_EQ(status.code, c.code) << std::hex << status.code;
  }
}

// A routing that cannot be made fails every commit before anything is
// committed: the session stays idle and has no pipeline.
TEST_F(SessionEntryPoints, AnUnavailableExternalTerminalFailsTheCommit) {
  tInitialized s;
  ASSERT_TRUE(s.open());
  const ViSession vi = s.vi();
  ASSERT_EQ(Ivi_SetAttributeViString(vi, "", QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, 0, "/Dev/External"), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_TYPE, 0, 1005), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_KVEL_COMM_PATH, 0, 25), VI_SUCCESS);
  for (ViInt32 kind : {0, 4}) {
    SCOPED_TRACE(kind);
    nQXMDBG100::testing::tTraceCapture capture;
    EXPECT_EQ(qxdmm20_InternalControl(vi, kind, 0), static_cast<ViStatus>(0xBFFA4012));
    EXPECT_TRUE(sepEngineCodes(capture).empty());
    EXPECT_EQ(s.states(), (std::pair<ViInt32, ViInt32>{0, -1}));
    EXPECT_EQ(s.head(), nullptr);
  }
  EXPECT_EQ(qxdmm20_Initiate(vi), static_cast<ViStatus>(0xBFFA4012));
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_KVEL_COMM_PATH, 0, 24), VI_SUCCESS);
  EXPECT_EQ(qxdmm20_InternalControl(vi, 0, 0), VI_SUCCESS);
  EXPECT_EQ(s.states().first, 2);
}

// A waveform's DC noise rejection limits its rate: the commit of a rate the
// filter cannot serve fails before the session is committed. The rates are
// those the device can make (the sample clock divided by a whole number).
TEST_F(SessionEntryPoints, TheNoiseRejectionLimitsTheWaveformRateOfACommit) {
  struct tCase {
    ViReal64 rate;
    ViInt32 rejection;
    ViStatus code;
  };
  const tCase cases[] = {
      {200000.0, 2, VI_SUCCESS},
      {225000.0, 2, static_cast<ViStatus>(0xBFFA4018)},
      {225000.0, 1, static_cast<ViStatus>(0xBFFA4018)},
      {225000.0, 0, VI_SUCCESS},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " rejection " << c.rejection);
    qxmrl_test::reset();
    tInitialized s;
    ASSERT_TRUE(s.open());
    const ViSession vi = s.vi();
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_OPERATION_MODE, 0, 1), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, 1003), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_WAVEFORM_RATE, 0, c.rate), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_WAVEFORM_POINTS, 0, 100), VI_SUCCESS);
    ASSERT_EQ(s.real64(QXDMM_ATTR_WAVEFORM_RATE), c.rate) << "a rate the device makes";
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_DC_NOISE_REJECTION, 0, c.rejection), VI_SUCCESS);
    EXPECT_EQ(qxdmm20_InternalControl(vi, 0, 0), c.code);
    EXPECT_EQ(s.states().first, c.code == VI_SUCCESS ? 2 : 0);
  }
}

// ---- status words

class tSepNoWords final : public nQXDMM220::iStreamWordReader {
 public:
  void reset(tStatus2&) override {}
  uint32_t read(uint32_t**, uint32_t, uint32_t, tStatus2&) override { return 0; }
  void getAcqStatus(int16_t*, uint32_t*, tStatus2&) override {}
};

double rangeWithCode(ViSession vi, ViAttr rangeAttribute, ViInt32 code) {
  IviRangeTablePtr table = nullptr;
  EXPECT_EQ(Ivi_GetStoredRangeTablePtr(vi, rangeAttribute, &table), VI_SUCCESS);
  if (table == nullptr) return std::nan("");
  for (const IviRangeTableEntry* e = table->rangeValues; e->cmdString == nullptr ||
                                                         std::strcmp(e->cmdString, IVI_RANGE_TABLE_END_STRING) != 0;
       ++e) {
    if (e->cmdValue != code) continue;
    switch (table->type) {
      case IVI_VAL_DISCRETE: return e->discreteOrMinValue;
      case IVI_VAL_RANGED: return e->maxValue;
      default: return e->coercedValue;
    }
  }
  return std::nan("");
}

TEST_F(SessionEntryPoints, StatusWordsAndTheStatusRegisterRetry) {
  tInitialized s;
  ASSERT_TRUE(s.open());
  nQXDMM220::tStatusExtractor extractor(2, 1, nullptr, s.vi(), s.caps(), s.engine());
  const double range5 = rangeWithCode(s.vi(), QXDMM_ATTR_RANGE_DC_VOLTS, 5);
  ASSERT_FALSE(std::isnan(range5));

  {
    tStatus2 status;
    double range = 0.0;
    int32_t hardware = 0;
    int32_t entry = 0;
    extractor.decodeStatusWord(0x00030A85u, "", &range, &hardware, &entry, status);
    EXPECT_EQ(range, range5);
    EXPECT_EQ(hardware, -10);
    EXPECT_EQ(entry, 3);
    EXPECT_EQ(status.code, -10);
  }
  // A range code no range has: the status register decides, read once.
  constexpr uint32_t kUnknownCode = 0x1Fu;
  ASSERT_TRUE(std::isnan(rangeWithCode(s.vi(), QXDMM_ATTR_RANGE_DC_VOLTS, kUnknownCode)));
  struct tCase {
    const char* name;
    uint16_t registerWord;
    int32_t code;
    int32_t hardware;
  };
  const tCase cases[] = {
      {"register with an error and a range", 0x0C85, -12, -12},
      {"register without the error sign", 0x0C05, static_cast<int32_t>(0xBFFA4389), 0},
      {"register with no known range", 0x0C9F, static_cast<int32_t>(0xBFFA4389), 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    qxmrl_test::clearEvents();
    qxmrl_test::scriptControl(s.device(), 8, qxmrl_test::tReply{0, qxmrl_test::tReplyBytes().u16(c.registerWord).bytes()});
    tStatus2 status;
    double range = -1.0;
    int32_t hardware = 0;
    int32_t entry = 99;
    extractor.decodeStatusWord(0xFFFF0000u | kUnknownCode, "", &range, &hardware, &entry, status);
    EXPECT_EQ(status.code, c.code);
    EXPECT_EQ(hardware, c.hardware);
    if (c.code == -12) {
      EXPECT_EQ(range, range5);
      EXPECT_EQ(entry, 0);  // the 16-bit register names no entry
    } else {
      EXPECT_EQ(entry, 99) << "nothing decoded";
    }
    EXPECT_EQ(qxmrl_test::proxyCodes(s.device()), (std::vector<uint32_t>{8}));
  }
  // A register that cannot be read explains nothing either.
  qxmrl_test::scriptControl(s.device(), 8, qxmrl_test::failureReply(-50400));
  tStatus2 status;
  double range = 0.0;
  extractor.decodeStatusWord(kUnknownCode, "", &range, nullptr, nullptr, status);
  EXPECT_EQ(status.code, static_cast<int32_t>(0xBFFA4389));
}

// The range check of capacitance points: a non-finite reading that a
// hardware status explains becomes minus infinity with the under-range
// warning. A device error (a negative status) stays in the status for the
// fetch to return; a positive status is cleared.
TEST_F(SessionEntryPoints, TheUnderRangeFilterKeepsADeviceErrorAndClearsAPositiveStatus) {
  tInitialized s({.model = qxtest::kModelV31C, .identity = 0x50});
  ASSERT_TRUE(s.open());
  const ViSession vi = s.vi();
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, nQXDMM220::kFunctionCapacitance), VI_SUCCESS);
  struct tCase {
    const char* name;
    uint32_t statusWord;  // range code 5 (100 nF), no scan-list entry
    int32_t status;
  };
  const tCase cases[] = {
      {"device error -3", 0xFFFF0385u, -3},
      {"hardware status +3", 0xFFFF0305u, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_HWSTATUS_FROM_HW, nQXDMM220::kOptionDontMarkAsSetByUser, 0),
              VI_SUCCESS);
    tStatus2 made;
    nQXDMM220::tIsUnderRangeFilter filter(vi, new nQXDMM220::tFloat32WordFilter, s.caps(), s.engine(), 1, made);
    ASSERT_EQ(made.code, 0);
    uint32_t words[2] = {std::bit_cast<uint32_t>(std::nanf("")), c.statusWord};
    tStatus2 status;
    const double value = filter.process(words, status);
    EXPECT_TRUE(std::isinf(value) && value < 0.0) << value;
    EXPECT_EQ(s.int32(QXDMM_ATTR_HWSTATUS_FROM_HW), nQXDMM220::kUnderRangeWarning);
    EXPECT_EQ(status.code, c.status);
  }
}

// ---- a device session: words scripted through the framework stand-in

constexpr const char* kSepFIFO = "nQXSLD110::tFIFOPrimitiveSupervisor";

std::vector<uint32_t> sepFIFOInputs(const nQXORB100::tGUID& device) {
  std::vector<uint32_t> words;
  for (const auto& e : qxmrl_test::events()) {
    if (e.kind != qxmrl_test::tEventKind::primitiveControl || e.device != device || e.code != 256 ||
        e.supervisor != kSepFIFO || e.input.size() != 8) {
      continue;
    }
    for (size_t at = 0; at < 8; at += 4) {
      words.push_back(uint32_t{e.input[at]} | uint32_t{e.input[at + 1]} << 8 | uint32_t{e.input[at + 2]} << 16 |
                      uint32_t{e.input[at + 3]} << 24);
    }
  }
  return words;
}

// A PXI-V31A the framework stand-in runs, in FIFO transfer, DC volts on the
// 10 V range; the device's words are scripted per FIFO read.
using SepDeviceSession = qxtest::V31xDeviceTest;

TEST_F(SepDeviceSession, FIFOWordsBecomeValuesAndTheLastStatusWordIsReported) {
  constexpr uint32_t kRange10 = 0xFFFF0004u;
  struct tCase {
    const char* name;
    uint32_t lastStatus;
    ViStatus result;
    double rangeFromHardware;
    ViInt32 hardware;
    ViInt32 entry;
  };
  const tCase cases[] = {
      {"clean", kRange10, VI_SUCCESS, 10.0, 0, -1},
      {"hardware status -10 at entry 3", 0x00030A85u, -10, 100.0, -10, 3},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    qxmrl_test::reset();
    tInitialized s({.simulated = false});
    ASSERT_TRUE(configure(s, 3));
    const ViSession vi = s.vi();
    ASSERT_EQ(qxdmm20_Initiate(vi), VI_SUCCESS);
    qxmrl_test::clearEvents();
    qxmrl_test::scriptPrimitive(s.device(), kSepFIFO, 256,
                                qxmrl_test::fifoReadReply({qxtest::floatWord(1.5f), kRange10, qxtest::floatWord(-2.25f),
                                                           kRange10, qxtest::floatWord(3.0f), c.lastStatus}));
    std::vector<ViReal64> values(3, 0.0);
    ViInt32 points = 0;
    EXPECT_EQ(qxdmm20_FetchMultiPoint(vi, 100, 3, values.data(), &points), c.result);
    EXPECT_EQ(sepFIFOInputs(s.device()), (std::vector<uint32_t>{7, 100}));
    EXPECT_EQ(s.real64(QXDMM_ATTR_RANGE_VALUE_FROM_HW), c.rangeFromHardware);
    EXPECT_EQ(s.int32(QXDMM_ATTR_HWSTATUS_FROM_HW), c.hardware);
    EXPECT_EQ(s.int32(QXDMM_ATTR_ERROR_SLE), c.entry);
    if (c.result == VI_SUCCESS) {
      EXPECT_EQ(points, 3);
      EXPECT_EQ(values, (std::vector<ViReal64>{1.5, -2.25, 3.0}));
      // The last point ends the acquisition.
      EXPECT_EQ(qxmrl_test::controlEntries(), (std::vector<std::string>{"op256 FIFO", "op3 AI"}));
      EXPECT_EQ(s.states(), (std::pair<ViInt32, ViInt32>{2, 3}));
    }
  }
}

// A capacitance fetch: the status word of the last point reports range and
// entry, while the range check's warning of any point of the read stands for
// the hardware status; the fetch answers with it.
TEST_F(SepDeviceSession, ACapacitanceFetchAnswersWithTheWarningOfItsRangeCheck) {
  constexpr uint32_t kClean = 0xFFFF0005u;      // range code 5, no status, no entry
  constexpr uint32_t kExplained = 0x00020305u;  // range code 5, status +3, entry 2
  constexpr ViStatus kUnderRange = nQXDMM220::kUnderRangeWarning;
  const float nan = std::nanf("");
  struct tCase {
    const char* name;
    std::vector<std::pair<bool, uint32_t>> points;  // finite reading?, status word
    ViStatus result;
    ViInt32 hardware;
    ViInt32 entry;
  };
  const tCase cases[] = {
      {"finite readings", {{true, kClean}, {true, kClean}}, VI_SUCCESS, 0, -1},
      {"the last reading explained", {{true, kClean}, {false, kExplained}}, kUnderRange, kUnderRange, 2},
      {"an earlier reading explained", {{false, kExplained}, {true, kClean}}, kUnderRange, kUnderRange, -1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    qxmrl_test::reset();
    tInitialized s({.model = qxtest::kModelV31C, .identity = 0x50, .simulated = false});
    ASSERT_TRUE(configure(s, 2)) << "FIFO transfer";
    const ViSession vi = s.vi();
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, nQXDMM220::kFunctionCapacitance), VI_SUCCESS);
    const double range5 = rangeWithCode(vi, QXDMM_ATTR_RANGE_CAPACITANCE, 5);
    ASSERT_FALSE(std::isnan(range5));
    ASSERT_EQ(qxdmm20_Initiate(vi), VI_SUCCESS);
    std::vector<uint32_t> words;
    for (const auto& [finite, statusWord] : c.points) {
      const float reading = finite ? static_cast<float>(0.5 * range5) : nan;
      for (float f : {reading, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}) words.push_back(qxtest::floatWord(f));
      words.push_back(statusWord);
    }
    qxmrl_test::scriptPrimitive(s.device(), kSepFIFO, 256, qxmrl_test::fifoReadReply(words));
    std::vector<ViReal64> values(2, 0.0);
    ViInt32 points = 0;
    EXPECT_EQ(qxdmm20_FetchMultiPoint(vi, 100, 2, values.data(), &points), c.result);
    EXPECT_EQ(points, 2);
    EXPECT_EQ(s.real64(QXDMM_ATTR_RANGE_VALUE_FROM_HW), range5);
    EXPECT_EQ(s.int32(QXDMM_ATTR_HWSTATUS_FROM_HW), c.hardware);
    EXPECT_EQ(s.int32(QXDMM_ATTR_ERROR_SLE), c.entry);
    for (size_t i = 0; i < c.points.size(); ++i) {
      if (c.points[i].first) {
        EXPECT_FLOAT_EQ(values[i], 0.5 * range5) << i;
      } else {
        EXPECT_TRUE(std::isinf(values[i]) && values[i] < 0.0) << i << ": " << values[i];
      }
    }
  }
}

// The same device in DMA transfer: the buffer stream's samples become
// values, and its outcomes become the fetch's result. The fetch asks the
// stream for exactly the words of the points it wants.
TEST_F(SepDeviceSession, BufferStreamWordsBecomeValuesAndStreamCodesTheResult) {
  constexpr uint32_t kRange10 = 0xFFFF0004u;
  const std::vector<uint32_t> threePoints = {qxtest::floatWord(1.5f), kRange10, qxtest::floatWord(-2.25f), kRange10,
                                             qxtest::floatWord(3.0f), kRange10};
  const std::vector<uint32_t> onePoint = {qxtest::floatWord(1.5f), kRange10};
  struct tCase {
    const char* name;
    qxmsrl_test::tStreamReply reply;
    ViStatus result;
    ViInt32 points;
  };
  const tCase cases[] = {
      {"every sample", {threePoints, 0}, VI_SUCCESS, 3},
      {"short read", {onePoint, 0}, nQXDMM220::kMaxTimeExceeded, 1},
      {"stream timed out", {onePoint, nQXMSRL100::kStreamTimeout}, nQXDMM220::kMaxTimeExceeded, 1},
      {"stream ended", {{}, nQXMSRL100::kStreamEnded}, nQXDMM220::kMaxTimeExceeded, 0},
      {"buffer overflowed", {onePoint, nQXMSRL100::kStreamBufferOverflow}, nQXDMM220::kStreamOverflow, 1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<tInitialized> session = runningOnBufferStream(3);
    ASSERT_NE(session, nullptr);
    const tInitialized& s = *session;
    const ViSession vi = s.vi();
    qxmrl_test::clearEvents();
    qxmsrl_test::scriptStreamRead(c.reply);
    std::vector<ViReal64> values(4, -7.0);
    ViInt32 points = -1;
    EXPECT_EQ(qxdmm20_FetchMultiPoint(vi, 100, 3, values.data(), &points), c.result);
    const std::vector<qxmsrl_test::tStreamRead> reads = qxmsrl_test::streamReads();
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].count, 6u);
    EXPECT_EQ(reads[0].timeout, 100u);
    EXPECT_EQ(reads[0].writerBytes, 24u);
    EXPECT_TRUE(sepFIFOInputs(s.device()).empty()) << "no FIFO read in DMA transfer";
    if (c.result == VI_SUCCESS) {
      EXPECT_EQ(points, 3);
      EXPECT_EQ(values, (std::vector<ViReal64>{1.5, -2.25, 3.0, -7.0}));
      EXPECT_EQ(s.real64(QXDMM_ATTR_RANGE_VALUE_FROM_HW), 10.0);
      EXPECT_EQ(s.states(), (std::pair<ViInt32, ViInt32>{2, 3})) << "the last point ends the acquisition";
    } else {
      EXPECT_EQ(points, c.points);
      for (ViInt32 i = 0; i < points; ++i) EXPECT_EQ(values[static_cast<size_t>(i)], 1.5) << i;
      EXPECT_EQ(values[3], -7.0) << "nothing past the request";
      EXPECT_EQ(s.states().first, 3) << "the acquisition is not complete";
    }
  }
}

// The commit reserves what the fetches of a finite acquisition read: no
// fetch allocates, neither in the first acquisition nor in the next one of the
// same configuration, on either road, for points and waveforms alike.
// A commit refused at every allocation in turn, inside one entry-point frame
// whose context holds the pipeline head already: the context names what the
// attributes name afterwards (no head once the old one is gone, never the
// deleted one), and the next read builds and reads again.
TEST_F(SessionEntryPoints, AFailedCommitLeavesTheContextAsTheAttributesAre) {
  qxtest::tTestClockScope clock(1000000000);
  tInitialized s;
  ASSERT_TRUE(s.open());
  const ViSession vi = s.vi();
  ViReal64 value = 0.0;
  ViInt32 points = 0;
  const auto read = [&] {
    const ViStatus initiated = qxdmm20_Initiate(vi);
    return initiated < 0 ? initiated : qxdmm20_FetchMultiPoint(vi, 1000, 1, &value, &points);
  };
  ASSERT_EQ(read(), VI_SUCCESS);
  // A changed sample count makes the next initiate commit again.
  const auto recommit = [&](uint64_t run) {
    return Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, static_cast<ViInt32>(run % 2 + 1));
  };
  ASSERT_EQ(recommit(0), VI_SUCCESS);
  const uint64_t before = qxtest::allocationCount();
  ASSERT_EQ(qxdmm20_Initiate(vi), VI_SUCCESS);
  const uint64_t allocations = qxtest::allocationCount() - before;
  ASSERT_GT(allocations, 0u);
  uint64_t failed = 0;
  uint64_t headless = 0;
  for (uint64_t nth = 1; nth <= allocations; ++nth) {
    SCOPED_TRACE(nth);
    ASSERT_EQ(recommit(nth), VI_SUCCESS);
    qxdmm::tSessionContext frame(vi);
    ASSERT_EQ(static_cast<ViAddr>(frame.pipelineHead()), s.head());
    ASSERT_EQ(frame.engine(), s.engine());
    qxtest::failAllocation(nth);
    const ViStatus initiated = qxdmm20_Initiate(vi);
    qxtest::disarmAllocationFailure();
    EXPECT_EQ(static_cast<ViAddr>(frame.pipelineHead()), s.head());
    EXPECT_EQ(frame.engine(), s.engine());
    if (initiated >= 0) continue;
    ++failed;
    if (s.head() == nullptr) ++headless;
  }
  EXPECT_GT(failed, 0u);
  EXPECT_GT(headless, 0u);
  ASSERT_EQ(recommit(0), VI_SUCCESS);
  EXPECT_EQ(read(), VI_SUCCESS);
  EXPECT_EQ(points, 1);
}

TEST_F(SepDeviceSession, FetchesAllocateNothing) {
  constexpr uint32_t kRange10 = 0xFFFF0004u;
  struct tCase {
    const char* name;
    bool simulated;
    ViInt32 transferMode;
    bool waveform;
  };
  const tCase cases[] = {
      {"FIFO", false, 0, false},
      {"buffer stream", false, 2, false},
      {"simulated", true, 0, false},
      {"FIFO, waveform of 4 points", false, 0, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    qxmrl_test::reset();
    qxmsrl_test::resetStreams();
    qxtest::tTestClockScope clock(1000000000);
    tInitialized s({.simulated = c.simulated});
    ASSERT_TRUE(configure(s, 4, c.transferMode));
    const ViSession vi = s.vi();
    if (c.waveform) {
      ASSERT_EQ(qxdmm20_ConfigureWaveformAcquisition(vi, 1003, 10.0, 1000.0, 4), VI_SUCCESS);
    }
    // Two fetches of two points each, or one of the waveform; the last ends
    // the acquisition.
    const auto script = [&](int points, bool last) {
      std::vector<uint32_t> words;
      for (int i = 0; i < points; ++i) {
        words.push_back(qxtest::floatWord(1.5f));
        if (!c.waveform || (last && i + 1 == points)) words.push_back(kRange10);
      }
      if (c.simulated) return;
      if (c.transferMode == 2) {
        qxmsrl_test::scriptStreamRead({words, 0});
      } else {
        qxmrl_test::scriptPrimitive(s.device(), kSepFIFO, 256, qxmrl_test::fifoReadReply(words));
      }
    };
    for (int acquisition = 0; acquisition < 2; ++acquisition) {
      SCOPED_TRACE(acquisition);
      ASSERT_EQ(qxdmm20_Initiate(vi), VI_SUCCESS);
      std::vector<ViReal64> values(4, 0.0);
      ViInt32 points = 0;
      // Counted around the fetches alone: the scripts allocate too.
      const auto fetch = [&](auto entryPoint, ViInt32 count, ViReal64* into) {
        const uint64_t allocations = qxpalu_test::counters().allocations;
        const ViStatus fetched = entryPoint(vi, 100, count, into, &points);
        EXPECT_EQ(qxpalu_test::counters().allocations, allocations);
        return fetched;
      };
      if (c.waveform) {
        script(4, true);
        EXPECT_EQ(fetch(qxdmm20_FetchWaveform, 4, values.data()), VI_SUCCESS);
        EXPECT_EQ(points, 4);
      } else {
        for (int half = 0; half < 2; ++half) {
          script(2, half == 1);
          EXPECT_EQ(fetch(qxdmm20_FetchMultiPoint, 2, values.data() + 2 * half), VI_SUCCESS);
          EXPECT_EQ(points, 2);
        }
      }
      EXPECT_EQ(s.states().first, 2) << "the acquisition ended";
      if (!c.simulated) {
        EXPECT_EQ(values, std::vector<ViReal64>(4, 1.5));
      }
    }
  }
}

// The buffer-stream reader at the source end of a pipeline, if it has one.
nQXDMM220::tMXStreamReader* sepBufferStreamSource(ViAddr head) {
  using namespace nQXDMM220;
  auto* owner = dynamic_cast<tUpstreamOwner<iStreamReader>*>(static_cast<iStreamReader*>(head));
  iStreamWordReader* reader = owner != nullptr ? owner->upstream() : nullptr;
  while (reader != nullptr) {
    if (auto* source = dynamic_cast<tMXStreamReader*>(reader)) return source;
    auto* next = dynamic_cast<tUpstreamOwner<iStreamWordReader>*>(reader);
    reader = next != nullptr ? next->upstream() : nullptr;
  }
  return nullptr;
}

// A commit of a running session whose configuration did not change since its
// last commit stops the acquisition and resets the buffers of the pipeline it
// has; the next Initiate only starts, and measures through that same
// pipeline. A changed configuration is committed through a pipeline built for
// it. The front end's commit while the device still acquires changes nothing.
TEST_F(SepDeviceSession, AVerifiedCommitWhileRunningKeepsThePipeline) {
  constexpr uint32_t kRange10 = 0xFFFF0004u;
  const auto points = [&](int n, float first) {
    std::vector<uint32_t> words;
    for (int i = 0; i < n; ++i) words.insert(words.end(), {qxtest::floatWord(first + static_cast<float>(i)), kRange10});
    return words;
  };
  struct tCase {
    const char* name;
    ViInt32 option;
    ViInt32 samplesAtCommit;  // 3: unchanged
    uint32_t acquisitionWord;  // the device's acquisition state; 0: in progress
    ViStatus result;
    std::vector<std::string> commitCodes;
    std::pair<ViInt32, ViInt32> statesAfterCommit;
  };
  const tCase cases[] = {
      {"driver's commit", 0, 3, 1, VI_SUCCESS, {"3"}, {2, 3}},
      {"front end's commit", 1, 3, 1, VI_SUCCESS, {"3"}, {2, 3}},
      {"changed sample count", 0, 4, 1, VI_SUCCESS, {"3", "4", "5", "0", "1"}, {2, 0}},
      {"front end's commit while acquiring", 1, 3, 0, static_cast<ViStatus>(0xBFFA4021), {}, {3, 2}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<tInitialized> session = runningOnBufferStream(3);
    ASSERT_NE(session, nullptr);
    const tInitialized& s = *session;
    const ViSession vi = s.vi();
    qxmsrl_test::scriptStreamRead({points(1, 1.5f), 0});
    std::vector<ViReal64> values(4, 0.0);
    ViInt32 fetched = 0;
    ASSERT_EQ(qxdmm20_FetchMultiPoint(vi, 100, 1, values.data(), &fetched), VI_SUCCESS);
    ASSERT_EQ(s.states(), (std::pair<ViInt32, ViInt32>{3, 2}));
    const ViAddr running = s.head();
    nQXDMM220::tMXStreamReader* source = sepBufferStreamSource(running);
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->bound());
    if (c.samplesAtCommit != 3) {
      ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, c.samplesAtCommit), VI_SUCCESS);
    }

    qxmrl_test::scriptPrimitive(s.device(), nQXSLD110::tScanListControllerPrimitiveSettings::kSupervisorClassName,
                                256, qxmrl_test::acquisitionStatusReply(c.acquisitionWord, 0));
    qxmsrl_test::setStreamAvailable(1);
    const uint64_t allocations = qxpalu_test::counters().allocations;
    nQXMDBG100::testing::tTraceCapture capture;
    EXPECT_EQ(qxdmm20_InternalControl(vi, 0, c.option), c.result);
    EXPECT_EQ(sepEngineCodes(capture), c.commitCodes);
    EXPECT_EQ(s.states(), c.statesAfterCommit);
    if (c.result != VI_SUCCESS) {
      EXPECT_EQ(s.head(), running);
      EXPECT_TRUE(source->bound()) << "no reset";
      continue;
    }
    if (c.samplesAtCommit == 3) {
      // Only the stop reached the engine: no abort, no new pipeline; the
      // reset reached its source, which binds its stream again on the next
      // read.
      EXPECT_EQ(s.head(), running);
      EXPECT_EQ(sepBufferStreamSource(running), source);
      EXPECT_FALSE(source->bound());
    } else {
      EXPECT_GT(qxpalu_test::counters().allocations, allocations) << "a pipeline was built";
    }
    const ViAddr committed = s.head();
    ASSERT_NE(committed, nullptr);

    // The acquisition goes on through the committed pipeline: every point
    // arrives and the last one stops it.
    capture.clear();
    ASSERT_EQ(qxdmm20_Initiate(vi), VI_SUCCESS);
    EXPECT_EQ(sepEngineCodes(capture), (std::vector<std::string>{"2"}));
    EXPECT_EQ(s.head(), committed);
    qxmsrl_test::resetStreams();
    qxmsrl_test::scriptStreamRead({points(c.samplesAtCommit, 10.0f), 0});
    EXPECT_EQ(qxdmm20_FetchMultiPoint(vi, 100, c.samplesAtCommit, values.data(), &fetched), VI_SUCCESS);
    EXPECT_EQ(fetched, c.samplesAtCommit);
    for (ViInt32 i = 0; i < fetched; ++i) EXPECT_EQ(values[static_cast<size_t>(i)], 10.0 + i) << i;
    EXPECT_EQ(s.int32(QXDMM_ATTR_SAMPLES_FETCHED_THIS_ACQ), c.samplesAtCommit);
    EXPECT_EQ(s.states(), (std::pair<ViInt32, ViInt32>{2, 3}));
  }
}

// Replies whose count word differs from the request: the fetch never takes
// more than the request or the count word allows, and the mismatch comes
// back as the read's error.
TEST_F(SepDeviceSession, FIFORepliesThatClaimAnotherCountDeliverNoMoreThanAskedOrArrived) {
  constexpr uint32_t kRange10 = 0xFFFF0004u;
  const std::vector<uint32_t> point1 = {qxtest::floatWord(1.5f), kRange10};
  const std::vector<uint32_t> threePoints = {qxtest::floatWord(1.5f), kRange10, qxtest::floatWord(2.5f), kRange10,
                                             qxtest::floatWord(3.5f), kRange10};
  struct tCase {
    const char* name;
    qxmrl_test::tReply reply;
    ViInt32 points;
  };
  const tCase cases[] = {
      {"short: one point of three", qxmrl_test::fifoReadReplyClaiming(2, point1), 1},
      {"over-long count word", qxmrl_test::fifoReadReplyClaiming(9, threePoints), 3},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    qxmrl_test::reset();
    tInitialized s({.simulated = false});
    ASSERT_TRUE(configure(s, 3));
    const ViSession vi = s.vi();
    ASSERT_EQ(qxdmm20_Initiate(vi), VI_SUCCESS);
    qxmrl_test::scriptPrimitive(s.device(), kSepFIFO, 256, c.reply);
    std::vector<ViReal64> values(4, -7.0);
    ViInt32 points = -1;
    EXPECT_EQ(qxdmm20_FetchMultiPoint(vi, 100, 3, values.data(), &points), nQXDMM220::kFifoCountMismatch);
    EXPECT_EQ(points, c.points);
    for (ViInt32 i = 0; i < c.points; ++i) EXPECT_EQ(values[static_cast<size_t>(i)], 1.5 + i);
    for (size_t i = static_cast<size_t>(c.points); i < values.size(); ++i) EXPECT_EQ(values[i], -7.0) << i;
  }
}

// A count word claiming more than the reply carries and more than was asked:
// the points the reply did not write come out as 0, not as the words of the
// fetch before, and the mismatch is the fetch's error.
TEST_F(SepDeviceSession, AnOverClaimingFIFOReplyYieldsNoEarlierWords) {
  constexpr uint32_t kRange10 = 0xFFFF0004u;
  tInitialized s({.simulated = false});
  ASSERT_TRUE(configure(s, 6));
  const ViSession vi = s.vi();
  ASSERT_EQ(qxdmm20_Initiate(vi), VI_SUCCESS);
  qxmrl_test::scriptPrimitive(s.device(), kSepFIFO, 256,
                              qxmrl_test::fifoReadReply({qxtest::floatWord(4.5f), kRange10, qxtest::floatWord(5.5f),
                                                         kRange10, qxtest::floatWord(6.5f), kRange10}));
  qxmrl_test::scriptPrimitive(s.device(), kSepFIFO, 256,
                              qxmrl_test::fifoReadReplyClaiming(9, {qxtest::floatWord(1.5f), kRange10}));
  std::vector<ViReal64> values(3, -7.0);
  ViInt32 points = -1;
  ASSERT_EQ(qxdmm20_FetchMultiPoint(vi, 100, 3, values.data(), &points), VI_SUCCESS);
  ASSERT_EQ(values, (std::vector<ViReal64>{4.5, 5.5, 6.5}));
  EXPECT_EQ(qxdmm20_FetchMultiPoint(vi, 100, 3, values.data(), &points), nQXDMM220::kFifoCountMismatch);
  EXPECT_EQ(points, 3);
  EXPECT_EQ(values, (std::vector<ViReal64>{1.5, 0.0, 0.0}));
}

// ---- cable compensation on a V31C run by the framework stand-in

// One LC point: value, quality, dissipation, R, X, voltages 1 and 3, status.
std::vector<uint32_t> sepLCPoints(int points, float r, float x, uint32_t status) {
  std::vector<uint32_t> words;
  for (int p = 0; p < points; ++p) {
    for (float f : {1e-9f, 1.0f, 2.0f, r, x, 3.0f, 4.0f}) words.push_back(qxtest::floatWord(f));
    words.push_back(status);
  }
  return words;
}

TEST_F(SepDeviceSession, CompensationTriesTheFunctionsAndRestoresTheConfigurationOnEveryExit) {
  const float nan = std::nanf("");
  const ViInt32 shortList[3] = {100062, 100063, 100064};
  constexpr ViAttr kSavedInt32s[] = {
      QXDMM_ATTR_LC_CALCULATION_MODEL, QXDMM_ATTR_TRIGGER_COUNT,     QXDMM_ATTR_SAMPLE_COUNT,
      QXDMM_ATTR_CABLE_COMP_TYPE,      QXDMM_ATTR_FUNCTION,          QXDMM_ATTR_LC_NUMBER_MEAS_TO_AVERAGE,
      QXDMM_ATTR_TRIGGER_SOURCE,       QXDMM_ATTR_SAMPLE_TRIGGER,
  };
  constexpr ViAttr kSavedReal64s[] = {QXDMM_ATTR_RANGE, QXDMM_ATTR_INPUT_RESISTANCE, QXDMM_ATTR_SETTLE_TIME};
  // Each try reads one settling point, then 20 averaged points; a later try's
  // settling read is averaged too (the averaging stays set).
  struct tTry {
    float r;
    float x;
  };
  struct tCase {
    const char* name;
    std::vector<tTry> tries;
    int32_t failure;  // a FIFO failure instead of the first reply (0: none)
    ViStatus result;
  };
  const tCase cases[] = {
      {"finite at the first try", {{2.0f, 3.0f}}, 0, VI_SUCCESS},
      {"finite at the second try", {{nan, nan}, {2.0f, 3.0f}}, 0, static_cast<ViStatus>(0x4005BFE3)},
      {"no function gives finite values", {{nan, 3.0f}, {2.0f, nan}, {nan, nan}}, 0, static_cast<ViStatus>(0xBFFA401D)},
      {"the device's read times out", {}, -50400, static_cast<ViStatus>(0xBFFA2003)},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    qxmrl_test::reset();
    tInitialized s({.model = qxtest::kModelV31C, .identity = 0x50, .simulated = false});
    ASSERT_TRUE(s.open());
    const ViSession vi = s.vi();
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, 1005), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_DATA_TRANSFER_MODE, 0, 0), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, 4), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_COUNT, 0, 2), VI_SUCCESS);
    ViInt32 rangeCode = 0;
    tStatus2 lookup;
    nQXDMM220::getViReal64AttrCmdValue(vi, "", QXDMM_ATTR_RANGE, &rangeCode, nullptr, lookup);
    ASSERT_EQ(lookup.code, 0);
    const uint32_t statusWord = 0xFFFF0000u | static_cast<uint32_t>(rangeCode);
    const auto snapshot = [&] {
      std::vector<uint64_t> values;
      for (ViAttr id : kSavedInt32s) values.push_back(static_cast<uint32_t>(s.int32(id)));
      for (ViAttr id : kSavedReal64s) values.push_back(sepBits(s.real64(id)));
      return values;
    };
    const std::vector<uint64_t> before = snapshot();

    if (c.failure != 0) qxmrl_test::scriptPrimitive(s.device(), kSepFIFO, 256, qxmrl_test::failureReply(c.failure));
    for (size_t t = 0; t < c.tries.size(); ++t) {
      qxmrl_test::scriptPrimitive(s.device(), kSepFIFO, 256,
                                  qxmrl_test::fifoReadReply(sepLCPoints(t == 0 ? 1 : 20, c.tries[t].r, c.tries[t].x,
                                                                        statusWord)));
      qxmrl_test::scriptPrimitive(s.device(), kSepFIFO, 256,
                                  qxmrl_test::fifoReadReply(sepLCPoints(20, c.tries[t].r, c.tries[t].x, statusWord)));
    }
    ViReal64 first = 0.0;
    ViReal64 second = 0.0;
    EXPECT_EQ(qxdmm20_DoCompMeasurement(vi, shortList, 0, &first, &second), c.result);
    EXPECT_EQ(snapshot(), before);
    // Every scripted reply was read: the tries ran as listed.
    EXPECT_EQ(sepFIFOInputs(s.device()).size(), 2 * std::max<size_t>(2 * c.tries.size(), c.failure != 0 ? 1 : 0));
    if (c.result == VI_SUCCESS) {
      EXPECT_EQ(first, 2.0);
      EXPECT_EQ(second, 3.0);
    }
    if (c.result == static_cast<ViStatus>(0x4005BFE3)) {
      EXPECT_EQ(first, 2.0);
      EXPECT_TRUE(std::isfinite(second));
    }
    if (c.result == static_cast<ViStatus>(0xBFFA401D)) {
      EXPECT_TRUE(std::isnan(first) || std::isnan(second)) << "the last, non-finite readings";
    }
  }
}

// ---- allocation failures


// Builds the pipeline of each chain shape with the k-th allocation refused:
// the allocator's code, no head stored, nothing left allocated.
TEST_F(SepDeviceSession, EveryChainShapeSurvivesRefusedAllocations) {
  struct tShape {
    const char* name;
    tSessionShape session;
    std::vector<std::pair<ViAttr, ViInt32>> settings;
  };
  const tShape shapes[] = {
      {.name = "simulated generator", .session = {}, .settings = {{QXDMM_ATTR_SAMPLE_COUNT, 5}}},
      {.name = "FIFO, DC volts",
       .session = {.simulated = false},
       .settings = {{QXDMM_ATTR_DATA_TRANSFER_MODE, 0}, {QXDMM_ATTR_SAMPLE_COUNT, 5}}},
      {.name = "buffer stream, DC volts",
       .session = {.simulated = false},
       .settings = {{QXDMM_ATTR_DATA_TRANSFER_MODE, 2}, {QXDMM_ATTR_SAMPLE_COUNT, 5}}},
      {.name = "FIFO, LC with 4 averages",
       .session = {.model = qxtest::kModelV31C, .identity = 0x50, .simulated = false},
       .settings = {{QXDMM_ATTR_DATA_TRANSFER_MODE, 0},
                    {QXDMM_ATTR_FUNCTION, 1005},
                    {QXDMM_ATTR_LC_NUMBER_MEAS_TO_AVERAGE, 4}}},
      {.name = "FIFO, waveform of 5 points",
       .session = {.simulated = false},
       .settings = {{QXDMM_ATTR_DATA_TRANSFER_MODE, 0}}},
  };
  for (const tShape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    qxmrl_test::reset();
    tInitialized s(shape.session);
    ASSERT_TRUE(s.open());
    const ViSession vi = s.vi();
    for (const auto& [id, value] : shape.settings) {
      ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", id, 0, value), VI_SUCCESS) << id;
    }
    if (std::strstr(shape.name, "waveform") != nullptr) {
      ASSERT_EQ(qxdmm20_ConfigureWaveformAcquisition(vi, 1003, 10.0, 1000.0, 5), VI_SUCCESS);
    }
    // A commit deploys what the pipeline reads from the engine.
    ASSERT_EQ(qxdmm20_InternalControl(vi, 0, 0), VI_SUCCESS);
    ASSERT_EQ(nQXDMM220::destroyStreamPipeline(vi), VI_SUCCESS);
    const qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
        [&](qxtest::tFailPoint& fail) {
          tStatus2 status;
          fail.arm();
          const ViStatus built = nQXDMM220::buildStreamPipeline(vi, s.engine(), status);
          fail.disarm();
          const int32_t code = built != 0 ? built : status.code;
          if (code != 0) {
            EXPECT_EQ(s.head(), nullptr) << fail.nth();
          } else {
            EXPECT_NE(s.head(), nullptr);
          }
          EXPECT_EQ(nQXDMM220::destroyStreamPipeline(vi), VI_SUCCESS);
          return code;
        },
        {nQXDMM220::kStatus2MemoryFull, kSepPlatformMemoryFull});
    EXPECT_GT(result.failedRuns, 0u);
  }
}

}  // namespace sessionep
