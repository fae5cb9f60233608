// Writes and reads of the V31x attributes through the IVI engine on an
// initialized simulated session: what is refused, what is stored, what the
// callbacks set beside it and which dirty flags they raise.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverSession.h"
#include "gel/tQXGEL.h"
#include "qxdmm20/entryPoints.h"
#include "qxdmm20/v31xCallbacks.h"
#include "qxdmmcaps/lookups.h"
#include "qxdmmcaps/positions.h"
#include "qxmrl/testing.h"

namespace setgettest {

// The enumerators index qxtest::kV31xModels, both in tInitialized and in the aperture test, so
// their values must follow that table's order. Inserting a model in the middle would silently run
// the cases after it on another product.
enum tModel : int { kPxiV31A = 0, kPciV31A = 1, kV31B = 2, kV31C = 3 };

// A tagged value that lets one table hold attributes of four types. The kind picks the typed IVI
// call in write and expectRead; integers, reals and booleans share number, and text counts for
// kText alone.
struct tValue {
  enum tKind { kNone, kInt, kReal, kText, kBool } kind;
  double number;
  // Borrowed, not copied: the cases pass string literals, which outlive every test. A pointer to a
  // temporary string would dangle by the time the case runs.
  const char* text;
};
// A double holds every ViInt32 exactly, so the casts here and back in write and expectRead lose
// nothing.
constexpr tValue I(ViInt32 v) { return {tValue::kInt, static_cast<double>(v), nullptr}; }
constexpr tValue R(double v) { return {tValue::kReal, v, nullptr}; }
constexpr tValue T(const char* v) { return {tValue::kText, 0, v}; }
constexpr tValue B(bool v) { return {tValue::kBool, v ? 1.0 : 0.0, nullptr}; }

// Serves in both directions: as a preset or action it is the value to write, as an entry of reads
// it is the value expected back.
struct tWrite {
  ViAttr id;
  tValue value;
};

// The dirty flags a write raises.
enum : uint8_t { kMeasurement = 1, kDevice = 2, kTrigger = 4, kScanList = 8, kAnyFlags = 0xFF };

// One row is one session: presets, then the action, then the reads and the dirty flags. For
// example, "DC volts 150 on the V31A" has no presets, writes 150 to the range, expects VI_SUCCESS,
// then reads 300 from both the generic and the DC volts range, with measurement and scan list
// dirty.
struct tCase {
  // Shown as the test's name after everything but letters and digits is dropped, so it should stay
  // recognizable without its spaces and signs.
  const char* what;
  int model;
  std::vector<tWrite> presets;  // written with option flags 0, in order
  tWrite action;
  // The status of the action alone; presets have to succeed.
  ViStatus status;
  // Checked after a refused action too, which is how a row shows that the old value survived:
  // capacitance on the V31B is turned down and the function still reads DC volts.
  std::vector<tWrite> reads;  // the attribute and the value it reads afterwards
  uint8_t dirty;              // the flags raised by the action; kAnyFlags: not checked
};

// Goes through the engine's typed setters instead of calling callbacks directly, so the engine's
// own checking and coercion take part in the status returned. A value of kind kNone writes nothing
// and reports success.
ViStatus write(ViSession vi, const tWrite& w) {
  switch (w.value.kind) {
    case tValue::kInt:
      return Ivi_SetAttributeViInt32(vi, "", w.id, 0, static_cast<ViInt32>(w.value.number));
    case tValue::kReal:
      return Ivi_SetAttributeViReal64(vi, "", w.id, 0, w.value.number);
    case tValue::kText:
      return Ivi_SetAttributeViString(vi, "", w.id, 0, w.value.text);
    case tValue::kBool:
      return Ivi_SetAttributeViBoolean(vi, "", w.id, 0, w.value.number != 0 ? VI_TRUE : VI_FALSE);
    default:
      return VI_SUCCESS;
  }
}

// Reads with the getter that matches the expected value's kind, so a row must use the attribute's
// real type. A fatal assertion here leaves only this helper; the calling test goes on with its
// next read.
void expectRead(ViSession vi, const tWrite& r) {
  switch (r.value.kind) {
    case tValue::kInt: {
      // A start value that no row expects, so a getter that reports success without storing
      // anything is caught.
      ViInt32 v = -12345;
      ASSERT_EQ(Ivi_GetAttributeViInt32(vi, "", r.id, 0, &v), VI_SUCCESS) << r.id;
      EXPECT_EQ(v, static_cast<ViInt32>(r.value.number)) << r.id;
      return;
    }
    case tValue::kReal: {
      ViReal64 v = -12345;
      ASSERT_EQ(Ivi_GetAttributeViReal64(vi, "", r.id, 0, &v), VI_SUCCESS) << r.id;
      // The tolerance is relative: an expected 600000 may be off by 6e-7, while an expected 0 must
      // match exactly. It absorbs rounding from unit conversions such as 2 cycles / 50 Hz = 0.04
      // s.
      EXPECT_NEAR(v, r.value.number, std::fabs(r.value.number) * 1e-12) << r.id;
      return;
    }
    case tValue::kText: {
      // The zero fill keeps the buffer terminated, and its full size goes to the getter as the
      // limit.
      ViChar v[256] = {};
      ASSERT_EQ(Ivi_GetAttributeViString(vi, "", r.id, 0, sizeof v, v), VI_SUCCESS) << r.id;
      EXPECT_STREQ(v, r.value.text) << r.id;
      return;
    }
    case tValue::kBool: {
      ViBoolean v = 7;
      ASSERT_EQ(Ivi_GetAttributeViBoolean(vi, "", r.id, 0, &v), VI_SUCCESS) << r.id;
      // Compares truth, not the stored number: any nonzero ViBoolean counts as true.
      EXPECT_EQ(v != VI_FALSE, r.value.number != 0) << r.id;
      return;
    }
    default:
      return;
  }
}

// The position is the bit number: entry i stands for 1 << i in dirtyFlags. The order must
// therefore stay that of kMeasurement, kDevice, kTrigger and kScanList.
constexpr ViAttr kDirtyFlags[] = {QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY, QXDMM_ATTR_DEVICE_CONFIG_DIRTY,
                                  QXDMM_ATTR_TRIGGER_CONFIG_DIRTY, QXDMM_ATTR_SCANLIST_DIRTY};

// Packs the four flag attributes into the mask the table uses: device and trigger dirty give 2 | 4
// = 6. It uses EXPECT because a function that returns a value cannot contain ASSERT; a failed read
// leaves its bit clear but still fails the test.
uint8_t dirtyFlags(ViSession vi) {
  uint8_t out = 0;
  for (size_t i = 0; i < std::size(kDirtyFlags); ++i) {
    ViBoolean v = VI_FALSE;
    EXPECT_EQ(Ivi_GetAttributeViBoolean(vi, "", kDirtyFlags[i], 0, &v), VI_SUCCESS);
    // The OR is computed in unsigned int, hence the explicit cast back to eight bits.
    if (v != VI_FALSE) out = static_cast<uint8_t>(out | (1u << i));
  }
  return out;
}

// Has to run between the presets and the action. Initialization and presets may raise flags of
// their own, which would otherwise be counted as the action's.
void clearDirtyFlags(ViSession vi) {
  for (ViAttr id : kDirtyFlags) {
    // The option tells the engine that this is not a user's setting, so the clearing does not mark
    // the flags as set by the user.
    ASSERT_EQ(Ivi_SetAttributeViBoolean(vi, "", id, IVI_VAL_DONT_MARK_AS_SET_BY_USER, VI_FALSE), VI_SUCCESS);
  }
}

// An initialized session of a model; closed when it goes.
class tInitialized {
 public:
  // A constructor cannot use ASSERT, so failures are recorded with EXPECT and kept in _ready. Each
  // test must check ready() before it touches the session.
  explicit tInitialized(int model) : _session(qxtest::kV31xModels[model].productNumber) {
    EXPECT_TRUE(_session.ready());
    // The order of the operands matters: initialization is attempted only on a session that came
    // up, since && stops at the first false.
    _ready = _session.ready() && qxdmm20_IviInit("Dev", VI_FALSE, VI_FALSE, _session.vi()) == VI_SUCCESS;
    EXPECT_TRUE(_ready) << "initialization failed";
  }
  // Closes only what was initialized, so a failed start does not add a second, misleading failure.
  // The body runs before _session is destroyed, which keeps the handle usable for the close.
  ~tInitialized() {
    if (_ready) {
      EXPECT_EQ(qxdmm20_IviClose(_session.vi()), VI_SUCCESS);
    }
  }
  ViSession vi() const { return _session.vi(); }
  bool ready() const { return _ready; }

