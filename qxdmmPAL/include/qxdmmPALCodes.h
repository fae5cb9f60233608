#ifndef QXDMMPAL_CODES_H
#define QXDMMPAL_CODES_H
/* The status codes of the driver that the plug-in's exports return, to
   branch on: errors are negative, warnings positive. The engine's own codes
   (IVI_ERROR_NULL_POINTER, IVI_ERROR_INVALID_VALUE, ...) are in
   qxivi/codes.h, included here. qxdmmPAL_GetError and
   qxdmmPAL_GetErrorMessage give the text of any code. The plug-in and both
   family drivers use these definitions. C99 or later, or C++11 or later. */

#include "qxivi/codes.h"
#include "qxivi/types.h"

/* ---- In the engine's range -------------------------------------------- */
/* A file the driver writes (the calibration report) could not be written. */
#define QXDMM_ERROR_WRITING_FILE ((ViStatus)0xBFFA0004)
/* The family driver library cannot be loaded, or lacks its table or an
   entry point. */
#define QXDMM_ERROR_DRIVER_LOAD_FAILED ((ViStatus)0xBFFA000A)
/* The function or transducer has no range attribute. */
#define QXDMM_ERROR_NO_RANGE_ATTRIBUTE ((ViStatus)0xBFFA0018)
/* No automatic time for the configuration. */
#define QXDMM_ERROR_NO_AUTOMATIC_TIME ((ViStatus)0xBFFA001A)
/* An object the session needs is missing or could not be allocated. */
#define QXDMM_ERROR_MISSING_OBJECT ((ViStatus)0xBFFA003C)
/* A required argument of qxdmmPAL_GetOpenSessionsInformation is null. */
#define QXDMM_ERROR_NULL_ARGUMENT ((ViStatus)0xBFFA0058)
/* A session opened in simulation cannot leave it. */
#define QXDMM_ERROR_CANNOT_LEAVE_SIMULATION ((ViStatus)0xBFFA0062)
/* The engine has no memory for a session. */
#define QXDMM_ERROR_SESSION_OUT_OF_MEMORY ((ViStatus)0xBFFF003C)

/* ---- Multimeter class -------------------------------------------------- */
/* The maximum time of a read or fetch ran out. */
#define QXDMM_ERROR_MAX_TIME_EXCEEDED ((ViStatus)0xBFFA2003)
/* A reading above its range. */
#define QXDMM_WARN_OVER_RANGE ((ViStatus)0x3FFA2001)

/* ---- Driver ------------------------------------------------------------ */
/* The resource name names no present device of the driver. */
#define QXDMM_ERROR_DEVICE_NOT_FOUND ((ViStatus)0xBFFA4000)
#define QXDMM_ERROR_EMPTY_RESOURCE_NAME ((ViStatus)0xBFFA4001)
/* The driver setup's Model and BoardType name no supported product. */
#define QXDMM_ERROR_UNKNOWN_MODEL ((ViStatus)0xBFFA4002)
/* With several samples per trigger, trigger and sample trigger name
   different external terminals. */
#define QXDMM_ERROR_TRIGGER_MISMATCH ((ViStatus)0xBFFA4004)
/* An internal driver error; when the plug-in mapped a code of the driver's
   own to it, qxdmmPAL_GetErrorInfo gives that code as the secondary error. */
#define QXDMM_ERROR_INTERNAL ((ViStatus)0xBFFA4006)
/* Software auto-ranging with a configured trigger. */
#define QXDMM_ERROR_AUTO_RANGE_WITH_TRIGGER ((ViStatus)0xBFFA400D)
#define QXDMM_ERROR_RESOLUTION_NOT_CONVERTIBLE ((ViStatus)0xBFFA400E)
/* A fetch without a running acquisition. */
#define QXDMM_ERROR_NOT_INITIATED ((ViStatus)0xBFFA400F)
/* Self-calibration refused: a signal is present at the input. */
#define QXDMM_ERROR_SIGNAL_AT_INPUT ((ViStatus)0xBFFA4010)
/* The device is reserved by another session. */
#define QXDMM_ERROR_RESOURCE_RESERVED ((ViStatus)0xBFFA4011)
/* The connection has no external trigger terminals. */
#define QXDMM_ERROR_EXTERNAL_TERMINAL_UNAVAILABLE ((ViStatus)0xBFFA4012)
/* A stored reference or calibration constant is not a finite number. */
#define QXDMM_ERROR_CONSTANT_NOT_A_NUMBER ((ViStatus)0xBFFA4013)
/* The acquisition buffer overflowed. */
#define QXDMM_ERROR_STREAM_OVERFLOW ((ViStatus)0xBFFA4015)
/* The operation does not fit the session's operation mode. */
#define QXDMM_ERROR_WRONG_OPERATION_MODE ((ViStatus)0xBFFA4016)
/* The self-test found a test path outside its limits. */
#define QXDMM_ERROR_SELF_TEST_FAILED ((ViStatus)0xBFFA4017)
/* A waveform acquisition that cannot be configured: a rate the DC noise
   rejection cannot serve. */
#define QXDMM_ERROR_WAVEFORM_NOT_CONFIGURABLE ((ViStatus)0xBFFA4018)
/* A number of waveform points no acquisition takes: fewer than one, fewer
   than the rate's minimum, or too many for the tick count. */
#define QXDMM_ERROR_WAVEFORM_POINTS_INVALID ((ViStatus)0xBFFA4019)
/* The measurement-complete destination names a trigger's terminal. */
#define QXDMM_ERROR_TERMINAL_CLASH ((ViStatus)0xBFFA401A)
/* Cable compensation: not an L/C function, a value that is not a normal
   number, no function with finite values, values not set. */
