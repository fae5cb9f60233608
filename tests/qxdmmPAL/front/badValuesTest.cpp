// Real values a session refuses, through the plug-in on simulated sessions of
// both families: NaN, the infinities and the values past a setting's limits,
// through the configuration exports and through the attribute exports, whose
// check and set agree. A refused value leaves every value the call names as
// it was; the limits themselves are taken.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "driverCommon/qxdmmValues.h"
#include "realFamily.h"

namespace fronttest {
namespace {

using nQXDMM220::kFunctionDCVolts;
using nQXDMM220::kFunctionDeviceTemperature;
using nQXDMM220::kFunctionTemperature;

constexpr ViStatus kBadNotNormal = static_cast<ViStatus>(0xBFFA401C);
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
// of the parameter at `position`), or set and checked through the attribute
// exports (`what` the attribute's name, which a refusal's error information
// gives). The attributes `unchanged` read as before a refusal; a value taken
// reads back from `attribute`.
struct tBadValue {
  const char* what;
  unsigned models = kAllModels;
  ViInt32 function = kFunctionDCVolts;  // configured before the call
  tExport call = nullptr;
  ViAttr attribute = 0;
  double value = 0.0;
  ViStatus code = kInvalidValue;
  ViInt32 position = 0;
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
    add(r, {.what = "QXDMM_ATTR_APERTURE_TIME", .models = kV31x, .attribute = QXDMM_ATTR_APERTURE_TIME},
        {-5.0, 1e300});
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
    Ivi_ClearErrorInfo(vi);
    if (row.call != nullptr) {
      EXPECT_EQ(row.call(vi, row.value), row.code);
      tErrorInfo info = takeError(vi);
      EXPECT_EQ(info.primary, row.code);
      EXPECT_EQ(info.secondary, Ivi_ParamPositionError(row.position));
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

}  // namespace
}  // namespace fronttest