 private:
  qxtest::tDriverSession _session;
  // False until initialization has succeeded; the destructor relies on it to decide whether a
  // close is due.
  bool _ready = false;
};

// Used for values outside what an attribute takes, by the table and by the direct calls of the
// rate coercion.
constexpr ViStatus kRefused = IVI_ERROR_INVALID_VALUE;
// A function the model lacks is unsupported, not an invalid value.
constexpr ViStatus kUnsupported = IVI_ERROR_FUNCTION_NOT_SUPPORTED;
// The rows that expect the measurement flag expect the scan list flag with it: 1 | 8 = 9. Rows
// that also touch a trigger add kTrigger and expect 13.
constexpr uint8_t kMeasurementFlags = kMeasurement | kScanList;

// clang-format off
const tCase kCases[] = {
    // Function and operation mode.
    {"102 is the diode", kPxiV31A, {}, {QXDMM_ATTR_FUNCTION, I(kFunctionDiodeAlias)}, VI_SUCCESS,
     {{QXDMM_ATTR_FUNCTION, I(kFunctionDiode)}, {QXDMM_ATTR_INPUT_RESISTANCE, R(1e7)},
      {QXDMM_ATTR_CHANGE_SIM_DATA, I(1)}},
     kMeasurementFlags},
    {"capacitance only on the V31C", kV31B, {}, {QXDMM_ATTR_FUNCTION, I(kFunctionCapacitance)}, kUnsupported,
     {{QXDMM_ATTR_FUNCTION, I(kFunctionDCVolts)}}, 0},
    {"capacitance on the V31C", kV31C, {}, {QXDMM_ATTR_FUNCTION, I(kFunctionCapacitance)}, VI_SUCCESS,
     {{QXDMM_ATTR_FUNCTION, I(kFunctionCapacitance)}, {QXDMM_ATTR_WAVEFORM_OVERRANGE_CHECK, B(false)}},
     kMeasurementFlags},
    {"waveform voltage takes 1 MOhm", kPxiV31A, {{QXDMM_ATTR_OPERATION_MODE, I(kOperationWaveform)}},
     {QXDMM_ATTR_FUNCTION, I(kFunctionWaveformVoltage)}, VI_SUCCESS, {{QXDMM_ATTR_INPUT_RESISTANCE, R(1e6)}},
     kMeasurementFlags},
    {"waveform mode swaps the function table", kPxiV31A, {}, {QXDMM_ATTR_OPERATION_MODE, I(kOperationWaveform)},
     VI_SUCCESS, {{QXDMM_ATTR_DATA_PROCESSING_TYPE, I(1)}}, kDevice},
    // Taken as the mode set after it is; the read judges the pair.
    {"a multimeter function in waveform mode", kPxiV31A, {{QXDMM_ATTR_OPERATION_MODE, I(kOperationWaveform)}},
     {QXDMM_ATTR_FUNCTION, I(kFunctionACVolts)}, VI_SUCCESS,
     {{QXDMM_ATTR_FUNCTION, I(kFunctionACVolts)}, {QXDMM_ATTR_OPERATION_MODE, I(kOperationWaveform)}},
     kMeasurementFlags},
    // Range.
    {"DC volts 150 on the V31A", kPxiV31A, {}, {QXDMM_ATTR_RANGE, R(150)}, VI_SUCCESS,
     {{QXDMM_ATTR_RANGE, R(300)}, {QXDMM_ATTR_RANGE_DC_VOLTS, R(300)}, {QXDMM_ATTR_CHANGE_SIM_DATA, I(1)}},
     kMeasurementFlags},
    {"DC volts 150 on the V31B", kV31B, {}, {QXDMM_ATTR_RANGE, R(150)}, VI_SUCCESS,
     {{QXDMM_ATTR_RANGE, R(1000)}, {QXDMM_ATTR_RANGE_DC_VOLTS, R(1000)}}, kMeasurementFlags},
    {"DC volts 1000 on the V31A", kPciV31A, {}, {QXDMM_ATTR_RANGE, R(1000)}, kRefused, {}, 0},
    {"auto range off keeps the automatic value", kPxiV31A, {}, {QXDMM_ATTR_RANGE, R(-2.0)}, VI_SUCCESS,
     {{QXDMM_ATTR_RANGE_DC_VOLTS, R(10.0)}, {QXDMM_ATTR_RANGE, R(10.0)}}, kMeasurementFlags},
    {"the range of the function", kV31C, {{QXDMM_ATTR_FUNCTION, I(kFunctionTwoWireResistance)}},
     {QXDMM_ATTR_RANGE, R(2e5)}, VI_SUCCESS,
     {{QXDMM_ATTR_RANGE_2_WIRE_RES, R(1e6)}, {QXDMM_ATTR_RANGE_DC_VOLTS, R(-1.0)}}, kMeasurementFlags},
    {"temperature keeps its own range", kPxiV31A, {{QXDMM_ATTR_FUNCTION, I(kFunctionTemperature)}},
     {QXDMM_ATTR_RANGE, R(5)}, VI_SUCCESS, {{QXDMM_ATTR_RANGE_TEMPERATURE, R(5)}, {QXDMM_ATTR_RANGE, R(5)}},
     kMeasurementFlags},
    {"frequency voltage auto range off", kPxiV31A, {}, {QXDMM_ATTR_FREQ_VOLTAGE_RANGE, R(-2.0)}, VI_SUCCESS,
     {{QXDMM_ATTR_FREQ_VOLTAGE_RANGE, R(5.0)}}, kMeasurementFlags},
    // Input resistance.
    {"10 GOhm refused above 10 V", kPxiV31A, {{QXDMM_ATTR_RANGE, R(100)}}, {QXDMM_ATTR_INPUT_RESISTANCE, R(1e10)},
     kRefused, {}, 0},
    {"10 GOhm accepted at 1 V", kPxiV31A, {{QXDMM_ATTR_RANGE, R(1)}}, {QXDMM_ATTR_INPUT_RESISTANCE, R(1e10)},
     VI_SUCCESS, {}, kMeasurementFlags},
    {"auto range takes 10 MOhm only", kV31C, {}, {QXDMM_ATTR_INPUT_RESISTANCE, R(1e10)}, kRefused, {}, 0},
    {"V31B waveform 10 MOhm above 10 V", kV31B,
     {{QXDMM_ATTR_OPERATION_MODE, I(kOperationWaveform)}, {QXDMM_ATTR_FUNCTION, I(kFunctionWaveformVoltage)},
      {QXDMM_ATTR_RANGE, R(100)}},
     {QXDMM_ATTR_INPUT_RESISTANCE, R(1e7)}, VI_SUCCESS, {}, kMeasurementFlags},
    {"V31B waveform 10 GOhm above 10 V", kV31B,
     {{QXDMM_ATTR_OPERATION_MODE, I(kOperationWaveform)}, {QXDMM_ATTR_FUNCTION, I(kFunctionWaveformVoltage)},
      {QXDMM_ATTR_RANGE, R(100)}},
     {QXDMM_ATTR_INPUT_RESISTANCE, R(1e10)}, kRefused, {}, 0},
    {"V31A waveform 10 MOhm above 10 V", kPxiV31A,
     {{QXDMM_ATTR_OPERATION_MODE, I(kOperationWaveform)}, {QXDMM_ATTR_FUNCTION, I(kFunctionWaveformVoltage)},
      {QXDMM_ATTR_RANGE, R(100)}},
     {QXDMM_ATTR_INPUT_RESISTANCE, R(1e7)}, kRefused, {}, 0},
    {"V31B waveform 10 MOhm at 1 V", kV31B,
     {{QXDMM_ATTR_OPERATION_MODE, I(kOperationWaveform)}, {QXDMM_ATTR_FUNCTION, I(kFunctionWaveformVoltage)},
      {QXDMM_ATTR_RANGE, R(1)}},
     {QXDMM_ATTR_INPUT_RESISTANCE, R(1e7)}, VI_SUCCESS, {}, kMeasurementFlags},
    {"V31A waveform 10 MOhm at 1 V", kPxiV31A,
     {{QXDMM_ATTR_OPERATION_MODE, I(kOperationWaveform)}, {QXDMM_ATTR_FUNCTION, I(kFunctionWaveformVoltage)},
      {QXDMM_ATTR_RANGE, R(1)}},
     {QXDMM_ATTR_INPUT_RESISTANCE, R(1e7)}, kRefused, {}, 0},
    // Resolution.
    {"V31B DC volts 7.5 digits", kV31B, {}, {QXDMM_ATTR_RESOLUTION_DIGITS, R(7.5)}, VI_SUCCESS,
     {{QXDMM_ATTR_RESOLUTION_DIGITS, R(7.5)}}, kMeasurementFlags},
    {"V31B AC volts 7.5 digits", kV31B, {{QXDMM_ATTR_FUNCTION, I(kFunctionACVolts)}},
     {QXDMM_ATTR_RESOLUTION_DIGITS, R(7.5)}, kRefused, {}, 0},
    {"V31A 7.5 digits", kPxiV31A, {}, {QXDMM_ATTR_RESOLUTION_DIGITS, R(7.5)}, kRefused, {}, 0},
    {"absolute resolution into digits", kPxiV31A, {{QXDMM_ATTR_RANGE, R(10)}},
     {QXDMM_ATTR_RESOLUTION_ABSOLUTE, R(1e-5)}, VI_SUCCESS, {{QXDMM_ATTR_RESOLUTION_DIGITS, R(6.5)}}, kAnyFlags},
    {"absolute resolution of a temperature", kPxiV31A, {{QXDMM_ATTR_FUNCTION, I(kFunctionTemperature)}},
     {QXDMM_ATTR_RESOLUTION_ABSOLUTE, R(1e-5)}, nQXDMM220::kNoAbsoluteResolution, {}, 0},
    // Waveform rate.
    {"500000 S/s", kPxiV31A, {}, {QXDMM_ATTR_WAVEFORM_RATE, R(500000)}, VI_SUCCESS,
     {{QXDMM_ATTR_WAVEFORM_RATE, R(600000)}, {QXDMM_ATTR_DATA_PROCESSING_TYPE, I(1)}}, kMeasurementFlags},
    {"450000 S/s", kPxiV31A, {}, {QXDMM_ATTR_WAVEFORM_RATE, R(450000)}, VI_SUCCESS,
     {{QXDMM_ATTR_WAVEFORM_RATE, R(450000)}}, kMeasurementFlags},
    {"the highest rate comes packed", kPxiV31A, {{QXDMM_ATTR_WAVEFORM_RATE, R(10)}},
     {QXDMM_ATTR_WAVEFORM_RATE, R(1.8e6)}, VI_SUCCESS, {{QXDMM_ATTR_DATA_PROCESSING_TYPE, I(0)}}, kMeasurementFlags},
    {"beyond the highest rate", kPxiV31A, {}, {QXDMM_ATTR_WAVEFORM_RATE, R(2e6)}, kRefused, {}, 0},
    // Aperture.
    {"aperture in power-line cycles", kPxiV31A,
     {{QXDMM_ATTR_POWERLINE_FREQ, R(50)}, {QXDMM_ATTR_APERTURE_TIME_UNITS, I(1)}}, {QXDMM_ATTR_APERTURE_TIME, R(2)},
     VI_SUCCESS, {{QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, R(0.04)}, {QXDMM_ATTR_APERTURE_TIME, R(2)}},
     kMeasurementFlags},
    {"an aperture below the minimum", kPxiV31A, {}, {QXDMM_ATTR_APERTURE_TIME, R(1e-6)}, VI_SUCCESS,
     {{QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, R(2e-5)}, {QXDMM_ATTR_APERTURE_TIME, R(2e-5)}}, kMeasurementFlags},
    {"inductance keeps the aperture automatic", kV31C, {{QXDMM_ATTR_FUNCTION, I(kFunctionInductance)}},
     {QXDMM_ATTR_APERTURE_TIME, R(0.1)}, VI_SUCCESS, {{QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, R(-1)}},
     kMeasurementFlags},
    {"settle time in use", kV31B, {}, {QXDMM_ATTR_SETTLE_TIME, R(0.25)}, VI_SUCCESS,
     {{QXDMM_ATTR_SETTLE_TIME_USED, R(0.25)}, {QXDMM_ATTR_SETTLE_TIME, R(0.25)}}, kMeasurementFlags},
    // Terminals.
    {"a PXI trigger line", kPxiV31A, {}, {QXDMM_ATTR_TRIGGER_SOURCE, I(114)}, VI_SUCCESS,
     {{QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, T("PXI_Trig3")}, {QXDMM_ATTR_TRIGGER_TYPE, I(kTriggerTypeTerminal)},
      {QXDMM_ATTR_TRIGGER_SOURCE, I(114)}}, kDevice | kTrigger},
    {"a PCI bus line", kPciV31A, {}, {QXDMM_ATTR_SAMPLE_TRIGGER, I(113)}, VI_SUCCESS,
     {{QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER, T("SYNQ2")}, {QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, I(kTriggerTypeTerminal)},
      {QXDMM_ATTR_SAMPLE_TRIGGER, I(113)}}, kMeasurementFlags | kTrigger},
    {"no PXI line on the PCI", kPciV31A, {}, {QXDMM_ATTR_TRIGGER_SOURCE, I(114)}, kUnsupported, {}, 0},
    {"immediate", kV31B, {{QXDMM_ATTR_TRIGGER_SOURCE, I(115)}}, {QXDMM_ATTR_TRIGGER_SOURCE, I(1)}, VI_SUCCESS,
     {{QXDMM_ATTR_TRIGGER_TYPE, I(kTriggerTypeImmediate)}, {QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, T("")},
      {QXDMM_ATTR_TRIGGER_SOURCE, I(1)}},
     kDevice | kTrigger},
    {"interval", kV31C, {}, {QXDMM_ATTR_SAMPLE_TRIGGER, I(10)}, VI_SUCCESS,
     {{QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, I(kTriggerTypeInterval)}, {QXDMM_ATTR_SAMPLE_TRIGGER, I(10)}},
     kMeasurementFlags | kTrigger},
    {"the external destination", kPxiV31A, {}, {QXDMM_ATTR_MEAS_COMPLETE_DEST, I(2)}, VI_SUCCESS,
     {{QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST, T("ExternalVMC")}, {QXDMM_ATTR_MEAS_COMPLETE_DEST, I(2)}}, kTrigger},
    {"a named line with a path", kPxiV31A, {{QXDMM_ATTR_TRIGGER_TYPE, I(kTriggerTypeTerminal)}},
     {QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, T("Dev1/pxi_trig3")}, VI_SUCCESS, {{QXDMM_ATTR_TRIGGER_SOURCE, I(114)}},
     kDevice | kTrigger},
    {"a name no table holds", kPxiV31A, {{QXDMM_ATTR_TRIGGER_TYPE, I(kTriggerTypeTerminal)}},
     {QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, T("Star")}, VI_SUCCESS, {{QXDMM_ATTR_TRIGGER_SOURCE, I(-1)}},
     kDevice | kTrigger},
    // Coefficients.
    {"a standard RTD", kPxiV31A, {}, {QXDMM_ATTR_TEMP_RTD_A, R(0.005)}, VI_SUCCESS,
     {{QXDMM_ATTR_TEMP_RTD_A, R(0.0039083)}, {QXDMM_ATTR_TEMP_RTD_C, R(-4.183e-12)}}, 0},
    {"a custom RTD", kPxiV31A, {{QXDMM_ATTR_TEMP_RTD_TYPE, I(0)}}, {QXDMM_ATTR_TEMP_RTD_A, R(0.005)}, VI_SUCCESS,
     {{QXDMM_ATTR_TEMP_RTD_A, R(0.005)}}, 0},
    {"a standard thermistor", kV31C, {{QXDMM_ATTR_TEMP_THERMISTOR_TYPE, I(3)}},
     {QXDMM_ATTR_TEMP_THERMISTOR_B, R(1.0)}, VI_SUCCESS, {{QXDMM_ATTR_TEMP_THERMISTOR_B, R(0.0002362)}}, 0},
    // Simulation.
    {"a simulated session stays simulated", kV31B, {}, {IVI_ATTR_SIMULATE, B(false)},
     nQXDMM220::kCannotLeaveSimulation, {{IVI_ATTR_SIMULATE, B(true)}}, 0},
    // Dirty flags, one row per kind of callback.
    {"trigger slope", kPxiV31A, {}, {QXDMM_ATTR_TRIGGER_SLOPE, I(0)}, VI_SUCCESS, {}, kTrigger},
    {"trigger latching", kPxiV31A, {}, {QXDMM_ATTR_ENABLE_TRIGGER_LATCHING, B(false)}, VI_SUCCESS, {}, kTrigger},
    {"trigger delay", kPxiV31A, {}, {QXDMM_ATTR_TRIGGER_DELAY, R(0.5)}, VI_SUCCESS, {}, kDevice},
    {"trigger type", kPxiV31A, {}, {QXDMM_ATTR_TRIGGER_TYPE, I(kTriggerTypeSoftware)}, VI_SUCCESS, {},
     kDevice | kTrigger},
    {"sample count", kPxiV31A, {}, {QXDMM_ATTR_SAMPLE_COUNT, I(5)}, VI_SUCCESS, {}, kDevice},
    {"AC minimum frequency", kPxiV31A, {}, {QXDMM_ATTR_AC_MIN_FREQ, R(100)}, VI_SUCCESS, {}, kMeasurementFlags},
    {"sample trigger type", kPxiV31A, {}, {QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, I(kTriggerTypeSoftware)}, VI_SUCCESS, {},
     kMeasurementFlags | kTrigger},
    {"a type refused by its table", kPxiV31A, {}, {QXDMM_ATTR_TRIGGER_TYPE, I(kTriggerTypeInterval)}, kRefused, {}, 0},
};
// clang-format on

class V31xSetGet : public ::testing::TestWithParam<tCase> {
 protected:
  // Runs before the test body makes its session, so no session of this test is open during the
  // reset.
  void SetUp() override { qxmrl_test::reset(); }
};

// The order is the point of this test: presets build the state, the flags are cleared, and only
// then does the action run, so its status, the values and the flags belong to it alone.
TEST_P(V31xSetGet, ActsAsTheTableSays) {
  const tCase& c = GetParam();
  tInitialized session(c.model);
  ASSERT_TRUE(session.ready());
  const ViSession vi = session.vi();
  // Fatal on purpose: with a preset missing, the action would be judged against a state the row
  // does not describe. Leaving early still closes the session through its destructor.
  for (const tWrite& p : c.presets) ASSERT_EQ(write(vi, p), VI_SUCCESS) << p.id;
  clearDirtyFlags(vi);
  // Not fatal, so that a wrong status still shows the values and flags that came with it.
  EXPECT_EQ(write(vi, c.action), c.status);
  // The reads come before the flags are looked at, so a flag raised by reading would show up in
  // the comparison below.
  for (const tWrite& r : c.reads) expectRead(vi, r);
  // The four real flags add up to 15 at most, so 0xFF can never be mistaken for an expected mask.
  if (c.dirty != kAnyFlags) {
    EXPECT_EQ(dirtyFlags(vi), c.dirty);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, V31xSetGet, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<tCase>& info) {
                           // Test names may hold only letters, digits and underscores, so "500000
                           // S/s" becomes "500000Ss" followed by its index.
                           std::string name;
                           for (const char* p = info.param.what; *p != '\0'; ++p) {
                             // The cast is needed because isalnum is undefined for negative
                             // values, which a plain char may have.
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           // The index keeps names unique even where two descriptions become equal
                           // once their signs are dropped.
                           return name + "_" + std::to_string(info.index);
                         });

// For checks a table row cannot express: several reads in a sequence, a callback called directly,
// or values compared with the capability record or the engine.
class V31xCallbacks : public ::testing::Test {
 protected:
  void SetUp() override { qxmrl_test::reset(); }
};

// The queue of forced values: first in, first out, NaN when empty.
TEST_F(V31xCallbacks, TheExternalCalibrationQueueKeepsItsOrder) {
  tInitialized session(kV31C);
  ASSERT_TRUE(session.ready());
  // The three values differ, so a swapped order would show, and each is exact in binary, so the
  // reads can be compared without a tolerance.
  for (double v : {1.5, -2.5, 3.25}) {
    ASSERT_EQ(Ivi_SetAttributeViReal64(session.vi(), "", QXDMM_ATTR_EXTCAL_FORCE_MEAS, 0, v), VI_SUCCESS);
  }
  // Each read takes one value off the queue, so three reads use up what the three writes put in.
  for (double want : {1.5, -2.5, 3.25}) {
    ViReal64 v = 0;
    ASSERT_EQ(Ivi_GetAttributeViReal64(session.vi(), "", QXDMM_ATTR_EXTCAL_FORCE_MEAS, 0, &v), VI_SUCCESS);
    EXPECT_EQ(v, want);
  }
  // The fourth read meets the empty queue. It still succeeds; only the value tells that nothing
  // was there.
  ViReal64 empty = 0;
  ASSERT_EQ(Ivi_GetAttributeViReal64(session.vi(), "", QXDMM_ATTR_EXTCAL_FORCE_MEAS, 0, &empty), VI_SUCCESS);
  // NaN is unequal even to itself, so the value is compared by its bits, which also pins down
  // exactly which NaN is returned.
  EXPECT_EQ(std::bit_cast<uint64_t>(empty), 0xFFF8000000000001u);
  // Called directly with no place for the result: the callback has to report the missing pointer
  // instead of writing through it.
  EXPECT_EQ(nQXDMM220::extCalForceMeasReadCallback(session.vi(), 0, "", QXDMM_ATTR_EXTCAL_FORCE_MEAS, nullptr),
            nQXDMM220::kMissingObject);
}

// A simulated device transfers by programmed I/O whatever is asked.
TEST_F(V31xCallbacks, TheTransferModeOfASimulatedSessionStaysProgrammedIo) {
  tInitialized session(kPxiV31A);
  ASSERT_TRUE(session.ready());
  ASSERT_EQ(Ivi_SetAttributeViInt32(session.vi(), "", QXDMM_ATTR_DATA_TRANSFER_MODE, 0, 2), VI_SUCCESS);
  nQXDMM220::tQXGEL* engine = nQXDMM220::getSessionQXGEL(session.vi());
  ASSERT_NE(engine, nullptr);
  nQXMDBG100::tStatus2 status;
  // The engine stays at 0 although 2 was just accepted; the attribute, read below, still returns
  // the requested 2. The request and the mode in effect are separate values.
  EXPECT_EQ(static_cast<int>(engine->getDataTransferMode(status)), 0);
  ViInt32 mode = 0;
  ASSERT_EQ(Ivi_GetAttributeViInt32(session.vi(), "", QXDMM_ATTR_DATA_TRANSFER_MODE, 0, &mode), VI_SUCCESS);
  EXPECT_EQ(mode, 2);
}

// The automatic aperture is the capability record's timing answer for the
// configuration; in power-line cycles it is scaled.
TEST_F(V31xCallbacks, TheAutomaticApertureIsTheRecordsTimingAnswer) {
  // Each pass opens a session of its own and closes it at the end of the pass, so the settings of
  // one model do not reach the other.
  for (int model : {kPxiV31A, kV31B}) {
    tInitialized session(model);
    ASSERT_TRUE(session.ready());
    const ViSession vi = session.vi();
    // Range and digits are fixed so that the arguments of the record's calculation below are
    // known. Changing either here means changing the range code or the 6.5 there.
    ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, 10.0), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_RESOLUTION_DIGITS, 0, 6.5), VI_SUCCESS);
    const nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCaps(qxtest::kV31xModels[model].productNumber);
    // DC volts: mode 0; 10 V is range code 4 (V31A) or 8 (V31B); 10 MOhm is input code 2.
    const uint32_t rangeCode = model == kV31B ? 8 : 4;
    // Asks the record directly with codes instead of attribute values, which gives an expectation
    // that does not pass through the read callback under test.
    const double want = caps->getApertureLimits(
        0, rangeCode, 2, -1, static_cast<uint32_t>(caps->constantsK[nQXDMMCAPS000::timeKindPosition::kMeasureTime]),
        6.5, 20.0, 60.0, caps->deviceInfo->autoValue);
    // Rules out an answer such as the automatic marker -1, with which the comparison below could
    // agree without any aperture having been calculated.
    ASSERT_GT(want, 0.0);
    ViReal64 aperture = 0;
    ASSERT_EQ(Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_APERTURE_TIME, 0, &aperture), VI_SUCCESS);
    EXPECT_EQ(aperture, want) << model;
    // Only the unit changes; the configuration stays, so the same time must now read as cycles. At
    // 60 Hz, 0.1 s would read as 6.
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_APERTURE_TIME_UNITS, 0, 1), VI_SUCCESS);
    ASSERT_EQ(Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_APERTURE_TIME, 0, &aperture), VI_SUCCESS);
    // The multiplication may round, so this allows a few units in the last place, where the
    // reading in seconds had to be identical.
    EXPECT_DOUBLE_EQ(aperture, want * 60.0) << model;
    // Private functions and the device temperature use the record's fixed times.
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_APERTURE_TIME_UNITS, 0, 0), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, kFunctionDeviceTemperature), VI_SUCCESS);
    ASSERT_EQ(Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_APERTURE_TIME, 0, &aperture), VI_SUCCESS);
    EXPECT_EQ(aperture, caps->doubleConstants2[nQXDMMCAPS000::timingPosition::kFixedApertureTime]);
    // The engine asks the settle time through the seam (the attribute has no
    // read callback).
    ViReal64 settle = 0;
    ASSERT_EQ(nQXDMM220::timeAttributeReadCallback(vi, 0, "", QXDMM_ATTR_SETTLE_TIME, &settle), VI_SUCCESS);
    EXPECT_EQ(settle, caps->doubleConstants2[nQXDMMCAPS000::timingPosition::kFixedSettleTime]);
    // The automatic marker is not scaled, nor does waveform mode have an aperture.
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_APERTURE_TIME_UNITS, 0, 1), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_OPERATION_MODE, 0, kOperationWaveform), VI_SUCCESS);
    ASSERT_EQ(Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_APERTURE_TIME, 0, &aperture), VI_SUCCESS);
    // The unit is still power-line cycles here, so a marker that was scaled by mistake would read
    // -60.
    EXPECT_EQ(aperture, -1.0);
  }
  ViReal64 v = 0;
  // The session handle is 0, yet the attribute is what gets reported, so the callback must judge
  // the attribute before it needs a session.
  EXPECT_EQ(nQXDMM220::timeAttributeReadCallback(0, 0, "", QXDMM_ATTR_RANGE, &v), IVI_ERROR_INVALID_ATTRIBUTE);
}

