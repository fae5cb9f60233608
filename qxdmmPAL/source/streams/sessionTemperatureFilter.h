#pragma once
// The temperature filter a session's transducer asks for, with its settings
// read from the session: the last filter of both families' temperature
// chains.

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmValues.h"
#include "qxivi/engine.h"
#include "streams/streamSupport.h"
#include "streams/temperatureFilters.h"

namespace nQXDMM220 {

// Reference-junction temperature (degrees Celsius) when its attribute gives
// none.
inline constexpr double kDefaultReferenceJunction = 25.0;

// Puts the filter of `transducer` (thermocouple, thermistor, 2- or 4-wire
// RTD) on top of `chain`, which it then owns; any other transducer adds
// nothing. Returns the IVI code of a failing settings read (nothing added);
// a refused allocation goes to the status at the unit's `line` and leaves
// `chain` as it was.
inline ViStatus appendSessionTemperatureFilter(ViSession vi, ViInt32 transducer, iStreamFilter*& chain,
                                               nQXMDBG100::tStatus2& status, const qxrt::tUnitStatus& unit,
                                               int32_t line) noexcept {
  auto real = [vi](ViAttr id, ViReal64& value) { return Ivi_GetAttributeViReal64(vi, "", id, 0, &value); };
  iStreamFilter* made = nullptr;
  ViStatus read = 0;
  if (transducer == kTransducerThermocouple) {
    ViInt32 type = 0;
    ViReal64 junction = kDefaultReferenceJunction;
    if ((read = Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_TEMP_TC_TYPE, 0, &type)) != 0) return read;
    if ((read = real(QXDMM_ATTR_TEMP_TC_FIXED_REF_JUNC, junction)) != 0) return read;
    made = newWithStatus<tThermocoupleFilter>(status, unit, line, chain, static_cast<double>(type), junction);
  } else if (transducer == kTransducerThermistor) {
    ViReal64 a = 0.0, b = 0.0, c = 0.0;
    if ((read = real(QXDMM_ATTR_TEMP_THERMISTOR_A, a)) != 0) return read;
    if ((read = real(QXDMM_ATTR_TEMP_THERMISTOR_B, b)) != 0) return read;
    if ((read = real(QXDMM_ATTR_TEMP_THERMISTOR_C, c)) != 0) return read;
    made = newWithStatus<tThermistorFilter>(status, unit, line, chain, a, b, c);
  } else if (transducer == kTransducerTwoWireRTD || transducer == kTransducerFourWireRTD) {
    ViReal64 r0 = 0.0, a = 0.0, b = 0.0, c = 0.0;
    if ((read = real(QXDMM_ATTR_TEMP_RTD_RES, r0)) != 0) return read;
    if ((read = real(QXDMM_ATTR_TEMP_RTD_A, a)) != 0) return read;
    if ((read = real(QXDMM_ATTR_TEMP_RTD_B, b)) != 0) return read;
    if ((read = real(QXDMM_ATTR_TEMP_RTD_C, c)) != 0) return read;
    made = newWithStatus<tRTDFilter>(status, unit, line, chain, r0, a, b, c);
  }
  if (made != nullptr) chain = made;
  return 0;
}

}  // namespace nQXDMM220
