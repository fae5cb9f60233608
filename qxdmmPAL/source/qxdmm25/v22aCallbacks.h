#pragma once
// Attribute callbacks of the V22A driver alone (the shared ones are in
// callback/callbacks.h; the timing read is the family seam's,
// gel/familySeam.h).

#include "qxivi/engine.h"

namespace nQXDMM220 {

// Installs the function table held in QXDMM_ATTR_FUNCTION_SCALAR, then marks
// the device configuration dirty.
ViStatus operationModeWriteCallback(ViSession, ViSession, ViConstString, ViAttr, ViInt32 value);
// The V22A takes no waveform: the waveform mode is refused as unsupported
// (0xBFFA0011), any other value as its table says.
ViStatus operationModeCheckCallback(ViSession, ViConstString, ViAttr, ViInt32 value);
// The table's check of auto zero and the DC noise rejection; a value the
// V31x family takes and the V22A lacks is unsupported (0xBFFA0011).
ViStatus lackedValueCheckCallback(ViSession, ViConstString, ViAttr, ViInt32 value);
// Input resistance 1e7 (option flags 4) for every function, the measurement
// flags, then a new simulated value.
ViStatus functionWriteCallback(ViSession, ViSession, ViConstString, ViAttr, ViInt32 value);

// The aperture (seconds, or power-line cycles) as the hardware runs it goes
// into QXDMM_ATTR_APERTURE_TIME_IN_SECONDS; an aperture the hardware cannot
// run is refused and nothing is stored.
ViStatus apertureTimeWriteCallback(ViSession, ViSession, ViConstString, ViAttr, ViReal64 value);
// Its check, as checkApertureTime (callbacks.h) makes it.
ViStatus apertureTimeCheckCallback(ViSession, ViConstString, ViAttr, ViReal64 value);

// Input resistance: 1e7 in AC volts, the stored value in DC volts and
// temperature, -1 otherwise; in DC volts the present range decides which
// values are allowed.
ViStatus inputResistanceReadCallback(ViSession, ViSession, ViConstString, ViAttr, ViReal64* value);
ViStatus inputResistanceCheckCallback(ViSession, ViConstString, ViAttr, ViReal64 value);

// The value the device used for an automatic range, else the fixed range.
ViStatus autoRangeValueReadCallback(ViSession, ViSession, ViConstString, ViAttr, ViReal64* value);

// A potentiometer setting of 0 to 65535 goes to the device (driver control
// 15); -1 sends nothing; anything else is refused (0xBFFA0010).
ViStatus digitalPotWriteCallback(ViSession, ViSession, ViConstString, ViAttr, ViInt32 value);

}  // namespace nQXDMM220
