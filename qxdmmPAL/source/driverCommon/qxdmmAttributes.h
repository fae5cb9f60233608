#pragma once
// Identifiers of the driver's IVI attributes: 1150000 and up public driver
// attributes, 1200000 and up private ones, 1250000 and up the multimeter
// class attributes (some private attributes sit in the 1100000 block). Both
// family drivers and the plug-in use the same numbers.

#include "qxivi/types.h"

// Configuration attributes.
inline constexpr ViAttr QXDMM_ATTR_ID_QUERY_RESPONSE = 1150001;
inline constexpr ViAttr QXDMM_ATTR_OPERATION_MODE = 1150014;
inline constexpr ViAttr QXDMM_ATTR_FUNCTION = 1250001;
inline constexpr ViAttr QXDMM_ATTR_RANGE = 1250002;
inline constexpr ViAttr QXDMM_ATTR_RESOLUTION_ABSOLUTE = 1250008;
inline constexpr ViAttr QXDMM_ATTR_RESOLUTION_DIGITS = 1250003;
inline constexpr ViAttr QXDMM_ATTR_TRIGGER_DELAY = 1250005;
inline constexpr ViAttr QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE = 1200107;
inline constexpr ViAttr QXDMM_ATTR_TRIGGER_TYPE = 1200110;
inline constexpr ViAttr QXDMM_ATTR_AC_MAX_FREQ = 1250007;
inline constexpr ViAttr QXDMM_ATTR_AC_MIN_FREQ = 1250006;
inline constexpr ViAttr QXDMM_ATTR_FREQ_VOLTAGE_RANGE = 1250101;
inline constexpr ViAttr QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST = 1200109;
inline constexpr ViAttr QXDMM_ATTR_SAMPLE_COUNT = 1250301;
inline constexpr ViAttr QXDMM_ATTR_SAMPLE_INTERVAL = 1250303;
inline constexpr ViAttr QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER = 1200108;
inline constexpr ViAttr QXDMM_ATTR_SAMPLE_TRIGGER_TYPE = 1200111;
inline constexpr ViAttr QXDMM_ATTR_TRIGGER_COUNT = 1250304;
inline constexpr ViAttr QXDMM_ATTR_TRIGGER_SLOPE = 1250334;
inline constexpr ViAttr QXDMM_ATTR_APERTURE_TIME = 1250321;
inline constexpr ViAttr QXDMM_ATTR_APERTURE_TIME_UNITS = 1250322;
inline constexpr ViAttr QXDMM_ATTR_AUTO_RANGE_VALUE = 1250331;
inline constexpr ViAttr QXDMM_ATTR_AUTO_ZERO = 1250332;
inline constexpr ViAttr QXDMM_ATTR_POWERLINE_FREQ = 1250333;
inline constexpr ViAttr QXDMM_ATTR_SAMPLE_TRIGGER_SLOPE = 1150010;
inline constexpr ViAttr QXDMM_ATTR_MEAS_DEST_SLOPE = 1150002;
inline constexpr ViAttr QXDMM_ATTR_WAVEFORM_RATE = 1150018;
inline constexpr ViAttr QXDMM_ATTR_WAVEFORM_POINTS = 1150019;
inline constexpr ViAttr QXDMM_ATTR_ADC_CALIBRATION = 1150022;
inline constexpr ViAttr QXDMM_ATTR_OFFSET_COMP_OHMS = 1150023;
inline constexpr ViAttr QXDMM_ATTR_ENABLE_100K_OFFSET_COMP_OHMS = 1100128;
inline constexpr ViAttr QXDMM_ATTR_CURRENT_SOURCE = 1150025;
inline constexpr ViAttr QXDMM_ATTR_DC_NOISE_REJECTION = 1150026;
inline constexpr ViAttr QXDMM_ATTR_WAVEFORM_COUPLING = 1150027;
inline constexpr ViAttr QXDMM_ATTR_SETTLE_TIME = 1150028;
inline constexpr ViAttr QXDMM_ATTR_INPUT_RESISTANCE = 1150029;
inline constexpr ViAttr QXDMM_ATTR_NUMBER_OF_AVERAGES = 1150032;
inline constexpr ViAttr QXDMM_ATTR_LC_NUMBER_MEAS_TO_AVERAGE = 1150055;
inline constexpr ViAttr QXDMM_ATTR_SAMPLE_DELAY_MODE = 1150031;
inline constexpr ViAttr QXDMM_ATTR_LATENCY = 1150034;
inline constexpr ViAttr QXDMM_ATTR_BUFFER_SIZE = 1150037;
inline constexpr ViAttr QXDMM_ATTR_READING_RATE = 1150036;
inline constexpr ViAttr QXDMM_ATTR_FREQ_VOLTAGE_AUTO_RANGE_VALUE = 1150044;
inline constexpr ViAttr QXDMM_ATTR_TRIGGER_SOURCE = 1250004;
inline constexpr ViAttr QXDMM_ATTR_SAMPLE_TRIGGER = 1250302;
inline constexpr ViAttr QXDMM_ATTR_MEAS_COMPLETE_DEST = 1250305;

