// Actual values: the measurement and scan-acquisition information that the
// scan-list generator works from, turned from the session's attributes into
// device codes through the capability record. Each field has its own
// operation, which first writes the not-available marker (-2 or -2.0).
#include <cmath>
#include <cstdint>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/settingLimit.h"
#include "gel/engineSupport.h"
#include "gel/familySeam.h"
#include "gel/tQXGEL.h"
#include "qxdmmcaps/positions.h"
#include "qxmsg/messageLookup.h"
#include "qxslgen/attributeIds.h"

namespace nQXDMM220 {

using gel::setCode;
using namespace nQXSLGEN300;
using namespace nQXDMMCAPS000;

namespace {

constexpr int32_t kNotAvailable = -2;
constexpr double kNotAvailableF64 = -2.0;

// QXDMM_ATTR_OFFSET_COMP_OHMS and the 100 kOhm enable: on.
constexpr ViInt32 kOn = 1;

// The longest settle time plus delay or interval the sequencer can wait.
constexpr double kTimingLimit = 149.130808;

// Temperature failures name the unit that computes the actual range.
constexpr qxrt::tUnitStatus setTemperatureCode{"./source/streams/tAttributeActualTemperatureValues"};

// Waveform ticks: the clock is divided by 16 per tick.
constexpr uint64_t kTicksPerDecimation = 16;

// Function identities (positions of modeConstants) whose modes measure
// inductance or capacitance, and the groups the rules below name.
constexpr int32_t kLCIdentities[] = {65, 67, 69, 73, 75, 77, 80, 81, 82, 83, 84, 85, 86, 87, 124, 125, 131, 132};
// For these modes actualInputZ writes the kFurtherSetting code and does not look at the resistance
// value.
constexpr int32_t kACInputIdentities[] = {modePosition::kModeACVoltageACCouple,
                                          modePosition::kModeACVoltageDCCoupleACRMS,
                                          modePosition::kModeACVoltageDCCoupleTotalRMS, modePosition::kModeFrequency,
                                          modePosition::kModePeriod, modePosition::kModeVACC_Digitizer};
// For these modes the device code behind the input resistance attribute becomes the input field,
// so the user's resistance choice takes effect here.
constexpr int32_t kResistanceSelectedIdentities[] = {modePosition::kModeDCVoltage, modePosition::kModePower_Digitizer,
                                                     modePosition::kModeRatio};
// A count above 1 is an error for these modes, whether the caller asked for it or the capability
// record chose it; see actualAveraging.
constexpr int32_t kNoAveragingIdentities[] = {
    modePosition::kModeACCurrentDCCoupleACRMS, modePosition::kModeACCurrentDCCoupleTotalRMS,
    modePosition::kModeACVoltageACCouple, modePosition::kModeACVoltageDCCoupleACRMS,
    modePosition::kModeACVoltageDCCoupleTotalRMS};
// With automatic noise rejection and an automatic aperture, these modes choose their window by
// digits: 6 or more takes the first window constant, fewer takes the second.
constexpr int32_t kDigitsWindowIdentities[] = {modePosition::kMode2WireResistance,
                                               modePosition::kMode4WireResistance, modePosition::kModeDCCurrent,
                                               modePosition::kModeDCVoltage, modePosition::kModeDiode};
// These modes end up with the first window constant whatever the noise rejection attribute says,
// because actualWindowType applies this list last.
constexpr int32_t kWindowZeroIdentities[] = {modePosition::kModeACCurrentDCCoupleACRMS,
                                             modePosition::kModeACVoltageACCouple,
                                             modePosition::kModeACVoltageDCCoupleACRMS,
                                             modePosition::kModeCurrent_Digitizer, modePosition::kModeFrequency};

// The lists hold identities, not device mode codes. Both are int32_t, so passing a raw mode code
// compiles and quietly gives a wrong answer; convert it with tCaps::identity first.
template <size_t N>
bool contains(const int32_t (&values)[N], int32_t value) {
  for (int32_t v : values) {
    if (v == value) return true;
  }
  return false;
}

}  // namespace

// ---- helpers

namespace {

// Translates between the two numberings of a mode: the identity, which is a position in
// modeConstants, and the code the device uses. The measurement record stores codes, while the
// lists above hold identities. It keeps a reference, so the capability record must outlive it, and
// code() indexes the table without a range check.
struct tCaps {
  const tDMMCaps& c;
  int32_t code(uint32_t identity) const { return c.modeConstants[identity]; }
  int32_t identity(int32_t mode) const { return c.getModeConstantPosition(static_cast<uint32_t>(mode)); }
  // The sign test has to come first. The not-available marker -2 would turn into 4294967294 as an
  // unsigned number and count as an extended mode.
  bool extended(int32_t mode) const { return mode >= 0 && static_cast<uint32_t>(mode) >= c.deviceInfo->firstCalConfigId; }
  double automatic() const { return static_cast<double>(c.deviceInfo->autoValue); }
};

}  // namespace

// The order of the calls is part of the logic, because later operations read fields that earlier
// ones wrote. The mode comes first since range, input, auto zero and others depend on it; auto
// zero and the ohms offset also need the range. Moving a call up can make it work from a field
// that has not been computed yet.
void tQXGEL::fillMeasurementInfo(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  if (status.isFatal()) return;
  if (info == nullptr || _caps == nullptr) return setCode(status, kMissingObject, 102);
  actualMode(info, channel, status);
  actualRange(info, channel, status);
  actualInputZ(info, channel, status);
  actualAutoZero(info, channel, status);
  actualOhmsOffset(info, channel, status);
  actualSwitchTime(info, channel, status);
  info->setF64(kMISwitchTimeFromSwitch, 0.0, status);
  actualSettleTime(info, channel, status);
  info->setF64(kMISettleTimeFromSwitch, 0.0, status);
  actualMeasureTime(info, channel, status);
  info->setI32(kMIVMC, 1, status);
  actualSA(info, channel, status);
  info->setI32(kMISync, 0, status);
  actualADCCal(info, channel, status);
  info->setI32(kMIRepeatCount, 1, status);
  actualResolution(info, channel, status);
  info->setI32(kMIReturnAZMeasurement, 0, status);
  actualHostMode(info, channel, status);
  actualPowerlineFreq(info, channel, status);
  // Averaging needs the mode, range, input, auto zero, ohms offset, resolution, power-line
  // frequency and measure time, so it runs after all of them. It also replaces the measure time
  // with the total over the averages, and the data transfer width below is derived from that
  // total.
  actualAveraging(info, channel, status);
  actualNumHostAverages(info, channel, status);
  actualWindowType(info, channel, status);
  actualACMaxFreq(info, channel, status);
  actualACMinFreq(info, channel, status);
  actualDataTransferWidth(info, channel, status);
  actualPowerVoltageRange(info, channel, status);
  // Inductance and capacitance settings are applied last because they overwrite input, auto zero
  // and ADC calibration values that the general rules have just written. Run earlier, they would
  // be lost again.
  if (status.isNotFatal() && contains(kLCIdentities, tCaps{*_caps}.identity(info->getI32(kMIMode, status)))) {
    applyLCSettings(info, channel, status);
  }
  gel::writeBoolean(_session, "", QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY, VI_FALSE, status, 132);
}

// ---- temperature

bool tQXGEL::temperatureMode(ViConstString channel, int32_t& mode, tStatus2& status) {
  // A temperature is measured as a voltage or a resistance, so the transducer decides the mode: a
  // thermocouple gives DC voltage, a thermistor or two-wire RTD two-wire resistance, a four-wire
  // RTD four-wire resistance. For another transducer the result is false and mode keeps its value;
  // the caller raises the error.
  tCaps caps{*_caps};
  switch (gel::readInt32(_session, channel, QXDMM_ATTR_TEMP_TRANSDUCER_TYPE, 0, status, 148)) {
    case kTransducerThermocouple:
      mode = caps.code(modePosition::kModeDCVoltage);
      return true;
    case kTransducerThermistor:
    case kTransducerTwoWireRTD:
      mode = caps.code(modePosition::kMode2WireResistance);
      return true;
    case kTransducerFourWireRTD:
      mode = caps.code(modePosition::kMode4WireResistance);
      return true;
    default:
      return false;
  }
}

// Handles the same transducers as temperatureMode. A new transducer has to be added to both, or
// the measurement fails here after its mode was accepted. The thermocouple needs a voltage input
// code, while the resistance sensors take the code for no impedance choice.
bool tQXGEL::temperatureInputCode(ViConstString channel, int32_t& input, tStatus2& status) {
  switch (gel::readInt32(_session, channel, QXDMM_ATTR_TEMP_TRANSDUCER_TYPE, 0, status, 235)) {
    case kTransducerThermocouple:
      input = _caps->impedanceConstants[impedancePosition::kImpedance10M];
      return true;
    case kTransducerThermistor:
    case kTransducerTwoWireRTD:
    case kTransducerFourWireRTD:
      input = _caps->impedanceConstants[impedancePosition::kImpedanceNone];
      return true;
    default:
      return false;
  }
}

void tQXGEL::temperatureRangeCode(ViConstString channel, int32_t& range, tStatus2& status) {
  // The range table of the transducer's range attribute holds the code of
  // the temperature range.
  range = _caps->rangeConstants[rangePosition::kRangeNone];
  ViReal64 temperature = gel::readReal64(_session, channel, QXDMM_ATTR_RANGE_TEMPERATURE, 0.0, status, 182);
  ViAttr rangeAttribute = 0;
  if (status.isNotFatal()) {
    // The attribute that carries the range depends on the function, so it is looked up for
    // temperature first; its stored range table is then searched for the entry that covers the
    // requested temperature.
    ViStatus mapped = getRangeAttributeForFunction(_session, channel, kFunctionTemperature, &rangeAttribute);
    setTemperatureCode(status, mapped, 186);
  }
  if (status.isFatal()) return;
  IviRangeTablePtr table = nullptr;
  ViStatus lookup = Ivi_GetStoredRangeTablePtr(_session, rangeAttribute, &table);
  if (lookup >= 0) {
    // The last argument receives the command value of the matching entry, which is the device's
    // range code. The null arguments are outputs of the lookup that are not needed here.
    lookup = Ivi_GetViReal64EntryFromValue(temperature, table, nullptr, nullptr, nullptr, nullptr, nullptr, &range);
  }
  if (lookup < 0) range = 0;
  // A negative temperature is refused even if the table has an entry for it, so a setting of -1
  // ends in the invalid-value error. The details of the refusal are recorded before the status
  // takes the code.
  if (lookup == kInvalidValue || temperature < 0) {
    recordTemperatureRangeRefusal(_session, channel, temperature, table);
    return setTemperatureCode(status, kInvalidValue, 199);
  }
  setTemperatureCode(status, lookup, 201);
}

// ---- the fields

void tQXGEL::actualMode(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  info->setI32(kMIMode, kNotAvailable, status);
  if (status.isFatal()) return;
  tCaps caps{*_caps};
  ViInt32 mode = kNotAvailable;
  getViInt32AttrCmdValue(_session, channel, QXDMM_ATTR_FUNCTION, &mode, nullptr, status);
  // The function attribute yields the DC code for waveform voltage, and the coupling attribute
  // decides whether it stays: a coupling of 0 swaps in the AC digitizer mode. The coupling is read
  // for this mode alone, as the first test guards the second.
  if (mode == caps.code(modePosition::kModeVDCC_Digitizer) &&
      gel::readInt32(_session, channel, QXDMM_ATTR_WAVEFORM_COUPLING, -1, status, 144) == 0) {
    mode = caps.code(modePosition::kModeVACC_Digitizer);
  }
  // For temperature, temperatureMode replaces the code just read from the function attribute with
  // the one the transducer needs. It runs inside the condition, so other functions keep their mode
  // untouched.
  if (gel::readInt32(_session, channel, QXDMM_ATTR_FUNCTION, 0, status, 147) == kFunctionTemperature &&
      !temperatureMode(channel, mode, status)) {
    // The field takes 0 with the error.
    info->setI32(kMIMode, 0, status);
    return setCode(status, kInternalDriverError, 162);
  }
  if (status.isNotFatal()) info->setI32(kMIMode, mode, status);
}

// Picks the range code from one of four sources, depending on the mode that actualMode stored,
// which must therefore run first.
void tQXGEL::actualRange(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  info->setI32(kMIRange, kNotAvailable, status);
  if (status.isFatal()) return;
  tCaps caps{*_caps};
  const int32_t mode = info->getI32(kMIMode, status);
  ViInt32 range = kNotAvailable;
  // Frequency and period measurements take their device range from the voltage range attribute.
  // Their ordinary range attribute describes the frequency or period of the signal, and
  // actualACMinFreq uses it in that sense.
  if (mode == caps.code(modePosition::kModeFrequency) || mode == caps.code(modePosition::kModePeriod)) {
    getViReal64AttrCmdValue(_session, channel, QXDMM_ATTR_FREQ_VOLTAGE_RANGE, &range, nullptr, status);
  } else if (caps.extended(mode) || mode == caps.code(modePosition::kModeTempSensor)) {
    range = 0;
  } else if (gel::readInt32(_session, channel, QXDMM_ATTR_FUNCTION, 0, status, 178) == kFunctionTemperature) {
    temperatureRangeCode(channel, range, status);
  } else {
    getViReal64AttrCmdValue(_session, channel, QXDMM_ATTR_RANGE, &range, nullptr, status);
  }
  if (status.isNotFatal()) info->setI32(kMIRange, range, status);
}

void tQXGEL::actualInputZ(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  info->setI32(kMIInputZ, kNotAvailable, status);
  if (status.isFatal()) return;
  tCaps caps{*_caps};
  // Written back so that the resistance the function implies is in place.
  ViReal64 resistance = gel::readReal64(_session, channel, QXDMM_ATTR_INPUT_RESISTANCE, 0.0, status, 213);
  gel::writeReal64(_session, channel, QXDMM_ATTR_INPUT_RESISTANCE, resistance, status, 214);
  if (status.isFatal()) return;
  const int32_t identity = caps.identity(info->getI32(kMIMode, status));
  const int32_t* inputCodes = _caps->impedanceConstants;
  ViInt32 input = kNotAvailable;
  // The input code depends on the mode's identity. Some modes have a fixed code, some follow the
  // resistance attribute, and the rest have no impedance choice.
  if (contains(kACInputIdentities, identity)) {
    input = inputCodes[impedancePosition::kFurtherSetting];
  } else if (identity == modePosition::kModeVDCC_Digitizer) {
    // Above 11 MOhm the resistance attribute supplies the code: 1e10 goes through the lookup,
    // while 1e7 takes the fixed setting. NaN needs its own test because a comparison with it is
    // false and would send it to the fixed setting.
    if (resistance > 1.1e7 || std::isnan(resistance)) {
      getViReal64AttrCmdValue(_session, channel, QXDMM_ATTR_INPUT_RESISTANCE, &input, nullptr, status);
    } else {
      input = inputCodes[impedancePosition::kFurtherSetting];
    }
  } else if (contains(kResistanceSelectedIdentities, identity)) {
    getViReal64AttrCmdValue(_session, channel, QXDMM_ATTR_INPUT_RESISTANCE, &input, nullptr, status);
  } else if (identity == modePosition::kModeDiode) {
    // A diode test has no input resistance to select, so the field carries the code of the test
    // current instead.
    getViReal64AttrCmdValue(_session, channel, QXDMM_ATTR_CURRENT_SOURCE, &input, nullptr, status);
  } else {
    input = inputCodes[impedancePosition::kImpedanceNone];
  }
  // For temperature the transducer's input code replaces whatever the mode chose above. With an
  // unknown transducer the field keeps its not-available marker and the call ends in an error.
  if (gel::readInt32(_session, channel, QXDMM_ATTR_FUNCTION, 0, status, 234) == kFunctionTemperature &&
      !temperatureInputCode(channel, input, status)) {
    return setCode(status, kInternalDriverError, 245);
  }
  if (status.isNotFatal()) info->setI32(kMIInputZ, input, status);
}

// Collects the requested auto zero together with everything that can change it, and lets the
// capability record decide the actual value. The mode and range fields must already be filled,
// because they select the rule.
void tQXGEL::actualAutoZero(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  info->setI32(kMIAutoZero, kNotAvailable, status);
  if (status.isFatal()) return;
  const int32_t mode = info->getI32(kMIMode, status);
  const int32_t range = info->getI32(kMIRange, status);
  ViInt32 autoZero = 0;
  getViInt32AttrCmdValue(_session, channel, QXDMM_ATTR_AUTO_ZERO, &autoZero, nullptr, status);
  ViInt32 offset = gel::readInt32(_session, channel, QXDMM_ATTR_OFFSET_COMP_OHMS, 0, status, 258);
  ViInt32 offset100k = gel::readInt32(_session, channel, QXDMM_ATTR_ENABLE_100K_OFFSET_COMP_OHMS, 0, status, 259);
  ViReal64 digits = gel::readReal64(_session, channel, QXDMM_ATTR_RESOLUTION_DIGITS, 0.0, status, 260);
  ViReal64 aperture = gel::readReal64(_session, channel, QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, 0.0, status, 261);
  // One check covers all the reads above. It has to stand before the call below, so that defaults
  // from a failed read are not taken as settings.
  if (status.isFatal()) return;
  info->setI32(kMIAutoZero,
               _caps->getAutoZero(static_cast<uint32_t>(mode), static_cast<uint32_t>(range), autoZero, offset,
                                  offset100k, digits, aperture),
               status);
}

void tQXGEL::actualOhmsOffset(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  info->setI32(kMIOhmsOffset, kNotAvailable, status);
  if (status.isFatal()) return;
  tCaps caps{*_caps};
  const int32_t mode = info->getI32(kMIMode, status);
  const int32_t range = info->getI32(kMIRange, status);
  ViInt32 offset = 0;
  if (mode == caps.code(modePosition::kMode2WireResistance) || mode == caps.code(modePosition::kMode4WireResistance)) {
    // Offset compensation works up to 10 kOhm, and on 100 kOhm when enabled.
    ViInt32 offset100k = gel::readInt32(_session, channel, QXDMM_ATTR_ENABLE_100K_OFFSET_COMP_OHMS, 0, status, 279);
    // Compares range codes, not ohms, so it relies on the resistance codes rising with the range.
    // The offset stays 0 on 1 MOhm whatever the user asked for; on 100 kOhm it follows the
    // attribute once the enable is on. Thermistors and RTDs pass through here too, since they are
    // measured in resistance modes.
    const bool above = range > _caps->rangeConstants[rangePosition::kRange10k] &&
                       !(range == _caps->rangeConstants[rangePosition::kRange100k] && offset100k == kOn);
    if (!above) offset = gel::readInt32(_session, channel, QXDMM_ATTR_OFFSET_COMP_OHMS, 0, status, 282);
  } else if (caps.extended(mode)) {
    // Extended modes take the offset attribute as it is, with no range limit. Modes that are
    // neither extended nor resistance keep 0.
    offset = gel::readInt32(_session, channel, QXDMM_ATTR_OFFSET_COMP_OHMS, 0, status, 284);
  }
  if (status.isNotFatal()) info->setI32(kMIOhmsOffset, offset, status);
}

namespace {

// A time the user gives in seconds, or the automatic value; any other
// negative time is refused.
void timeField(tQXGEL::tMeasurementInfo* info, int32_t field, ViSession vi, ViConstString channel, ViAttr attribute,
               double automatic, nQXMDBG100::tStatus2& status) {
  info->setF64(field, kNotAvailableF64, status);
  if (status.isFatal()) return;
  ViReal64 time = gel::readReal64(vi, channel, attribute, 0.0, status, 297);
  if (status.isFatal()) return;
  // The automatic value is itself negative in practice, so it has to be let through by an exact
  // comparison. With an automatic value of -1, a time of -1 passes on unchanged and -0.5 is
  // refused, which leaves the marker in the field.
  if (time < 0 && time != automatic) return setCode(status, kInvalidValue, 299);
  info->setF64(field, time, status);
}

}  // namespace

void tQXGEL::actualSwitchTime(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  timeField(info, kMISwitchTime, _session, channel, QXDMM_ATTR_SWITCH_TIME, tCaps{*_caps}.automatic(), status);
}

void tQXGEL::actualSettleTime(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  timeField(info, kMISettleTime, _session, channel, QXDMM_ATTR_SETTLE_TIME_USED, tCaps{*_caps}.automatic(), status);
}

// Fills the measure time together with the decimation type and rate, because in waveform mode all
// three follow from the sample rate. Otherwise the time is the aperture in seconds and the rate is
// 0. Averaging and the L/C settings may replace the results later.
void tQXGEL::actualMeasureTime(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  info->setF64(kMIMeasureTime, kNotAvailableF64, status);
  info->setI32(kMIDecimationType, kNotAvailable, status);
  info->setI32(kMIDecimationRate, kNotAvailable, status);
  if (status.isFatal()) return;
  const tDMMCapsDeviceInfo& device = *_caps->deviceInfo;
  const ViInt32 operationMode = gel::readInt32(_session, channel, QXDMM_ATTR_OPERATION_MODE, 0, status, 319);
  if (status.isFatal()) return;
  if (operationMode == kOperationWaveform) {
    const ViReal64 rate = gel::readReal64(_session, channel, QXDMM_ATTR_WAVEFORM_RATE, 0.0, status, 322);
    const ViInt32 points = gel::readInt32(_session, channel, QXDMM_ATTR_WAVEFORM_POINTS, 0, status, 323);
    if (status.isFatal()) return;
    // Written as a negated comparison so that NaN is refused along with zero and negative rates.
    // Infinity is caught by the second test; both would spoil the division below.
    if (!(rate > 0) || !std::isfinite(rate)) return setCode(status, kWaveformPointsInvalid, 325);
    // The fewest points allowed at this rate: the device's timing constant times the rate, rounded
    // to the nearest whole number. A product of 4.4 allows 4 points, and 4.5 requires 5.
    const double minimum = std::trunc(device.timingConstant3 * rate + 0.5);
    if (points < minimum) return setCode(status, kWaveformPointsInvalid, 327);
    // The rate has to equal the ADC rate exactly to get the third decimation constant; any other
    // rate takes the first.
    const int32_t decimation =
        rate == device.adcRateHz ? _caps->constantsI[2] : _caps->constantsI[0];
    // Clock ticks per sample, in units of 16.
    const double ticks = std::trunc(device.clockHz / rate + 0.5);
    // Rounds to whole clock ticks and then drops the remainder of the division by 16. With 1000
    // ticks per sample n is 62, so samples are really 992 ticks apart. Converting a double of 2^64
    // or more to uint64_t is undefined, so such a value becomes UINT64_MAX, which the next line
    // refuses.
    const uint64_t n = ticks < 1.8446744073709552e19 ? static_cast<uint64_t>(ticks) >> 4 : UINT64_MAX;
    // Zero means fewer than 16 ticks per sample, which is faster than the decimation can express.
    // The upper bound makes sure that n fits its 32-bit field and that the multiplication by 16
    // cannot overflow.
    if (n == 0 || n > UINT32_MAX) return setCode(status, kWaveformPointsInvalid, 333);
    const uint64_t perPoint = kTicksPerDecimation * n;
    const uint64_t count = static_cast<uint32_t>(points);
    // Keeps the total number of ticks within 32 bits, and tests by division so that the check does
    // not form the product. At 992 ticks per point the largest accepted count is 4329604.
    if (UINT32_MAX / perPoint < count) return setCode(status, kWaveformPointsInvalid, 336);
    // The time is computed from the rounded ticks, not from the requested rate, so it matches what
    // the decimation produces. In the example above, 100 points last 99200 ticks.
    info->setF64(kMIMeasureTime, static_cast<double>(count * perPoint) / device.clockHz, status);
    info->setI32(kMIDecimationType, decimation, status);
    info->setI32(kMIDecimationRate, static_cast<int32_t>(n), status);
    return;
  }
  ViReal64 aperture = gel::readReal64(_session, channel, QXDMM_ATTR_APERTURE_TIME, 0.0, status, 342);
  const ViInt32 units = gel::readInt32(_session, channel, QXDMM_ATTR_APERTURE_TIME_UNITS, 0, status, 343);
  if (status.isFatal()) return;
  const double automatic = tCaps{*_caps}.automatic();
  // The automatic value must skip the conversion, or the division would turn it into a number
  // nothing recognises. An explicit aperture in power-line cycles becomes seconds here: 1 cycle at
  // 50 Hz is 0.02 s.
  if (aperture != automatic) {
    if (aperture < 0) return setCode(status, kInvalidValue, 347);
    if (units == kAperturePowerLineCycles) {
      aperture /= gel::readReal64(_session, channel, QXDMM_ATTR_POWERLINE_FREQ, 1.0, status, 349);
    }
  }
  if (status.isFatal()) return;
  info->setF64(kMIMeasureTime, aperture, status);
  info->setI32(kMIDecimationType, _caps->constantsI[1], status);
  info->setI32(kMIDecimationRate, 0, status);
}

void tQXGEL::actualSA(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  info->setI32(kMISA, kNotAvailable, status);
  if (status.isFatal()) return;
  // The field is 1 when samples wait for some other trigger, and 0 when they follow each other
  // immediately or at an interval. fillScanAcqInfo sorts sample triggers the same way.
  const ViInt32 type = gel::readInt32(_session, channel, QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, 0, status, 361);
  if (status.isNotFatal())
    info->setI32(kMISA, type != kTriggerTypeInterval && type != kTriggerTypeImmediate ? 1 : 0, status);
}

// Works like actualAutoZero: the requested calibration is passed on with the mode, digits and
// aperture, and the capability record returns the value to use.
void tQXGEL::actualADCCal(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  info->setI32(kMIADCCal, kNotAvailable, status);
  if (status.isFatal()) return;
  const int32_t mode = info->getI32(kMIMode, status);
  ViInt32 requested = 0;
  getViInt32AttrCmdValue(_session, channel, QXDMM_ATTR_ADC_CALIBRATION, &requested, nullptr, status);
  ViReal64 digits = gel::readReal64(_session, channel, QXDMM_ATTR_RESOLUTION_DIGITS, 0.0, status, 371);
  ViReal64 aperture = gel::readReal64(_session, channel, QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, 0.0, status, 372);
  if (status.isFatal()) return;
  info->setI32(kMIADCCal, _caps->getADCCalibration(static_cast<uint32_t>(mode), requested, digits, aperture), status);
}

void tQXGEL::actualResolution(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  info->setF64(kMIResolution, kNotAvailableF64, status);
  if (status.isFatal()) return;
  const ViReal64 digits = gel::readReal64(_session, channel, QXDMM_ATTR_RESOLUTION_DIGITS, 0.0, status, 380);
  // The function matters because a temperature measurement keeps its digits setting even when the
  // range attribute stands at auto.
  const ViInt32 function = gel::readInt32(_session, channel, QXDMM_ATTR_FUNCTION, 0, status, 381);
  const ViReal64 range = gel::readReal64(_session, channel, QXDMM_ATTR_RANGE, 0.0, status, 382);
  if (status.isFatal()) return;
  // Auto-ranging measures at 5.5 digits.
  const bool autoRange = range == kAutoRangeOn || range == kAutoRangeOnce;
  info->setF64(kMIResolution, function != kFunctionTemperature && autoRange ? 5.5 : digits, status);
}

void tQXGEL::actualPowerlineFreq(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  info->setF64(kMIPowerlineFreq, kNotAvailableF64, status);
  if (status.isFatal()) return;
  const ViReal64 frequency = gel::readReal64(_session, channel, QXDMM_ATTR_POWERLINE_FREQ, 0.0, status, 392);
  if (status.isNotFatal()) info->setF64(kMIPowerlineFreq, frequency, status);
}

// Records the details of a refused averages count: the count asked for, the maximum of 1, and the
// attribute that rules out more. It does not raise the error; the caller does that.
void tQXGEL::recordAveragesRefusal(ViConstString channel, ViStatus code, int32_t count, ViAttr conflicting) {
  // A separate status keeps a failure of this read from replacing the error that is being
  // reported.
  tStatus2 read;
  const double value = gel::readInt32(_session, channel, conflicting, 0, read, 400);
  recordSettingRefusal(_session, code,
                       {.setting = {QXDMM_ATTR_NUMBER_OF_AVERAGES, static_cast<double>(count)},
                        .limitKind = tLimitKind::kMaximum,
                        .limit = 1.0,
                        .conflicting = {conflicting, value}});
}

// Settles how many device averages are taken, how long one lasts and how long they take together.
void tQXGEL::actualAveraging(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  if (status.isFatal()) return;
  tCaps caps{*_caps};
  const int32_t mode = info->getI32(kMIMode, status);
  const int32_t range = info->getI32(kMIRange, status);
  const int32_t inputZ = info->getI32(kMIInputZ, status);
  const double resolution = info->getF64(kMIResolution, status);
  const double powerline = info->getF64(kMIPowerlineFreq, status);
  const int32_t autoZero = info->getI32(kMIAutoZero, status);
  const int32_t ohmsOffset = info->getI32(kMIOhmsOffset, status);
  // Everything needed is copied out before the markers go in below. The measure time in particular
  // is both an input and a result, so writing its marker first would destroy the value from
  // actualMeasureTime.
  int32_t count = info->getI32(kMIInterleaveCount, status);
  double measureTime = info->getF64(kMIMeasureTime, status);
  double interleaveTime = info->getF64(kMIInterleaveTime, status);
  info->setI32(kMIInterleaveCount, kNotAvailable, status);
  info->setF64(kMIInterleaveTime, kNotAvailableF64, status);
  info->setF64(kMIMeasureTime, kNotAvailableF64, status);
  if (status.isFatal()) return;

  count = 1;
  const ViInt32 operationMode = gel::readInt32(_session, channel, QXDMM_ATTR_OPERATION_MODE, 0, status, 415);
  const ViReal64 aperture = gel::readReal64(_session, channel, QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, 0.0, status, 417);
  ViInt32 averages = 1;
  // A waveform acquisition is not averaged. Its count stays 1, the block for higher counts is
  // skipped, and the measure time is written back as it was read.
  if (operationMode != kOperationWaveform) {
    averages = gel::readInt32(_session, channel, QXDMM_ATTR_NUMBER_OF_AVERAGES, 1, status, 420);
    if (status.isFatal()) return;
    // The measure time goes in by address, so the capability record can adjust it as it chooses
    // the count. The code below works with the value as it stands after this call.
    count = _caps->getNumberOfAverages(static_cast<uint32_t>(mode), static_cast<uint32_t>(range),
                                       static_cast<uint32_t>(inputZ), autoZero, averages, &measureTime, resolution,
                                       powerline, aperture);
  }
  if (status.isFatal()) return;
  if (count > 1) {
    // The caller's count is what the device averages, unless the device's
    // rules chose one (automatic averaging, or a resolution that needs it).
    const bool requested = count == averages;
    if (contains(kNoAveragingIdentities, caps.identity(mode))) {
      if (requested) recordAveragesRefusal(channel, kAveragingNotAllowed, count, QXDMM_ATTR_FUNCTION);
      return setCode(status, kAveragingNotAllowed, 428);
    }
    // Averaging needs either offset compensation or one particular auto zero setting. Both are the
    // actual values from the record, not the user's requests, so a setting that the device rules
    // changed counts in its changed form.
    if (ohmsOffset != 1 && autoZero != _caps->constantsG[3]) {
      // An averages attribute of -1 asks for automatic averaging, which has an error code of its
      // own.
      const ViStatus code = averages == -1 ? kAutomaticAveragingNeedsAutoZero : kAveragingNeedsAutoZero;
      if (requested) {
        recordAveragesRefusal(channel, code, count, QXDMM_ATTR_AUTO_ZERO);
      } else {
        // The user did not ask for this count, so naming it as the refused setting would mislead.
        // Auto zero is reported instead, with the averages setting as the one it conflicts with.
        tStatus2 read;
        const double zero = gel::readInt32(_session, channel, QXDMM_ATTR_AUTO_ZERO, 0, read, 431);
        recordSettingRefusal(_session, code,
                             {.setting = {QXDMM_ATTR_AUTO_ZERO, zero},
                              .conflicting = {QXDMM_ATTR_NUMBER_OF_AVERAGES, static_cast<double>(averages)}});
      }
      return setCode(status, code, 430);
    }
    if (aperture == caps.automatic()) {
      // Whole power-line cycles; the truncation stays in floating point.
      interleaveTime = std::trunc(powerline * measureTime + 0.5) / powerline;
    } else {
      // A count the caller asked for uses the aperture for one average. When the device rules
      // chose the count, the measure time they left is used.
      interleaveTime = count != averages ? measureTime : aperture;
    }
    // From here on the field means the total: four averages of 0.02 s give 0.08 s.
    measureTime = count * interleaveTime;
  }
  info->setI32(kMIInterleaveCount, count, status);
  info->setF64(kMIInterleaveTime, interleaveTime, status);
  info->setF64(kMIMeasureTime, measureTime, status);
}

void tQXGEL::actualNumHostAverages(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  info->setI32(kMINumHostAverages, kNotAvailable, status);
  if (status.isFatal()) return;
  const int32_t mode = info->getI32(kMIMode, status);
  const ViInt32 operationMode = gel::readInt32(_session, channel, QXDMM_ATTR_OPERATION_MODE, 0, status, 449);
  ViInt32 averages = 1;
  // These averages are taken by the host, apart from the device averages above, and apply to modes
  // with cable compensation outside waveform operation. Everything else gets 1, as does the
  // automatic setting of -1.
  if (operationMode != kOperationWaveform && _caps->usesCableCompensation(static_cast<uint32_t>(mode), 0, 0) != 0) {
    averages = gel::readInt32(_session, channel, QXDMM_ATTR_LC_NUMBER_MEAS_TO_AVERAGE, 1, status, 452);
    if (averages == -1) averages = 1;
  }
  if (status.isNotFatal()) info->setI32(kMINumHostAverages, averages, status);
}

void tQXGEL::actualWindowType(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  info->setI32(kMIWindowType, kNotAvailable, status);
  if (status.isFatal()) return;
  tCaps caps{*_caps};
  const int32_t identity = caps.identity(info->getI32(kMIMode, status));
  const int32_t* windows = _caps->constantsC;
  ViInt32 window = 0;
  getViInt32AttrCmdValue(_session, channel, QXDMM_ATTR_DC_NOISE_REJECTION, &window, nullptr, status);
  if (status.isFatal()) return;
  // The value -1 leaves the window to the driver. An explicit aperture, or a mode outside the
  // digits list, takes the third constant; otherwise 5.5 digits gives the second and 6.5 the
  // first.
  if (window == -1) {
    const ViReal64 aperture = gel::readReal64(_session, channel, QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, 0.0, status, 469);
    if (aperture != caps.automatic()) {
      window = windows[2];
    } else if (contains(kDigitsWindowIdentities, identity)) {
      const ViReal64 digits = gel::readReal64(_session, "", QXDMM_ATTR_RESOLUTION_DIGITS, 0.0, status, 473);
      window = digits >= 6 ? windows[0] : windows[1];
    } else {
      window = windows[2];
    }
  }
  // Has to follow the choice above, because it overrides both the automatic result and a window
  // the user selected.
  if (contains(kWindowZeroIdentities, identity)) window = windows[0];
  if (status.isNotFatal()) info->setI32(kMIWindowType, window, status);
}

void tQXGEL::actualDataTransferWidth(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  info->setI32(kMIDataTransferWidth, kNotAvailable, status);
  if (status.isFatal()) return;
  const ViInt32 operationMode = gel::readInt32(_session, channel, QXDMM_ATTR_OPERATION_MODE, 0, status, 486);
  ViInt32 width = 0;
  // Outside multimeter operation the processing type attribute is the source of the width. In
  // multimeter operation the direction is reversed: the width is computed and then stored in that
  // attribute.
  if (operationMode != kOperationMultimeter) {
    width = gel::readInt32(_session, channel, QXDMM_ATTR_DATA_PROCESSING_TYPE, 0, status, 489);
  } else {
    const int32_t mode = info->getI32(kMIMode, status);
    // By this point averaging has turned the measure time into the total over its averages, so the
    // width follows the whole measurement and not one average.
    const double measureTime = info->getF64(kMIMeasureTime, status);
    const double resolution = info->getF64(kMIResolution, status);
    width = _caps->getDigitsCode(static_cast<uint32_t>(mode), measureTime, resolution);
    gel::writeInt32(_session, channel, QXDMM_ATTR_DATA_PROCESSING_TYPE, width, status, 495);
  }
  if (status.isNotFatal()) info->setI32(kMIDataTransferWidth, width, status);
}

void tQXGEL::actualPowerVoltageRange(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  info->setI32(kMIPowerVoltageRange, kNotAvailable, status);
  if (status.isFatal()) return;
  ViInt32 range = 0;
  // Power is the one mode here with a second range, for its voltage. It comes from the attribute
  // that also supplies the range of frequency and period measurements; other modes store 0.
  if (info->getI32(kMIMode, status) == tCaps{*_caps}.code(modePosition::kModePower_Digitizer)) {
    getViReal64AttrCmdValue(_session, channel, QXDMM_ATTR_FREQ_VOLTAGE_RANGE, &range, nullptr, status);
  }
  if (status.isNotFatal()) info->setI32(kMIPowerVoltageRange, range, status);
}

void tQXGEL::actualHostMode(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  info->setI32(kMIHostMode, kNotAvailable, status);
  if (status.isFatal()) return;
  const ViBoolean host = gel::readBoolean(_session, channel, QXDMM_ATTR_HOST_MODE, VI_FALSE, status, 513);
  if (status.isNotFatal()) info->setI32(kMIHostMode, host, status);
}

void tQXGEL::actualACMaxFreq(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  info->setF64(kMIACMaxFreq, kNotAvailableF64, status);
  if (status.isFatal()) return;
  const ViReal64 frequency = gel::readReal64(_session, channel, QXDMM_ATTR_AC_MAX_FREQ, 0.0, status, 520);
  if (status.isNotFatal()) info->setF64(kMIACMaxFreq, frequency, status);
}

void tQXGEL::actualACMinFreq(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  info->setF64(kMIACMinFreq, kNotAvailableF64, status);
  if (status.isFatal()) return;
  tCaps caps{*_caps};
  const int32_t mode = info->getI32(kMIMode, status);
  double frequency;
  if (mode == caps.code(modePosition::kModeFrequency) || mode == caps.code(modePosition::kModePeriod)) {
    // The range of a frequency or period measurement is its signal's.
    double range = gel::readReal64(_session, channel, QXDMM_ATTR_RANGE, 0.0, status, 532);
    if (range < 0) range = 1.0;
    // A period range of 0.001 s means 1000 Hz, the same as a frequency range of 1000.
    frequency = mode == caps.code(modePosition::kModeFrequency) ? range : 1.0 / range;
  } else {
    frequency = gel::readReal64(_session, channel, QXDMM_ATTR_AC_MIN_FREQ, 0.0, status, 536);
  }
  if (status.isNotFatal()) info->setF64(kMIACMinFreq, frequency, status);
}

// ---- L/C and aperture

void tQXGEL::getApertureTimeInSeconds(uint32_t mode, uint32_t range, double& seconds, uint32_t& inputCode,
                                      uint32_t& ticks, tStatus2& status) {
  // Finds the aperture of an L/C measurement from the capability row for its mode, range and input
  // code. The three results are left unwritten when this returns early, so the caller has to
  // initialise them.
  if (status.isFatal()) return;
  if (_caps == nullptr) return setCode(status, kMissingObject, 546);
  tCaps caps{*_caps};
  // The bias-off code serves as the input code by default. The capacitance modes replace it with
  // the code of the DC bias setting, and the row lookups below depend on it.
  ViInt32 code = _caps->impedanceConstants[impedancePosition::kBiasOff];
  const auto m = static_cast<int32_t>(mode);
  if (m == caps.code(modePosition::kModeCapacitance) || m == caps.code(modePosition::kModeCapacitanceDigitizer)) {
    getViInt32AttrCmdValue(_session, "", QXDMM_ATTR_DC_BIAS, &code, nullptr, status);
    if (status.isFatal()) return;
  }
  const auto input = static_cast<uint32_t>(code);
  ticks = static_cast<uint32_t>(_caps->getRowWordF(mode, range, input));
  const tDMMCapsDeviceInfo& device = *_caps->deviceInfo;
  // The clock divided by the words per entry is the rate at which the ticks pass. With a clock of
  // 1e6, 10 words per entry and 1000 ticks that makes 0.01 s, and a row factor of 2 doubles it.
  seconds = ticks / (device.clockHz / device.wordsPerHardwareEntry) * _caps->getRowFlagA(mode, range, input);
  inputCode = input;
}

void tQXGEL::applyLCSettings(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  if (status.isFatal()) return;
  const auto mode = static_cast<uint32_t>(info->getI32(kMIMode, status));
  const auto range = static_cast<uint32_t>(info->getI32(kMIRange, status));
  double seconds = 0;
  uint32_t code = 0;
  uint32_t ticks = 0;
  getApertureTimeInSeconds(mode, range, seconds, code, ticks, status);
  info->setI32(kMIInputZ, static_cast<int32_t>(code), status);
  ViInt32 model = gel::readInt32(_session, channel, QXDMM_ATTR_LC_CALCULATION_MODEL, -1, status, 570);
  // The default model depends on the row, so it needs the input code found above. An explicit
  // model is translated into its device code instead.
  if (model == -1) {
    model = _caps->getDefaultLCModel(mode, range, code);
  } else {
    getViInt32AttrCmdValue(_session, channel, QXDMM_ATTR_LC_CALCULATION_MODEL, &model, nullptr, status);
  }
  info->setI32(kMICalcMode, model, status);
  // L/C modes run without auto zero and ADC calibration, so the values derived by the general
  // rules are replaced.
  info->setI32(kMIAutoZero, 0, status);
  info->setI32(kMIADCCal, 0, status);
  // In multimeter operation the decimation and the time come from the capability row. In other
  // operation modes the values from actualMeasureTime and averaging stay in place.
  if (gel::readInt32(_session, channel, QXDMM_ATTR_OPERATION_MODE, 0, status, 579) == kOperationMultimeter) {
    info->setI32(kMIDecimationType, _caps->constantsI[0], status);
    info->setI32(kMIDecimationRate, static_cast<int32_t>(ticks), status);
    info->setF64(kMIMeasureTime, seconds, status);
  }
}

// ---- scan-acquisition information

void tQXGEL::fillScanAcqInfo(tStatus2& status) {
  if (status.isFatal()) return;
  if (_scanAcqInfo == nullptr) return setCode(status, kMissingObject, 590);
  ViInt32 samples = 1;
  ViInt32 triggers = 1;
  // A waveform is one sample of one trigger here; its points are already part of the measure time.
  // The counts the user set are not read in that case.
  if (gel::readInt32(_session, "", QXDMM_ATTR_OPERATION_MODE, 0, status, 593) != kOperationWaveform) {
    samples = gel::readInt32(_session, "", QXDMM_ATTR_SAMPLE_COUNT, 1, status, 594);
    triggers = gel::readInt32(_session, "", QXDMM_ATTR_TRIGGER_COUNT, 1, status, 595);
  }
  _scanAcqInfo->setI32(kSAISampleCount, samples, status);
  _scanAcqInfo->setI32(kSAITriggerCount, triggers, status);
  fillScanAcqTiming(status);
  const ViInt32 triggerType = gel::readInt32(_session, "", QXDMM_ATTR_TRIGGER_TYPE, 0, status, 600);
  const ViInt32 sampleType = gel::readInt32(_session, "", QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, 0, status, 601);
  qxstd::string destination;
  gel::readString(_session, "", QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST, destination, status, 603);
  _scanAcqInfo->setI32(kSAIFirstSampleSA, triggerType != kTriggerTypeImmediate ? 1 : 0, status);
  // Any one of three conditions makes this a scan: a trigger that is not immediate, samples that
  // wait for a trigger, or a destination for the measurement-complete signal. An immediate trigger
  // with interval samples and no destination gives 0.
  const bool scanning = triggerType != kTriggerTypeImmediate ||
                        (sampleType != kTriggerTypeImmediate && sampleType != kTriggerTypeInterval) ||
                        !destination.empty();
  _scanAcqInfo->setI32(kSAIScanning, scanning ? 1 : 0, status);
  gel::writeBoolean(_session, "", QXDMM_ATTR_DEVICE_CONFIG_DIRTY, VI_FALSE, status, 608);
}

void tQXGEL::fillScanAcqTiming(tStatus2& status) {
  if (status.isFatal()) return;
  if (_scanAcqInfo == nullptr || _caps == nullptr) return setCode(status, kMissingObject, 613);
  const double automatic = tCaps{*_caps}.automatic();
  double delay = gel::readReal64(_session, "", QXDMM_ATTR_TRIGGER_DELAY, 0.0, status, 615);
  double settle = gel::readReal64(_session, "", QXDMM_ATTR_SETTLE_TIME_USED, 0.0, status, 616);
  if (status.isFatal()) return;
  const bool automaticSettle = settle == automatic;
  if (automaticSettle) {
    ViReal64 actual = 0.0;
    // The sequencer limit needs a real time, so the automatic setting is resolved through the
    // attribute's read callback. The result is used for the checks below and is not stored in the
    // record.
    setCode(status, timeAttributeReadCallback(_session, 0, "", QXDMM_ATTR_SETTLE_TIME, &actual), 621);
    if (status.isFatal()) return;
    settle = actual;
    // No delay can make up for a settle time beyond the limit.
    if (settle > kTimingLimit) {
      recordSettingRefusal(_session, kTimingAboveLimit,
                           {.setting = {QXDMM_ATTR_SETTLE_TIME, settle},
                            .limitKind = tLimitKind::kMaximum,
                            .limit = kTimingLimit});
      return setCode(status, kTimingAboveLimit, 625);
    }
  }
  // An explicit settle time makes an excess an error, which names the delay
  // (or interval) and what the settle time leaves of the limit; the
  // automatic one cuts the delay (or interval) to what is left.
  auto fit = [&](double& time, ViAttr attribute) {
    // Changes the time in place. With a settle time of 100 s and a delay of 60 s the sum is too
    // long: an automatic settle time cuts the delay to 49.130808 s, and an explicit one refuses it
    // and reports that figure as the maximum.
    if (settle + time <= kTimingLimit) return true;
    if (!automaticSettle) {
      recordSettingRefusal(_session, kTimingAboveLimit,
                           {.setting = {attribute, time},
                            .limitKind = tLimitKind::kMaximum,
                            .limit = kTimingLimit - settle,
                            .conflicting = {QXDMM_ATTR_SETTLE_TIME, settle}});
      setCode(status, kTimingAboveLimit, 632);
      return false;
    }
    // Cannot go negative, because an automatic settle time above the limit has already been
    // refused.
    time = kTimingLimit - settle;
    return true;
  };
  if (!fit(delay, QXDMM_ATTR_TRIGGER_DELAY)) return;
  // Stays -1 when samples use neither an interval trigger nor a delay mode, which marks the
  // interval as unused.
  double interval = -1.0;
  const ViInt32 sampleType = gel::readInt32(_session, "", QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, 0, status, 640);
  const ViInt32 delayMode = gel::readInt32(_session, "", QXDMM_ATTR_SAMPLE_DELAY_MODE, 0, status, 641);
  if (status.isFatal()) return;
  // The interval is checked against the settle time by itself, not added to the trigger delay, so
  // the two can together exceed the limit.
  if (sampleType == kTriggerTypeInterval || delayMode != 0) {
    interval = gel::readReal64(_session, "", QXDMM_ATTR_SAMPLE_INTERVAL, 0.0, status, 644);
    if (status.isFatal() || !fit(interval, QXDMM_ATTR_SAMPLE_INTERVAL)) return;
  }
  // Both times are written after both have passed, so a refused interval does not leave a new
  // delay behind in the record.
  _scanAcqInfo->setF64(kSAIFirstSampleDelay, delay, status);
  _scanAcqInfo->setF64(kSAIDelay, interval, status);
}

}  // namespace nQXDMM220
