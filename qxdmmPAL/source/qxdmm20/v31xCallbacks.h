#pragma once
// Attribute callbacks of the V31x driver alone (the shared ones are in
// callback/callbacks.h).

#include "qxivi/engine.h"

namespace nQXDMM220 {

// Input resistance for 1003 (waveform voltage), else 1e7, both with option
// flags 4; capacitance and inductance switch the waveform over-range check
// off; then the measurement flags and a new simulated value.
ViStatus functionWriteCallback(ViSession, ViSession, ViConstString, ViAttr, ViInt32 value);
// Installs the function table of the mode (waveform or multimeter) and the
// standard data-processing type, then marks the device configuration dirty.
ViStatus operationModeWriteCallback(ViSession, ViSession, ViConstString, ViAttr, ViInt32 value);

// The values the device used for automatic ranges.
ViStatus autoRangeValueReadCallback(ViSession, ViSession, ViConstString, ViAttr, ViReal64* value);
ViStatus freqVoltageAutoRangeValueReadCallback(ViSession, ViSession, ViConstString, ViAttr, ViReal64* value);
// -2.0 (auto range off) becomes the present automatic value, then the
// engine's default coercion.
ViStatus freqVoltageRangeCoerceCallback(ViSession, ViConstString, ViAttr, ViReal64 value, ViReal64* coerced);

// Input resistance: what the front end really uses, and which values the
// present range allows.
ViStatus inputResistanceReadCallback(ViSession, ViSession, ViConstString, ViAttr, ViReal64* value);
ViStatus inputResistanceCheckCallback(ViSession, ViConstString, ViAttr, ViReal64 value);
ViStatus inputResistanceCheckCallbackV31B(ViSession, ViConstString, ViAttr, ViReal64 value);

// Aperture and settle times: the value in use, or the automatic one.
ViStatus timeAttributeReadCallback(ViSession, ViSession, ViConstString, ViAttr, ViReal64* value);
ViStatus apertureTimeWriteCallback(ViSession, ViSession, ViConstString, ViAttr, ViReal64 value);
// Its check, as checkApertureTime (callbacks.h) makes it.
ViStatus apertureTimeCheckCallback(ViSession, ViConstString, ViAttr, ViReal64 value);

// Waveform rates the sample clock can divide to.
ViStatus waveformRateCoerceCallback(ViSession, ViConstString, ViAttr, ViReal64 value, ViReal64* coerced);
ViStatus waveformRateWriteCallback(ViSession, ViSession, ViConstString, ViAttr, ViReal64 value);

// V31B: 7.5 digits for DC volts, resistance and temperature only.
ViStatus resolutionDigitsRangeTableCallback(ViSession, ViConstString, ViAttr, IviRangeTablePtr* table);

}  // namespace nQXDMM220
