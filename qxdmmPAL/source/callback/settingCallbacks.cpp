// Callbacks of single settings: function check and coercion, the input-resistance
// check, settle and aperture times, the limits of real settings without a range table,
// simulation.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>

#include "callback/callbacks.h"
#include "driverCommon/iviResult.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"

namespace nQXDMM220 {

namespace {

// DC-volts ranges above this use the attenuated front end.
constexpr ViReal64 kHighestUnattenuatedRange = 10.0;
constexpr ViReal64 k10MOhm = 1e7;
// The aperture time that asks for the automatic aperture.
constexpr ViReal64 kAutomaticApertureTime = -1.0;

// The limits of a real setting; a lowest limit that is not included lets
// only values above it pass.
struct tRealLimits {
  ViAttr id;
  ViReal64 lowest;
  bool lowestIncluded;
  ViReal64 highest;
  ViStatus refusal;
};

// clang-format off
constexpr tRealLimits kRealLimits[] = {
    {QXDMM_ATTR_TEMP_TC_FIXED_REF_JUNC, kLowestReferenceJunction, true, kHighestReferenceJunction, kInvalidValue},
    {QXDMM_ATTR_TEMP_RTD_RES, 0.0, false, DBL_MAX, kInvalidValue},
    {QXDMM_ATTR_TEMP_RTD_A, -DBL_MAX, true, DBL_MAX, kInvalidValue},
    {QXDMM_ATTR_TEMP_RTD_B, -DBL_MAX, true, DBL_MAX, kInvalidValue},
    {QXDMM_ATTR_TEMP_RTD_C, -DBL_MAX, true, DBL_MAX, kInvalidValue},
    {QXDMM_ATTR_TEMP_THERMISTOR_A, -DBL_MAX, true, DBL_MAX, kInvalidValue},
    {QXDMM_ATTR_TEMP_THERMISTOR_B, -DBL_MAX, true, DBL_MAX, kInvalidValue},
    {QXDMM_ATTR_TEMP_THERMISTOR_C, -DBL_MAX, true, DBL_MAX, kInvalidValue},
    {QXDMM_ATTR_SHORT_CABLE_COMP_REACTANCE, -DBL_MAX, true, DBL_MAX, kNotANormalNumber},
    {QXDMM_ATTR_SHORT_CABLE_COMP_RESISTANCE, -DBL_MAX, true, DBL_MAX, kNotANormalNumber},
    {QXDMM_ATTR_OPEN_CABLE_COMP_SUSCEPTANCE, -DBL_MAX, true, DBL_MAX, kNotANormalNumber},
    {QXDMM_ATTR_OPEN_CABLE_COMP_CONDUCTANCE, -DBL_MAX, true, DBL_MAX, kNotANormalNumber},
};
// clang-format on

// Written so that NaN fails every comparison and is refused.
bool withinLimits(const tRealLimits& limits, ViReal64 value) {
  const bool aboveLowest = limits.lowestIncluded ? value >= limits.lowest : value > limits.lowest;
  return aboveLowest && value <= limits.highest;
}

}  // namespace

bool someModeMeasures(ViSession vi, ViConstString channel, ViInt32 function) {
  // The tables of the operation modes; the V22A holds no waveform table.
  for (ViAttr holder : {QXDMM_ATTR_FUNCTION_SCALER, QXDMM_ATTR_FUNCTION_WAVEFORM}) {
    ViAddr table = nullptr;
    if (Ivi_GetAttributeViAddr(vi, channel, holder, 0, &table) < 0 || table == nullptr) continue;
    if (Ivi_GetViInt32EntryFromValue(function, static_cast<IviRangeTablePtr>(table), nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr) >= 0) {
      return true;
    }
  }
  return false;
}

bool modelLacksFunction(ViSession vi, ViConstString channel, ViInt32 function) {
  return std::find(std::begin(kMeasurementFunctions), std::end(kMeasurementFunctions), function) !=
             std::end(kMeasurementFunctions) &&
         !someModeMeasures(vi, channel, function);
}

ViStatus functionCheckCallback(ViSession vi, ViConstString channel, ViAttr id, ViInt32 value) {
  const ViStatus checked = Ivi_DefaultCheckCallbackViInt32(vi, channel, id, value);
  if (checked != kInvalidValue) return checked;
  // A function of the other operation mode is taken, as a mode set after the
  // function is: a document writes the mode first. The read judges the pair
  // and names what to change.
  if (someModeMeasures(vi, channel, value)) return VI_SUCCESS;
  return modelLacksFunction(vi, channel, value) ? kFunctionNotSupported : checked;
}

ViStatus functionCoerceCallback(ViSession, ViConstString, ViAttr, ViInt32 value, ViInt32* coerced) {
  if (coerced == nullptr) return kNullPointer;
  *coerced = value == kFunctionDiodeAlias ? kFunctionDiode : value;
  return VI_SUCCESS;
}

bool dcVoltsInputResistanceAllowed(ViReal64 range, ViReal64 coerced) {
  if (range == kAutoRangeOn || range == kAutoRangeOnce || range > kHighestUnattenuatedRange) {
    return coerced == k10MOhm;
  }
  return coerced >= k10MOhm;
}

ViStatus checkInputResistance(ViSession vi, ViConstString channel, ViAttr id, ViReal64 value,
                              const tInputResistanceRule& rule) {
  tIviResult result;
  if (!result.take(Ivi_DefaultCheckCallbackViReal64(vi, channel, id, value))) return result.code();
  ViInt32 function = 0;
  if (!result.take(Ivi_GetAttributeViInt32(vi, channel, QXDMM_ATTR_FUNCTION, 0, &function))) return result.code();
  if (!rule.judges(function)) return result.code();
  ViReal64 range = 0.0;
  if (!result.take(Ivi_GetAttributeViReal64(vi, channel, QXDMM_ATTR_RANGE, 0, &range))) return result.code();
  ViReal64 coerced = value;
  if (!result.take(Ivi_DefaultCoerceCallbackViReal64(vi, channel, id, value, &coerced))) return result.code();
  if (!rule.allows(function, range, coerced)) return kInvalidValue;
  return result.code();
}

ViStatus settleTimeWriteCallback(ViSession vi, ViSession io, ViConstString channel, ViAttr id, ViReal64 value) {
  tIviResult result;
  if (!result.take(Ivi_SetAttributeViReal64(vi, channel, QXDMM_ATTR_SETTLE_TIME_USED, 0, value))) {
    return result.code();
  }
  result.take(measurementConfigDirtyWriteCallback(vi, io, channel, id, value));
  return result.code();
}

ViStatus writeApertureTime(ViSession vi, ViSession io, ViConstString channel, ViAttr id, ViReal64 value,
                           tApertureSeconds convert) {
  tIviResult result;
  ViReal64 seconds = value;
  if (!result.take(convert(vi, channel, value, seconds)) ||
      !result.take(Ivi_SetAttributeViReal64(vi, channel, QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, 0, seconds))) {
    return result.code();
  }
  result.take(measurementConfigDirtyWriteCallback(vi, io, channel, id, seconds));
  return result.code();
}

ViStatus writeAutomaticApertureTime(ViSession vi, ViConstString channel) {
  tIviResult result;
  if (!result.take(Ivi_SetAttributeViReal64(vi, channel, QXDMM_ATTR_APERTURE_TIME, kOptionDontMarkAsSetByUser,
                                            kAutomaticApertureTime)) ||
      Ivi_AttributeWasSetByUser(vi, channel, QXDMM_ATTR_APERTURE_TIME) == VI_FALSE) {
    return result.code();
  }
  // Only a reset takes the mark away; it writes the default, the same
  // automatic aperture, once more.
  result.take(Ivi_ResetAttribute(vi, channel, QXDMM_ATTR_APERTURE_TIME));
  return result.code();
}

ViStatus checkApertureTime(ViSession vi, ViConstString channel, ViReal64 value, tApertureSeconds convert) {
  // Before the conversion, which may turn any value, NaN too, into the
  // automatic aperture (V31x capacitance and inductance).
  if (!std::isfinite(value)) return kInvalidValue;
  tIviResult result;
  ViReal64 seconds = value;
  if (!result.take(convert(vi, channel, value, seconds))) return result.code();
  result.take(Ivi_CheckAttributeViReal64(vi, channel, QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, kOptionNone, seconds));
  return result.code();
}

ViStatus realLimitsCheckCallback(ViSession vi, ViConstString channel, ViAttr id, ViReal64 value) {
  for (const tRealLimits& limits : kRealLimits) {
    if (limits.id == id) return withinLimits(limits, value) ? VI_SUCCESS : limits.refusal;
  }
  return Ivi_DefaultCheckCallbackViReal64(vi, channel, id, value);
}

ViStatus simulateCheckCallback(ViSession vi, ViConstString channel, ViAttr, ViBoolean value) {
  ViBoolean initial = VI_FALSE;
  const ViStatus r = Ivi_GetAttributeViBoolean(vi, channel, QXDMM_ATTR_INITIAL_SIMULATION_STATE, 0, &initial);
  if (r < 0) return r;
  if (initial != VI_FALSE && value == VI_FALSE) return kCannotLeaveSimulation;
  return r;
}

}  // namespace nQXDMM220
