// Values a session refuses, through the plug-in on simulated sessions of
// both families: NaN, the infinities and the values past a setting's limits,
// through the configuration exports and through the attribute exports, whose
// check and set agree. A refused value leaves the session as it was, and the
// session still reads; the limits themselves are taken. A count or buffer
// size the range takes but the present configuration cannot acquire with is
// refused by the read, which names it.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "driverCommon/qxdmmValues.h"
#include "realFamily.h"
#include "sessionSnapshot.h"

namespace fronttest {
namespace {

using nQXDMM220::kFunctionDCVolts;
using nQXDMM220::kFunctionDeviceTemperature;
using nQXDMM220::kFunctionTemperature;
using nQXDMM220::kFunctionWaveformVoltage;

constexpr ViStatus kBadNotNormal = static_cast<ViStatus>(0xBFFA401C);
constexpr ViStatus kBadWaveformPoints = static_cast<ViStatus>(0xBFFA4019);
constexpr double kBadNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kBadInf = std::numeric_limits<double>::infinity();

// Custom sensor coefficients, none of them a standard type's.
constexpr double kRtdA = 0.004;
constexpr double kRtdB = -6e-7;
constexpr double kRtdC = -5e-12;
constexpr double kThermistorA = 0.0011;
constexpr double kThermistorB = 0.00025;
constexpr double kThermistorC = 1.2e-7;

using tExport = ViStatus (*)(ViSession, double);

struct tNamedAttribute {
  const char* name;
  ViAttr id;
};
#define QX_NAMED(id) \
  { #id, id }
constexpr tNamedAttribute kCoefficients[] = {
    QX_NAMED(QXDMM_ATTR_TEMP_RTD_A),        QX_NAMED(QXDMM_ATTR_TEMP_RTD_B),
    QX_NAMED(QXDMM_ATTR_TEMP_RTD_C),        QX_NAMED(QXDMM_ATTR_TEMP_THERMISTOR_A),
    QX_NAMED(QXDMM_ATTR_TEMP_THERMISTOR_B), QX_NAMED(QXDMM_ATTR_TEMP_THERMISTOR_C),
};
constexpr tNamedAttribute kCableValues[] = {
    QX_NAMED(QXDMM_ATTR_SHORT_CABLE_COMP_REACTANCE),
    QX_NAMED(QXDMM_ATTR_SHORT_CABLE_COMP_RESISTANCE),
    QX_NAMED(QXDMM_ATTR_OPEN_CABLE_COMP_SUSCEPTANCE),
    QX_NAMED(QXDMM_ATTR_OPEN_CABLE_COMP_CONDUCTANCE),
};
#undef QX_NAMED

// One value given to a session: through an export (the value in the place
// of the parameter at `position`, whose name `parameter` the refusal's error
// information gives when set; an integer parameter takes the value as it
// converts), or set and checked through the attribute exports (`what` the
// attribute's name, which a refusal's error information gives). After a
// refusal the attributes `unchanged` read as before to the bit, every
// attribute of the session reads as before, and the session reads; a value
// taken reads back from `attribute`.
struct tBadValue {
  const char* what;
  unsigned models = kAllModels;
  ViInt32 function = kFunctionDCVolts;  // configured before the call
  tExport call = nullptr;
  ViAttr attribute = 0;
  double value = 0.0;
  ViStatus code = kInvalidValue;
  ViInt32 position = 0;
  const char* parameter = nullptr;
  std::vector<ViAttr> unchanged = {};
};

// The rows of `row` with each of the values.
void add(std::vector<tBadValue>& rows, tBadValue row, std::initializer_list<double> values) {
  if (row.attribute != 0 && row.unchanged.empty()) row.unchanged = {row.attribute};
  for (double value : values) {
    row.value = value;
    rows.push_back(row);
  }
}

const std::vector<tBadValue>& badValues() {
  static const std::vector<tBadValue> rows = [] {
    const std::initializer_list<double> nonFinite = {kBadNaN, kBadInf, -kBadInf};
    std::vector<tBadValue> r;
    // ---- temperature exports
    add(r,
        {.what = "ConfigureFixedRefJunction",
         .call = [](ViSession vi, double v) { return qxdmmPAL_ConfigureFixedRefJunction(vi, v); },
         .position = 2,
         .unchanged = {QXDMM_ATTR_TEMP_TC_FIXED_REF_JUNC}},
        {kBadNaN, kBadInf, -kBadInf, -DBL_MAX, -273.16, 1820.5});
    add(r,
        {.what = "ConfigureRTDType(2, R0)",
         .call = [](ViSession vi, double v) { return qxdmmPAL_ConfigureRTDType(vi, 2, v); },
         .position = 3,
         .unchanged = {QXDMM_ATTR_TEMP_RTD_RES, QXDMM_ATTR_TEMP_RTD_A}},
        {kBadNaN, kBadInf, -kBadInf, 0.0, -100.0});
    add(r,
        {.what = "ConfigureRTDCustom(A, -inf, 0)",
         .call = [](ViSession vi, double v) { return qxdmmPAL_ConfigureRTDCustom(vi, v, -kBadInf, 0.0); },
         .position = 2,
         .unchanged = {QXDMM_ATTR_TEMP_RTD_A, QXDMM_ATTR_TEMP_RTD_B, QXDMM_ATTR_TEMP_RTD_C}},
        {kBadNaN});
    add(r,
        {.what = "ConfigureRTDCustom(A, B, C)",
         .call = [](ViSession vi, double v) { return qxdmmPAL_ConfigureRTDCustom(vi, 0.0039, -5.8e-7, v); },
         .position = 4,
         .unchanged = {QXDMM_ATTR_TEMP_RTD_A, QXDMM_ATTR_TEMP_RTD_B, QXDMM_ATTR_TEMP_RTD_C}},
        nonFinite);
    add(r,
        {.what = "ConfigureThermistorCustom(A, B, C)",
         .call = [](ViSession vi, double v) { return qxdmmPAL_ConfigureThermistorCustom(vi, v, 0.00024, 1e-7); },
         .position = 2,
         .unchanged = {QXDMM_ATTR_TEMP_THERMISTOR_A, QXDMM_ATTR_TEMP_THERMISTOR_B, QXDMM_ATTR_TEMP_THERMISTOR_C}},
        nonFinite);
    add(r,
        {.what = "ConfigureThermistorCustom(A, B, C)",
         .call = [](ViSession vi, double v) { return qxdmmPAL_ConfigureThermistorCustom(vi, 0.001, v, 1e-7); },
         .position = 3,
         .unchanged = {QXDMM_ATTR_TEMP_THERMISTOR_A, QXDMM_ATTR_TEMP_THERMISTOR_B, QXDMM_ATTR_TEMP_THERMISTOR_C}},
        nonFinite);
    // ---- other exports
    add(r,
        {.what = "ConfigureMeasurementAbsolute(1, 10, resolution)",
         .call = [](ViSession vi,
                    double v) { return qxdmmPAL_ConfigureMeasurementAbsolute(vi, kFunctionDCVolts, 10.0, v); },
         .position = 4,
         .unchanged = {QXDMM_ATTR_RESOLUTION_DIGITS}},
        {kBadNaN, kBadInf, -kBadInf, 0.0, -1.0});
    add(r,
        {.what = "ConfigureACBandwidth(50, maximum)",
         .call = [](ViSession vi, double v) { return qxdmmPAL_ConfigureACBandwidth(vi, 50.0, v); },
         .position = 3,
         .unchanged = {QXDMM_ATTR_AC_MIN_FREQ, QXDMM_ATTR_AC_MAX_FREQ}},
        {kBadNaN, kBadInf});
    // ---- waveform acquisition: function, range, rate and points, each
    // refused before the operation mode or any of them is written
    add(r,
        {.what = "ConfigureWaveformAcquisition(function, 10, 1000, 5)",
         .models = kV31x,
         .call = [](ViSession vi, double v) {
           return qxdmmPAL_ConfigureWaveformAcquisition(vi, static_cast<ViInt32>(v), 10.0, 1000.0, 5);
         },
         .position = 2,
         .parameter = "Measurement Function"},
        {0, 1, -1, INT_MIN, INT_MAX, 6, 100, 104, 1051});
    // Capacitance and inductance are waveform functions of the V31C only:
    // the V31A lacks them.
    add(r,
        {.what = "ConfigureWaveformAcquisition(function, 1e-6, 1000, 5)",
         .models = kV31A,
         .call = [](ViSession vi, double v) {
           return qxdmmPAL_ConfigureWaveformAcquisition(vi, static_cast<ViInt32>(v), 1e-6, 1000.0, 5);
         },
         .code = kNotSupported,
         .position = 2,
         .parameter = "Measurement Function"},
        {nQXDMM220::kFunctionCapacitance, nQXDMM220::kFunctionInductance});
    add(r,
        {.what = "ConfigureWaveformAcquisition(waveform volts, range, 1000, 5)",
         .models = kV31x,
         .call = [](ViSession vi, double v) {
           return qxdmmPAL_ConfigureWaveformAcquisition(vi, kFunctionWaveformVoltage, v, 1000.0, 5);
         },
         .position = 3,
         .parameter = "Range"},
        {kBadNaN, kBadInf, -kBadInf, DBL_MAX, -DBL_MAX, -1.0, 301.0});
    add(r,
        {.what = "ConfigureWaveformAcquisition(waveform volts, 10, rate, 5)",
         .models = kV31x,
         .call = [](ViSession vi, double v) {
           return qxdmmPAL_ConfigureWaveformAcquisition(vi, kFunctionWaveformVoltage, 10.0, v, 5);
         },
         .position = 4,
         .parameter = "Waveform Rate"},
        {kBadNaN, kBadInf, -kBadInf, DBL_MAX, -DBL_MAX, -0.0, 1e-320, 9.0, 1800001.0});
    add(r,
        {.what = "ConfigureWaveformAcquisition(waveform volts, 10, 1000, points)",
         .models = kV31x,
         .call = [](ViSession vi, double v) {
           return qxdmmPAL_ConfigureWaveformAcquisition(vi, kFunctionWaveformVoltage, 10.0, 1000.0,
                                                        static_cast<ViInt32>(v));
         },
         .code = kBadWaveformPoints,
         .position = 5,
         .parameter = "Waveform Points"},
        {INT_MIN, -1, 0});
    // The V22A takes no waveform: refused whatever the values.
    add(r,
        {.what = "ConfigureWaveformAcquisition(waveform volts, 10, rate, 5)",
         .models = kV22A,
         .call = [](ViSession vi, double v) {
           return qxdmmPAL_ConfigureWaveformAcquisition(vi, kFunctionWaveformVoltage, 10.0, v, 5);
         },
         .code = kNotSupported},
        {1000.0, kBadNaN});
    // ---- start triggers and the measurement-complete signal
    add(r,
        {.what = "ConfigureSoftwareStartTrigger(delay)",
         .call = [](ViSession vi, double v) { return qxdmmPAL_ConfigureSoftwareStartTrigger(vi, v); },
         .position = 2,
         .parameter = "Trigger Delay"},
        {kBadNaN, kBadInf, -kBadInf, DBL_MAX, -DBL_MAX});
    add(r,
        {.what = "ConfigureDigitalEdgeStartTrigger(PXI_Trig1, delay)",
         .call = [](ViSession vi, double v) { return qxdmmPAL_ConfigureDigitalEdgeStartTrigger(vi, "PXI_Trig1", v); },
         .position = 3,
         .parameter = "Trigger Delay"},
        {kBadNaN, kBadInf, -kBadInf, DBL_MAX, -DBL_MAX});
    add(r,
        {.what = "ConfigureMeasurementComplete(destination, 1)",
         .call = [](ViSession vi,
                    double v) { return qxdmmPAL_ConfigureMeasurementComplete(vi, static_cast<ViInt32>(v), 1); },
         .position = 2,
         .parameter = "Measurement Complete Destination"},
        {0, 1, 3, 110, 1002});
    add(r,
        {.what = "ConfigureMeasurementComplete(-1, slope)",
         .call = [](ViSession vi,
                    double v) { return qxdmmPAL_ConfigureMeasurementComplete(vi, -1, static_cast<ViInt32>(v)); },
         .position = 3,
         .parameter = "Measurement Complete Slope"},
        {2, -1});
    add(r,
        {.what = "ConfigureShortCableCompValues(0.5, reactance)",
         .models = kV31C,
         .call = [](ViSession vi, double v) { return qxdmmPAL_ConfigureShortCableCompValues(vi, 0.5, v); },
         .code = kBadNotNormal,
         .position = 3,
         .unchanged = {QXDMM_ATTR_SHORT_CABLE_COMP_RESISTANCE, QXDMM_ATTR_SHORT_CABLE_COMP_REACTANCE}},
        nonFinite);
    // ---- the attribute path
    add(r, {.what = "QXDMM_ATTR_TEMP_TC_FIXED_REF_JUNC", .attribute = QXDMM_ATTR_TEMP_TC_FIXED_REF_JUNC},
        {kBadNaN, kBadInf, -kBadInf, -DBL_MAX, -273.16, -270.01, 1820.01, DBL_MAX});
    add(r,
        {.what = "QXDMM_ATTR_TEMP_TC_FIXED_REF_JUNC",
         .attribute = QXDMM_ATTR_TEMP_TC_FIXED_REF_JUNC,
         .code = VI_SUCCESS},
        {-270.0, 1820.0});
    add(r, {.what = "QXDMM_ATTR_TEMP_RTD_RES", .attribute = QXDMM_ATTR_TEMP_RTD_RES},
        {kBadNaN, kBadInf, -kBadInf, 0.0, -1e-300, -DBL_MAX});
    add(r, {.what = "QXDMM_ATTR_TEMP_RTD_RES", .attribute = QXDMM_ATTR_TEMP_RTD_RES, .code = VI_SUCCESS},
        {1e-300, DBL_MAX});
    for (const tNamedAttribute& coefficient : kCoefficients) {
      add(r, {.what = coefficient.name, .attribute = coefficient.id}, nonFinite);
      add(r, {.what = coefficient.name, .attribute = coefficient.id, .code = VI_SUCCESS}, {-DBL_MAX, DBL_MAX});
    }
    add(r, {.what = "QXDMM_ATTR_SWITCH_TIME", .attribute = QXDMM_ATTR_SWITCH_TIME},
        {kBadNaN, kBadInf, -kBadInf, -2.0, -0.5, 149.2, DBL_MAX});
    add(r, {.what = "QXDMM_ATTR_SWITCH_TIME", .attribute = QXDMM_ATTR_SWITCH_TIME, .code = VI_SUCCESS},
        {-1.0, 0.0, 149.130808});
    add(r, {.what = "QXDMM_ATTR_APERTURE_TIME", .attribute = QXDMM_ATTR_APERTURE_TIME}, nonFinite);
    // Finite values whose seconds lie outside the limits: the check converts
    // them as the set does.
    add(r, {.what = "QXDMM_ATTR_APERTURE_TIME", .attribute = QXDMM_ATTR_APERTURE_TIME}, {-5.0, -0.5, 1e300});
    add(r,
        {.what = "QXDMM_ATTR_RESOLUTION_ABSOLUTE",
         .attribute = QXDMM_ATTR_RESOLUTION_ABSOLUTE,
         .unchanged = {QXDMM_ATTR_RESOLUTION_ABSOLUTE, QXDMM_ATTR_RESOLUTION_DIGITS}},
        {kBadNaN, kBadInf, -kBadInf, 0.0, -1.0});
    add(r, {.what = "QXDMM_ATTR_RANGE", .function = kFunctionTemperature, .attribute = QXDMM_ATTR_RANGE}, nonFinite);
    add(r, {.what = "QXDMM_ATTR_RANGE", .function = kFunctionDeviceTemperature, .attribute = QXDMM_ATTR_RANGE},
        nonFinite);
    for (const tNamedAttribute& cable : kCableValues) {
      add(r, {.what = cable.name, .models = kV31C, .attribute = cable.id, .code = kBadNotNormal}, nonFinite);
    }
    return r;
  }();
  return rows;
}

// Two reads are the same value: NaN as NaN, to the bit.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class BadValues : public RealFamily {
 protected:
  // DC volts on the 10 V range, custom temperature sensors.
  void prepare(ViSession vi) {
    ASSERT_EQ(qxdmmPAL_ConfigureMeasurement(vi, kFunctionDCVolts, 10.0, 5.5), VI_SUCCESS);
    ASSERT_EQ(qxdmmPAL_ConfigureRTDType(vi, 0, 100.0), VI_SUCCESS);
    ASSERT_EQ(qxdmmPAL_ConfigureRTDCustom(vi, kRtdA, kRtdB, kRtdC), VI_SUCCESS);
    ASSERT_EQ(qxdmmPAL_ConfigureThermistorType(vi, 0), VI_SUCCESS);
    ASSERT_EQ(qxdmmPAL_ConfigureThermistorCustom(vi, kThermistorA, kThermistorB, kThermistorC), VI_SUCCESS);
  }

  std::vector<double> read(ViSession vi, const std::vector<ViAttr>& ids) {
    std::vector<double> values;
    for (ViAttr id : ids) {
      ViReal64 value = 0;
      EXPECT_EQ(qxdmmPAL_GetAttributeViReal64(vi, nullptr, id, &value), VI_SUCCESS) << id;
      values.push_back(value);
    }
    return values;
  }

  void run(ViSession vi, const tBadValue& row) {
    SCOPED_TRACE(std::string(row.what) + " " + ::testing::PrintToString(row.value) + ", function " +
                 std::to_string(row.function));
    ASSERT_EQ(qxdmmPAL_SetAttributeViInt32(vi, nullptr, QXDMM_ATTR_FUNCTION, row.function), VI_SUCCESS);
    const std::vector<double> before = read(vi, row.unchanged);
    const tSnapshot session = snapshot(vi);
    Ivi_ClearErrorInfo(vi);
    if (row.call != nullptr) {
      EXPECT_EQ(row.call(vi, row.value), row.code);
      tErrorInfo info = takeError(vi);
      EXPECT_EQ(info.primary, row.code);
      EXPECT_EQ(info.secondary, row.position != 0 ? Ivi_ParamPositionError(row.position) : VI_SUCCESS);
      if (row.parameter != nullptr) {
        EXPECT_EQ(info.elaboration, row.parameter);
      }
    } else {
      EXPECT_EQ(qxdmmPAL_CheckAttributeViReal64(vi, nullptr, row.attribute, row.value), row.code) << "check";
      if (row.code < 0) {
        EXPECT_EQ(takeError(vi).elaboration, row.what) << "check";
      }
      EXPECT_EQ(qxdmmPAL_SetAttributeViReal64(vi, nullptr, row.attribute, row.value), row.code) << "set";
      if (row.code < 0) {
        EXPECT_EQ(takeError(vi).elaboration, row.what) << "set";
      }
      Ivi_ClearErrorInfo(vi);
    }
    const std::vector<double> after = read(vi, row.unchanged);
    if (row.code >= 0) {
      EXPECT_TRUE(sameBits(after.front(), row.value)) << after.front();
      ASSERT_EQ(qxdmmPAL_SetAttributeViReal64(vi, nullptr, row.attribute, before.front()), VI_SUCCESS);
      return;
    }
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_TRUE(sameBits(after[i], before[i])) << row.unchanged[i] << ": " << before[i] << " became " << after[i];
    }
    expectSameSnapshot(vi, session, "after the refusal");
    ViReal64 reading = kBadNaN;
    EXPECT_EQ(qxdmmPAL_Read(vi, -1, &reading), VI_SUCCESS) << takeError(vi).elaboration;
  }
};

TEST_F(BadValues, AreRefusedWithTheirCodeAndLeaveTheOldValues) {
  for (const tModel& model : {kV31aModel, kV31cModel, kV22aModel}) {
    SCOPED_TRACE(model.setup);
    const ViSession vi = open(model);
    ASSERT_NE(vi, 0u);
    prepare(vi);
    for (const tBadValue& row : badValues()) {
      if ((row.models & model.bit) != 0) run(vi, row);
    }
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

// Refused values leave nothing behind that breaks a later measurement: the
// session still configures and reads, and its measurement period is a number.
TEST_F(BadValues, LeaveASessionThatStillReads) {
  for (const tModel& model : {kV31aModel, kV22aModel}) {
    SCOPED_TRACE(model.setup);
    const ViSession vi = open(model);
    ASSERT_NE(vi, 0u);
    for (const tBadValue& row : badValues()) {
      if ((row.models & model.bit) == 0 || row.code >= 0) continue;
      if (row.call != nullptr) {
        row.call(vi, row.value);
      } else {
        qxdmmPAL_SetAttributeViReal64(vi, nullptr, row.attribute, row.value);
      }
    }
    EXPECT_EQ(qxdmmPAL_ConfigureMeasurement(vi, kFunctionDCVolts, 10.0, 5.5), VI_SUCCESS);
    ViReal64 reading = kBadNaN;
    EXPECT_EQ(qxdmmPAL_Read(vi, -1, &reading), VI_SUCCESS);
    EXPECT_TRUE(std::isfinite(reading)) << reading;
    ViReal64 period = kBadNaN;
    EXPECT_EQ(qxdmmPAL_GetMeasurementPeriod(vi, &period), VI_SUCCESS);
    EXPECT_TRUE(std::isfinite(period)) << period;
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

// Settings past what any read of the family can take are refused where they
// are set, by check and set alike, and leave the setting as it was; the
// largest is taken: a buffer of waveform points (V31x) or of one-value
// readings (V22A) that fits the engine's 32-bit sizes, LC averages of an
// 8-word point.
TEST_F(BadValues, SettingsNoReadCanUseAreRefusedWhereTheyAreSet) {
  const struct {
    tModel model;
    ViAttr attribute;
    ViInt32 largest;
  } cases[] = {
      {kV31aModel, QXDMM_ATTR_BUFFER_SIZE, 1073741822},
      {kV31cModel, QXDMM_ATTR_BUFFER_SIZE, 1073741822},
      {kV22aModel, QXDMM_ATTR_BUFFER_SIZE, 1073741823},
      {kV31cModel, QXDMM_ATTR_LC_NUMBER_MEAS_TO_AVERAGE, 536870911},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.model.setup) + ", attribute " + std::to_string(c.attribute));
    const ViSession vi = open(c.model);
    ASSERT_NE(vi, 0u);
    const ViInt32 before = int32Of(vi, c.attribute);
    for (ViInt32 value : {c.largest + 1, INT_MAX}) {
      EXPECT_EQ(qxdmmPAL_CheckAttributeViInt32(vi, "", c.attribute, value), kInvalidValue) << value;
      EXPECT_EQ(qxdmmPAL_SetAttributeViInt32(vi, "", c.attribute, value), kInvalidValue) << value;
      EXPECT_EQ(int32Of(vi, c.attribute), before);
    }
    EXPECT_EQ(qxdmmPAL_CheckAttributeViInt32(vi, "", c.attribute, c.largest), VI_SUCCESS);
    EXPECT_EQ(qxdmmPAL_SetAttributeViInt32(vi, "", c.attribute, c.largest), VI_SUCCESS);
    EXPECT_EQ(int32Of(vi, c.attribute), c.largest);
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

// A setting whose limit depends on the rest of the configuration: taken
// where it is set, refused by the read, whose error information names the
// attribute, its value and the largest value the configuration lets it
// take. Set back, the session reads.
struct tReadLimit {
  const char* what;
  unsigned models;
  std::function<ViStatus(ViSession)> set;
  std::string named;  // the refusal's elaboration
  std::function<ViStatus(ViSession)> undo;
};

std::string namedLimit(const char* attribute, const char* value, const char* largest) {
  return std::string("Attribute Name: ") + attribute + "\nInvalid Value: " + value + "\nMaximum Value: " + largest;
}

ViStatus setInt32(ViSession vi, ViAttr attribute, ViInt32 value) {
  return qxdmmPAL_SetAttributeViInt32(vi, "", attribute, value);
}

const std::vector<tReadLimit>& readLimits() {
  static const std::vector<tReadLimit> rows = {
      // Two words a multimeter point, 4 bytes a word.
      {"the largest buffer in multimeter mode", kV31x,
       [](ViSession vi) { return setInt32(vi, QXDMM_ATTR_BUFFER_SIZE, 1073741822); },
       namedLimit("QXDMM_ATTR_BUFFER_SIZE", "1073741822", "536870911"),
       [](ViSession vi) { return setInt32(vi, QXDMM_ATTR_BUFFER_SIZE, -1); }},
      // Three conversions a reading under the automatic aperture, 4 bytes each.
      {"the largest buffer of three-value readings", kV22A,
       [](ViSession vi) { return setInt32(vi, QXDMM_ATTR_BUFFER_SIZE, 1073741823); },
       namedLimit("QXDMM_ATTR_BUFFER_SIZE", "1073741823", "357913941"),
       [](ViSession vi) { return setInt32(vi, QXDMM_ATTR_BUFFER_SIZE, -1); }},
      {"the largest sample count of three-value readings", kV22A,
       [](ViSession vi) { return qxdmmPAL_ConfigureMultiPointAcquisition(vi, 1, INT_MAX); },
       namedLimit("QXDMM_ATTR_SAMPLE_COUNT", "2147483647", "1431655765"),
       [](ViSession vi) { return qxdmmPAL_ConfigureMultiPointAcquisition(vi, 1, 1); }},
      {"the largest trigger count of three-value readings", kV22A,
       [](ViSession vi) { return qxdmmPAL_ConfigureMultiPoint(vi, INT_MAX, 1, 1, 0.0); },
       namedLimit("QXDMM_ATTR_TRIGGER_COUNT", "2147483647", "1431655765"),
       [](ViSession vi) { return qxdmmPAL_ConfigureMultiPoint(vi, 1, 1, 1, 0.0); }},
      {"the largest sample count set alone, two triggers", kV22A,
       [](ViSession vi) {
         const ViStatus triggers = setInt32(vi, QXDMM_ATTR_TRIGGER_COUNT, 2);
         return triggers < 0 ? triggers : setInt32(vi, QXDMM_ATTR_SAMPLE_COUNT, INT_MAX);
       },
       namedLimit("QXDMM_ATTR_SAMPLE_COUNT", "2147483647", "715827882"),
       [](ViSession vi) { return qxdmmPAL_ConfigureMultiPointAcquisition(vi, 1, 1); }},
      // Neither count fits with the other at its largest: the trigger count
      // is to be lowered first, then the sample count.
      {"both counts at their largest", kV22A,
       [](ViSession vi) { return qxdmmPAL_ConfigureMultiPointAcquisition(vi, INT_MAX, INT_MAX); },
       namedLimit("QXDMM_ATTR_TRIGGER_COUNT", "2147483647", "1431655765"),
       [](ViSession vi) { return qxdmmPAL_ConfigureMultiPointAcquisition(vi, 1, 1); }},
      {"the trigger count lowered as named, the sample count at its largest", kV22A,
       [](ViSession vi) { return qxdmmPAL_ConfigureMultiPointAcquisition(vi, 1431655765, INT_MAX); },
       namedLimit("QXDMM_ATTR_SAMPLE_COUNT", "2147483647", "1"),
       [](ViSession vi) { return qxdmmPAL_ConfigureMultiPointAcquisition(vi, 1, 1); }},
      {"the largest trigger count set alone", kV22A,
       [](ViSession vi) { return setInt32(vi, QXDMM_ATTR_TRIGGER_COUNT, INT_MAX); },
       namedLimit("QXDMM_ATTR_TRIGGER_COUNT", "2147483647", "1431655765"),
       [](ViSession vi) { return setInt32(vi, QXDMM_ATTR_TRIGGER_COUNT, 1); }},
      // An LC point of 8 words, averaged: one sample fits, two do not.
      {"the largest LC averages of two samples", kV31C,
       [](ViSession vi) {
         ViStatus status = qxdmmPAL_ConfigureMeasurement(vi, nQXDMM220::kFunctionCapacitance, 1e-6, 5.5);
         if (status >= 0) status = setInt32(vi, QXDMM_ATTR_LC_NUMBER_MEAS_TO_AVERAGE, 536870911);
         return status < 0 ? status : qxdmmPAL_ConfigureMultiPointAcquisition(vi, 1, 2);
       },
       namedLimit("QXDMM_ATTR_LC_NUMBER_MEAS_TO_AVERAGE", "536870911", "268435455"),
       [](ViSession vi) {
         ViStatus status = qxdmmPAL_ConfigureMultiPointAcquisition(vi, 1, 1);
         if (status >= 0) status = setInt32(vi, QXDMM_ATTR_LC_NUMBER_MEAS_TO_AVERAGE, 1);
         return status < 0 ? status : qxdmmPAL_ConfigureMeasurement(vi, kFunctionDCVolts, 10.0, 5.5);
       }},
  };
  return rows;
}

TEST_F(BadValues, AReadNamesTheSettingItsConfigurationCannotAcquireWith) {
  for (const tModel& model : {kV31aModel, kV31cModel, kV22aModel}) {
    SCOPED_TRACE(model.setup);
    const ViSession vi = open(model);
    ASSERT_NE(vi, 0u);
    ASSERT_EQ(qxdmmPAL_ConfigureMeasurement(vi, kFunctionDCVolts, 10.0, 5.5), VI_SUCCESS);
    for (const tReadLimit& row : readLimits()) {
      if ((row.models & model.bit) == 0) continue;
      SCOPED_TRACE(row.what);
      ASSERT_EQ(row.set(vi), VI_SUCCESS) << takeError(vi).elaboration;
      Ivi_ClearErrorInfo(vi);
      ViReal64 reading = 0.0;
      EXPECT_EQ(qxdmmPAL_Read(vi, -1, &reading), kInvalidValue);
      const tErrorInfo info = takeError(vi);
      EXPECT_EQ(info.primary, kInvalidValue);
      EXPECT_EQ(info.elaboration, row.named);
      ASSERT_EQ(row.undo(vi), VI_SUCCESS) << takeError(vi).elaboration;
      EXPECT_EQ(qxdmmPAL_Read(vi, -1, &reading), VI_SUCCESS) << takeError(vi).elaboration;
    }
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

}  // namespace
}  // namespace fronttest
