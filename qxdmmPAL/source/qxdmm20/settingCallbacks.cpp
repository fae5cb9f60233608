// V31x callbacks of the function, operation mode, frequency-voltage range,
// input-resistance checks, waveform rate and resolution digits.
#include <cmath>

#include "callback/callbacks.h"
#include "driverCommon/commonRangeTables.h"
#include "driverCommon/iviResult.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/sessionRecord.h"
#include "qxdmm20/rangeTables.h"
#include "qxdmm20/v31xCallbacks.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"

namespace nQXDMM220 {

namespace {

// Input resistances in ohm.
constexpr ViReal64 k1MOhm = 1e6;
constexpr ViReal64 k10MOhm = 1e7;
// Ranges above this use the attenuated front end.
constexpr ViReal64 kHighestUnattenuatedRange = 10.0;

// The sample clock divides the device clock by 16.
constexpr double kSampleClockPerDeviceClock = 0.0625;

// The function is meaningful only when the returned status is not negative.
ViStatus readFunction(ViSession vi, ViConstString channel, ViInt32& function) {
  return Ivi_GetAttributeViInt32(vi, channel, QXDMM_ATTR_FUNCTION, 0, &function);
}

// What the present range allows of a coerced input resistance `c` in DC
// volts (the shared rule) and waveform voltage.
bool judgedV31x(ViInt32 function) {
  // Other functions are outside the two rules below, which judge nothing but these two.
  return function == kFunctionDCVolts || function == kFunctionWaveformVoltage;
}

// In waveform voltage a range of 100 accepts 1 MOhm and refuses 10 MOhm. A range of exactly 10
// still counts as unattenuated, and there just the 10 MOhm setting is refused. The equality test
// relies on c being a coerced value that matches the constant exactly.
bool allowedV31AC(ViInt32 function, ViReal64 range, ViReal64 c) {
  if (function == kFunctionDCVolts) return dcVoltsInputResistanceAllowed(range, c);
  if (range > kHighestUnattenuatedRange) return c <= k1MOhm;
  return c != k10MOhm;
}

// Differs from allowedV31AC in waveform voltage: 10 MOhm is accepted on every range, and only
// larger values are refused, on ranges above 10.
bool allowedV31B(ViInt32 function, ViReal64 range, ViReal64 c) {
  if (function == kFunctionDCVolts) return dcVoltsInputResistanceAllowed(range, c);
  return !(range > kHighestUnattenuatedRange && c > k10MOhm);
}

// Pairs the test for which functions are judged with the test for what they allow; the two check
// callbacks below differ in nothing but the rule they pass.
constexpr tInputResistanceRule kRuleV31AC = {judgedV31x, allowedV31AC};
constexpr tInputResistanceRule kRuleV31B = {judgedV31x, allowedV31B};

}  // namespace

// Settings that depend on the function are reset before the function itself is marked for the
// device, and the first failure ends the sequence. They are written without the set-by-user mark,
// so that these defaults do not pass for the user's own choice. Code that needs its own input
// resistance must therefore write it after the function.
ViStatus functionWriteCallback(ViSession vi, ViSession io, ViConstString channel, ViAttr id, ViInt32 value) {
  tIviResult result;
  // Waveform voltage starts at 1 MOhm because allowedV31AC refuses 10 MOhm for it on every range.
  const ViReal64 resistance = value == kFunctionWaveformVoltage ? k1MOhm : k10MOhm;
  if (!result.take(
          Ivi_SetAttributeViReal64(vi, channel, QXDMM_ATTR_INPUT_RESISTANCE, kOptionDontMarkAsSetByUser, resistance))) {
    return result.code();
  }
  // For other functions the over-range check keeps its present setting.
  if (value == kFunctionCapacitance || value == kFunctionInductance) {
    if (!result.take(Ivi_SetAttributeViBoolean(vi, channel, QXDMM_ATTR_WAVEFORM_OVERRANGE_CHECK,
                                               kOptionDontMarkAsSetByUser, VI_FALSE))) {
      return result.code();
    }
  }
  if (!result.take(measurementConfigDirtyWriteCallback(vi, io, channel, id, value))) return result.code();
  // Raised after the function write has succeeded, so a failed write does not ask for new
  // simulated data.
  result.take(Ivi_SetAttributeViInt32(vi, channel, QXDMM_ATTR_CHANGE_SIM_DATA, kOptionDontMarkAsSetByUser, 1));
  return result.code();
}

// Switches the table of permitted functions along with the mode, so a function has to be written
// after the mode it belongs to.
ViStatus operationModeWriteCallback(ViSession vi, ViSession io, ViConstString channel, ViAttr id, ViInt32 value) {
  tIviResult result;
  const ViAttr holder = value == kOperationWaveform ? QXDMM_ATTR_FUNCTION_WAVEFORM : QXDMM_ATTR_FUNCTION_SCALER;
  ViAddr table = nullptr;
  if (!result.take(Ivi_GetAttributeViAddr(vi, channel, holder, 0, &table))) return result.code();
  // From here on the function attribute is looked up in the new mode's table. The pointer is
  // stored as it is, so the table must outlive this call.
  if (!result.take(Ivi_SetStoredRangeTablePtr(vi, QXDMM_ATTR_FUNCTION, static_cast<IviRangeTablePtr>(table)))) {
    return result.code();
  }
  const nQXDMMCAPS000::tDMMCaps* caps = nullptr;
  if (!result.take(readCapsRecord(vi, caps))) return result.code();
  // Each mode write goes back to the standard data type. waveformRateWriteCallback may choose the
  // packed type afterwards, so the rate has to be written after the mode.
  if (!result.take(Ivi_SetAttributeViInt32(vi, channel, QXDMM_ATTR_DATA_PROCESSING_TYPE, 0,
                                           caps->constantsJ[nQXDMMCAPS000::dataTypePosition::kStandard]))) {
    return result.code();
  }
  result.take(deviceConfigDirtyWriteCallback(vi, io, channel, id, value));
  return result.code();
}

ViStatus autoRangeValueReadCallback(ViSession vi, ViSession, ViConstString channel, ViAttr, ViReal64* value) {
  return Ivi_GetAttributeViReal64(vi, channel, QXDMM_ATTR_ACTUAL_AUTO_RANGE_VAL, 0, value);
}

ViStatus freqVoltageAutoRangeValueReadCallback(ViSession vi, ViSession, ViConstString channel, ViAttr,
                                               ViReal64* value) {
  return Ivi_GetAttributeViReal64(vi, channel, QXDMM_ATTR_ACTUAL_FREQ_VOLTAGE_AUTO_RANGE_VAL, 0, value);
}

// Switching auto range off means holding the range it last arrived at: the marker is replaced by
// that value, which is then coerced like any requested range.
ViStatus freqVoltageRangeCoerceCallback(ViSession vi, ViConstString channel, ViAttr id, ViReal64 value,
                                        ViReal64* coerced) {
  tIviResult result;
  if (value == kAutoRangeOff) {
    if (!result.take(Ivi_GetAttributeViReal64(vi, channel, QXDMM_ATTR_FREQ_VOLTAGE_AUTO_RANGE_VALUE, 0, &value))) {
      return result.code();
    }
  }
  result.take(Ivi_DefaultCoerceCallbackViReal64(vi, channel, id, value, coerced));
  return result.code();
}

ViStatus inputResistanceCheckCallback(ViSession vi, ViConstString channel, ViAttr id, ViReal64 value) {
  return checkInputResistance(vi, channel, id, value, kRuleV31AC);
}

ViStatus inputResistanceCheckCallbackV31B(ViSession vi, ViConstString channel, ViAttr id, ViReal64 value) {
  return checkInputResistance(vi, channel, id, value, kRuleV31B);
}

// Finds the two neighbouring rates base / n and base / (n + 1) around the request and normally
// takes the higher. With a base of 1000, a request of 300 gives n = 3, high 333.3 and low 250, and
// becomes 333.3.
ViStatus waveformRateCoerceCallback(ViSession vi, ViConstString, ViAttr, ViReal64 value, ViReal64* coerced) {
  if (coerced == nullptr) return kMissingObject;
  const nQXDMMCAPS000::tDMMCaps* caps = nullptr;
  const ViStatus r = readCapsRecord(vi, caps);
  if (r < 0) return r;
  // The rates are the sample clock divided by a whole number n.
  const double base = kSampleClockPerDeviceClock * caps->deviceInfo->clockHz;
  // A request that is zero, negative, infinite or not a number becomes -1, which the next test
  // refuses. That test also catches a request so small that the quotient overflows to infinity.
  double n = std::isfinite(value) && value > 0.0 ? std::floor(base / value) : -1.0;
  if (!(n >= 0.0) || !std::isfinite(n)) return kInvalidValue;
  // Above the sample clock (n = 0): the highest rate, n = 1.
  if (n == 0.0) n = 1.0;
  // The lowest hundredth of the gap goes to the lower rate, so a request a hair above a real rate
  // is not pushed up a whole step. With a base of 1000, 250.5 gives n = 3 and a limit of 250.83,
  // and becomes 250. A request above the base has n = 1 and ends at the base itself.
  const double high = base / n;
  const double low = base / (n + 1.0);
  *coerced = value <= low + 0.01 * (high - low) ? low : high;
  return r;
}

// Chooses the data type that goes with the rate and then marks the measurement configuration as
// changed. The exact comparison below works because waveformRateCoerceCallback yields this same
// product, divided by 1, for the highest rate.
ViStatus waveformRateWriteCallback(ViSession vi, ViSession io, ViConstString channel, ViAttr id, ViReal64 value) {
  tIviResult result;
  const nQXDMMCAPS000::tDMMCaps* caps = nullptr;
  if (!result.take(readCapsRecord(vi, caps))) return result.code();
  // The highest rate comes packed.
  const bool packed = value == kSampleClockPerDeviceClock * caps->deviceInfo->clockHz;
  const ViInt32 type = caps->constantsJ[packed ? nQXDMMCAPS000::dataTypePosition::kPackedWaveform
                                                : nQXDMMCAPS000::dataTypePosition::kStandard];
  if (!result.take(Ivi_SetAttributeViInt32(vi, channel, QXDMM_ATTR_DATA_PROCESSING_TYPE, 0, type))) {
    return result.code();
  }
  result.take(measurementConfigDirtyWriteCallback(vi, io, channel, id, value));
  return result.code();
}

// The permitted digits depend on the present function, so the table is chosen anew at each call.
// On a failed read the caller's pointer stays untouched.
ViStatus resolutionDigitsRangeTableCallback(ViSession vi, ViConstString channel, ViAttr, IviRangeTablePtr* table) {
  if (table == nullptr) return kNullPointer;
  ViInt32 function = 0;
  const ViStatus r = readFunction(vi, channel, function);
  if (r < 0) return r;
  // These four functions use the V31B table; the others share the common one.
  const bool sevenAndAHalf = function == kFunctionDCVolts || function == kFunctionTwoWireResistance ||
                             function == kFunctionFourWireResistance || function == kFunctionTemperature;
  *table = sevenAndAHalf ? &kResolutionDigitsTableV31B : &commonTables::kResolutionDigits;
  return r;
}

}  // namespace nQXDMM220
