// The generic range and resolution over the present function's attributes.
#include <cmath>

#include "callback/callbacks.h"
#include "driverCommon/iviResult.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/resolution.h"
#include "driverCommon/sessionRecord.h"
#include "driverCommon/settingLimit.h"
#include "gel/familySeam.h"
#include "qxdmmcaps/tDMMCaps.h"

namespace nQXDMM220 {

namespace {

ViStatus readFunction(ViSession vi, ViConstString channel, ViInt32& function) {
  return Ivi_GetAttributeViInt32(vi, channel, QXDMM_ATTR_FUNCTION, 0, &function);
}

// The command values resolution conversions take: the device mode and the
// range code.
ViStatus readModeAndRangeCode(ViSession vi, ViConstString channel, ViInt32& mode, ViInt32& rangeCode) {
  nQXMDBG100::tStatus2 status;
  getViInt32AttrCmdValue(vi, channel, QXDMM_ATTR_FUNCTION, &mode, nullptr, status);
  getViReal64AttrCmdValue(vi, channel, QXDMM_ATTR_RANGE, &rangeCode, nullptr, status);
  return status.code;
}

// Whether the function keeps no range of its own: the device temperature
// and the private functions (from the capability record's first
// calibration configuration on). The generic range is then kept as written.
bool keepsNoRange(tIviResult& result, ViSession vi, ViInt32 function, bool& none) {
  none = function == kFunctionDeviceTemperature;
  if (none) return true;
  const nQXDMMCAPS000::tDMMCaps* caps = nullptr;
  if (!result.take(readCapsRecord(vi, caps))) return false;
  none = function >= static_cast<ViInt32>(caps->deviceInfo->firstCalConfigId);
  return true;
}

// The device mode and range code an absolute-resolution conversion takes;
// false (the error in `result`) when there is none: under temperature,
// under a function without a range of its own, and under automatic ranging.
bool readAbsoluteResolutionSetting(tIviResult& result, ViSession vi, ViConstString channel, ViInt32& mode,
                                   ViInt32& rangeCode) {
  ViInt32 function = 0;
  if (!result.take(readFunction(vi, channel, function))) return false;
  if (function == kFunctionTemperature) return result.take(kNoAbsoluteResolution);
  // No range of its own, no range code to convert with.
  bool none = false;
  if (!keepsNoRange(result, vi, function, none)) return false;
  if (none) return result.take(kNoRangeAttribute);
  if (!result.take(readModeAndRangeCode(vi, channel, mode, rangeCode))) return false;
  // An automatic range code, and a device mode whose ranges have no extent
  // (frequency, period), stand for no range to convert with.
  const nQXDMMCAPS000::tDMMCaps* caps = nullptr;
  if (!result.take(readCapsRecord(vi, caps))) return false;
  if (!(caps->getRangeValue(static_cast<uint32_t>(mode), static_cast<uint32_t>(rangeCode)) > 0.0)) {
    return result.take(kResolutionNotConvertible);
  }
  return true;
}

// The digits an absolute resolution stands for in the present
// configuration, as its write converts it.
ViStatus digitsOfAbsoluteResolution(ViSession vi, ViConstString channel, ViReal64 value, ViReal64& digits) {
  tIviResult result;
  ViInt32 mode = 0;
  ViInt32 rangeCode = 0;
  if (!readAbsoluteResolutionSetting(result, vi, channel, mode, rangeCode)) return result.code();
  result.take(
      qxDMM_GetResolutionInDigits(vi, static_cast<uint32_t>(mode), static_cast<uint32_t>(rangeCode), value, &digits));
  return result.code();
}

// The absolute resolution the digits stand for in the present
// configuration. Where the configuration gives none, or one that does not
// convert back into digits (a waveform function), it is refused: no user
// can set it there.
ViStatus absoluteOfDigits(ViSession vi, ViConstString channel, ViReal64& value) {
  tIviResult result;
  ViInt32 mode = 0;
  ViInt32 rangeCode = 0;
  if (!readAbsoluteResolutionSetting(result, vi, channel, mode, rangeCode)) return result.code();
  ViReal64 digits = 0.0;
  if (!result.take(Ivi_GetAttributeViReal64(vi, channel, QXDMM_ATTR_RESOLUTION_DIGITS, 0, &digits)) ||
      !result.take(qxDMM_GetResolutionInAbsoluteUnits(vi, static_cast<uint32_t>(mode), static_cast<uint32_t>(rangeCode),
                                                      digits, &value))) {
    return result.code();
  }
  ViReal64 back = 0.0;
  result.take(
      qxDMM_GetResolutionInDigits(vi, static_cast<uint32_t>(mode), static_cast<uint32_t>(rangeCode), value, &back));
  return result.code();
}

}  // namespace

ViStatus temperatureRangeCode(ViSession vi, ViConstString channel, ViInt32& rangeCode,
                              tNegativeTemperatureRange negative) {
  tIviResult result;
  ViAttr rangeAttribute = 0;
  if (!result.take(getRangeAttributeForFunction(vi, channel, kFunctionTemperature, &rangeAttribute))) {
    return result.code();
  }
  ViReal64 range = 0.0;
  if (!result.take(Ivi_GetAttributeViReal64(vi, channel, QXDMM_ATTR_RANGE_TEMPERATURE, 0, &range))) {
    return result.code();
  }
  IviRangeTablePtr table = nullptr;
  ViStatus found = Ivi_GetStoredRangeTablePtr(vi, rangeAttribute, &table);
  if (found >= 0) {
    found = table != nullptr
                ? Ivi_GetViReal64EntryFromValue(range, table, nullptr, nullptr, nullptr, nullptr, nullptr, &rangeCode)
                : kInvalidValue;
  }
  if (found < 0 || (negative == tNegativeTemperatureRange::kRefused && range < 0.0)) {
    recordTemperatureRangeRefusal(vi, channel, range, table);
    return kInvalidValue;
  }
  return result.code();
}

ViStatus rangeWriteCallback(ViSession vi, ViSession io, ViConstString channel, ViAttr id, ViReal64 value) {
  tIviResult result;
  ViInt32 function = 0;
  if (!result.take(readFunction(vi, channel, function))) return result.code();
  bool none = false;
  if (!keepsNoRange(result, vi, function, none) || none) return result.code();
  if (function == kFunctionTemperature) {
    if (!result.take(Ivi_SetAttributeViReal64(vi, channel, QXDMM_ATTR_RANGE_TEMPERATURE, 0, value))) {
      return result.code();
    }
  } else {
    ViAttr rangeAttribute = 0;
    if (!result.take(getRangeAttributeForFunction(vi, channel, function, &rangeAttribute))) return result.code();
    if (value == kAutoRangeOff &&
        !result.take(Ivi_GetAttributeViReal64(vi, channel, QXDMM_ATTR_AUTO_RANGE_VALUE, 0, &value))) {
      return result.code();
    }
    if (!result.take(Ivi_SetAttributeViReal64(vi, channel, rangeAttribute, 0, value))) return result.code();
  }
  if (!result.take(measurementConfigDirtyWriteCallback(vi, io, channel, id, value))) return result.code();
  result.take(Ivi_SetAttributeViInt32(vi, channel, QXDMM_ATTR_CHANGE_SIM_DATA, kOptionDontMarkAsSetByUser, 1));
  return result.code();
}

ViStatus rangeCheckCallback(ViSession vi, ViConstString channel, ViAttr, ViReal64 value) {
  ViInt32 function = 0;
  const ViStatus read = readFunction(vi, channel, function);
  if (read < 0) return read;
  return checkRangeUnderFunction(vi, channel, function, value);
}

ViStatus checkRangeUnderFunction(ViSession vi, ViConstString channel, ViInt32 function, ViReal64 value) {
  if (rangeRefusedUnderFunction(function, value)) return kInvalidValue;
  IviRangeTablePtr table = nullptr;
  const ViStatus found = rangeTableUnderFunction(vi, channel, function, table);
  if (found < 0 || table == nullptr) return found;
  const ViStatus held =
      Ivi_GetViReal64EntryFromValue(value, table, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  return held < 0 ? held : found;
}

ViStatus rangeReadCallback(ViSession vi, ViSession, ViConstString channel, ViAttr, ViReal64* value) {
  tIviResult result;
  ViInt32 function = 0;
  if (!result.take(readFunction(vi, channel, function))) return result.code();
  // Without a range of its own the engine handed in the stored value, which
  // is the answer.
  bool none = false;
  if (!keepsNoRange(result, vi, function, none) || none) return result.code();
  ViAttr rangeAttribute = QXDMM_ATTR_RANGE_TEMPERATURE;
  if (function != kFunctionTemperature &&
      !result.take(getRangeAttributeForFunction(vi, channel, function, &rangeAttribute))) {
    return result.code();
  }
  result.take(Ivi_GetAttributeViReal64(vi, channel, rangeAttribute, 0, value));
  return result.code();
}

ViStatus rangeRangeTableCallback(ViSession vi, ViConstString channel, ViAttr, IviRangeTablePtr* table) {
  if (table == nullptr) return kNullPointer;
  ViInt32 function = 0;
  const ViStatus read = readFunction(vi, channel, function);
  if (read < 0) return read;
  return rangeTableUnderFunction(vi, channel, function, *table);
}

ViStatus rangeTableUnderFunction(ViSession vi, ViConstString channel, ViInt32 function, IviRangeTablePtr& table) {
  table = nullptr;
  tIviResult result;
  // The temperature range is checked by its own attribute; a function
  // without a range of its own has none to check against, so a saved
  // configuration of it can be applied again.
  bool none = false;
  if (!keepsNoRange(result, vi, function, none)) return result.code();
  if (function == kFunctionTemperature || none) return result.code();
  ViAttr rangeAttribute = 0;
  if (!result.take(getRangeAttributeForFunction(vi, channel, function, &rangeAttribute))) return result.code();
  result.take(Ivi_GetAttrRangeTable(vi, channel, rangeAttribute, &table));
  return result.code();
}

ViStatus resolutionAbsoluteReadCallback(ViSession vi, ViSession, ViConstString channel, ViAttr, ViReal64* value) {
  return absoluteOfDigits(vi, channel, *value);
}

ViStatus resolutionAbsoluteWriteCallback(ViSession vi, ViSession, ViConstString channel, ViAttr, ViReal64 value) {
  tIviResult result;
  ViReal64 digits = 0.0;
  const ViStatus converted = digitsOfAbsoluteResolution(vi, channel, value, digits);
  // Where the configuration gives no absolute resolution its check refuses
  // every value a caller sets; a reset only takes the mark away.
  if (converted == kNoAbsoluteResolution || converted == kNoRangeAttribute || converted == kResolutionNotConvertible) {
    return VI_SUCCESS;
  }
  if (!result.take(converted)) return result.code();
  // The digits follow the absolute resolution, without the user's mark.
  result.take(Ivi_SetAttributeViReal64(vi, channel, QXDMM_ATTR_RESOLUTION_DIGITS, kOptionDontMarkAsSetByUser, digits));
  return result.code();
}

ViStatus resolutionAbsoluteCheckCallback(ViSession vi, ViConstString channel, ViAttr, ViReal64 value) {
  // The conversion answers digits for NaN, the infinities and values not
  // above 0 too, under automatic ranges for every value.
  if (!(std::isfinite(value) && value > 0.0)) return kInvalidValue;
  tIviResult result;
  ViReal64 digits = 0.0;
  if (!result.take(digitsOfAbsoluteResolution(vi, channel, value, digits))) return result.code();
  result.take(Ivi_CheckAttributeViReal64(vi, channel, QXDMM_ATTR_RESOLUTION_DIGITS, kOptionNone, digits));
  return result.code();
}

}  // namespace nQXDMM220
