/*
 * Ends a filter chain by turning the upstream filter's volts or ohms into degrees Celsius, one
 * point per process call. Each process pulls the upstream value first and then applies its
 * conversion, sharing one status with it.
 */
#include "streams/temperatureFilters.h"

#include "driverCommon/qxdmmCodes.h"
#include "streams/streamSupport.h"
#include "streams/temperatureConversions.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"source/streams/tThermocoupleFilter"};
constexpr int32_t kLineUnknownType = 50;

}  // namespace

tTemperatureFilter::~tTemperatureFilter() { delete _upstream; }

void tTemperatureFilter::reset(nQXMDBG100::tStatus2& status) {
  if (_upstream != nullptr) _upstream->reset(status);
}

// Gain and offset go upstream, so they act on the electrical value before the nonlinear
// conversion, not on the temperature.
void tTemperatureFilter::setScaling(nQXMDBG100::tStatus2& status, double gain, double offset) {
  if (status.isFatal() || _upstream == nullptr) return;
  _upstream->setScaling(status, gain, offset);
}

double tThermocoupleFilter::process(uint32_t* words, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0.0;
  const double volts = upstreamValue(words, status);
  const tThermocoupleTypeCode code = thermocoupleTypeCode(_type);
  if (code == kThermocoupleNone) {
    setCode(status, kInternalDriverError, kLineUnknownType);
    return volts;
  }
  // Compensation adds voltages, not temperatures, because the thermocouple curve is not linear.
  // With the reference junction at 25 degC and 0 V measured, the result is about 25 degC.
  const double referenceVolts = convertTemperatureToThermocoupleVoltage(code, status, _referenceJunction);
  return convertThermocoupleVoltageToTemperature(code, status, referenceVolts + volts);
}

double tThermistorFilter::process(uint32_t* words, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0.0;
  const double ohms = upstreamValue(words, status);
  return convertThermistorResistanceToTemperature(status, ohms, _a, _b, _c);
}

double tRTDFilter::process(uint32_t* words, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0.0;
  double value = upstreamValue(words, status);
  // If the upstream value came with an error, the conversion leaves it alone and the unconverted
  // value is returned, whereas the thermistor filter returns 0.0.
  convertRtdResistanceToTemperature(&value, sizeof value, 1, status, _r0, _a, _b, _c);
  return value;
}

}  // namespace nQXDMM220
