#ifndef QXDMMPAL_ATTRIBUTES_H
#define QXDMMPAL_ATTRIBUTES_H
/* The ids of the driver's attributes that a caller may read or write
   (qxdmmPAL_GetAttribute*, qxdmmPAL_SetAttribute*,
   qxdmmPAL_CheckAttribute*): 1150000 and up the driver's public attributes,
   1250000 and up the multimeter class attributes, and the ids of the 1100000
   and 1200000 blocks that a direct user call reaches. The plug-in and both
   family drivers use these definitions; the attributes no caller reaches
   stay with the driver. Which attributes a session has depends on its
   model (qxdmmPAL_IsAttributeValid). The engine's inherent attributes
   (IVI_ATTR_SIMULATE, ...) are in qxivi/attributes.h. C99 or later, or
   C++11 or later. */

#include "qxivi/attributes.h"
#include "qxivi/types.h"

/* Configuration. */
#define QXDMM_ATTR_ID_QUERY_RESPONSE ((ViAttr)1150001)
#define QXDMM_ATTR_OPERATION_MODE ((ViAttr)1150014)
#define QXDMM_ATTR_FUNCTION ((ViAttr)1250001)
#define QXDMM_ATTR_RANGE ((ViAttr)1250002)
#define QXDMM_ATTR_RESOLUTION_ABSOLUTE ((ViAttr)1250008)
#define QXDMM_ATTR_RESOLUTION_DIGITS ((ViAttr)1250003)
#define QXDMM_ATTR_TRIGGER_DELAY ((ViAttr)1250005)
#define QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE ((ViAttr)1200107)
#define QXDMM_ATTR_TRIGGER_TYPE ((ViAttr)1200110)
#define QXDMM_ATTR_AC_MAX_FREQ ((ViAttr)1250007)
#define QXDMM_ATTR_AC_MIN_FREQ ((ViAttr)1250006)
#define QXDMM_ATTR_FREQ_VOLTAGE_RANGE ((ViAttr)1250101)
#define QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST ((ViAttr)1200109)
#define QXDMM_ATTR_SAMPLE_COUNT ((ViAttr)1250301)
#define QXDMM_ATTR_SAMPLE_INTERVAL ((ViAttr)1250303)
#define QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER ((ViAttr)1200108)
#define QXDMM_ATTR_SAMPLE_TRIGGER_TYPE ((ViAttr)1200111)
#define QXDMM_ATTR_TRIGGER_COUNT ((ViAttr)1250304)
#define QXDMM_ATTR_TRIGGER_SLOPE ((ViAttr)1250334)
#define QXDMM_ATTR_APERTURE_TIME ((ViAttr)1250321)
#define QXDMM_ATTR_APERTURE_TIME_UNITS ((ViAttr)1250322)
#define QXDMM_ATTR_AUTO_RANGE_VALUE ((ViAttr)1250331)
#define QXDMM_ATTR_AUTO_ZERO ((ViAttr)1250332)
#define QXDMM_ATTR_POWERLINE_FREQ ((ViAttr)1250333)
#define QXDMM_ATTR_SAMPLE_TRIGGER_SLOPE ((ViAttr)1150010)
#define QXDMM_ATTR_MEAS_DEST_SLOPE ((ViAttr)1150002)
#define QXDMM_ATTR_WAVEFORM_RATE ((ViAttr)1150018)
#define QXDMM_ATTR_WAVEFORM_POINTS ((ViAttr)1150019)
#define QXDMM_ATTR_ADC_CALIBRATION ((ViAttr)1150022)
#define QXDMM_ATTR_OFFSET_COMP_OHMS ((ViAttr)1150023)
#define QXDMM_ATTR_ENABLE_100K_OFFSET_COMP_OHMS ((ViAttr)1100128)
#define QXDMM_ATTR_CURRENT_SOURCE ((ViAttr)1150025)
#define QXDMM_ATTR_DC_NOISE_REJECTION ((ViAttr)1150026)
#define QXDMM_ATTR_WAVEFORM_COUPLING ((ViAttr)1150027)
#define QXDMM_ATTR_SETTLE_TIME ((ViAttr)1150028)
#define QXDMM_ATTR_INPUT_RESISTANCE ((ViAttr)1150029)
#define QXDMM_ATTR_NUMBER_OF_AVERAGES ((ViAttr)1150032)
#define QXDMM_ATTR_LC_NUMBER_MEAS_TO_AVERAGE ((ViAttr)1150055)
#define QXDMM_ATTR_SAMPLE_DELAY_MODE ((ViAttr)1150031)
#define QXDMM_ATTR_LATENCY ((ViAttr)1150034)
#define QXDMM_ATTR_BUFFER_SIZE ((ViAttr)1150037)
#define QXDMM_ATTR_READING_RATE ((ViAttr)1150036)
#define QXDMM_ATTR_FREQ_VOLTAGE_AUTO_RANGE_VALUE ((ViAttr)1150044)
#define QXDMM_ATTR_TRIGGER_SOURCE ((ViAttr)1250004)
#define QXDMM_ATTR_SAMPLE_TRIGGER ((ViAttr)1250302)
#define QXDMM_ATTR_MEAS_COMPLETE_DEST ((ViAttr)1250305)

