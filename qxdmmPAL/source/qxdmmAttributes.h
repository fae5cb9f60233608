/*
 * Gives the attribute ids that driver code passes to the attribute reads, writes and range
 * lookups, so that a session value is named the same way everywhere. The entries are grouped by
 * subject and not sorted by number, so a new id has to be compared with the whole list: two names
 * with one number would address the same attribute. Being inline constexpr, the constants can be
 * included in many source files without clashing definitions.
 */
#pragma once
// Identifiers of the family drivers' IVI attributes: public driver attributes
// from 1150000, private ones from 1200000, multimeter class attributes from
// 1250000 (and the few class extensions below 1150000). One place for every
// id both drivers and the device engine use.

#include "qxivi/types.h"

// Set by the front end before the driver initializes.
inline constexpr ViAttr QXDMM_ATTR_CONFIG_PRODUCT_NUMBER = 1150061;
inline constexpr ViAttr QXDMM_ATTR_CONFIG_DEVICE_GUID = 1200040;
inline constexpr ViAttr QXDMM_ATTR_IVISIM_DEVICE_GUID_PTR = 1200113;
inline constexpr ViAttr QXDMM_ATTR_EXTCAL_VALID = 1200066;

// Private per-session objects.
inline constexpr ViAttr QXDMM_ATTR_QXGEL_PTR = 1200114;
inline constexpr ViAttr QXDMM_ATTR_CAPS_PTR = 1200090;
inline constexpr ViAttr QXDMM_ATTR_DATA_TRANSFER_STREAM = 1200095;
inline constexpr ViAttr QXDMM_ATTR_CHANGED_MAP = 1200069;

// Dirty flags the engine reads and clears.
inline constexpr ViAttr QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY = 1200041;
// Marked by write callbacks such as the V22A's operation mode write, after the new setting is in
// place.
inline constexpr ViAttr QXDMM_ATTR_DEVICE_CONFIG_DIRTY = 1200042;
inline constexpr ViAttr QXDMM_ATTR_TRIGGER_CONFIG_DIRTY = 1200043;
inline constexpr ViAttr QXDMM_ATTR_SCANLIST_DIRTY = 1200087;
inline constexpr ViAttr QXDMM_ATTR_OPTIMIZE_SWITCHING_TIME_DIRTY = 1200116;

// Measurement.
inline constexpr ViAttr QXDMM_ATTR_OPERATION_MODE = 1150014;
// Two values of it matter to the calibration selectors: the function itself picks the path, and
// its command value gives the device's function code. Values from the record's first calibration
// id upward stand for calibration configurations.
inline constexpr ViAttr QXDMM_ATTR_FUNCTION = 1250001;
// A real value; its command value is the range code used to address the calibration constants.
inline constexpr ViAttr QXDMM_ATTR_RANGE = 1250002;
inline constexpr ViAttr QXDMM_ATTR_RESOLUTION_DIGITS = 1250003;
inline constexpr ViAttr QXDMM_ATTR_AC_MIN_FREQ = 1250006;
inline constexpr ViAttr QXDMM_ATTR_AC_MAX_FREQ = 1250007;
inline constexpr ViAttr QXDMM_ATTR_FREQ_VOLTAGE_RANGE = 1250101;
// Read for the calibration selectors just when the function is temperature. Thermocouple,
// thermistor, 2-wire RTD and 4-wire RTD have codes there; another value is recorded as an internal
// driver error.
inline constexpr ViAttr QXDMM_ATTR_TEMP_TRANSDUCER_TYPE = 1250201;
// Counts in seconds or power-line cycles, so the number means little without its units: 1 cycle at
// 50 Hz is nominally 0.02 s. Code that needs a time should read
// QXDMM_ATTR_APERTURE_TIME_IN_SECONDS instead.
inline constexpr ViAttr QXDMM_ATTR_APERTURE_TIME = 1250321;
inline constexpr ViAttr QXDMM_ATTR_APERTURE_TIME_UNITS = 1250322;
inline constexpr ViAttr QXDMM_ATTR_AUTO_ZERO = 1250332;
inline constexpr ViAttr QXDMM_ATTR_POWERLINE_FREQ = 1250333;
inline constexpr ViAttr QXDMM_ATTR_WAVEFORM_RATE = 1150018;
inline constexpr ViAttr QXDMM_ATTR_WAVEFORM_POINTS = 1150019;
inline constexpr ViAttr QXDMM_ATTR_ADC_CALIBRATION = 1150022;
inline constexpr ViAttr QXDMM_ATTR_OFFSET_COMP_OHMS = 1150023;
inline constexpr ViAttr QXDMM_ATTR_ENABLE_100K_OFFSET_COMP_OHMS = 1100128;
// Takes the place of the input resistance as the third calibration selector when the function is
// the diode.
inline constexpr ViAttr QXDMM_ATTR_CURRENT_SOURCE = 1150025;
inline constexpr ViAttr QXDMM_ATTR_DC_NOISE_REJECTION = 1150026;
inline constexpr ViAttr QXDMM_ATTR_WAVEFORM_COUPLING = 1150027;
inline constexpr ViAttr QXDMM_ATTR_SETTLE_TIME = 1150028;
// On the V22A the value read depends on the function, and -1 means that the function has no such
// setting.
inline constexpr ViAttr QXDMM_ATTR_INPUT_RESISTANCE = 1150029;
// The V22A values use -1 for "none given", so a reader must test for it before using the number as
// a count.
inline constexpr ViAttr QXDMM_ATTR_NUMBER_OF_AVERAGES = 1150032;
inline constexpr ViAttr QXDMM_ATTR_LC_CALCULATION_MODEL = 1150052;
inline constexpr ViAttr QXDMM_ATTR_DC_BIAS = 1150053;
inline constexpr ViAttr QXDMM_ATTR_LC_NUMBER_MEAS_TO_AVERAGE = 1150055;
inline constexpr ViAttr QXDMM_ATTR_SWITCH_TIME = 1100059;
// Follows from the aperture the user sets: the V22A's aperture write stores it, and a refused
// aperture leaves the earlier value in place.
inline constexpr ViAttr QXDMM_ATTR_APERTURE_TIME_IN_SECONDS = 1200057;
inline constexpr ViAttr QXDMM_ATTR_SETTLE_TIME_USED = 1200062;
inline constexpr ViAttr QXDMM_ATTR_HOST_MODE = 1200080;
inline constexpr ViAttr QXDMM_ATTR_DATA_PROCESSING_TYPE = 1200083;