// Temperature.
inline constexpr ViAttr QXDMM_ATTR_TEMP_TRANSDUCER_TYPE = 1250201;
inline constexpr ViAttr QXDMM_ATTR_TEMP_TC_TYPE = 1250231;
inline constexpr ViAttr QXDMM_ATTR_TEMP_TC_REF_JUNC_TYPE = 1250232;
inline constexpr ViAttr QXDMM_ATTR_TEMP_TC_FIXED_REF_JUNC = 1250233;
inline constexpr ViAttr QXDMM_ATTR_TEMP_RTD_TYPE = 1150120;
inline constexpr ViAttr QXDMM_ATTR_TEMP_RTD_A = 1150121;
inline constexpr ViAttr QXDMM_ATTR_TEMP_RTD_B = 1150122;
inline constexpr ViAttr QXDMM_ATTR_TEMP_RTD_C = 1150123;
inline constexpr ViAttr QXDMM_ATTR_TEMP_RTD_RES = 1250242;
inline constexpr ViAttr QXDMM_ATTR_TEMP_THERMISTOR_TYPE = 1150124;
inline constexpr ViAttr QXDMM_ATTR_TEMP_THERMISTOR_A = 1150125;
inline constexpr ViAttr QXDMM_ATTR_TEMP_THERMISTOR_B = 1150126;
inline constexpr ViAttr QXDMM_ATTR_TEMP_THERMISTOR_C = 1150127;

// Private attributes of the family driver.
inline constexpr ViAttr QXDMM_ATTR_BUFFERED_AQ2 = 1200037;
inline constexpr ViAttr QXDMM_ATTR_FUNCTION_WAVEFORM = 1200091;
// The function table of multimeter mode; each family names it its own way.
inline constexpr ViAttr QXDMM_ATTR_FUNCTION_SCALER = 1200092;  // V31x
inline constexpr ViAttr QXDMM_ATTR_FUNCTION_SCALAR = 1200092;  // V22A

// Per-function ranges behind QXDMM_ATTR_RANGE.
inline constexpr ViAttr QXDMM_ATTR_RANGE_DC_VOLTS = 1200044;
inline constexpr ViAttr QXDMM_ATTR_RANGE_DC_CURRENT = 1200045;
inline constexpr ViAttr QXDMM_ATTR_RANGE_AC_VOLTS = 1200046;
inline constexpr ViAttr QXDMM_ATTR_RANGE_AC_VOLTS_DC_COUPLED = 1200047;
inline constexpr ViAttr QXDMM_ATTR_RANGE_AC_CURRENT = 1200048;
inline constexpr ViAttr QXDMM_ATTR_RANGE_2_WIRE_RES = 1200049;
inline constexpr ViAttr QXDMM_ATTR_RANGE_4_WIRE_RES = 1200050;
inline constexpr ViAttr QXDMM_ATTR_RANGE_DIODE = 1200051;
inline constexpr ViAttr QXDMM_ATTR_RANGE_TEMPERATURE = 1200060;
inline constexpr ViAttr QXDMM_ATTR_RANGE_FREQ = 1200052;
inline constexpr ViAttr QXDMM_ATTR_RANGE_PERIOD = 1200058;
inline constexpr ViAttr QXDMM_ATTR_RANGE_CAPACITANCE = 1200089;
inline constexpr ViAttr QXDMM_ATTR_RANGE_INDUCTANCE = 1200088;
inline constexpr ViAttr QXDMM_ATTR_RANGE_WAVEFORM_VOLTAGE = 1200075;
inline constexpr ViAttr QXDMM_ATTR_RANGE_WAVEFORM_CURRENT = 1200076;
inline constexpr ViAttr QXDMM_ATTR_RANGE_RATIOMETRIC = 1200084;
inline constexpr ViAttr QXDMM_ATTR_RANGE_POWER = 1200085;