/* Temperature. */
#define QXDMM_ATTR_TEMP_TRANSDUCER_TYPE ((ViAttr)1250201)
#define QXDMM_ATTR_TEMP_TC_TYPE ((ViAttr)1250231)
#define QXDMM_ATTR_TEMP_TC_REF_JUNC_TYPE ((ViAttr)1250232)
#define QXDMM_ATTR_TEMP_TC_FIXED_REF_JUNC ((ViAttr)1250233)
#define QXDMM_ATTR_TEMP_RTD_TYPE ((ViAttr)1150120)
#define QXDMM_ATTR_TEMP_RTD_A ((ViAttr)1150121)
#define QXDMM_ATTR_TEMP_RTD_B ((ViAttr)1150122)
#define QXDMM_ATTR_TEMP_RTD_C ((ViAttr)1150123)
#define QXDMM_ATTR_TEMP_RTD_RES ((ViAttr)1250242)
#define QXDMM_ATTR_TEMP_THERMISTOR_TYPE ((ViAttr)1150124)
#define QXDMM_ATTR_TEMP_THERMISTOR_A ((ViAttr)1150125)
#define QXDMM_ATTR_TEMP_THERMISTOR_B ((ViAttr)1150126)
#define QXDMM_ATTR_TEMP_THERMISTOR_C ((ViAttr)1150127)

/* Acquisition and device settings. */
#define QXDMM_ATTR_BUFFERED_AQ2 ((ViAttr)1200037)
/* The acquisition's state (0 idle, 1 reserved, 2 committed, 3 running):
   read only, the driver's own; a set or check gives 0xBFFA000D. */
#define QXDMM_ATTR_SESSION_STATE ((ViAttr)1150300)
#define QXDMM_ATTR_SWITCH_TIME ((ViAttr)1100059)
#define QXDMM_ATTR_DATA_TRANSFER_MODE ((ViAttr)1150042)
#define QXDMM_ATTR_WAVEFORM_OVERRANGE_CHECK ((ViAttr)1150056)
#define QXDMM_ATTR_DATA_PROCESSING_TYPE ((ViAttr)1200083)
#define QXDMM_ATTR_EXTCAL_FORCE_MEAS ((ViAttr)1200106)
#define QXDMM_ATTR_ENABLE_TRIGGER_LATCHING ((ViAttr)1100115)
#define QXDMM_ATTR_OPTIMIZE_SWITCHING_TIME ((ViAttr)1150062)

/* Inductance, capacitance and cable compensation (V31C). */
#define QXDMM_ATTR_CABLE_COMP_TYPE ((ViAttr)1150045)
#define QXDMM_ATTR_SHORT_CABLE_COMP_REACTANCE ((ViAttr)1150046)
#define QXDMM_ATTR_SHORT_CABLE_COMP_RESISTANCE ((ViAttr)1150047)
#define QXDMM_ATTR_OPEN_CABLE_COMP_SUSCEPTANCE ((ViAttr)1150048)
#define QXDMM_ATTR_OPEN_CABLE_COMP_CONDUCTANCE ((ViAttr)1150049)
#define QXDMM_ATTR_DISSIPATION_FACTOR ((ViAttr)1150050)
#define QXDMM_ATTR_QUALITY_FACTOR ((ViAttr)1150051)
#define QXDMM_ATTR_LC_RESISTANCE ((ViAttr)1200098)
#define QXDMM_ATTR_LC_VOLTAGE1 ((ViAttr)1200099)
#define QXDMM_ATTR_LC_VOLTAGE3 ((ViAttr)1200100)
#define QXDMM_ATTR_LC_X_OR_B ((ViAttr)1200101)
#define QXDMM_ATTR_LC_CALCULATION_MODEL ((ViAttr)1150052)
#define QXDMM_ATTR_DC_BIAS ((ViAttr)1150053)

/* V22A only: the digital potentiometer and how far the filter chain
   processes raw readings. */
#define QXDMM_ATTR_DIG_POT_ADJUST ((ViAttr)1150057)
#define QXDMM_ATTR_V22A_SCALING_TYPE ((ViAttr)1150058)

/* What the plug-in records of the session's device: its product number
   (29180 for the guard module) and serial number; read only. */
#define QXDMM_ATTR_CONFIG_PRODUCT_NUMBER ((ViAttr)1150061)
#define QXDMM_ATTR_SERIAL_NUMBER ((ViAttr)1150054)

#endif
