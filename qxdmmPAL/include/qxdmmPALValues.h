#ifndef QXDMMPAL_VALUES_H
#define QXDMMPAL_VALUES_H
/* The named values a caller passes to the plug-in or gets back from it: the
   plug-in and both family drivers use these definitions. Which functions a
   session measures depends on its model. C99 or later, or C++11 or later. */

/* Measurement functions: the function argument of qxdmmPAL_Configure*,
   qxdmmPAL_Measure* and qxdmmPAL_ConfigureWaveformAcquisition, the value of
   QXDMM_ATTR_FUNCTION. QXDMM_VAL_DIODE_ALIAS is accepted and read back as
   QXDMM_VAL_DIODE. */
#define QXDMM_VAL_DC_VOLTS 1
#define QXDMM_VAL_AC_VOLTS 2
#define QXDMM_VAL_DC_CURRENT 3
#define QXDMM_VAL_AC_CURRENT 4
#define QXDMM_VAL_2_WIRE_RES 5
#define QXDMM_VAL_4_WIRE_RES 101
#define QXDMM_VAL_DIODE_ALIAS 102
#define QXDMM_VAL_FREQ 104
#define QXDMM_VAL_PERIOD 105
#define QXDMM_VAL_AC_PLUS_DC_VOLTS 106
#define QXDMM_VAL_AC_PLUS_DC_CURRENT 107
#define QXDMM_VAL_TEMPERATURE 108
#define QXDMM_VAL_AC_VOLTS_DC_COUPLED 1001
#define QXDMM_VAL_DIODE 1002
#define QXDMM_VAL_WAVEFORM_VOLTAGE 1003
#define QXDMM_VAL_WAVEFORM_CURRENT 1004
#define QXDMM_VAL_CAPACITANCE 1005
#define QXDMM_VAL_INDUCTANCE 1006
#define QXDMM_VAL_DEVICE_TEMPERATURE 1050

/* Operation modes (QXDMM_ATTR_OPERATION_MODE). */
#define QXDMM_VAL_OPERATION_MULTIMETER 0
#define QXDMM_VAL_OPERATION_WAVEFORM 1

/* Range values (the range argument, QXDMM_ATTR_RANGE) that ask for
   automatic ranging: on, off at the present automatic value, and once. */
#define QXDMM_VAL_AUTO_RANGE_ON (-1.0)
#define QXDMM_VAL_AUTO_RANGE_OFF (-2.0)
#define QXDMM_VAL_AUTO_RANGE_ONCE (-3.0)

/* Temperature transducers (QXDMM_ATTR_TEMP_TRANSDUCER_TYPE,
   qxdmmPAL_ConfigureTransducerType). */
#define QXDMM_VAL_THERMOCOUPLE 1
#define QXDMM_VAL_THERMISTOR 2
#define QXDMM_VAL_2_WIRE_RTD 3
#define QXDMM_VAL_4_WIRE_RTD 4

/* Trigger types (QXDMM_ATTR_TRIGGER_TYPE, QXDMM_ATTR_SAMPLE_TRIGGER_TYPE):
   immediate (what disabling a trigger writes), software, interval, and a
   terminal named in the digital trigger text (a digital edge). */
#define QXDMM_VAL_TRIGGER_TYPE_IMMEDIATE (-1)
#define QXDMM_VAL_TRIGGER_TYPE_SOFTWARE 3
#define QXDMM_VAL_TRIGGER_TYPE_INTERVAL 10
#define QXDMM_VAL_TRIGGER_TYPE_TERMINAL 1005

/* Trigger sources (QXDMM_ATTR_TRIGGER_SOURCE, QXDMM_ATTR_SAMPLE_TRIGGER,
   qxdmmPAL_ConfigureTrigger, qxdmmPAL_ConfigureMultiPoint) with a meaning of
   their own; the others name terminals. */
#define QXDMM_VAL_TRIGGER_SOURCE_IMMEDIATE 1
#define QXDMM_VAL_TRIGGER_SOURCE_EXTERNAL 2
#define QXDMM_VAL_TRIGGER_SOURCE_SOFTWARE 3
#define QXDMM_VAL_TRIGGER_SOURCE_INTERVAL 10

/* Sample delay modes (QXDMM_ATTR_SAMPLE_DELAY_MODE,
   qxdmmPAL_ConfigureSampleDelayMode): off, or on, when the sample interval
   spaces the samples whatever the sample trigger. */
#define QXDMM_VAL_SAMPLE_DELAY_OFF 0
#define QXDMM_VAL_SAMPLE_DELAY_ON 1

/* Aperture-time units (QXDMM_ATTR_APERTURE_TIME_UNITS,
   qxdmmPAL_GetApertureTimeInfo). */
#define QXDMM_VAL_APERTURE_SECONDS 0
#define QXDMM_VAL_APERTURE_POWER_LINE_CYCLES 1

/* Maximum times of the reads and fetches, in milliseconds: -1 asks for an
   automatic budget, and no budget is longer than one day. */
#define QXDMM_VAL_MAX_TIME_AUTO (-1)
#define QXDMM_VAL_MAX_TIME_LONGEST 86400000

/* Calibration types of qxdmmPAL_GetCalDateAndTime, qxdmmPAL_GetCalCount and
   qxdmmPAL_GetLastCalTemp: the self-calibration and the external one. */
#define QXDMM_VAL_CALIBRATION_SELF 0
#define QXDMM_VAL_CALIBRATION_EXTERNAL 1

/* Actions of qxdmmPAL_Control. */
#define QXDMM_VAL_CONTROL_COMMIT 0
#define QXDMM_VAL_CONTROL_UNRESERVE 1
#define QXDMM_VAL_CONTROL_START 2
#define QXDMM_VAL_CONTROL_ABORT 3
#define QXDMM_VAL_CONTROL_RESERVE 4

/* The kind of qxdmmPAL_VerifyCalibration: the calibration constants. */
#define QXDMM_VAL_VERIFY_CONSTANTS 1

/* Acquisition states of qxdmmPAL_ReadStatus and qxdmmPAL_CachedReadStatus. */
#define QXDMM_VAL_ACQUISITION_RUNNING 0
#define QXDMM_VAL_FINISHED_WITH_BACKLOG 1
#define QXDMM_VAL_FINISHED_NO_BACKLOG 2
#define QXDMM_VAL_NO_ACQUISITION 4

#endif