#define QXDMM_ERROR_NOT_AN_LC_FUNCTION ((ViStatus)0xBFFA401B)
#define QXDMM_ERROR_NOT_A_NORMAL_NUMBER ((ViStatus)0xBFFA401C)
#define QXDMM_ERROR_NO_FINITE_COMPENSATION ((ViStatus)0xBFFA401D)
#define QXDMM_ERROR_COMPENSATION_VALUE_NOT_SET ((ViStatus)0xBFFA401E)
#define QXDMM_ERROR_AVERAGING_NOT_ALLOWED ((ViStatus)0xBFFA4020)
/* A commit found the acquisition still running. */
#define QXDMM_ERROR_ACQUISITION_IN_PROGRESS ((ViStatus)0xBFFA4021)
/* The aperture and the averages need more ADC samples per reading than the
   device takes. */
#define QXDMM_ERROR_TOO_MANY_ADC_SAMPLES ((ViStatus)0xBFFA4023)
/* Absolute resolution asked for a temperature measurement. */
#define QXDMM_ERROR_NO_ABSOLUTE_RESOLUTION ((ViStatus)0xBFFA4024)

/* ---- Device engine ----------------------------------------------------- */
/* The EEPROM layout has no field for the calibration value asked for. */
#define QXDMM_ERROR_EEPROM_FIELD_NOT_SUPPORTED ((ViStatus)0xBFFA4323)
/* The measurement needs a longer scan list than the device holds. */
#define QXDMM_ERROR_SCAN_LIST_TOO_LONG ((ViStatus)0xBFFA4326)
/* The device's FIFO answered with another number of words than asked for. */
#define QXDMM_ERROR_FIFO_COUNT_MISMATCH ((ViStatus)0xBFFA4328)
/* Averaging needs auto zero on: a read refuses QXDMM_ATTR_NUMBER_OF_AVERAGES
   above 1 with QXDMM_ATTR_AUTO_ZERO not on (the error information names
   both), or, with automatic averaging, QXDMM_ATTR_AUTO_ZERO (0xBFFA432C). */
#define QXDMM_ERROR_AVERAGING_NEEDS_AUTO_ZERO ((ViStatus)0xBFFA4329)
#define QXDMM_ERROR_AUTOMATIC_AVERAGING_NEEDS_AUTO_ZERO ((ViStatus)0xBFFA432C)
/* A settling or aperture time of the configuration is longer than the device
   can time. */
#define QXDMM_ERROR_TIMING_ABOVE_LIMIT ((ViStatus)0xBFFA432A)

/* ---- Calibration ------------------------------------------------------- */
/* Writing calibration data needs an open external calibration. */
#define QXDMM_ERROR_EXT_CAL_NOT_OPEN ((ViStatus)0xBFFA4202)
/* Restoring the last external calibration is refused while one is open. */
#define QXDMM_ERROR_RESTORE_IN_EXT_CAL ((ViStatus)0xBFFA4204)
/* The session was closed with an external calibration still open. */
#define QXDMM_ERROR_EXT_CAL_LEFT_OPEN ((ViStatus)0xBFFA4207)
/* V22A calibration: a positive reference resistance below its range's
   least; a linearization adjustment of anything but DC volts on the 1 V
   range at high input resistance. */
#define QXDMM_ERROR_REFERENCE_RESISTANCE_OUT_OF_BOUNDS ((ViStatus)0xBFFA4209)
#define QXDMM_ERROR_ADJUSTMENT_NOT_SUPPORTED ((ViStatus)0xBFFA420A)
/* Calibration verification: a magic number or gain outside its bounds, a
   filter coefficient that could not be read; linearization coefficients
   outside their bands or not finite; an offset beyond its limit. */
#define QXDMM_ERROR_VERIFY_OUT_OF_BOUNDS ((ViStatus)0xBFFA420B)
#define QXDMM_ERROR_VERIFY_FILTER_UNREADABLE ((ViStatus)0xBFFA420C)
#define QXDMM_ERROR_LINEARIZATION_OUT_OF_BOUNDS ((ViStatus)0xBFFA420E)
#define QXDMM_ERROR_VERIFY_OFFSET_TOO_LARGE ((ViStatus)0xBFFA420F)
#define QXDMM_ERROR_EEPROM_NOT_RESERVED ((ViStatus)0xBFFA4324)
/* The V22A family keeps no compensation or filter data. */
#define QXDMM_ERROR_COMPENSATION_DATA_NOT_SUPPORTED ((ViStatus)0xBFFA4327)
/* Warnings: the last external calibration was restored; the user-defined
   calibration information was cut to its maximum size. */
#define QXDMM_WARN_EXT_CAL_RESTORED ((ViStatus)0x3FFA4200)
#define QXDMM_WARN_USER_INFO_TRUNCATED ((ViStatus)0x3FFA4201)

/* ---- Device ------------------------------------------------------------ */
/* A driver error whose own code is the secondary error. */
#define QXDMM_ERROR_DRIVER_ERROR_WITH_SECONDARY ((ViStatus)0xBFFA4384)
/* The device reported a non-zero status word after a read. */
#define QXDMM_ERROR_DEVICE_STATUS ((ViStatus)0xBFFA4388)
/* A range code that matches no range and that the status register does not
   explain. */
#define QXDMM_ERROR_UNEXPLAINED_RANGE_CODE ((ViStatus)0xBFFA4389)
/* A reading below what its range can measure. */
#define QXDMM_WARN_UNDER_RANGE ((ViStatus)0x3FFA4F80)
/* The cable compensation was measured with a later function of the list. */
#define QXDMM_WARN_COMPENSATED_WITH_LATER_FUNCTION ((ViStatus)0x4005BFE3)

#endif