// Dirty flags the device engine reads before a commit.
inline constexpr ViAttr QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY = 1200041;
inline constexpr ViAttr QXDMM_ATTR_DEVICE_CONFIG_DIRTY = 1200042;
inline constexpr ViAttr QXDMM_ATTR_TRIGGER_CONFIG_DIRTY = 1200043;
inline constexpr ViAttr QXDMM_ATTR_SCANLIST_DIRTY = 1200087;
inline constexpr ViAttr QXDMM_ATTR_OPTIMIZE_SWITCHING_TIME_DIRTY = 1200116;

inline constexpr ViAttr QXDMM_ATTR_SESSION_STATE = 1150300;
inline constexpr ViAttr QXDMM_ATTR_PREVIOUS_SESSION_STATE = 1150301;
inline constexpr ViAttr QXDMM_ATTR_ACTUAL_AUTO_RANGE_VAL = 1200055;
inline constexpr ViAttr QXDMM_ATTR_ACTUAL_FREQ_VOLTAGE_AUTO_RANGE_VAL = 1200078;
inline constexpr ViAttr QXDMM_ATTR_V31A_HW_STATUS = 1200056;
inline constexpr ViAttr QXDMM_ATTR_SWITCH_TIME = 1100059;
inline constexpr ViAttr QXDMM_ATTR_APERTURE_TIME_IN_SECONDS = 1200057;
inline constexpr ViAttr QXDMM_ATTR_DATA_TRANSFER_MODE = 1150042;
inline constexpr ViAttr QXDMM_ATTR_SETTLE_TIME_USED = 1200062;
inline constexpr ViAttr QXDMM_ATTR_ALLOW_INC_EXT_CAL_CLOSE = 1100077;
inline constexpr ViAttr QXDMM_ATTR_WAVEFORM_OVERRANGE_CHECK = 1150056;
inline constexpr ViAttr QXDMM_ATTR_HOST_MODE = 1200080;
inline constexpr ViAttr QXDMM_ATTR_INITIAL_SIMULATION_STATE = 1200082;
inline constexpr ViAttr QXDMM_ATTR_CHANGED_MAP = 1200069;
inline constexpr ViAttr QXDMM_ATTR_ANALYZE_DLL = 1200070;
inline constexpr ViAttr QXDMM_ATTR_DEPENDENCY_TRACKER = 1200071;
inline constexpr ViAttr QXDMM_ATTR_EEPROM_VERSION = 1200072;
inline constexpr ViAttr QXDMM_ATTR_ISO_FPGA_VERSION = 1200073;
inline constexpr ViAttr QXDMM_ATTR_NISO_FPGA_VERSION = 1200074;
inline constexpr ViAttr QX_DMM_ATTR_SELFTEST_VERBOSE = 1200081;
inline constexpr ViAttr QXDMM_ATTR_DATA_PROCESSING_TYPE = 1200083;
inline constexpr ViAttr QXDMM_ATTR_HWSTATUS_FROM_HW = 1200093;
inline constexpr ViAttr QXDMM_ATTR_RANGE_VALUE_FROM_HW = 1200094;
inline constexpr ViAttr QXDMM_ATTR_CAPS_PTR = 1200090;
inline constexpr ViAttr QXDMM_ATTR_DATA_TRANSFER_STREAM = 1200095;
inline constexpr ViAttr QXDMM_ATTR_CHANGE_SIM_DATA = 1200096;
inline constexpr ViAttr QXDMM_ATTR_VALUES_PER_POINT = 1200102;
inline constexpr ViAttr QXDMM_ATTR_SELFTEST_INDEX = 1200103;
inline constexpr ViAttr QXDMM_ATTR_ERROR_SLE = 1200104;
inline constexpr ViAttr QXDMM_ATTR_SIM_DATA = 1200097;
inline constexpr ViAttr QXDMM_ATTR_SAMPLES_FETCHED_THIS_ACQ = 1200105;
inline constexpr ViAttr QXDMM_ATTR_EXTCAL_FORCE_MEAS = 1200106;
inline constexpr ViAttr QXDMM_ATTR_ENABLE_TRIGGER_LATCHING = 1100115;
inline constexpr ViAttr QXDMM_ATTR_OPTIMIZE_SWITCHING_TIME = 1150062;
inline constexpr ViAttr QXDMM_ATTR_QXGEL_PTR = 1200114;