// A rate above the sample clock gives n = 0 in the division the coercion
// makes: it becomes the highest rate instead of a division by zero.
TEST_F(V31xCallbacks, TheRateCoercionNeverDividesByZero) {
  tInitialized session(kPxiV31A);
  ASSERT_TRUE(session.ready());
  struct tRate {
    ViReal64 requested;
    ViStatus status;
    // For refused rates this is the start value -7, which states that the output must be left
    // untouched.
    ViReal64 coerced;
  };
  // The coercion divides 1.8e6 by the request, drops the fraction to get n and returns 1.8e6 / n.
  // For 500000, 3.6 becomes 3 and gives 600000; 450000 divides evenly by 4 and stays. For 2.0e6,
  // 0.9 becomes 0 and the highest rate is used. 1e-320 is positive, but its quotient overflows to
  // infinity, so it is refused like zero, negative and non-finite rates.
  const tRate rates[] = {
      {2.0e6, VI_SUCCESS, 1.8e6},        {1.0e12, VI_SUCCESS, 1.8e6}, {1.8e6, VI_SUCCESS, 1.8e6},
      {500000, VI_SUCCESS, 600000},      {450000, VI_SUCCESS, 450000}, {10, VI_SUCCESS, 1.8e6 / 180000},
      {0.0, kRefused, -7},               {-5.0, kRefused, -7},         {INFINITY, kRefused, -7},
      {NAN, kRefused, -7},               {1e-320, kRefused, -7},
  };
  for (const tRate& r : rates) {
    ViReal64 coerced = -7;
    // Called directly because the engine refuses 2e6 before a coerced value could be seen, as the
    // case table shows.
    EXPECT_EQ(nQXDMM220::waveformRateCoerceCallback(session.vi(), "", QXDMM_ATTR_WAVEFORM_RATE, r.requested,
                                                    &coerced),
              r.status)
        << r.requested;
    EXPECT_DOUBLE_EQ(coerced, r.coerced) << r.requested;
  }
  EXPECT_EQ(nQXDMM220::waveformRateCoerceCallback(session.vi(), "", QXDMM_ATTR_WAVEFORM_RATE, 1e5, nullptr),
            nQXDMM220::kMissingObject);
}

