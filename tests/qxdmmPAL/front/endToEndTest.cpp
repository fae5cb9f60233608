// Simulated measurements through the plug-in's exports and the real family
// libraries: the generator's values of both families, pipeline reuse,
// multi-trigger totals and the device temperature of both, and the V22A
// road's reset, status and stubs.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "driverCommon/qxdmmValues.h"
#include "realFamily.h"
#include "sessionSnapshot.h"

namespace fronttest {
namespace {

using nQXDMM220::kAcquisitionRunning;
using nQXDMM220::kFinishedWithBacklog;
using nQXDMM220::kFunctionCapacitance;
using nQXDMM220::kFunctionDCVolts;
using nQXDMM220::kFunctionFourWireResistance;
using nQXDMM220::kNoAcquisition;

constexpr ViStatus kCompensationDataNotSupported = static_cast<ViStatus>(0xBFFA4327);

// The simulated DC-volt values of range 10.0 at 5.5 digits, to the bit:
// 0.5 * range + k * range / 10^digits, k = 0..9.
bool isSimulatedValue(ViReal64 value) {
  const double step = 10.0 / std::pow(10.0, 5.5);
  for (int k = 0; k < 10; ++k) {
    if (value == 5.0 + k * step) return true;
  }
  return false;
}

void expectSimulatedValues(const ViReal64* values, ViInt32 count) {
  for (ViInt32 i = 0; i < count; ++i) EXPECT_TRUE(isSimulatedValue(values[i])) << i << ": " << values[i];
}

TEST_F(RealFamily, ASimulatedDcVoltReadGivesTheGeneratorsValues) {
  for (const tFamily& family : kFamilies) {
    SCOPED_TRACE(family.setup);
    ViSession vi = open(family);
    ASSERT_NE(vi, 0u);
    EXPECT_EQ(qxdmmPAL_ConfigureMeasurement(vi, 1, 10.0, 5.5), VI_SUCCESS);
    ViReal64 reading = 0;
    EXPECT_EQ(qxdmmPAL_Read(vi, -1, &reading), VI_SUCCESS);
    EXPECT_TRUE(isSimulatedValue(reading)) << reading;
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, nullptr, QXDMM_ATTR_SAMPLE_COUNT, 1, 5), VI_SUCCESS);
    ViReal64 values[5];
    ViInt32 points = 0;
    EXPECT_EQ(qxdmmPAL_ReadMultiPoint(vi, -1, 5, values, &points), VI_SUCCESS);
    EXPECT_EQ(points, 5);
    expectSimulatedValues(values, points);
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

// An Initiate that finds the configuration unchanged keeps the pipeline:
// the same head is restarted and delivers fresh points.
TEST_F(RealFamily, AnUnchangedSecondInitiateKeepsThePipeline) {
  for (const tFamily& family : kFamilies) {
    SCOPED_TRACE(family.setup);
    ViSession vi = open(family);
    ASSERT_NE(vi, 0u);
    ASSERT_EQ(qxdmmPAL_ConfigureMeasurement(vi, 1, 10.0, 5.5), VI_SUCCESS);
    ASSERT_EQ(qxdmmPAL_ConfigureMultiPointAcquisition(vi, 1, 5), VI_SUCCESS);
    ViReal64 values[5];
    ViInt32 points = 0;
    ASSERT_EQ(qxdmmPAL_Initiate(vi), VI_SUCCESS);
    EXPECT_EQ(qxdmmPAL_FetchMultiPoint(vi, -1, 5, values, &points), VI_SUCCESS);
    const ViAddr first = head(vi);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(qxdmmPAL_Initiate(vi), VI_SUCCESS);
    EXPECT_EQ(head(vi), first);
    points = 0;
    EXPECT_EQ(qxdmmPAL_FetchMultiPoint(vi, -1, 5, values, &points), VI_SUCCESS);
    EXPECT_EQ(points, 5);
    expectSimulatedValues(values, points);
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

// A simulated acquisition delivers trigger count x sample count points, not
// the sample count alone (which ended the fetch short after its whole budget).
TEST_F(RealFamily, TwoTriggersOfFiveSamplesFetchTenValues) {
  for (const tFamily& family : kFamilies) {
    SCOPED_TRACE(family.setup);
    ViSession vi = open(family);
    ASSERT_NE(vi, 0u);
    ASSERT_EQ(qxdmmPAL_ConfigureMeasurement(vi, 1, 10.0, 5.5), VI_SUCCESS);
    ASSERT_EQ(qxdmmPAL_ConfigureMultiPointAcquisition(vi, 2, 5), VI_SUCCESS);
    ViReal64 values[10];
    ViInt32 points = 0;
    EXPECT_EQ(qxdmmPAL_ReadMultiPoint(vi, -1, 10, values, &points), VI_SUCCESS);
    EXPECT_EQ(points, 10);
    expectSimulatedValues(values, points);
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

// An array larger than the acquisition's points waits the whole budget (on
// the test clock) and gives the maximum-time error with the points there
// were, at the start of the array, read and fetch alike.
TEST_F(RealFamily, AnArrayLargerThanTheAcquisitionGetsItsPointsAndTheMaximumTimeError) {
  using tMultiPoint = ViStatus (*)(ViSession, ViInt32, ViInt32, ViReal64*, ViInt32*);
  const struct {
    const char* what;
    tMultiPoint call;
    bool initiate;
  } calls[] = {
      {.what = "read", .call = qxdmmPAL_ReadMultiPoint, .initiate = false},
      {.what = "fetch", .call = qxdmmPAL_FetchMultiPoint, .initiate = true},
  };
  for (const tFamily& family : kFamilies) {
    for (const auto& c : calls) {
      SCOPED_TRACE(std::string(family.setup) + " " + c.what);
      ViSession vi = open(family);
      ASSERT_NE(vi, 0u);
      ASSERT_EQ(qxdmmPAL_ConfigureMeasurement(vi, 1, 10.0, 5.5), VI_SUCCESS);
      ASSERT_EQ(qxdmmPAL_ConfigureMultiPointAcquisition(vi, 1, 5), VI_SUCCESS);
      if (c.initiate) {
        ASSERT_EQ(qxdmmPAL_Initiate(vi), VI_SUCCESS);
      }
      ViReal64 values[8] = {};
      ViInt32 points = 0;
      EXPECT_EQ(c.call(vi, 200, 8, values, &points), kMaxTimeExceeded);
      EXPECT_EQ(points, 5);
      expectSimulatedValues(values, 5);
      EXPECT_EQ(takeError(vi).primary, kMaxTimeExceeded);
      EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
    }
  }
}

// A fresh simulated device's calibration records hold no date: each model's
// session answers zeros for both calibration types.
TEST_F(RealFamily, ACalibrationRecordWithoutADateAnswersZeros) {
  const tFamily families[] = {kFamilies[0], {kV31cSetup, QX_V31X_LIBRARY_PATH}, kFamilies[1]};
  for (const tFamily& family : families) {
    ViSession vi = open(family);
    ASSERT_NE(vi, 0u);
    for (ViInt32 type : {0, 1}) {
      SCOPED_TRACE(std::string(family.setup) + ", type " + std::to_string(type));
      ViInt32 fields[5] = {-7, -7, -7, -7, -7};
      EXPECT_EQ(qxdmmPAL_GetCalDateAndTime(vi, type, &fields[0], &fields[1], &fields[2], &fields[3], &fields[4]),
                VI_SUCCESS);
      EXPECT_EQ(std::vector<ViInt32>(fields, fields + 5), std::vector<ViInt32>(5, 0));
    }
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

class RealV22A : public RealFamily {
 protected:
  void SetUp() override {
    RealFamily::SetUp();
    _vi = open(kFamilies[1]);
    ASSERT_NE(_vi, 0u);
    Ivi_ClearErrorInfo(_vi);
  }
  void TearDown() override {
    if (_vi != 0) {
      EXPECT_EQ(qxdmmPAL_close(_vi), VI_SUCCESS);
    }
    RealFamily::TearDown();
  }

  ViSession _vi = 0;
};

// The V22A reset list: the family's own attributes and the noise rejection
// the V31x reset restores too. The family coerces every AC maximum frequency
// to 100000, so another value is stored past its range table.
TEST_F(RealV22A, AResetRestoresTheFamilysDefaults) {
  IviRangeTablePtr acMaximumTable = nullptr;
  ASSERT_EQ(Ivi_GetStoredRangeTablePtr(_vi, QXDMM_ATTR_AC_MAX_FREQ, &acMaximumTable), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetStoredRangeTablePtr(_vi, QXDMM_ATTR_AC_MAX_FREQ, nullptr), VI_SUCCESS);
  struct tRow {
    ViAttr id;
    double changed;
    double reset;
    bool real;
  };
  const tRow rows[] = {
      {QXDMM_ATTR_V22A_SCALING_TYPE, 3, 5, false},
      {QXDMM_ATTR_AC_MAX_FREQ, 1000.0, 100000.0, true},
      {QXDMM_ATTR_DC_NOISE_REJECTION, 1, -1, false},
  };
  auto value = [&](const tRow& row) {
    return row.real ? real64Of(_vi, row.id) : static_cast<double>(int32Of(_vi, row.id));
  };
  for (const tRow& row : rows) {
    const ViStatus set = row.real ? Ivi_SetAttributeViReal64(_vi, nullptr, row.id, 0, row.changed)
                                  : Ivi_SetAttributeViInt32(_vi, nullptr, row.id, 0, static_cast<ViInt32>(row.changed));
    ASSERT_EQ(set, VI_SUCCESS) << row.id;
    ASSERT_EQ(value(row), row.changed) << row.id;
  }
  ASSERT_EQ(Ivi_SetStoredRangeTablePtr(_vi, QXDMM_ATTR_AC_MAX_FREQ, acMaximumTable), VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_reset(_vi), VI_SUCCESS);
  for (const tRow& row : rows) EXPECT_EQ(value(row), row.reset) << row.id;
  ViReal64 reading = 0;
  EXPECT_EQ(qxdmmPAL_ConfigureMeasurement(_vi, 1, 10.0, 5.5), VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_Read(_vi, -1, &reading), VI_SUCCESS);
  EXPECT_TRUE(isSimulatedValue(reading)) << reading;
}

// Ranging every point in software (-1), the session state alone answers and
// there is never a backlog; auto-range once (-3) and a fixed range ask the
// acquisition, whose five points are due on the test clock.
TEST_F(RealV22A, ReadStatusBySoftwareAutoRanging) {
  struct tRow {
    ViReal64 range;
    bool initiated;
    ViInt32 backlog;
    ViInt16 status;
  };
  const tRow rows[] = {
      {-1.0, false, 0, kNoAcquisition},  {-3.0, false, 0, kNoAcquisition},  {10.0, false, 0, kNoAcquisition},
      {-1.0, true, 0, kAcquisitionRunning}, {-3.0, true, 5, kAcquisitionRunning}, {10.0, true, 5, kAcquisitionRunning},
  };
  ASSERT_EQ(qxdmmPAL_ConfigureMultiPointAcquisition(_vi, 1, 5), VI_SUCCESS);
  qxpalu_test::tTestClock clock;
  clock.stepNanoseconds = 1000000000;
  for (const tRow& row : rows) {
    SCOPED_TRACE(::testing::Message() << "range " << row.range << (row.initiated ? " initiated" : ""));
    ASSERT_EQ(qxdmmPAL_Abort(_vi), VI_SUCCESS);
    ASSERT_EQ(qxdmmPAL_ConfigureMeasurement(_vi, 1, row.range, 5.5), VI_SUCCESS);
    qxpalu_test::installTestClock(clock);
    if (row.initiated) {
      ASSERT_EQ(qxdmmPAL_Initiate(_vi), VI_SUCCESS);
    }
    ViInt32 backlog = -1;
    ViInt16 status = -1;
    EXPECT_EQ(qxdmmPAL_ReadStatus(_vi, &backlog, &status), VI_SUCCESS);
    EXPECT_EQ(backlog, row.backlog);
    EXPECT_EQ(status, row.status);
  }
}

// The entry points the family does not have answer through their slots
// (slot 26 answers 0xBFFA0011 as the family specifies, slot 4 has the
// four-argument form).
TEST_F(RealV22A, TheSlotStubsAnswerThroughTheExports) {
  ViReal64 first = 0;
  ViReal64 second = 0;
  ViBoolean supported = VI_TRUE;
  struct tRow {
    const char* name;
    std::function<ViStatus()> call;
    ViStatus expected;
    ViStatus secondary;
  };
  // clang-format off
  const tRow rows[] = {
      {"CalAdjustLC (slot 26)", [&] { return qxdmmPAL_CalAdjustLC(_vi, 1); }, kNotSupported, 0},
      {"CalculateAccuracy (slot 4)", [&] { return qxdmmPAL_CalculateAccuracy(_vi, 1.0, &first, &second); }, kNotSupported, 0},
      {"SelfCal (slot 15)", [&] { return qxdmmPAL_SelfCal(_vi); }, kNotSupported, 0},
      {"ConfigureWaveformAcquisition (slot 39)", [&] { return qxdmmPAL_ConfigureWaveformAcquisition(_vi, 1, 10.0, 1000.0, 4); }, kNotSupported, 0},
      {"PerformShortCableComp (slot 35)", [&] { return qxdmmPAL_PerformShortCableComp(_vi, &first, &second); }, kCompensationDataNotSupported, 0},
      {"PerformOpenCableComp (slot 35)", [&] { return qxdmmPAL_PerformOpenCableComp(_vi, &first, &second); }, kCompensationDataNotSupported, 0},
      {"GetSelfCalSupported (slot 33)", [&] { return qxdmmPAL_GetSelfCalSupported(_vi, &supported); }, VI_SUCCESS, 0},
  };
  // clang-format on
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.call(), row.expected);
    tErrorInfo info = takeError(_vi);
    EXPECT_EQ(info.primary, row.expected);
    EXPECT_EQ(info.secondary, row.secondary);
  }
  EXPECT_EQ(supported, VI_FALSE);
  ViReal64 period = 0;
  EXPECT_EQ(qxdmmPAL_GetMeasurementPeriod(_vi, &period), VI_SUCCESS);
  EXPECT_GT(period, 0.0);
}

// The settings the family lacks make these four exports an unsupported
// function, with nothing else recorded.
TEST_F(RealV22A, TheConfigureExportsOfMissingSettingsAreNotSupported) {
  const std::pair<const char*, std::function<ViStatus()>> rows[] = {
      {"ConfigureADCCalibration", [&] { return qxdmmPAL_ConfigureADCCalibration(_vi, 0); }},
      {"ConfigureOffsetCompOhms", [&] { return qxdmmPAL_ConfigureOffsetCompOhms(_vi, 0); }},
      {"ConfigureWaveformCoupling", [&] { return qxdmmPAL_ConfigureWaveformCoupling(_vi, 1); }},
      {"ConfigureFrequencyVoltageRange", [&] { return qxdmmPAL_ConfigureFrequencyVoltageRange(_vi, 10.0); }},
  };
  for (const auto& [name, call] : rows) {
    SCOPED_TRACE(name);
    EXPECT_EQ(call(), kNotSupported);
    tErrorInfo info = takeError(_vi);
    EXPECT_EQ(info.primary, kNotSupported);
    EXPECT_EQ(info.secondary, 0);
    EXPECT_EQ(info.elaboration, "");
  }
}

// ---- values a session refuses

// A refused call: 0xBFFA0010 with the parameter's position and name, the
// session's setting (`kept`, an int32 or text attribute; 0: none) as it was,
// and a read that works after it.
struct tRefusedCall {
  std::string name;
  std::function<ViStatus(ViSession)> call;
  ViInt32 position;        // 0: the attribute exports, which name no parameter
  const char* parameter;   // the elaboration
  std::vector<ViAttr> kept;
  const char* family = nullptr;  // the setup of the one family it applies to; null: both
};

std::string keptValue(ViSession vi, ViAttr id) {
  ViInt32 type = 0;
  EXPECT_EQ(Ivi_GetAttributeType(vi, id, &type), VI_SUCCESS) << id;
  char text[512] = "";
  ViInt32 value = 0;
  const ViStatus read = type == IVI_VAL_STRING ? Ivi_GetAttributeViString(vi, "", id, 0, sizeof text, text)
                                               : Ivi_GetAttributeViInt32(vi, "", id, 0, &value);
  EXPECT_EQ(read, VI_SUCCESS) << id;
  return type == IVI_VAL_STRING ? std::string("\"") + text + "\"" : std::to_string(value);
}

void expectRefused(const std::vector<tRefusedCall>& calls, const tFamily& family, ViSession vi) {
  for (const tRefusedCall& c : calls) {
    if (c.family != nullptr && c.family != family.setup) continue;
    SCOPED_TRACE(std::string(family.setup) + ": " + c.name);
    std::vector<std::string> before;
    for (ViAttr id : c.kept) before.push_back(keptValue(vi, id));
    Ivi_ClearErrorInfo(vi);
    EXPECT_EQ(c.call(vi), kInvalidValue);
    if (c.position != 0) {
      const tErrorInfo info = takeError(vi);
      EXPECT_EQ(info.primary, kInvalidValue);
      EXPECT_EQ(info.secondary, Ivi_ParamPositionError(c.position));
      EXPECT_EQ(info.elaboration, c.parameter);
    }
    std::vector<std::string> after;
    for (ViAttr id : c.kept) after.push_back(keptValue(vi, id));
    EXPECT_EQ(after, before);
    ViReal64 reading = 0;
    EXPECT_EQ(qxdmmPAL_Read(vi, -1, &reading), VI_SUCCESS);
  }
}

// What a refused record query leaves in its outputs.
constexpr ViInt32 kUntouched = -7;

// Undefined values of the enumerations a caller passes: the sample delay
// mode, the RTD and thermistor types (the coefficients stay readable), the
// V31x 100 kOhm offset compensation (on or off), the V22A potentiometer
// setting, whose check now agrees with its set, and the calibration type of
// the record queries (nothing is written).
TEST_F(RealFamily, UndefinedEnumerationValuesAreRefusedAtTheirParameter) {
  std::vector<tRefusedCall> calls;
  for (ViInt32 bad : {INT32_MIN, -1, 2, 12345, INT32_MAX}) {
    const std::string value = std::to_string(bad);
    calls.push_back({"ConfigureSampleDelayMode " + value,
                     [bad](ViSession vi) { return qxdmmPAL_ConfigureSampleDelayMode(vi, bad); }, 2,
                     "Sample Delay Mode", {QXDMM_ATTR_SAMPLE_DELAY_MODE}});
  }
  for (ViInt32 bad : {INT32_MIN, -1, 7, 12345}) {
    const std::string value = std::to_string(bad);
    calls.push_back({"ConfigureRTDType " + value,
                     [bad](ViSession vi) { return qxdmmPAL_ConfigureRTDType(vi, bad, 100.0); }, 2, "RTD Type",
                     {QXDMM_ATTR_TEMP_RTD_TYPE}});
    calls.push_back({"ConfigureThermistorType " + value,
                     [bad](ViSession vi) { return qxdmmPAL_ConfigureThermistorType(vi, bad); }, 2,
                     "Thermistor Type", {QXDMM_ATTR_TEMP_THERMISTOR_TYPE}});
    calls.push_back({"SetAttributeViInt32 of the sample delay mode " + value,
                     [bad](ViSession vi) {
                       return qxdmmPAL_SetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_DELAY_MODE, bad);
                     },
                     0, "", {QXDMM_ATTR_SAMPLE_DELAY_MODE}});
    calls.push_back({"CheckAttributeViInt32 of the RTD type " + value,
                     [bad](ViSession vi) { return qxdmmPAL_CheckAttributeViInt32(vi, "", QXDMM_ATTR_TEMP_RTD_TYPE, bad); },
                     0, "", {QXDMM_ATTR_TEMP_RTD_TYPE}});
  }
  // Sets and checks alike, on the family that has the attribute.
  for (ViInt32 bad : {INT32_MIN, -1, 2, 12345}) {
    const std::string value = std::to_string(bad);
    for (bool check : {false, true}) {
      calls.push_back({(check ? "Check" : "Set") + std::string(" of the 100 kOhm offset compensation ") + value,
                       [bad, check](ViSession vi) {
                         return check ? qxdmmPAL_CheckAttributeViInt32(vi, "", QXDMM_ATTR_ENABLE_100K_OFFSET_COMP_OHMS, bad)
                                      : qxdmmPAL_SetAttributeViInt32(vi, "", QXDMM_ATTR_ENABLE_100K_OFFSET_COMP_OHMS, bad);
                       },
                       0, "", {QXDMM_ATTR_ENABLE_100K_OFFSET_COMP_OHMS}, kV31aSetup});
    }
  }
  for (ViInt32 bad : {INT32_MIN, -2, 65536, INT32_MAX}) {
    const std::string value = std::to_string(bad);
    for (bool check : {false, true}) {
      calls.push_back({(check ? "Check" : "Set") + std::string(" of the potentiometer ") + value,
                       [bad, check](ViSession vi) {
                         return check ? qxdmmPAL_CheckAttributeViInt32(vi, "", QXDMM_ATTR_DIG_POT_ADJUST, bad)
                                      : qxdmmPAL_SetAttributeViInt32(vi, "", QXDMM_ATTR_DIG_POT_ADJUST, bad);
                       },
                       0, "", {QXDMM_ATTR_DIG_POT_ADJUST}, kV22aSetup});
    }
  }
  for (ViInt32 bad : {INT32_MIN, -1, 2, 12345}) {
    const std::string value = std::to_string(bad);
    calls.push_back({"GetCalCount " + value,
                     [bad](ViSession vi) {
                       ViInt32 count = kUntouched;
                       const ViStatus status = qxdmmPAL_GetCalCount(vi, bad, &count);
                       EXPECT_EQ(count, kUntouched);
                       return status;
                     },
                     2, "Calibration Type", {}});
    calls.push_back({"GetLastCalTemp " + value,
                     [bad](ViSession vi) {
                       ViReal64 temperature = kUntouched;
                       const ViStatus status = qxdmmPAL_GetLastCalTemp(vi, bad, &temperature);
                       EXPECT_EQ(temperature, kUntouched);
                       return status;
                     },
                     2, "Calibration Type", {}});
    calls.push_back({"GetCalDateAndTime " + value,
                     [bad](ViSession vi) {
                       ViInt32 fields[5] = {kUntouched, kUntouched, kUntouched, kUntouched, kUntouched};
                       const ViStatus status =
                           qxdmmPAL_GetCalDateAndTime(vi, bad, &fields[0], &fields[1], &fields[2], &fields[3], &fields[4]);
                       EXPECT_EQ(std::vector<ViInt32>(fields, fields + 5), std::vector<ViInt32>(5, kUntouched));
                       return status;
                     },
                     2, "Calibration Type", {}});
  }
  for (const tFamily& family : kFamilies) {
    ViSession vi = open(family);
    ASSERT_NE(vi, 0u);
    // Settings other than the defaults, which the refusals keep.
    ASSERT_EQ(qxdmmPAL_ConfigureSampleDelayMode(vi, QXDMM_VAL_SAMPLE_DELAY_ON), VI_SUCCESS);
    ASSERT_EQ(qxdmmPAL_ConfigureRTDType(vi, 5, 1000.0), VI_SUCCESS);
    ASSERT_EQ(qxdmmPAL_ConfigureThermistorType(vi, 3), VI_SUCCESS);
    ASSERT_EQ(qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 10.0, 5.5), VI_SUCCESS);
    expectRefused(calls, family, vi);
    ViReal64 coefficient = 0;
    EXPECT_EQ(qxdmmPAL_GetAttributeViReal64(vi, "", QXDMM_ATTR_TEMP_RTD_A, &coefficient), VI_SUCCESS);
    EXPECT_EQ(coefficient, 0.0039787) << "PT 3920";
    EXPECT_EQ(qxdmmPAL_GetAttributeViReal64(vi, "", QXDMM_ATTR_TEMP_THERMISTOR_A, &coefficient), VI_SUCCESS);
    EXPECT_EQ(coefficient, 0.001285) << "44007";
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

// Terminal texts that cannot be routed or read: not UTF-8 (a lone lead byte,
// an overlong form, a surrogate, a value beyond U+10FFFF), with a control
// character, or longer than 255 bytes (also by a last character of two),
// through every export that takes one.
// What the session had stays, and reads go on.
TEST_F(RealFamily, UnusableTerminalNamesAreRefusedAtTheirParameter) {
  const std::string bad[] = {
      "\xff\xfe\xc3\x28",  "PXI_Trig\xc3",         "\xc0\xaf",      "PXI\xed\xa0\x80",
      "\xf4\x90\x80\x80",  "PXI_Trig0\n",          "PXI\x7fTrig",   "PXI_\xc2\x85Trig",
      std::string(256, 'T'), std::string(254, 'T') + "\xc3\xa9",  std::string(100 * 1024, 'T'),
  };
  std::vector<tRefusedCall> calls;
  for (const std::string& name : bad) {
    const std::string shown = name.size() > 32 ? std::to_string(name.size()) + " bytes ending in " +
                                                     ::testing::PrintToString(name.substr(name.size() - 2))
                                               : ::testing::PrintToString(name);
    calls.push_back({"ExportSignal " + shown,
                     [name](ViSession vi) { return qxdmmPAL_ExportSignal(vi, 1, name.c_str()); }, 3,
                     "Output Terminal", {QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST, QXDMM_ATTR_MEAS_COMPLETE_DEST}});
    calls.push_back({"ConfigureDigitalEdgeStartTrigger " + shown,
                     [name](ViSession vi) { return qxdmmPAL_ConfigureDigitalEdgeStartTrigger(vi, name.c_str(), 0.5); },
                     2, "Trigger Source", {QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, QXDMM_ATTR_TRIGGER_TYPE}});
    calls.push_back({"ConfigureDigitalEdgeSampleTrigger " + shown,
                     [name](ViSession vi) { return qxdmmPAL_ConfigureDigitalEdgeSampleTrigger(vi, name.c_str()); }, 2,
                     "Sample Trigger (source)", {QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER, QXDMM_ATTR_SAMPLE_TRIGGER_TYPE}});
    for (ViAttr text : {QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER,
                        QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST}) {
      calls.push_back({"SetAttributeViString " + std::to_string(text) + " " + shown,
                       [name, text](ViSession vi) {
                         return qxdmmPAL_SetAttributeViString(vi, "", text, name.c_str());
                       },
                       0, "", {text}});
      calls.push_back({"CheckAttributeViString " + std::to_string(text) + " " + shown,
                       [name, text](ViSession vi) {
                         return qxdmmPAL_CheckAttributeViString(vi, "", text, name.c_str());
                       },
                       0, "", {text}});
    }
  }
  for (const tFamily& family : kFamilies) {
    ViSession vi = open(family);
    ASSERT_NE(vi, 0u);
    ASSERT_EQ(qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 10.0, 5.5), VI_SUCCESS);
    expectRefused(calls, family, vi);
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

// A verification kind or a control action the drivers do not have: the
// drivers' 0xBFFA4006, recorded at parameter 2 with the value and those
// taken; the buffer, every attribute and the session's state stay, and the
// session reads.
TEST_F(RealFamily, AnUnknownKindOrActionNamesItsParameterAndTheValuesTaken) {
  constexpr size_t kBufferSize = 64;
  struct tRow {
    std::string name;
    std::function<ViStatus(ViSession, char*)> call;
    std::string elaboration;
  };
  std::vector<tRow> rows;
  for (ViInt32 kind : {0, 2, 3, 4, 5, -1, 99, INT_MIN, INT_MAX}) {
    const std::string value = std::to_string(kind);
    rows.push_back(
        {"VerifyCalibration " + value,
         [kind](ViSession vi, char* buffer) { return qxdmmPAL_VerifyCalibration(vi, kind, buffer, kBufferSize); },
         "Kind is " + value + ", not 1 (the calibration constants)"});
  }
  for (ViInt32 action : {-1, 5, 13, 19, 99, INT_MIN, INT_MAX}) {
    const std::string value = std::to_string(action);
    rows.push_back(
        {"Control " + value, [action](ViSession vi, char*) { return qxdmmPAL_Control(vi, action); },
         "Action is " + value + ", none of 0 (commit), 1 (unreserve), 2 (start), 3 (abort) and 4 (reserve)"});
  }
  for (const tModel& model : {kV31aModel, kV31cModel, kV22aModel}) {
    SCOPED_TRACE(model.setup);
    const ViSession vi = open(model);
    ASSERT_NE(vi, 0u);
    ASSERT_EQ(qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 10.0, 5.5), VI_SUCCESS);
    ViReal64 reading = 0;
    // A committed session: an action would move it.
    ASSERT_EQ(qxdmmPAL_Read(vi, -1, &reading), VI_SUCCESS);
    const ViInt32 state = int32Of(vi, QXDMM_ATTR_SESSION_STATE);
    const tSnapshot before = snapshot(vi);
    for (const tRow& row : rows) {
      SCOPED_TRACE(row.name);
      char buffer[kBufferSize];
      std::fill(std::begin(buffer), std::end(buffer), 'x');
      EXPECT_EQ(row.call(vi, buffer), kInternalError);
      const tErrorInfo info = takeError(vi);
      EXPECT_EQ(info.primary, kInternalError);
      EXPECT_EQ(info.secondary, Ivi_ParamPositionError(2));
      EXPECT_EQ(info.elaboration, row.elaboration);
      EXPECT_EQ(std::string(buffer, kBufferSize), std::string(kBufferSize, 'x'));
      EXPECT_EQ(int32Of(vi, QXDMM_ATTR_SESSION_STATE), state);
      expectSameSnapshot(vi, before, row.name);
    }
    EXPECT_EQ(qxdmmPAL_Read(vi, -1, &reading), VI_SUCCESS);
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

// Names that can be routed are kept as given, a UTF-8 one in a process whose
// locale ("C") cannot encode it too, and the session measures with them.
TEST_F(RealFamily, UsableTerminalNamesAreKeptAndMeasuredWith) {
  const std::string good[] = {
      "PXI_Trig1", "/Dev1/PXI_Trig2", "Trig\xc3\xa9", std::string(255, 'T'), std::string(253, 'T') + "\xc3\xa9", ""};
  for (const tFamily& family : kFamilies) {
    ViSession vi = open(family);
    ASSERT_NE(vi, 0u);
    ASSERT_EQ(qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 10.0, 5.5), VI_SUCCESS);
    // The trigger and the destination one at a time: they may not name the
    // same terminal.
    const std::pair<ViAttr, std::function<ViStatus(const char*)>> exports[] = {
        {QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE,
         [vi](const char* name) { return qxdmmPAL_ConfigureDigitalEdgeStartTrigger(vi, name, 0.0); }},
        {QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST, [vi](const char* name) { return qxdmmPAL_ExportSignal(vi, 1, name); }},
    };
    for (const auto& [text, configure] : exports) {
      for (const std::string& name : good) {
        SCOPED_TRACE(std::string(family.setup) + ": " + std::to_string(text) + " " + ::testing::PrintToString(name));
        EXPECT_EQ(configure(name.c_str()), VI_SUCCESS);
        char value[512] = "";
        EXPECT_EQ(qxdmmPAL_GetAttributeViString(vi, "", text, sizeof value, value), VI_SUCCESS);
        EXPECT_EQ(std::string(value), name);
        ViReal64 reading = 0;
        EXPECT_EQ(qxdmmPAL_Read(vi, -1, &reading), VI_SUCCESS);
      }
      EXPECT_EQ(qxdmmPAL_DisableStartTrigger(vi), VI_SUCCESS);
      EXPECT_EQ(qxdmmPAL_ExportSignal(vi, -1, nullptr), VI_SUCCESS);
    }
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

// The settings a device-temperature measurement of the family changes, and
// the range, as they read.
struct tTemperatureSettings {
  std::span<const ViAttr> ints;
  std::span<const ViAttr> reals;
  std::span<const ViAttr> texts;
};

constexpr ViAttr kTextSettings[] = {
    QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER, QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST};
constexpr ViAttr kV22aInt32Settings[] = {
    QXDMM_ATTR_OPERATION_MODE, QXDMM_ATTR_FUNCTION,      QXDMM_ATTR_READING_RATE,        QXDMM_ATTR_TRIGGER_TYPE,
    QXDMM_ATTR_SAMPLE_COUNT,   QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, QXDMM_ATTR_TRIGGER_COUNT, QXDMM_ATTR_APERTURE_TIME_UNITS,
    QXDMM_ATTR_AUTO_ZERO,      QXDMM_ATTR_BUFFER_SIZE,   QXDMM_ATTR_NUMBER_OF_AVERAGES,
};
constexpr ViAttr kV22aReal64Settings[] = {
    QXDMM_ATTR_RANGE,         QXDMM_ATTR_RESOLUTION_DIGITS,        QXDMM_ATTR_TRIGGER_DELAY,
    QXDMM_ATTR_APERTURE_TIME, QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, QXDMM_ATTR_SETTLE_TIME,
    QXDMM_ATTR_SETTLE_TIME_USED,
};
constexpr ViAttr kV31xInt32Settings[] = {
    QXDMM_ATTR_OPERATION_MODE,   QXDMM_ATTR_FUNCTION,           QXDMM_ATTR_READING_RATE,
    QXDMM_ATTR_LATENCY,          QXDMM_ATTR_TRIGGER_TYPE,       QXDMM_ATTR_SAMPLE_COUNT,
    QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, QXDMM_ATTR_TRIGGER_COUNT,   QXDMM_ATTR_APERTURE_TIME_UNITS,
    QXDMM_ATTR_AUTO_ZERO,        QXDMM_ATTR_ADC_CALIBRATION,    QXDMM_ATTR_DC_NOISE_REJECTION,
    QXDMM_ATTR_BUFFER_SIZE,      QXDMM_ATTR_NUMBER_OF_AVERAGES, QXDMM_ATTR_DATA_PROCESSING_TYPE,
};
constexpr ViAttr kV31xReal64Settings[] = {
    QXDMM_ATTR_RANGE,         QXDMM_ATTR_RESOLUTION_DIGITS,        QXDMM_ATTR_TRIGGER_DELAY,
    QXDMM_ATTR_APERTURE_TIME, QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, QXDMM_ATTR_SETTLE_TIME,
};
constexpr tTemperatureSettings kV22aSettings{kV22aInt32Settings, kV22aReal64Settings, kTextSettings};
constexpr tTemperatureSettings kV31xSettings{kV31xInt32Settings, kV31xReal64Settings, kTextSettings};

struct tConfiguration {
  std::vector<ViInt32> ints;
  std::vector<ViReal64> reals;
  std::vector<std::string> texts;
  bool operator==(const tConfiguration&) const = default;
};

// ---- exports that change attributes for a moment

using tUserValue = std::variant<ViInt32, ViReal64, ViBoolean>;

struct tUserSetting {
  ViAttr id;
  tUserValue value;
  unsigned models;
};

// A user's configuration over a measurement function, range and digits, set
// in this order through the plug-in's attribute exports: a value other than
// the default in every attribute a user can set, but those that allow no
// other (the simulation, a point measurement's operation mode, the AC
// maximum frequency and the reference junction type, which have one value
// each), the marks and results of a measurement (the buffered acquisition,
// the data width a commit writes, the L/C results), the external-calibration
// queue, which every read empties, and the V22A's potentiometer, which
// adjusts the device.
// clang-format off
const tUserSetting kUserSettings[] = {
    {QXDMM_ATTR_INPUT_RESISTANCE, 1e10, kAllModels},
    {QXDMM_ATTR_TRIGGER_SOURCE, 114, kAllModels},  // PXI_Trig3
    {QXDMM_ATTR_TRIGGER_DELAY, 0.25, kAllModels},
    {QXDMM_ATTR_AC_MIN_FREQ, 100.0, kAllModels},
    {QXDMM_ATTR_FREQ_VOLTAGE_RANGE, 50.0, kV31x},
    {QXDMM_ATTR_MEAS_COMPLETE_DEST, 115, kAllModels},  // PXI_Trig4
    {QXDMM_ATTR_SAMPLE_COUNT, 7, kAllModels},
    {QXDMM_ATTR_TRIGGER_COUNT, 3, kAllModels},
    {QXDMM_ATTR_SAMPLE_INTERVAL, 0.01, kAllModels},
    {QXDMM_ATTR_SAMPLE_TRIGGER, 114, kAllModels},  // PXI_Trig3, as a measurement needs it
    {QXDMM_ATTR_TRIGGER_SLOPE, 0, kAllModels},
    {QXDMM_ATTR_SAMPLE_TRIGGER_SLOPE, 0, kAllModels},
    {QXDMM_ATTR_MEAS_DEST_SLOPE, 0, kAllModels},
    {QXDMM_ATTR_APERTURE_TIME_UNITS, 1, kAllModels},
    {QXDMM_ATTR_POWERLINE_FREQ, 50.0, kAllModels},
    {QXDMM_ATTR_APERTURE_TIME, 2.0, kAllModels},
    {QXDMM_ATTR_AUTO_ZERO, 1, kAllModels},
    {QXDMM_ATTR_CURRENT_SOURCE, 1e-4, kAllModels},
    {QXDMM_ATTR_DC_NOISE_REJECTION, 1, kAllModels},
    {QXDMM_ATTR_SETTLE_TIME, 0.5, kAllModels},
    {QXDMM_ATTR_NUMBER_OF_AVERAGES, 4, kAllModels},
    {QXDMM_ATTR_SAMPLE_DELAY_MODE, 1, kAllModels},
    {QXDMM_ATTR_LATENCY, 2, kV31x},
    {QXDMM_ATTR_BUFFER_SIZE, 100, kAllModels},
    {QXDMM_ATTR_READING_RATE, 2000, kAllModels},
    {QXDMM_ATTR_TEMP_TRANSDUCER_TYPE, 4, kAllModels},
    {QXDMM_ATTR_TEMP_TC_TYPE, 7, kAllModels},
    {QXDMM_ATTR_TEMP_TC_FIXED_REF_JUNC, 23.5, kAllModels},
    {QXDMM_ATTR_TEMP_RTD_TYPE, 0, kAllModels},
    {QXDMM_ATTR_TEMP_RTD_A, 0.0039, kAllModels},
    {QXDMM_ATTR_TEMP_RTD_B, -5.8e-7, kAllModels},
    {QXDMM_ATTR_TEMP_RTD_C, -4.2e-12, kAllModels},
    {QXDMM_ATTR_TEMP_RTD_RES, 1000.0, kAllModels},
    {QXDMM_ATTR_TEMP_THERMISTOR_TYPE, 0, kAllModels},
    {QXDMM_ATTR_TEMP_THERMISTOR_A, 0.0011, kAllModels},
    {QXDMM_ATTR_TEMP_THERMISTOR_B, 0.00025, kAllModels},
    {QXDMM_ATTR_TEMP_THERMISTOR_C, 1.2e-7, kAllModels},
    {QXDMM_ATTR_SWITCH_TIME, 0.001, kAllModels},
    {QXDMM_ATTR_DATA_TRANSFER_MODE, 0, kAllModels},
    {QXDMM_ATTR_WAVEFORM_RATE, 450000.0, kV31x},
    {QXDMM_ATTR_WAVEFORM_POINTS, 250, kV31x},
    {QXDMM_ATTR_ADC_CALIBRATION, 1, kV31x},
    {QXDMM_ATTR_OFFSET_COMP_OHMS, 1, kV31x},
    {QXDMM_ATTR_ENABLE_100K_OFFSET_COMP_OHMS, 1, kV31x},
    {QXDMM_ATTR_WAVEFORM_COUPLING, 0, kV31x},
    {QXDMM_ATTR_LC_NUMBER_MEAS_TO_AVERAGE, 3, kV31x},
    {QXDMM_ATTR_ENABLE_TRIGGER_LATCHING, ViBoolean{VI_FALSE}, kV31x},
    {QXDMM_ATTR_OPTIMIZE_SWITCHING_TIME, ViBoolean{VI_TRUE}, kV31x},
    {QXDMM_ATTR_CABLE_COMP_TYPE, 1, kV31C},
    {QXDMM_ATTR_SHORT_CABLE_COMP_RESISTANCE, 0.25, kV31C},
    {QXDMM_ATTR_SHORT_CABLE_COMP_REACTANCE, 0.5, kV31C},
    {QXDMM_ATTR_OPEN_CABLE_COMP_CONDUCTANCE, 1e-8, kV31C},
    {QXDMM_ATTR_OPEN_CABLE_COMP_SUSCEPTANCE, 1e-9, kV31C},
    {QXDMM_ATTR_LC_CALCULATION_MODEL, 1, kV31C},
    {QXDMM_ATTR_DC_BIAS, 1, kV31C},
    {QXDMM_ATTR_V22A_SCALING_TYPE, 3, kV22A},
    {IVI_ATTR_RANGE_CHECK, ViBoolean{VI_FALSE}, kAllModels},
    {IVI_ATTR_QUERY_INSTRUMENT_STATUS, ViBoolean{VI_TRUE}, kAllModels},
    {IVI_ATTR_CACHE, ViBoolean{VI_FALSE}, kAllModels},
    {IVI_ATTR_RECORD_COERCIONS, ViBoolean{VI_TRUE}, kAllModels},
    {IVI_ATTR_INTERCHANGE_CHECK, ViBoolean{VI_TRUE}, kAllModels},
};
// clang-format on

// The first value written to the attribute under test is refused; the
// attribute's range table judges the others. The checks since it was armed
// are counted.
int gChecksOfTheRefusedSet = 0;
constexpr ViStatus kRefused = -50410;
// kRefused as the plug-in's exports map it.
constexpr ViStatus kRefusedMapped = static_cast<ViStatus>(0xBFFA4015);

template <class T, ViStatus (*byRangeTable)(ViSession, ViConstString, ViAttr, T)>
ViStatus refuseTheFirst(ViSession vi, ViConstString channel, ViAttr id, T value) {
  if (gChecksOfTheRefusedSet++ == 0) return kRefused;
  return byRangeTable != nullptr ? byRangeTable(vi, channel, id, value) : VI_SUCCESS;
}

// Installs (or, with `install` false, takes away) the refusing check of `id`.
void refuseFirstSet(ViSession vi, ViAttr id, bool install) {
  if (install) gChecksOfTheRefusedSet = 0;
  ViInt32 type = 0;
  ASSERT_EQ(Ivi_GetAttributeType(vi, id, &type), VI_SUCCESS) << id;
  ViStatus installed = VI_SUCCESS;
  switch (type) {
    case IVI_VAL_INT32:
      installed = Ivi_SetAttrCheckCallbackViInt32(
          vi, id, install ? refuseTheFirst<ViInt32, Ivi_DefaultCheckCallbackViInt32> : nullptr);
      break;
    case IVI_VAL_REAL64:
      installed = Ivi_SetAttrCheckCallbackViReal64(
          vi, id, install ? refuseTheFirst<ViReal64, Ivi_DefaultCheckCallbackViReal64> : nullptr);
      break;
    case IVI_VAL_STRING:
      installed = Ivi_SetAttrCheckCallbackViString(vi, id, install ? refuseTheFirst<ViConstString, nullptr> : nullptr);
      break;
    default:
      FAIL() << "no refusal for type " << type << " of " << id;
  }
  ASSERT_EQ(installed, VI_SUCCESS) << id;
}

// Sessions of the real families with the user's configuration over them, and
// what an export that changes attributes for a moment leaves of it.
class MomentaryChange : public RealFamily {
 protected:
  void TearDown() override {
    if (_vi != 0) {
      takeError(_vi);
      EXPECT_EQ(qxdmmPAL_close(_vi), VI_SUCCESS);
    }
    RealFamily::TearDown();
  }

  // Opens the model with the user's configuration over the measurement.
  void openConfigured(const tModel& model, ViInt32 function, ViReal64 range, ViReal64 digits) {
    _vi = openSimulated(model.setup);
    ASSERT_NE(_vi, 0u);
    ASSERT_EQ(qxdmmPAL_ConfigureMeasurement(_vi, function, range, digits), VI_SUCCESS);
    for (const tUserSetting& s : kUserSettings) {
      if ((s.models & model.bit) == 0) continue;
      ViStatus set = VI_SUCCESS;
      if (const ViInt32* value = std::get_if<ViInt32>(&s.value)) {
        set = qxdmmPAL_SetAttributeViInt32(_vi, "", s.id, *value);
      } else if (const ViReal64* real = std::get_if<ViReal64>(&s.value)) {
        set = qxdmmPAL_SetAttributeViReal64(_vi, "", s.id, *real);
      } else {
        set = qxdmmPAL_SetAttributeViBoolean(_vi, "", s.id, std::get<ViBoolean>(s.value));
      }
      ASSERT_EQ(set, VI_SUCCESS) << s.id;
    }
    // An L/C function turned the waveform over-range check off; the user
    // turns it on again.
    if ((model.bit & kV31x) != 0) {
      const bool lc = function == kFunctionCapacitance || function == nQXDMM220::kFunctionInductance;
      ASSERT_EQ(qxdmmPAL_SetAttributeViBoolean(_vi, "", QXDMM_ATTR_WAVEFORM_OVERRANGE_CHECK, lc ? VI_TRUE : VI_FALSE),
                VI_SUCCESS);
    }
    takeError(_vi);
  }

  void expectSnapshot(const tSnapshot& user, const std::string& run) { expectSameSnapshot(_vi, user, run); }

  // Runs `call` over the user's configuration once as it is and once with
  // each of `sets` refused in turn: it succeeds or, refused, fails with the
  // refusal, and leaves every attribute as the user had it.
  void expectEveryAttributeBack(std::span<const ViAttr> sets, const std::function<ViStatus()>& call) {
    const tSnapshot user = snapshot(_vi);
    EXPECT_EQ(call(), VI_SUCCESS);
    expectSnapshot(user, "a success");
    for (ViAttr id : sets) {
      refuseFirstSet(_vi, id, true);
      const ViStatus result = call();
      refuseFirstSet(_vi, id, false);
      EXPECT_GT(gChecksOfTheRefusedSet, 0) << id << " was never set";
      EXPECT_EQ(result, kRefusedMapped) << id;
      expectSnapshot(user, "the set of " + std::to_string(id) + " refused");
    }
  }

  ViSession _vi = 0;
};

// The device temperature is a measurement of its own over the user's 4-wire
// configuration, which is back afterwards, after a success and after a
// setting refused halfway through the temperature configuration (when the
// function and the settings before the refused one are already changed).
class DeviceTemperature : public MomentaryChange {
 protected:
  void openFourWire(const tFamily& family, const tTemperatureSettings& settings) {
    _settings = settings;
    _vi = open(family);
    ASSERT_NE(_vi, 0u);
    ASSERT_EQ(qxdmmPAL_ConfigureMeasurement(_vi, kFunctionFourWireResistance, 1000.0, 6.5), VI_SUCCESS);
    ASSERT_EQ(qxdmmPAL_ConfigureMultiPointAcquisition(_vi, 2, 7), VI_SUCCESS);
    ASSERT_EQ(qxdmmPAL_ConfigureDigitalEdgeStartTrigger(_vi, "PXI_Trig3", 0.25), VI_SUCCESS);
    Ivi_ClearErrorInfo(_vi);
    _user = configuration();
  }
  tConfiguration configuration() {
    tConfiguration c;
    for (ViAttr id : _settings.ints) c.ints.push_back(int32Of(_vi, id));
    for (ViAttr id : _settings.reals) c.reals.push_back(real64Of(_vi, id));
    for (ViAttr id : _settings.texts) {
      char text[256] = "";
      EXPECT_EQ(Ivi_GetAttributeViString(_vi, nullptr, id, 0, sizeof text, text), VI_SUCCESS) << id;
      c.texts.emplace_back(text);
    }
    return c;
  }
  void expectFourWireConfiguration() {
    tConfiguration now = configuration();
    for (size_t i = 0; i < now.ints.size(); ++i) EXPECT_EQ(now.ints[i], _user.ints[i]) << "int " << _settings.ints[i];
    for (size_t i = 0; i < now.reals.size(); ++i) {
      EXPECT_EQ(now.reals[i], _user.reals[i]) << "real " << _settings.reals[i];
    }
    for (size_t i = 0; i < now.texts.size(); ++i) {
      EXPECT_EQ(now.texts[i], _user.texts[i]) << "text " << _settings.texts[i];
    }
    EXPECT_EQ(int32Of(_vi, QXDMM_ATTR_FUNCTION), kFunctionFourWireResistance);
    EXPECT_EQ(int32Of(_vi, QXDMM_ATTR_SAMPLE_COUNT), 7);
  }
  // A measurement, then one whose temperature configuration is refused at
  // the sample count, after the function and the settings before it are set.
  void expectTheConfigurationBackAfterASuccessAndARefusal() {
    ViReal64 temperature = -999.0;
    EXPECT_EQ(qxdmmPAL_GetDevTemp(_vi, "", &temperature), VI_SUCCESS);
    EXPECT_NE(temperature, -999.0);
    expectFourWireConfiguration();

    ASSERT_EQ(Ivi_SetAttrCheckCallbackViInt32(_vi, QXDMM_ATTR_SAMPLE_COUNT,
                                              [](ViSession, ViConstString, ViAttr, ViInt32 value) -> ViStatus {
                                                return value == 1 ? kRefused : VI_SUCCESS;
                                              }),
              VI_SUCCESS);
    temperature = -999.0;
    EXPECT_EQ(qxdmmPAL_GetDevTemp(_vi, "", &temperature), kRefusedMapped);
    EXPECT_EQ(temperature, -999.0);
    expectFourWireConfiguration();
  }

  tTemperatureSettings _settings;
  tConfiguration _user;
};

// On the V22A the automatic settle time comes back automatic, not as the
// temperature function's fixed time.
TEST_F(DeviceTemperature, TheFourWireConfigurationComesBack) {
  openFourWire(kFamilies[1], kV22aSettings);
  ASSERT_EQ(_user.reals.back(), -1.0) << "an automatic settle time";
  ASSERT_GT(_user.reals.end()[-2], 0.0) << "read as the time it stands for";
  expectTheConfigurationBackAfterASuccessAndARefusal();
}

// All 23 settings of the V31x temperature configuration, and the range.
TEST_F(DeviceTemperature, TheV31xFourWireConfigurationComesBack) {
  openFourWire(kFamilies[0], kV31xSettings);
  expectTheConfigurationBackAfterASuccessAndARefusal();
}

// The attributes each device-temperature measurement sets.
std::vector<ViAttr> setsOf(const tTemperatureSettings& settings) {
  std::vector<ViAttr> sets(settings.texts.begin(), settings.texts.end());
  sets.insert(sets.end(), settings.ints.begin(), settings.ints.end());
  for (ViAttr id : settings.reals) {
    if (id != QXDMM_ATTR_RANGE) sets.push_back(id);
  }
  return sets;
}

struct tTemperatureRow {
  const char* name;
  const tModel& model;
  ViInt32 function;
  ViReal64 range;
  ViReal64 digits;
  const tTemperatureSettings& settings;
};

// Every attribute of the session, the input resistance that the function's
// write changes among them, is as the user set it after the measurement and
// after each of its sets refused in turn; on the V31C over a capacitance
// measurement, whose function turns the waveform over-range check off.
TEST_F(DeviceTemperature, EveryAttributeComesBackOnEveryPath) {
  const tTemperatureRow rows[] = {
      {"V31A, DC volts", kV31aModel, kFunctionDCVolts, 1.0, 6.5, kV31xSettings},
      {"V31C, capacitance", kV31cModel, kFunctionCapacitance, 1e-6, 4.5, kV31xSettings},
      {"V22A, DC volts", kV22aModel, kFunctionDCVolts, 1.0, 6.5, kV22aSettings},
  };
  for (const tTemperatureRow& row : rows) {
    SCOPED_TRACE(row.name);
    openConfigured(row.model, row.function, row.range, row.digits);
    ASSERT_EQ(real64Of(_vi, QXDMM_ATTR_INPUT_RESISTANCE), 1e10);
    ViReal64 temperature = 0.0;
    expectEveryAttributeBack(setsOf(row.settings), [&] { return qxdmmPAL_GetDevTemp(_vi, "", &temperature); });
    EXPECT_EQ(qxdmmPAL_close(_vi), VI_SUCCESS);
    _vi = 0;
  }
}

// The V31C's cable compensation measures single L/C readings over the user's
// capacitance configuration, which it leaves as it found it, also when one of
// its sets is refused.
TEST_F(MomentaryChange, TheV31CCableCompensationLeavesEveryAttribute) {
  openConfigured(kV31cModel, kFunctionCapacitance, 1e-6, 4.5);
  const ViAttr sets[] = {
      QXDMM_ATTR_LC_CALCULATION_MODEL,
      QXDMM_ATTR_TRIGGER_COUNT,
      QXDMM_ATTR_SAMPLE_COUNT,
      QXDMM_ATTR_SAMPLE_TRIGGER_TYPE,
      QXDMM_ATTR_TRIGGER_TYPE,
      QXDMM_ATTR_CABLE_COMP_TYPE,
      QXDMM_ATTR_SETTLE_TIME,
      QXDMM_ATTR_LC_NUMBER_MEAS_TO_AVERAGE,
      QXDMM_ATTR_FUNCTION,
  };
  ViReal64 first = 0.0;
  ViReal64 second = 0.0;
  const std::pair<const char*, std::function<ViStatus()>> rows[] = {
      {"short", [&] { return qxdmmPAL_PerformShortCableComp(_vi, &first, &second); }},
      {"open", [&] { return qxdmmPAL_PerformOpenCableComp(_vi, &first, &second); }},
  };
  for (const auto& [name, call] : rows) {
    SCOPED_TRACE(name);
    expectEveryAttributeBack(sets, call);
  }
}

struct tReadRow {
  const char* name;
  std::function<ViStatus(ViSession)> call;
  std::vector<ViAttr> sets;
};

// A read forces an automatic latency for its length and marks its
// acquisition unbuffered; over the user's configuration it leaves every
// attribute as it was, also when one of these sets is refused.
TEST_F(MomentaryChange, AReadLeavesEveryAttribute) {
  ViReal64 values[5];
  ViInt32 points = 0;
  for (const tModel* model : {&kV31aModel, &kV22aModel}) {
    const bool latency = model->bit != kV22A;
    const tReadRow rows[] = {
        {"Read", [&](ViSession vi) { return qxdmmPAL_Read(vi, -1, values); },
         latency ? std::vector<ViAttr>{QXDMM_ATTR_LATENCY, QXDMM_ATTR_BUFFERED_AQ2}
                 : std::vector<ViAttr>{QXDMM_ATTR_BUFFERED_AQ2}},
        {"ReadMultiPoint", [&](ViSession vi) { return qxdmmPAL_ReadMultiPoint(vi, -1, 5, values, &points); },
         latency ? std::vector<ViAttr>{QXDMM_ATTR_LATENCY} : std::vector<ViAttr>{}},
    };
    openConfigured(*model, kFunctionDCVolts, 1.0, 6.5);
    if (latency) {
      ASSERT_EQ(qxdmmPAL_SetAttributeViInt32(_vi, "", QXDMM_ATTR_LATENCY, -1), VI_SUCCESS);
    }
    for (const tReadRow& row : rows) {
      SCOPED_TRACE(std::string(model->setup) + " " + row.name);
      expectEveryAttributeBack(row.sets, [&] { return row.call(_vi); });
    }
    EXPECT_EQ(qxdmmPAL_close(_vi), VI_SUCCESS);
    _vi = 0;
  }
}

// A latency the read forced and cannot write back is the result of a read
// that otherwise succeeded, recorded as the session's error; an earlier
// failure (the buffering mark refused) stays the result.
TEST_F(MomentaryChange, ALatencyThatCannotBeWrittenBackFailsTheRead) {
  ViReal64 values[5];
  ViInt32 points = 0;
  const auto refuseAutomatic = [](ViSession, ViConstString, ViAttr, ViInt32 value) -> ViStatus {
    return value == -1 ? kRefused : VI_SUCCESS;
  };
  const CheckAttrViInt32_CallbackPtr refuseUnbuffered = [](ViSession, ViConstString, ViAttr, ViInt32 value) {
    return value == 0 ? kInvalidValue : VI_SUCCESS;
  };
  const struct {
    const char* name;
    std::function<ViStatus(ViSession)> call;
    bool bufferingRefused;
    ViInt32 forced;
    ViStatus result;
  } rows[] = {
      {"Read", [&](ViSession vi) { return qxdmmPAL_Read(vi, 5000, values); }, false, 1, kRefusedMapped},
      {"ReadMultiPoint", [&](ViSession vi) { return qxdmmPAL_ReadMultiPoint(vi, 5000, 5, values, &points); }, false, 5,
       kRefusedMapped},
      {"Read, its buffering refused", [&](ViSession vi) { return qxdmmPAL_Read(vi, 5000, values); }, true, 1,
       kInvalidValue},
  };
  for (const tModel* model : {&kV31aModel, &kV31cModel}) {
    _vi = openSimulated(model->setup);
    ASSERT_NE(_vi, 0u);
    ASSERT_EQ(qxdmmPAL_ConfigureMeasurement(_vi, kFunctionDCVolts, 10.0, 5.5), VI_SUCCESS);
    ASSERT_EQ(qxdmmPAL_ConfigureMultiPointAcquisition(_vi, 1, 5), VI_SUCCESS);
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(model->setup) + " " + row.name);
      ASSERT_EQ(int32Of(_vi, QXDMM_ATTR_LATENCY), -1);
      ASSERT_EQ(Ivi_SetAttrCheckCallbackViInt32(_vi, QXDMM_ATTR_LATENCY, refuseAutomatic), VI_SUCCESS);
      ASSERT_EQ(Ivi_SetAttrCheckCallbackViInt32(_vi, QXDMM_ATTR_BUFFERED_AQ2,
                                                row.bufferingRefused ? refuseUnbuffered : nullptr),
                VI_SUCCESS);
      EXPECT_EQ(row.call(_vi), row.result);
      ViStatus code = 0;
      ViChar description[256] = "";
      EXPECT_EQ(qxdmmPAL_GetError(_vi, &code, sizeof description, description), VI_SUCCESS);
      EXPECT_EQ(code, row.result);
      EXPECT_EQ(int32Of(_vi, QXDMM_ATTR_LATENCY), row.forced) << "the forced latency stays";
      ASSERT_EQ(Ivi_SetAttrCheckCallbackViInt32(_vi, QXDMM_ATTR_LATENCY, nullptr), VI_SUCCESS);
      ASSERT_EQ(Ivi_SetAttrCheckCallbackViInt32(_vi, QXDMM_ATTR_BUFFERED_AQ2, nullptr), VI_SUCCESS);
      ASSERT_EQ(Ivi_SetAttributeViInt32(_vi, "", QXDMM_ATTR_LATENCY, IVI_VAL_DONT_MARK_AS_SET_BY_USER, -1), VI_SUCCESS);
    }
    EXPECT_EQ(qxdmmPAL_close(_vi), VI_SUCCESS);
    _vi = 0;
  }
}

}  // namespace
}  // namespace fronttest
