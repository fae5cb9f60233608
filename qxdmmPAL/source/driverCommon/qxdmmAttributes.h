#pragma once
// Identifiers of the driver's IVI attributes: 1150000 and up public driver
// attributes, 1200000 and up private ones, 1250000 and up the multimeter
// class attributes (some private attributes sit in the 1100000 block). Both
// family drivers and the plug-in use the same numbers. The ids a caller may
// read or write are defined once, in C, in the plug-in's public
// qxdmmPALAttributes.h; the ones below no caller reaches.

#include "qxdmmPALAttributes.h"
#include "qxivi/types.h"

// Private attributes of the family driver.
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

inline constexpr ViAttr QXDMM_ATTR_PREVIOUS_SESSION_STATE = 1150301;
inline constexpr ViAttr QXDMM_ATTR_ACTUAL_AUTO_RANGE_VAL = 1200055;
inline constexpr ViAttr QXDMM_ATTR_ACTUAL_FREQ_VOLTAGE_AUTO_RANGE_VAL = 1200078;
inline constexpr ViAttr QXDMM_ATTR_V31A_HW_STATUS = 1200056;
inline constexpr ViAttr QXDMM_ATTR_APERTURE_TIME_IN_SECONDS = 1200057;
inline constexpr ViAttr QXDMM_ATTR_SETTLE_TIME_USED = 1200062;
inline constexpr ViAttr QXDMM_ATTR_ALLOW_INC_EXT_CAL_CLOSE = 1100077;
inline constexpr ViAttr QXDMM_ATTR_HOST_MODE = 1200080;
inline constexpr ViAttr QXDMM_ATTR_INITIAL_SIMULATION_STATE = 1200082;
inline constexpr ViAttr QXDMM_ATTR_CHANGED_MAP = 1200069;
inline constexpr ViAttr QXDMM_ATTR_ANALYZE_DLL = 1200070;
inline constexpr ViAttr QXDMM_ATTR_DEPENDENCY_TRACKER = 1200071;
inline constexpr ViAttr QXDMM_ATTR_EEPROM_VERSION = 1200072;
inline constexpr ViAttr QXDMM_ATTR_ISO_FPGA_VERSION = 1200073;
inline constexpr ViAttr QXDMM_ATTR_NISO_FPGA_VERSION = 1200074;
inline constexpr ViAttr QX_DMM_ATTR_SELFTEST_VERBOSE = 1200081;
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
inline constexpr ViAttr QXDMM_ATTR_QXGEL_PTR = 1200114;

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
inline constexpr ViAttr QXDMM_ATTR_REMOTE_SESSION_MANAGER_PTR = 1200118;
inline constexpr ViAttr QXDMM_ATTR_FETCH_CACHE_PTR = 1200117;
inline constexpr ViAttr QXDMM_ATTR_ATTRIBUTE_STATE_PTR = 1200119;