// Without a range attribute of its own (the device temperature, the private
// functions), the generic range reads what was last written, and a write is
// kept as written and changes no function's range.
TEST_F(V31xCallbacks, TheRangeIsKeptAsWrittenWhereNoFunctionRangeExists) {
  for (ViInt32 function : {kFunctionDeviceTemperature, kFirstPrivateFunction, 100021}) {
    tInitialized session(kPxiV31A);
    ASSERT_TRUE(session.ready());
    const ViSession vi = session.vi();
    // Written while the function is still DC volts, so the value lands in that function's range
    // too. The last check of the loop relies on it.
    ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, 100.0), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, function), VI_SUCCESS);
    ViReal64 range = -9;
    ASSERT_EQ(Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, &range), VI_SUCCESS) << function;
    EXPECT_EQ(range, 100.0) << function;
    // Values that a function range would treat differently: -1 is the automatic marker elsewhere,
    // and 1e9 lies far beyond the DC volts ranges. Here each must come back unchanged.
    for (ViReal64 written : {0.1, -1.0, 1e9}) {
      EXPECT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, written), VI_SUCCESS) << function;
      ASSERT_EQ(Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, &range), VI_SUCCESS) << function;
      EXPECT_EQ(range, written) << function;
    }
    ViReal64 dcVolts = -9;
    ASSERT_EQ(Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE_DC_VOLTS, 0, &dcVolts), VI_SUCCESS);
    // Still the 100 from before the change of function: none of the three later writes reached the
    // DC volts range.
    EXPECT_EQ(dcVolts, 100.0) << function;
    // Without a range code there is no absolute resolution.
    ViReal64 resolution = 0;
    EXPECT_EQ(Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_RESOLUTION_ABSOLUTE, 0, &resolution),
              nQXDMM220::kNoRangeAttribute)
        << function;
  }
}