// Inductance, capacitance and cable compensation (V31C).
inline constexpr ViAttr QXDMM_ATTR_CABLE_COMP_TYPE = 1150045;
inline constexpr ViAttr QXDMM_ATTR_SHORT_CABLE_COMP_REACTANCE = 1150046;
inline constexpr ViAttr QXDMM_ATTR_SHORT_CABLE_COMP_RESISTANCE = 1150047;
inline constexpr ViAttr QXDMM_ATTR_OPEN_CABLE_COMP_SUSCEPTANCE = 1150048;
inline constexpr ViAttr QXDMM_ATTR_OPEN_CABLE_COMP_CONDUCTANCE = 1150049;
inline constexpr ViAttr QXDMM_ATTR_DISSIPATION_FACTOR = 1150050;
inline constexpr ViAttr QXDMM_ATTR_QUALITY_FACTOR = 1150051;
inline constexpr ViAttr QXDMM_ATTR_LC_RESISTANCE = 1200098;
inline constexpr ViAttr QXDMM_ATTR_LC_VOLTAGE1 = 1200099;
inline constexpr ViAttr QXDMM_ATTR_LC_VOLTAGE3 = 1200100;
inline constexpr ViAttr QXDMM_ATTR_LC_X_OR_B = 1200101;
inline constexpr ViAttr QXDMM_ATTR_LC_CALCULATION_MODEL = 1150052;
inline constexpr ViAttr QXDMM_ATTR_DC_BIAS = 1150053;

// Private attributes the plug-in adds before the family driver's set-up.
inline constexpr ViAttr QXDMM_ATTR_DO_INTERCHANGE_CHECK_IN_INITIATE = 1200065;
inline constexpr ViAttr QXDMM_ATTR_EXTCAL_VALID = 1200066;
inline constexpr ViAttr QXDMM_ATTR_EXTCAL_STARTED = 1200112;
inline constexpr ViAttr QXDMM_ATTR_IVISIM_DEVICE_GUID_PTR = 1200113;
inline constexpr ViAttr QXDMM_ATTR_IVISIM_DEVICE_PTR = 1200120;
inline constexpr ViAttr QXDMM_ATTR_SUBLIB_HANDLE = 1200038;
inline constexpr ViAttr QXDMM_ATTR_SUBLIB_FUNCS = 1200039;
inline constexpr ViAttr QXDMM_ATTR_CONFIG_DEVICE_GUID = 1200040;
inline constexpr ViAttr QXDMM_ATTR_KVEL_COMM_PATH = 1200063;
inline constexpr ViAttr QXDMM_ATTR_CONFIG_PRODUCT_NUMBER = 1150061;
inline constexpr ViAttr QXDMM_ATTR_REMOTE_SESSION_MANAGER_PTR = 1200118;
inline constexpr ViAttr QXDMM_ATTR_SERIAL_NUMBER = 1150054;
inline constexpr ViAttr QXDMM_ATTR_FETCH_CACHE_PTR = 1200117;
inline constexpr ViAttr QXDMM_ATTR_ATTRIBUTE_STATE_PTR = 1200119;

// V22A only: the digital potentiometer and how far the filter chain
// processes raw readings.
inline constexpr ViAttr QXDMM_ATTR_DIG_POT_ADJUST = 1150057;
inline constexpr ViAttr QXDMM_ATTR_V22A_SCALING_TYPE = 1150058;
