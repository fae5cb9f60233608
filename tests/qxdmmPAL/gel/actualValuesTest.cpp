// Actual values: the measurement and scan-acquisition information the
// engine fills from the session's attributes for the scan-list generator.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "engineFixture.h"
#include "qxdmmcaps/lookups.h"
#include "qxslgen/attributeIds.h"
#include "qxslgen/iMeasurementInfo.h"
#include "qxslgen/iScanAcqInfo.h"
#include "qxslgen/iScanListGenFactory.h"
#include "testSeam.h"

namespace geltest {
namespace {

using namespace nQXSLGEN300;
using namespace qxdmm;
using tI32 = std::array<int32_t, 22>;
using tF64 = std::array<double, 10>;

// A measurement info filled by the engine: every field and the status code.
struct tFilled {
  int32_t code;
  tI32 i32;
  tF64 f64;
};

class ActualValues : public EngineTest {
 protected:
  tFilled fill(double interleaveTimeBefore = 0.0) {
    tStatus2 status;
    iScanListGenFactory* factory = engine->getScanListGenFactory(status);
    iMeasurementInfo* info = factory->createMeasurementInfo(status);
    info->setF64(kMIInterleaveTime, interleaveTimeBefore, status);
    engine->fillMeasurementInfo(info, "", status);
    tFilled filled{status.code, {}, {}};
    tStatus2 read;
    for (int32_t id = kMIMode; id < kMII32InvalidAttr; ++id) filled.i32[id - kMIMode] = info->getI32(id, read);
    for (int32_t id = kMISwitchTime; id < kMIF64InvalidAttribute; ++id) {
      filled.f64[id - kMISwitchTime] = info->getF64(id, read);
    }
    factory->destroyMeasurementInfo(info, read);
    return filled;
  }
};

struct tFieldRow {
  const char* name;
  uint32_t product;
  std::function<void(qxtest::tEngineSession&)> configure;
  int32_t code;
  tI32 i32;
  tF64 f64;
};

// Fields in id order:
//   mode range inputZ autoZero ohmsOffset VMC SA sync ADCCal repeat returnAZ
//   decimationType decimationRate interleaveCount hostAverages window width
//   powerVoltageRange calcMode hostMode ADCSamples ratio
//   switch switchFromSwitch settle settleFromSwitch measure ACMin ACMax
//   resolution powerline interleaveTime
TEST_F(ActualValues, EachFieldOfTheModelsMeasurements) {
  auto set = [](ViAttr id, auto value) {
    return [id, value](qxtest::tEngineSession& s) { s.set(id, value); };
  };
  auto both = [](auto a, auto b) {
    return [a, b](qxtest::tEngineSession& s) {
      a(s);
      b(s);
    };
  };
  const tF64 dcv = {-1, 0, -1, 0, -1, 20, 300000, 5.5, 60, 0};
  const tFieldRow rows[] = {
      {"PXI-V31A DC volts 10 V",
       qxtest::kPXIV31A,
       set(QXDMM_ATTR_RANGE, 10.0),
       0,
       {0, 4, 2, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0},
       dcv},
      {"PXI-V31B DC volts 10 V",
       qxtest::kPXIV31B,
       set(QXDMM_ATTR_RANGE, 10.0),
       0,
       {0, 8, 2, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0},
       dcv},
      {"PXI-V31C DC volts 10 V",
       qxtest::kPXIV31C,
       set(QXDMM_ATTR_RANGE, 10.0),
       0,
       {0, 4, 2, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0},
       dcv},
      {"thermocouple",
       qxtest::kPXIV31A,
       set(QXDMM_ATTR_FUNCTION, kFunctionTemperature),
       0,
       {0, 2, 2, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0},
       dcv},
      {"4-wire RTD",
       qxtest::kPXIV31A,
       both(set(QXDMM_ATTR_FUNCTION, kFunctionTemperature), set(QXDMM_ATTR_TEMP_TRANSDUCER_TYPE, 4)),
       0,
       {5, 5, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0},
       dcv},
      {"unknown transducer",
       qxtest::kPXIV31A,
       both(set(QXDMM_ATTR_FUNCTION, kFunctionTemperature), set(QXDMM_ATTR_TEMP_TRANSDUCER_TYPE, 5)),
       nQXDMM220::kInternalDriverError,
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {}},
      {"auto range measures at 5.5 digits",
       qxtest::kPXIV31A,
       set(QXDMM_ATTR_RESOLUTION_DIGITS, 6.5),
       0,
       {0, 12, 2, 3, 0, 1, 0, 0, 1, 1, 0, 1, 0, 1, 1, 2, 1, 0, 0, 0, 0, 0},
       dcv},
      {"frequency",
       qxtest::kPXIV31A,
       both(set(QXDMM_ATTR_FUNCTION, kFunctionFrequency), set(QXDMM_ATTR_RANGE, 100.0)),
       0,
       {10, 12, 3, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 1, 2, 1, 0, 0, 0, 0, 0},
       {-1, 0, -1, 0, -1, 100, 300000, 5.5, 60, 0}},
      {"period",
       qxtest::kPXIV31A,
       both(set(QXDMM_ATTR_FUNCTION, kFunctionPeriod), set(QXDMM_ATTR_RANGE, 0.01)),
       0,
       {11, 12, 3, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0},
       {-1, 0, -1, 0, -1, 100, 300000, 5.5, 60, 0}},
      // 28.8 MHz / 1.8 MS/s is 16 ticks, one unit of 16: 500 points take
      // 500 x 16 / 28.8e6 s; at 450 kS/s four units.
      {"waveform at the highest rate",
       qxtest::kPXIV31A,
       both(
           both(set(QXDMM_ATTR_OPERATION_MODE, kOperationWaveform), set(QXDMM_ATTR_FUNCTION, kFunctionWaveformVoltage)),
           set(QXDMM_ATTR_RANGE, 10.0)),
       0,
       {37, 4, 3, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0},
       {-1, 0, -1, 0, 500 * 16 / 28.8e6, 20, 300000, 5.5, 60, 0}},
      {"waveform at 450 kS/s",
       qxtest::kPXIV31A,
       both(
           both(set(QXDMM_ATTR_OPERATION_MODE, kOperationWaveform), set(QXDMM_ATTR_FUNCTION, kFunctionWaveformVoltage)),
           both(set(QXDMM_ATTR_RANGE, 10.0), set(QXDMM_ATTR_WAVEFORM_RATE, 450000.0))),
       0,
       {37, 4, 3, 0, 0, 1, 0, 0, 0, 1, 0, 2, 4, 1, 1, 0, 1, 0, 0, 0, 0, 0},
       {-1, 0, -1, 0, 500 * 64 / 28.8e6, 20, 300000, 5.5, 60, 0}},
      // 16 points are the least 256 clock ticks give at 1.8 MS/s.
      {"too few waveform points",
       qxtest::kPXIV31A,
       both(
           both(set(QXDMM_ATTR_OPERATION_MODE, kOperationWaveform), set(QXDMM_ATTR_FUNCTION, kFunctionWaveformVoltage)),
           both(set(QXDMM_ATTR_RANGE, 10.0), set(QXDMM_ATTR_WAVEFORM_POINTS, 15))),
       nQXDMM220::kWaveformPointsInvalid,
       {37, 4, 3, 0, 0, 0, 0, 0, 0, 0, 0, -2, -2, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {-1, 0, -1, 0, -2, 0, 0, 0, 0, 0}},
      {"capacitance on the V31C",
       qxtest::kPXIV31C,
       both(set(QXDMM_ATTR_FUNCTION, kFunctionCapacitance), set(QXDMM_ATTR_RANGE, 1e-6)),
       0,
       {44, 6, 0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 512, 1, 1, 0, 1, 0, 0, 0, 0, 0},
       {-1, 0, -1, 0, 512 / (28.8e6 / 16) * 110, 20, 300000, 5.5, 60, 0}},
  };
  for (const tFieldRow& row : rows) {
    SCOPED_TRACE(row.name);
    create(row.product);
    row.configure(*session);
    const tFilled filled = fill();
    EXPECT_EQ(filled.code, row.code);
    EXPECT_EQ(filled.i32, row.i32);
    for (size_t i = 0; i < row.f64.size(); ++i) EXPECT_DOUBLE_EQ(filled.f64[i], row.f64[i]) << "F64 id " << i + 23;
    EXPECT_EQ(session->getBoolean(QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY), row.code != 0);
  }
}

TEST_F(ActualValues, CodesTheRecordComputesReachItWithTheRightArguments) {
  create(qxtest::kPXIV31C);
  const nQXDMMCAPS000::tDMMCaps& caps = *nQXDMMCAPS000::findDMMCaps(qxtest::kPXIV31C);
  session->set(QXDMM_ATTR_RANGE, 10.0);
  session->set(QXDMM_ATTR_AUTO_ZERO, 1);
  session->set(QXDMM_ATTR_ADC_CALIBRATION, 1);
  session->set(QXDMM_ATTR_RESOLUTION_DIGITS, 6.5);
  session->set(QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, 0.02);
  session->set(QXDMM_ATTR_APERTURE_TIME, 0.02);
  const tFilled filled = fill();
  ASSERT_EQ(filled.code, 0);
  EXPECT_EQ(filled.i32[kMIAutoZero - 1], caps.getAutoZero(0, 4, 3, 0, 0, 6.5, 0.02));
  EXPECT_EQ(filled.i32[kMIADCCal - 1], caps.getADCCalibration(0, 1, 6.5, 0.02));
  EXPECT_EQ(filled.i32[kMIDataTransferWidth - 1], caps.getDigitsCode(0, 0.02, 6.5));
  EXPECT_EQ(session->getInt32(QXDMM_ATTR_DATA_PROCESSING_TYPE), filled.i32[kMIDataTransferWidth - 1]);
  // Capacitance takes the record's calculation model and aperture.
  session->set(QXDMM_ATTR_FUNCTION, kFunctionCapacitance);
  session->set(QXDMM_ATTR_RANGE, 1e-6);
  const tFilled lc = fill();
  EXPECT_EQ(lc.i32[kMICalcMode - 1], caps.getDefaultLCModel(44, 6, 0));
  EXPECT_EQ(static_cast<uint32_t>(lc.i32[kMIDecimationRate - 1]), static_cast<uint32_t>(caps.getRowWordF(44, 6, 0)));
  session->set(QXDMM_ATTR_LC_CALCULATION_MODEL, 1);
  EXPECT_EQ(fill().i32[kMICalcMode - 1], 1);
}

TEST_F(ActualValues, WaveformRatesThatGiveNoTicksAreRefused) {
  create(qxtest::kPXIV31A);
  session->set(QXDMM_ATTR_OPERATION_MODE, kOperationWaveform);
  session->set(QXDMM_ATTR_FUNCTION, kFunctionWaveformVoltage);
  session->set(QXDMM_ATTR_WAVEFORM_POINTS, 16);
  // Not a rate, no whole unit of 16 ticks, or more ticks than 32 bits hold
  // (at 0.1 S/s 16 points take 16 x 2.88e8 ticks).
  for (double rate : {0.0, -5.0, std::nan(""), static_cast<double>(INFINITY), 2.0e7, 0.1, 1.0e-3, 1.0e-9}) {
    session->set(QXDMM_ATTR_WAVEFORM_RATE, rate);
    EXPECT_EQ(fill().code, nQXDMM220::kWaveformPointsInvalid) << rate;
  }
  session->set(QXDMM_ATTR_WAVEFORM_RATE, 1800.0);
  EXPECT_EQ(fill().code, 0) << "16 ticks x 1000 for each of 16 points fit";
}

TEST_F(ActualValues, AveragingIsRefusedWhereTheModeOrTheAutoZeroForbidsIt) {
  struct tCase {
    const char* name;
    ViInt32 function;
    ViReal64 range;
    ViInt32 averages;
    ViInt32 autoZero;
    ViReal64 digits;
    int32_t code;
  };
  const tCase cases[] = {
      {"AC volts", 2, 5.0, 4, -1, 5.5, nQXDMM220::kAveragingNotAllowed},
      {"explicit averages without auto zero", 1, 10.0, 4, -1, 5.5, nQXDMM220::kAveragingNeedsAutoZero},
      {"automatic averages without auto zero", 1, 10.0, -1, 0, 7.5, nQXDMM220::kAutomaticAveragingNeedsAutoZero},
      {"averages with auto zero", 1, 10.0, 4, 1, 5.5, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    create(qxtest::kPXIV31A);
    session->set(QXDMM_ATTR_FUNCTION, c.function);
    session->set(QXDMM_ATTR_RANGE, c.range);
    session->set(QXDMM_ATTR_NUMBER_OF_AVERAGES, c.averages);
    session->set(QXDMM_ATTR_AUTO_ZERO, c.autoZero);
    session->set(QXDMM_ATTR_RESOLUTION_DIGITS, c.digits);
    const tFilled filled = fill();
    EXPECT_EQ(filled.code, c.code);
    EXPECT_EQ(filled.i32[kMIInterleaveCount - 1], c.code == 0 ? 4 : -2);
  }
  // One measurement keeps the interleave time the information held.
  create(qxtest::kPXIV31A);
  session->set(QXDMM_ATTR_RANGE, 10.0);
  EXPECT_DOUBLE_EQ(fill(0.25).f64[kMIInterleaveTime - kMISwitchTime], 0.25);
}

TEST_F(ActualValues, TheWindowFollowsTheNoiseRejectionTheApertureAndTheDigits) {
  const nQXDMMCAPS000::tDMMCaps& caps = *nQXDMMCAPS000::findDMMCaps(qxtest::kPXIV31A);
  struct tCase {
    ViInt32 function;
    ViInt32 rejection;
    ViReal64 aperture;
    ViReal64 digits;
    int32_t window;
  };
  const tCase cases[] = {
      {1, -1, -1, 5.5, caps.constantsC[1]},   {1, -1, -1, 6.5, caps.constantsC[0]},
      {1, -1, 0.1, 5.5, caps.constantsC[2]},  {1, 2, -1, 5.5, 2},
      {1, 0, 0.1, 5.5, 0},                    {2, 2, -1, 5.5, caps.constantsC[0]},
      {104, -1, -1, 5.5, caps.constantsC[0]}, {105, -1, -1, 5.5, caps.constantsC[2]},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.function << " " << c.rejection << " " << c.aperture << " " << c.digits);
    create(qxtest::kPXIV31A);
    session->set(QXDMM_ATTR_FUNCTION, c.function);
    session->set(QXDMM_ATTR_DC_NOISE_REJECTION, c.rejection);
    session->set(QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, c.aperture);
    session->set(QXDMM_ATTR_RESOLUTION_DIGITS, c.digits);
    const tFilled filled = fill();
    EXPECT_EQ(filled.code, 0);
    EXPECT_EQ(filled.i32[kMIWindowType - 1], c.window);
  }
}

// The refusal names the range, its value, the limit of the transducer's
// table (the V31A's DC volts ranges end at 300 V) and the transducer.
TEST_F(ActualValues, ATemperatureOutsideItsTableIsAnInvalidValueThatNamesItsLimit) {
  const struct {
    double temperature;
    const char* named;
  } rows[] = {
      {1000.0,
       "Attribute Name: QXDMM_ATTR_RANGE\nInvalid Value: 1000\nMaximum Value: 300\n"
       "Conflicting Property: QXDMM_ATTR_TEMP_TRANSDUCER_TYPE = 1"},
      {-1.0,
       "Attribute Name: QXDMM_ATTR_RANGE\nInvalid Value: -1\nMinimum Value: 0\n"
       "Conflicting Property: QXDMM_ATTR_TEMP_TRANSDUCER_TYPE = 1"},
  };
  for (const auto& [temperature, named] : rows) {
    SCOPED_TRACE(temperature);
    create(qxtest::kPXIV31A);
    session->set(QXDMM_ATTR_FUNCTION, kFunctionTemperature);
    session->set(QXDMM_ATTR_RANGE_TEMPERATURE, temperature);
    tStatus2 status;
    iScanListGenFactory* factory = engine->getScanListGenFactory(status);
    iMeasurementInfo* info = factory->createMeasurementInfo(status);
    engine->fillMeasurementInfo(info, "", status);
    EXPECT_EQ(status.code, nQXDMM220::kInvalidValue);
    EXPECT_STREQ(status.getFile(), "./source/streams/tAttributeActualTemperatureValues");
    tStatus2 read;
    EXPECT_EQ(info->getI32(kMIRange, read), -2);
    factory->destroyMeasurementInfo(info, read);
    ViStatus primary = 0;
    ViStatus secondary = 0;
    char elaboration[256] = {};
    ASSERT_EQ(Ivi_GetErrorInfo(session->vi(), &primary, &secondary, elaboration), VI_SUCCESS);
    EXPECT_EQ(primary, nQXDMM220::kInvalidValue);
    EXPECT_STREQ(elaboration, named);
  }
}

// Records the order in which fillMeasurementInfo calls the field slots.
class tSlotRecordingEngine : public tInspectableEngine {
 public:
  using tInspectableEngine::tInspectableEngine;
  std::vector<std::string> calls;
#define QX_RECORD(name)                                                                   \
  void name(tMeasurementInfo* info, ViConstString channel, tStatus2& status) override { \
    calls.push_back(#name);                                                             \
    tInspectableEngine::name(info, channel, status);                                    \
  }
  QX_RECORD(actualMode)
  QX_RECORD(actualRange)
  QX_RECORD(actualInputZ)
  QX_RECORD(actualAutoZero)
  QX_RECORD(actualOhmsOffset)
  QX_RECORD(actualSwitchTime)
  QX_RECORD(actualSettleTime)
  QX_RECORD(actualMeasureTime)
  QX_RECORD(actualSA)
  QX_RECORD(actualADCCal)
  QX_RECORD(actualResolution)
  QX_RECORD(actualPowerlineFreq)
  QX_RECORD(actualAveraging)
  QX_RECORD(actualNumHostAverages)
  QX_RECORD(actualWindowType)
  QX_RECORD(actualDataTransferWidth)
  QX_RECORD(actualPowerVoltageRange)
  QX_RECORD(actualHostMode)
  QX_RECORD(actualACMaxFreq)
  QX_RECORD(actualACMinFreq)
#undef QX_RECORD
};

TEST_F(ActualValues, FieldsAreFilledInTheirOrderThroughTheirSlots) {
  session = std::make_unique<qxtest::tEngineSession>(qxtest::kPXIV31A, true);
  tStatus2 status;
  auto* recording = new tSlotRecordingEngine(session->vi(), status);
  engine.reset(recording);
  engine->createDevice(status);
  ASSERT_EQ(status.code, 0);
  recording->calls.clear();
  fill();
  EXPECT_EQ(recording->calls,
            (std::vector<std::string>{"actualMode", "actualRange", "actualInputZ", "actualAutoZero",
                                      "actualOhmsOffset", "actualSwitchTime", "actualSettleTime", "actualMeasureTime",
                                      "actualSA", "actualADCCal", "actualResolution", "actualHostMode",
                                      "actualPowerlineFreq", "actualAveraging", "actualNumHostAverages",
                                      "actualWindowType", "actualACMaxFreq", "actualACMinFreq",
                                      "actualDataTransferWidth", "actualPowerVoltageRange"}));
}

// The acquisition: counts, the first-sample and scanning flags, and the
// timing cut to what the sequencer can wait.
class ScanAcqInfo : public EngineTest {
 protected:
  struct tFilledAcq {
    int32_t code;
    int32_t samples;
    int32_t triggers;
    int32_t firstSampleSA;
    int32_t scanning;
    double delay;
    double firstSampleDelay;
  };
  tFilledAcq fillAcq() {
    tStatus2 status;
    engine->fillScanAcqInfo(status);
    tStatus2 read;
    iScanAcqInfo* acq = engine->getScanAcqInfoPtr(read);
    return {status.code,
            acq->getI32(kSAISampleCount, read),
            acq->getI32(kSAITriggerCount, read),
            acq->getI32(kSAIFirstSampleSA, read),
            acq->getI32(kSAIScanning, read),
            acq->getF64(kSAIDelay, read),
            acq->getF64(kSAIFirstSampleDelay, read)};
  }
};

TEST_F(ScanAcqInfo, TheSettleTimeAndTheDelayMustFitTheSequencersWait) {
  struct tCase {
    const char* name;
    ViReal64 settleUsed;
    ViReal64 automaticSettle;
    ViReal64 delay;
    ViInt32 sampleType;
    ViInt32 delayMode;
    ViReal64 interval;
    int32_t code;
    double firstSampleDelay;
    double sampleDelay;
  };
  const tCase cases[] = {
      {"explicit settle too long", 100, 0, 60, -1, 0, -1, nQXDMM220::kTimingAboveLimit, 0, 0},
      {"explicit settle that fits", 100, 0, 40, -1, 0, -1, 0, 40, -1},
      {"automatic settle cuts the delay", -1, 100, 60, -1, 0, -1, 0, 149.130808 - 100, -1},
      {"automatic settle alone too long", -1, 200, 0, -1, 0, -1, nQXDMM220::kTimingAboveLimit, 0, 0},
      {"interval trigger uses the interval", -1, 1, 0.5, 10, 0, 0.25, 0, 0.5, 0.25},
      {"a delay mode uses the interval", -1, 1, 0.5, -1, 1, 0.25, 0, 0.5, 0.25},
      {"automatic settle cuts the interval", -1, 100, 1, 10, 0, 70, 0, 1, 149.130808 - 100},
      {"explicit settle with too long an interval", 100, 0, 1, 10, 0, 70, nQXDMM220::kTimingAboveLimit, 0, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    create(qxtest::kPXIV31A);
    resetSeam();
    scriptTimeRead(0, c.automaticSettle);
    session->set(QXDMM_ATTR_SETTLE_TIME_USED, c.settleUsed);
    session->set(QXDMM_ATTR_TRIGGER_DELAY, c.delay);
    session->set(QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, c.sampleType);
    session->set(QXDMM_ATTR_SAMPLE_DELAY_MODE, c.delayMode);
    session->set(QXDMM_ATTR_SAMPLE_INTERVAL, c.interval);
    const tFilledAcq acq = fillAcq();
    EXPECT_EQ(acq.code, c.code);
    if (c.code == 0) {
      EXPECT_DOUBLE_EQ(acq.firstSampleDelay, c.firstSampleDelay);
      EXPECT_DOUBLE_EQ(acq.delay, c.sampleDelay);
    }
    const auto reads = timeReads();
    if (c.settleUsed == -1) {
      ASSERT_EQ(reads.size(), 1u);
      EXPECT_EQ(reads[0].attribute, QXDMM_ATTR_SETTLE_TIME);
      EXPECT_EQ(reads[0].channel, "");
    } else {
      EXPECT_TRUE(reads.empty());
    }
  }
}

TEST_F(ScanAcqInfo, AFailingTimeReadIsTheFillsFailure) {
  create(qxtest::kPXIV31A);
  scriptTimeRead(static_cast<ViStatus>(0xBFFA001A), 0);
  EXPECT_EQ(fillAcq().code, static_cast<int32_t>(0xBFFA001A));
}

TEST_F(ScanAcqInfo, CountsAndFlags) {
  struct tCase {
    const char* name;
    ViInt32 operationMode;
    ViInt32 triggerType;
    ViInt32 sampleType;
    const char* destination;
    int32_t samples;
    int32_t triggers;
    int32_t firstSampleSA;
    int32_t scanning;
  };
  const tCase cases[] = {
      {"immediate", kOperationMultimeter, kTriggerTypeImmediate, kTriggerTypeImmediate, "", 5, 3, 0, 0},
      {"software trigger", kOperationMultimeter, kTriggerTypeSoftware, kTriggerTypeImmediate, "", 5, 3, 1, 1},
      {"sample trigger", kOperationMultimeter, kTriggerTypeImmediate, kTriggerTypeTerminal, "", 5, 3, 0, 1},
      {"interval sampling", kOperationMultimeter, kTriggerTypeImmediate, kTriggerTypeInterval, "", 5, 3, 0, 0},
      {"measurement complete routed", kOperationMultimeter, kTriggerTypeImmediate, kTriggerTypeImmediate, "PFI2", 5, 3,
       0, 1},
      {"waveforms count once", kOperationWaveform, kTriggerTypeImmediate, kTriggerTypeImmediate, "", 1, 1, 0, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    create(qxtest::kPXIV31A);
    scriptTimeRead(0, 0.001);
    session->set(QXDMM_ATTR_SAMPLE_COUNT, 5);
    session->set(QXDMM_ATTR_TRIGGER_COUNT, 3);
    session->set(QXDMM_ATTR_OPERATION_MODE, c.operationMode);
    session->set(QXDMM_ATTR_TRIGGER_TYPE, c.triggerType);
    session->set(QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, c.sampleType);
    session->set(QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST, c.destination);
    const tFilledAcq acq = fillAcq();
    EXPECT_EQ(acq.code, 0);
    EXPECT_EQ(acq.samples, c.samples);
    EXPECT_EQ(acq.triggers, c.triggers);
    EXPECT_EQ(acq.firstSampleSA, c.firstSampleSA);
    EXPECT_EQ(acq.scanning, c.scanning);
    EXPECT_FALSE(session->getBoolean(QXDMM_ATTR_DEVICE_CONFIG_DIRTY));
  }
}

}  // namespace
}  // namespace geltest