// Per-function ranges.
inline constexpr ViAttr QXDMM_ATTR_RANGE_DC_VOLTS = 1200044;
inline constexpr ViAttr QXDMM_ATTR_RANGE_DC_CURRENT = 1200045;
inline constexpr ViAttr QXDMM_ATTR_RANGE_AC_VOLTS = 1200046;
inline constexpr ViAttr QXDMM_ATTR_RANGE_AC_VOLTS_DC_COUPLED = 1200047;
inline constexpr ViAttr QXDMM_ATTR_RANGE_AC_CURRENT = 1200048;
inline constexpr ViAttr QXDMM_ATTR_RANGE_2_WIRE_RES = 1200049;
inline constexpr ViAttr QXDMM_ATTR_RANGE_4_WIRE_RES = 1200050;
inline constexpr ViAttr QXDMM_ATTR_RANGE_DIODE = 1200051;
inline constexpr ViAttr QXDMM_ATTR_RANGE_FREQ = 1200052;
// The numbers run without a gap from 1200044 to 1200052 and then jump, here to 1200058. A range id
// therefore cannot be computed from a function; getRangeAttributeForFunction looks it up.
inline constexpr ViAttr QXDMM_ATTR_RANGE_PERIOD = 1200058;
// For the calibration selectors this value is looked up in the range table of the temperature
// function's range attribute; a negative one is refused.
inline constexpr ViAttr QXDMM_ATTR_RANGE_TEMPERATURE = 1200060;
inline constexpr ViAttr QXDMM_ATTR_RANGE_WAVEFORM_VOLTAGE = 1200075;
inline constexpr ViAttr QXDMM_ATTR_RANGE_WAVEFORM_CURRENT = 1200076;
inline constexpr ViAttr QXDMM_ATTR_RANGE_RATIOMETRIC = 1200084;
inline constexpr ViAttr QXDMM_ATTR_RANGE_POWER = 1200085;
inline constexpr ViAttr QXDMM_ATTR_RANGE_INDUCTANCE = 1200088;
inline constexpr ViAttr QXDMM_ATTR_RANGE_CAPACITANCE = 1200089;

// Triggers and acquisition.
inline constexpr ViAttr QXDMM_ATTR_TRIGGER_DELAY = 1250005;
inline constexpr ViAttr QXDMM_ATTR_SAMPLE_COUNT = 1250301;
inline constexpr ViAttr QXDMM_ATTR_SAMPLE_INTERVAL = 1250303;
inline constexpr ViAttr QXDMM_ATTR_TRIGGER_COUNT = 1250304;
inline constexpr ViAttr QXDMM_ATTR_TRIGGER_SLOPE = 1250334;
inline constexpr ViAttr QXDMM_ATTR_MEAS_DEST_SLOPE = 1150002;
inline constexpr ViAttr QXDMM_ATTR_SAMPLE_TRIGGER_SLOPE = 1150010;
inline constexpr ViAttr QXDMM_ATTR_SAMPLE_DELAY_MODE = 1150031;
inline constexpr ViAttr QXDMM_ATTR_OPTIMIZE_SWITCHING_TIME = 1150062;
inline constexpr ViAttr QXDMM_ATTR_ENABLE_TRIGGER_LATCHING = 1100115;
inline constexpr ViAttr QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE = 1200107;
inline constexpr ViAttr QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER = 1200108;
inline constexpr ViAttr QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST = 1200109;
inline constexpr ViAttr QXDMM_ATTR_TRIGGER_TYPE = 1200110;
inline constexpr ViAttr QXDMM_ATTR_SAMPLE_TRIGGER_TYPE = 1200111;

// Device information and self-test.
inline constexpr ViAttr QXDMM_ATTR_EEPROM_VERSION = 1200072;
inline constexpr ViAttr QXDMM_ATTR_ISO_FPGA_VERSION = 1200073;
inline constexpr ViAttr QXDMM_ATTR_NISO_FPGA_VERSION = 1200074;
// Spelled with an extra underscore after QX, so a search for the common QXDMM_ATTR_ prefix does
// not find it.
inline constexpr ViAttr QX_DMM_ATTR_SELFTEST_VERBOSE = 1200081;