// With the default automatic range no decade stands behind the digits: the
// absolute resolution has no value (the capability library's conversion of
// the automatic range code would give -1 / 10^5), and no caller can set one.
// A fixed range gives it its value.
TEST_F(V31xCallbacks, TheAbsoluteResolutionNeedsAFixedRange) {
  tInitialized session(kPxiV31A);
  ASSERT_TRUE(session.ready());
  ViReal64 resolution = 0;
  EXPECT_EQ(Ivi_GetAttributeViReal64(session.vi(), "", QXDMM_ATTR_RESOLUTION_ABSOLUTE, 0, &resolution),
            nQXDMM220::kResolutionNotConvertible);
  // Setting fails with the same status as reading, since digits cannot be derived from an absolute
  // value without a range to relate it to.
  EXPECT_EQ(Ivi_SetAttributeViReal64(session.vi(), "", QXDMM_ATTR_RESOLUTION_ABSOLUTE, 0, 1e-4),
            nQXDMM220::kResolutionNotConvertible);
  ASSERT_EQ(Ivi_SetAttributeViReal64(session.vi(), "", QXDMM_ATTR_RANGE, 0, 10.0), VI_SUCCESS);
  ASSERT_EQ(Ivi_GetAttributeViReal64(session.vi(), "", QXDMM_ATTR_RESOLUTION_ABSOLUTE, 0, &resolution), VI_SUCCESS);
  // 10 V / 10^5 = 1e-4. One decade finer, 1e-5, is what the case table turns into 6.5 digits.
  EXPECT_DOUBLE_EQ(resolution, 1e-4);
  ASSERT_EQ(Ivi_SetAttributeViInt32(session.vi(), "", QXDMM_ATTR_FUNCTION, 0, kFunctionTemperature), VI_SUCCESS);
  // A different status from the one for automatic range: for a temperature, no choice of range
  // would help.
  EXPECT_EQ(Ivi_GetAttributeViReal64(session.vi(), "", QXDMM_ATTR_RESOLUTION_ABSOLUTE, 0, &resolution),
            nQXDMM220::kNoAbsoluteResolution);
}

}  // namespace setgettest
