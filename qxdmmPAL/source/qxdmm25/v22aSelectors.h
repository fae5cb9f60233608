#pragma once
// The three codes that address a V22A configuration's calibration constants
// in the EEPROM (and pick the record's settings for it): function, range and
// input. The pipeline builder reads the constants with them; the software
// auto-ranging sets its fast settings with the function and input codes.

#include <cstdint>

#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"
#include "qxrt/unitStatus.h"

namespace nQXDMMCAPS000 {
struct tDMMCaps;
}

namespace nQXDMM220 {

// What an error status leaves: function 1, range 0, input 0.
struct tV22ASelectors {
  int32_t function = 1;
  int32_t range = 0;
  int32_t input = 0;
};

// The function and input codes of a temperature measurement by transducer:
// DC volts on 10 MOhm for a thermocouple, 2-wire resistance for a
// thermistor or 2-wire RTD, 4-wire resistance for a 4-wire RTD (no input
// setting). False for another transducer: function 0, no input setting.
bool temperatureSelectors(const nQXDMMCAPS000::tDMMCaps& caps, int32_t transducer,
                          tV22ASelectors& selectors) noexcept;

// The selectors of the session's configuration for `function` (the value of
// QXDMM_ATTR_FUNCTION):
//   temperature:         temperatureSelectors, the range code of
//                        QXDMM_ATTR_RANGE_TEMPERATURE in the transducer's
//                        range table (no range setting when it has none);
//   device temperature:  the function's code, no range or input setting;
//   calibration configurations (from the record's first id on): the
//                        record's settings of the function's code;
//   any other:           the codes of the function and the range, and of
//                        the current source for the diode, else of the input
//                        resistance.
// A transducer without selectors records 0xBFFA4006; a temperature range
// outside its table, or negative, records 0xBFFA0010 with message 3060 as
// the session's error information and keeps no range setting. Failures go
// to the status through `unit`; with an error status on entry the selectors
// are those of tV22ASelectors{}.
void computeV22ASelectors(ViSession vi, const nQXDMMCAPS000::tDMMCaps& caps, ViInt32 function,
                          tV22ASelectors& selectors, nQXMDBG100::tStatus2& status,
                          const qxrt::tUnitStatus& unit) noexcept;

}  // namespace nQXDMM220
