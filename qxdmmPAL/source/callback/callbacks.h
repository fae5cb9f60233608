#pragma once
// Attribute callbacks both family drivers install. They have the IVI
// engine's callback shapes; read callbacks write the value through the
// pointer, write callbacks run after the engine stored the new value. IVI
// failures of the reads and writes inside a callback are returned unchanged
// and end it. Attributes a callback sets as a by-product are written with
// option flags 4 where noted, so they never count as set by the user.
//
// The range callbacks reach the family's function-to-range map, the
// resolution callbacks the family's command values.

#include "qxivi/engine.h"

namespace nQXDMM220 {

// Dirty flags the device engine reads before a commit; set on the written
// attribute's channel.
// QXDMM_ATTR_TRIGGER_CONFIG_DIRTY := true.
ViStatus triggerConfigDirtyWriteCallback(ViSession, ViSession, ViConstString, ViAttr, ViInt32);
ViStatus triggerConfigDirtyWriteCallback(ViSession, ViSession, ViConstString, ViAttr, ViConstString);
ViStatus triggerConfigDirtyWriteCallback(ViSession, ViSession, ViConstString, ViAttr, ViBoolean);
// QXDMM_ATTR_DEVICE_CONFIG_DIRTY := true, after the trigger flag for the
// trigger type and its terminal text.
ViStatus deviceConfigDirtyWriteCallback(ViSession, ViSession, ViConstString, ViAttr, ViInt32);
ViStatus deviceConfigDirtyWriteCallback(ViSession, ViSession, ViConstString, ViAttr, ViReal64);
ViStatus deviceConfigDirtyWriteCallback(ViSession, ViSession, ViConstString, ViAttr, ViConstString);
// QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY and QXDMM_ATTR_SCANLIST_DIRTY := true,
// after the trigger flag for the sample trigger type and its terminal text.
ViStatus measurementConfigDirtyWriteCallback(ViSession, ViSession, ViConstString, ViAttr, ViInt32);
ViStatus measurementConfigDirtyWriteCallback(ViSession, ViSession, ViConstString, ViAttr, ViReal64);
ViStatus measurementConfigDirtyWriteCallback(ViSession, ViSession, ViConstString, ViAttr, ViConstString);
// Does nothing.
ViStatus ignoreWriteCallback(ViSession, ViSession, ViConstString, ViAttr, ViReal64);

// 102 becomes 1002 (diode); other functions stay.
ViStatus functionCoerceCallback(ViSession, ViConstString, ViAttr, ViInt32 value, ViInt32* coerced);
// Whether one of the model's operation modes measures `function` (the
// function tables held in QXDMM_ATTR_FUNCTION_SCALER and
// QXDMM_ATTR_FUNCTION_WAVEFORM).
bool someModeMeasures(ViSession vi, ViConstString channel, ViInt32 function);
// Whether `function` is a measurement function a caller can name that the
// model measures in none of its operation modes.
bool modelLacksFunction(ViSession vi, ViConstString channel, ViInt32 function);
// The function table's check, which takes a function of the other operation
// mode too; a function the model lacks is unsupported (0xBFFA0011), not an
// invalid value.
ViStatus functionCheckCallback(ViSession, ViConstString, ViAttr, ViInt32 value);

// Range: the generic range stands for the present function's range attribute
// (QXDMM_ATTR_RANGE_TEMPERATURE for temperature).
ViStatus rangeReadCallback(ViSession, ViSession, ViConstString, ViAttr, ViReal64* value);
ViStatus rangeWriteCallback(ViSession, ViSession, ViConstString, ViAttr, ViReal64 value);
ViStatus rangeRangeTableCallback(ViSession, ViConstString, ViAttr, IviRangeTablePtr* table);
// A range that is not a finite number gives 0xBFFA0010, also where the
// function has no range table to check it (temperature, the functions
// without a range of their own), and so does a temperature range below 0;
// any other must lie in the function's table.
ViStatus rangeCheckCallback(ViSession, ViConstString, ViAttr, ViReal64 value);
// The range table and the range check of the callbacks above under
// `function` instead of the present function, for an export that checks a
// range before it writes the function (null: no table to check against).
ViStatus rangeTableUnderFunction(ViSession vi, ViConstString channel, ViInt32 function, IviRangeTablePtr& table);
ViStatus checkRangeUnderFunction(ViSession vi, ViConstString channel, ViInt32 function, ViReal64 value);

// The range code of a temperature measurement: QXDMM_ATTR_RANGE_TEMPERATURE
// looked up in the stored table of the transducer's range attribute. A value
// the table does not hold (and a negative one, when refused) gives
// 0xBFFA0010, with the error information that names the range, its value and
// its limit (recordTemperatureRangeRefusal).
enum class tNegativeTemperatureRange { kLookedUp, kRefused };
ViStatus temperatureRangeCode(ViSession vi, ViConstString channel, ViInt32& rangeCode,
                              tNegativeTemperatureRange negative);

// Absolute resolution through the capability library; 0xBFFA4024 for
// temperature. A write stores the digits, as set by the user. The check
// refuses a value that is not a finite number above 0 (0xBFFA0010), then
// makes the write's conversion and checks the digits it gives as the write
// sets them, so that check and set agree.
ViStatus resolutionAbsoluteReadCallback(ViSession, ViSession, ViConstString, ViAttr, ViReal64* value);
ViStatus resolutionAbsoluteWriteCallback(ViSession, ViSession, ViConstString, ViAttr, ViReal64 value);
ViStatus resolutionAbsoluteCheckCallback(ViSession, ViConstString, ViAttr, ViReal64 value);

// The input-resistance check: the engine's default check, then, for a
// function the rule judges, the value coerced by the engine's default
// coercion against the present range (0xBFFA0010 when the rule refuses it).
struct tInputResistanceRule {
  bool (*judges)(ViInt32 function);
  bool (*allows)(ViInt32 function, ViReal64 range, ViReal64 coerced);
};
ViStatus checkInputResistance(ViSession vi, ViConstString channel, ViAttr id, ViReal64 value,
                              const tInputResistanceRule& rule);
// DC volts: automatic ranging and the attenuated ranges (above 10 V) take
// 10 MOhm only, the other ranges 10 MOhm or more.
bool dcVoltsInputResistanceAllowed(ViReal64 range, ViReal64 coerced);

// QXDMM_ATTR_SETTLE_TIME_USED := the value, then the measurement flags.
ViStatus settleTimeWriteCallback(ViSession, ViSession, ViConstString, ViAttr, ViReal64 value);

// The aperture time through the family's conversion into the seconds the
// hardware runs it for. A write stores them in
// QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, then sets the measurement flags; a
// failed conversion stores nothing. A check refuses a value that is not a
// finite number (0xBFFA0010), then checks the seconds against
// QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, so that check and set agree.
using tApertureSeconds = ViStatus (*)(ViSession vi, ViConstString channel, ViReal64 value, ViReal64& seconds);
ViStatus writeApertureTime(ViSession vi, ViSession io, ViConstString channel, ViAttr id, ViReal64 value,
                           tApertureSeconds convert);
ViStatus checkApertureTime(ViSession vi, ViConstString channel, ViReal64 value, tApertureSeconds convert);
// The automatic aperture (-1, the attribute's default) that a measurement
// configuration writes beside the user's settings: written without a mark,
// and the mark an aperture of the user's left taken away, so that a saved or
// exported configuration does not carry it as an aperture the user chose.
ViStatus writeAutomaticApertureTime(ViSession vi, ViConstString channel);

// Real settings without a range table: the reference-junction temperature
// (kLowestReferenceJunction to kHighestReferenceJunction degrees Celsius),
// the RTD's R0 (above 0 ohms), the RTD and thermistor coefficients and the
// four cable-compensation values (any finite number). A value outside its
// limits, NaN and the infinities among them, gives 0xBFFA0010, the cable
// values 0xBFFA401C; an attribute without limits here gets the engine's
// default check.
ViStatus realLimitsCheckCallback(ViSession, ViConstString, ViAttr, ViReal64 value);
// The span of the thermocouple reference functions, over all types.
inline constexpr ViReal64 kLowestReferenceJunction = -270.0;
inline constexpr ViReal64 kHighestReferenceJunction = 1820.0;

// Trigger source, sample trigger and measurement-complete destination as
// trigger values over their type and terminal-text attributes; other
// attributes give 0xBFFA4006.
ViStatus triggerTerminalReadCallback(ViSession, ViSession, ViConstString, ViAttr, ViInt32* value);
ViStatus triggerTerminalWriteCallback(ViSession, ViSession, ViConstString, ViAttr, ViInt32 value);
// The board's table, the carrier's installed one; a terminal of the family
// that the board lacks (a PXI trigger line of a PCI board) is unsupported
// (0xBFFA0011), recorded with the value, its terminal's name and that the
// board has no such terminal.
ViStatus triggerTerminalCheckCallback(ViSession, ViConstString, ViAttr, ViInt32 value);
// The terminal texts (QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, _SAMPLE_TRIGGER,
// _MEAS_COMPLETE_DEST): 0xBFFA0010 for a text no terminal can have
// (isUsableTerminalName), so that what is kept can be routed and read. A
// name the driver knows (terminalValueFromName) is checked as its carrier's
// value: 0xBFFA0011, recorded with the text, for a terminal the board lacks,
// 0xBFFA0010 for one that is no terminal of the carrier ("Interval" among
// them). A name it does not know is kept.
ViStatus terminalNameCheckCallback(ViSession, ViConstString, ViAttr, ViConstString value);

// RTD and thermistor coefficients A, B and C of the selected standard type;
// type 0 keeps the attribute's own value.
ViStatus rtdThermistorCoefficientReadCallback(ViSession, ViSession, ViConstString, ViAttr, ViReal64* value);

// A session opened in simulation cannot leave it (0xBFFA0062).
ViStatus simulateCheckCallback(ViSession, ViConstString, ViAttr, ViBoolean value);

// The transfer mode's command value goes to the engine; -1 does nothing.
ViStatus dataTransferModeWriteCallback(ViSession, ViSession, ViConstString, ViAttr, ViInt32 value);

// The engine's first-in first-out queue of external-calibration values; an
// empty queue reads NaN.
ViStatus extCalForceMeasReadCallback(ViSession, ViSession, ViConstString, ViAttr, ViReal64* value);
ViStatus extCalForceMeasWriteCallback(ViSession, ViSession, ViConstString, ViAttr, ViReal64 value);

// Coefficient tables (Callendar-Van Dusen for RTDs, Steinhart-Hart for
// thermistors); each ends with the row whose name is null.
struct tCoefficientRow {
  ViInt32 type;
  const char* name;
  ViReal64 alpha;  // RTDs only
  ViReal64 a;
  ViReal64 b;
  ViReal64 c;
};
extern const tCoefficientRow kRtdCoefficients[7];
extern const tCoefficientRow kThermistorCoefficients[4];

}  // namespace nQXDMM220
