/*
 * Turns a session's configuration into the function, range and input codes that address its
 * calibration constants. computeV22ASelectors starts from the defaults and then takes one of four
 * paths: temperature goes through the transducer and a range table lookup, device temperature and
 * calibration configurations use the command value of the function, and the rest read the command
 * values of further attributes. Each attribute read feeds the next step, so the status is tested
 * before a value is used.
 */
#include "qxdmm25/v22aSelectors.h"

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/settingLimit.h"
#include "driverCommon/tIVIStatusWrapper.h"
#include "gel/familySeam.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxivi/engine.h"

namespace nQXDMM220 {

namespace {

using namespace nQXDMMCAPS000;

constexpr int32_t kLineSelectorTransducer = 30;
constexpr int32_t kLineSelectorRangeAttribute = 40;
constexpr int32_t kLineSelectorRange = 50;
constexpr int32_t kLineSelectorRangeLookup = 55;

// The range code of QXDMM_ATTR_RANGE_TEMPERATURE in the range table of the
// temperature function's range attribute; `range` keeps its value when there
// is none.
void temperatureRangeSelector(ViSession vi, int32_t& range, nQXMDBG100::tStatus2& status,
                              const qxrt::tUnitStatus& unit) noexcept {
  // Starts at 0.0, but the fatal test below returns before a failed read could be looked up as a
  // real temperature.
  ViReal64 temperature = 0.0;
  tIVIStatusWrapper::getAttributeViReal64(vi, "", QXDMM_ATTR_RANGE_TEMPERATURE, 0, &temperature, status);
  if (status.isFatal()) return;
  ViAttr rangeAttribute = 0;
  unit(status, getRangeAttributeForFunction(vi, "", kFunctionTemperature, &rangeAttribute),
       kLineSelectorRangeAttribute);
  if (status.isFatal()) return;
  IviRangeTablePtr table = nullptr;
  ViInt32 code = 0;
  ViStatus lookup = Ivi_GetStoredRangeTablePtr(vi, rangeAttribute, &table);
  if (lookup >= 0) {
    lookup = Ivi_GetViReal64EntryFromValue(temperature, table, nullptr, nullptr, nullptr, nullptr, nullptr, &code);
  }
  // A negative temperature is refused even when the lookup found an entry, and kInvalidValue then
  // replaces whatever the lookup returned.
  if (lookup == kInvalidValue || temperature < 0.0) {
    recordTemperatureRangeRefusal(vi, "", temperature, table);
    unit(status, kInvalidValue, kLineSelectorRange);
    return;
  }
  // Other lookup errors are recorded as they are and leave the caller's range code alone; a result
  // of 0 or above takes the code.
  unit(status, lookup, kLineSelectorRangeLookup);
  if (lookup >= 0) range = code;
}

}  // namespace

bool temperatureSelectors(const tDMMCaps& caps, int32_t transducer, tV22ASelectors& selectors) noexcept {
  // Set before the switch so that just the thermocouple case has to override it. The range code is
  // not touched here; the caller sets it.
  selectors.input = caps.impedanceConstants[impedancePosition::kImpedanceNone];
  switch (transducer) {
    case kTransducerThermocouple:
      selectors.function = caps.modeConstants[modePosition::kModeDCVoltage];
      selectors.input = caps.impedanceConstants[impedancePosition::kImpedance10M];
      return true;
    case kTransducerThermistor:
    case kTransducerTwoWireRTD:
      selectors.function = caps.modeConstants[modePosition::kMode2WireResistance];
      return true;
    case kTransducerFourWireRTD:
      selectors.function = caps.modeConstants[modePosition::kMode4WireResistance];
      return true;
    default:
      selectors.function = 0;
      return false;
  }
}

void computeV22ASelectors(ViSession vi, const tDMMCaps& caps, ViInt32 function, tV22ASelectors& selectors,
                          nQXMDBG100::tStatus2& status, const qxrt::tUnitStatus& unit) noexcept {
  selectors = tV22ASelectors{};
  if (status.isFatal()) return;
  const int32_t noRange = caps.rangeConstants[rangePosition::kRangeNone];
  const int32_t noInput = caps.impedanceConstants[impedancePosition::kImpedanceNone];
  if (function == kFunctionTemperature) {
    ViInt32 transducer = 0;
    tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_TEMP_TRANSDUCER_TYPE, 0, &transducer, status);
    if (status.isFatal()) return;
    // The range must be set before both calls: temperatureSelectors does not write it, and
    // temperatureRangeSelector leaves it as it is on failure. An unknown transducer therefore ends
    // with function 0 and no range or input setting, not with the defaults 1, 0, 0.
    selectors.range = noRange;
    if (!temperatureSelectors(caps, transducer, selectors)) {
      unit(status, kInternalDriverError, kLineSelectorTransducer);
      return;
    }
    temperatureRangeSelector(vi, selectors.range, status, unit);
    return;
  }
  ViInt32 command = 0;
  getViInt32AttrCmdValue(vi, "", QXDMM_ATTR_FUNCTION, &command, nullptr, status);
  if (status.isFatal()) return;
  if (function == kFunctionDeviceTemperature) {
    selectors = {command, noRange, noInput};
    return;
  }
  // Both sides are widened to 64 bits so that they compare by value whatever the signedness of the
  // record's field.
  if (int64_t{function} >= int64_t{caps.deviceInfo->firstCalConfigId}) {
    int32_t mode = 0, range = 0, input = 0;
    caps.getCalConfigSettings(static_cast<uint32_t>(command), &mode, &range, &input);
    selectors = {mode, range, input};
    return;
  }
  ViInt32 range = 0;
  ViInt32 input = 0;
  getViReal64AttrCmdValue(vi, "", QXDMM_ATTR_RANGE, &range, nullptr, status);
  // The diode is recognized by the position of its command code among the mode constants, not by
  // the function value.
  const bool diode = caps.getModeConstantPosition(static_cast<uint32_t>(command)) == modePosition::kModeDiode;
  getViReal64AttrCmdValue(vi, "", diode ? QXDMM_ATTR_CURRENT_SOURCE : QXDMM_ATTR_INPUT_RESISTANCE, &input, nullptr,
                          status);
  // One test covers both reads. The codes are assigned together after it, so a failed read leaves
  // the defaults and never a mix.
  if (status.isFatal()) return;
  selectors = {command, range, input};
}

}  // namespace nQXDMM220
