#pragma once
// The named values of the driver's attributes and messages, one name each,
// for the plug-in, both family drivers, the engine, the pipeline, the tests
// and the tools. Status codes are in qxdmmCodes.h, attribute ids in
// qxdmmAttributes.h. The names are declared in namespace qxdmm and seen
// unqualified in the drivers' (nQXDMM220) and the front end's (qxdmmPAL).
// A value a caller passes or gets back takes its number from the plug-in's
// public C header qxdmmPALValues.h, its one definition.

#include <cmath>

#include "qxdmmPALValues.h"
#include "qxivi/attributes.h"
#include "qxivi/types.h"

namespace qxdmm {

// Measurement functions (QXDMM_ATTR_FUNCTION). From kFirstPrivateFunction
// on, a model's private functions.
inline constexpr ViInt32 kFunctionDCVolts = QXDMM_VAL_DC_VOLTS;
inline constexpr ViInt32 kFunctionACVolts = QXDMM_VAL_AC_VOLTS;
inline constexpr ViInt32 kFunctionDCCurrent = QXDMM_VAL_DC_CURRENT;
inline constexpr ViInt32 kFunctionACCurrent = QXDMM_VAL_AC_CURRENT;
inline constexpr ViInt32 kFunctionTwoWireResistance = QXDMM_VAL_2_WIRE_RES;
inline constexpr ViInt32 kFunctionFourWireResistance = QXDMM_VAL_4_WIRE_RES;
inline constexpr ViInt32 kFunctionDiodeAlias = QXDMM_VAL_DIODE_ALIAS;  // written, stored as kFunctionDiode
inline constexpr ViInt32 kFunctionFrequency = QXDMM_VAL_FREQ;
inline constexpr ViInt32 kFunctionPeriod = QXDMM_VAL_PERIOD;
inline constexpr ViInt32 kFunctionACPlusDCVolts = QXDMM_VAL_AC_PLUS_DC_VOLTS;
inline constexpr ViInt32 kFunctionACPlusDCCurrent = QXDMM_VAL_AC_PLUS_DC_CURRENT;
inline constexpr ViInt32 kFunctionTemperature = QXDMM_VAL_TEMPERATURE;
inline constexpr ViInt32 kFunctionACVoltsDCCoupled = QXDMM_VAL_AC_VOLTS_DC_COUPLED;
inline constexpr ViInt32 kFunctionDiode = QXDMM_VAL_DIODE;
inline constexpr ViInt32 kFunctionWaveformVoltage = QXDMM_VAL_WAVEFORM_VOLTAGE;
inline constexpr ViInt32 kFunctionWaveformCurrent = QXDMM_VAL_WAVEFORM_CURRENT;
inline constexpr ViInt32 kFunctionCapacitance = QXDMM_VAL_CAPACITANCE;
inline constexpr ViInt32 kFunctionInductance = QXDMM_VAL_INDUCTANCE;
inline constexpr ViInt32 kFunctionDeviceTemperature = QXDMM_VAL_DEVICE_TEMPERATURE;
// Every function a caller can name, whichever models measure it.
inline constexpr ViInt32 kMeasurementFunctions[] = {
    kFunctionDCVolts,         kFunctionACVolts,           kFunctionDCCurrent,       kFunctionACCurrent,
    kFunctionTwoWireResistance, kFunctionFourWireResistance, kFunctionDiodeAlias,   kFunctionFrequency,
    kFunctionPeriod,          kFunctionACPlusDCVolts,     kFunctionACPlusDCCurrent, kFunctionTemperature,
    kFunctionACVoltsDCCoupled, kFunctionDiode,            kFunctionWaveformVoltage, kFunctionWaveformCurrent,
    kFunctionCapacitance,     kFunctionInductance,        kFunctionDeviceTemperature,
};
inline constexpr ViInt32 kFirstPrivateFunction = 100000;

// The guard module's product number: a product without a measurement
// configuration of its own.
inline constexpr ViInt32 kGuardModuleProduct = 29180;

// Operation modes (QXDMM_ATTR_OPERATION_MODE).
inline constexpr ViInt32 kOperationMultimeter = QXDMM_VAL_OPERATION_MULTIMETER;
inline constexpr ViInt32 kOperationWaveform = QXDMM_VAL_OPERATION_WAVEFORM;

// Range values (QXDMM_ATTR_RANGE) that ask for automatic ranging: on, off at
// the present automatic value, and once.
inline constexpr ViReal64 kAutoRangeOn = QXDMM_VAL_AUTO_RANGE_ON;
inline constexpr ViReal64 kAutoRangeOff = QXDMM_VAL_AUTO_RANGE_OFF;
inline constexpr ViReal64 kAutoRangeOnce = QXDMM_VAL_AUTO_RANGE_ONCE;

// What every range check under `function` refuses before it asks a table: a
// range that is not a finite number, and a temperature range below 0, which
// no transducer's table holds (automatic ranging among them).
inline bool rangeRefusedUnderFunction(ViInt32 function, ViReal64 range) noexcept {
  return !std::isfinite(range) || (function == kFunctionTemperature && range < 0.0);
}

// Temperature transducers (QXDMM_ATTR_TEMP_TRANSDUCER_TYPE).
inline constexpr ViInt32 kTransducerThermocouple = QXDMM_VAL_THERMOCOUPLE;
inline constexpr ViInt32 kTransducerThermistor = QXDMM_VAL_THERMISTOR;
inline constexpr ViInt32 kTransducerTwoWireRTD = QXDMM_VAL_2_WIRE_RTD;
inline constexpr ViInt32 kTransducerFourWireRTD = QXDMM_VAL_4_WIRE_RTD;

// Trigger types (QXDMM_ATTR_TRIGGER_TYPE, QXDMM_ATTR_SAMPLE_TRIGGER_TYPE):
// immediate (what disabling a trigger writes), software, interval, and a
// terminal named in the digital trigger text (a digital edge).
inline constexpr ViInt32 kTriggerTypeImmediate = QXDMM_VAL_TRIGGER_TYPE_IMMEDIATE;
inline constexpr ViInt32 kTriggerTypeSoftware = QXDMM_VAL_TRIGGER_TYPE_SOFTWARE;
inline constexpr ViInt32 kTriggerTypeInterval = QXDMM_VAL_TRIGGER_TYPE_INTERVAL;
inline constexpr ViInt32 kTriggerTypeTerminal = QXDMM_VAL_TRIGGER_TYPE_TERMINAL;

// Trigger sources (QXDMM_ATTR_TRIGGER_SOURCE, QXDMM_ATTR_SAMPLE_TRIGGER)
// with a meaning of their own; the others name terminals (terminalUtils.h).
inline constexpr ViInt32 kTriggerSourceImmediate = QXDMM_VAL_TRIGGER_SOURCE_IMMEDIATE;
inline constexpr ViInt32 kTriggerSourceExternal = QXDMM_VAL_TRIGGER_SOURCE_EXTERNAL;
inline constexpr ViInt32 kTriggerSourceSoftware = QXDMM_VAL_TRIGGER_SOURCE_SOFTWARE;
inline constexpr ViInt32 kTriggerSourceInterval = QXDMM_VAL_TRIGGER_SOURCE_INTERVAL;
// The trigger value of a terminal text that names no terminal ("", "None" or
// a name no terminal table holds); the destination's value for none.
inline constexpr ViInt32 kNoTerminal = -1;

// Sample delay modes (QXDMM_ATTR_SAMPLE_DELAY_MODE).
inline constexpr ViInt32 kSampleDelayOff = QXDMM_VAL_SAMPLE_DELAY_OFF;
inline constexpr ViInt32 kSampleDelayOn = QXDMM_VAL_SAMPLE_DELAY_ON;

// Aperture-time units (QXDMM_ATTR_APERTURE_TIME_UNITS).
inline constexpr ViInt32 kApertureSeconds = QXDMM_VAL_APERTURE_SECONDS;
inline constexpr ViInt32 kAperturePowerLineCycles = QXDMM_VAL_APERTURE_POWER_LINE_CYCLES;

// Maximum times of the reads, in milliseconds: -1 asks for an automatic
// budget, and no budget is longer than one day.
inline constexpr ViInt32 kMaximumTimeAutomatic = QXDMM_VAL_MAX_TIME_AUTO;
inline constexpr ViInt32 kLongestMaximumTime = QXDMM_VAL_MAX_TIME_LONGEST;

// Calibration types of the calibration-record queries: the records of the
// self-calibration and of the external calibration.
inline constexpr ViInt32 kCalibrationSelf = QXDMM_VAL_CALIBRATION_SELF;
inline constexpr ViInt32 kCalibrationExternal = QXDMM_VAL_CALIBRATION_EXTERNAL;

// Acquisition states of a session's ReadStatus and of the pipeline's
// acquisition-state word.
inline constexpr ViInt16 kAcquisitionRunning = QXDMM_VAL_ACQUISITION_RUNNING;
inline constexpr ViInt16 kFinishedWithBacklog = QXDMM_VAL_FINISHED_WITH_BACKLOG;
inline constexpr ViInt16 kFinishedNoBacklog = QXDMM_VAL_FINISHED_NO_BACKLOG;
inline constexpr ViInt16 kNoAcquisition = QXDMM_VAL_NO_ACQUISITION;

// Who calls a family driver's internal control: the driver itself, or the
// front end on a caller's behalf.
inline constexpr ViInt32 kControlFromDriver = 0;
inline constexpr ViInt32 kControlFromFrontEnd = 1;

// The kinds of the internal control, the actions of qxdmmPAL_Control.
enum tControlKind : ViInt32 {
  kKindCommit = 0,
  kKindUnreserve = 1,
  kKindStart = 2,
  kKindAbort = 3,
  kKindReserve = 4,
};

// The one kind of calibration verification: the calibration constants.
inline constexpr ViInt32 kVerifyCalibrationConstants = 1;

// Option flags of the typed attribute calls: none, a call on the user's
// behalf, and a write that does not count as set by the user (the drivers'
// and the front end's own writes).
inline constexpr ViInt32 kOptionNone = 0;
inline constexpr ViInt32 kOptionDirectUserCall = IVI_VAL_DIRECT_USER_CALL;
inline constexpr ViInt32 kOptionDontMarkAsSetByUser = IVI_VAL_DONT_MARK_AS_SET_BY_USER;

// Message ids of the driver's catalogue (mwerrors/qxDMM/<Language>/): the
// self-test and error texts, then the parameter names of the error
// information.
inline constexpr int32_t kMessageSelfTestFailed = 3051;
inline constexpr int32_t kMessageNullBuffer = 3052;
inline constexpr int32_t kMessageInternalError = 3053;
inline constexpr int32_t kMessageResourceReserved = 3054;
inline constexpr int32_t kMessageACBandOrder = 3055;
inline constexpr int32_t kMessageACMinimumFrequency = 3056;
inline constexpr int32_t kMessageACMaximumFrequency = 3057;
inline constexpr int32_t kMessageFrequencyVoltageRange = 3058;
inline constexpr int32_t kMessageFunction = 3059;
inline constexpr int32_t kMessageRange = 3060;
inline constexpr int32_t kMessageResolutionDigits = 3061;
inline constexpr int32_t kMessageResolutionAbsolute = 3062;
inline constexpr int32_t kMessageTriggerSlope = 3063;
inline constexpr int32_t kMessageSampleTriggerSlope = 3064;
inline constexpr int32_t kMessageMeasCompleteSlope = 3065;
inline constexpr int32_t kMessageSampleTriggerType = 3066;
inline constexpr int32_t kMessageSampleInterval = 3067;
inline constexpr int32_t kMessageTriggerSource = 3068;
inline constexpr int32_t kMessageTriggerDelay = 3069;
inline constexpr int32_t kMessageMaximumTime = 3070;
inline constexpr int32_t kMessageTriggerCount = 3071;
inline constexpr int32_t kMessageSampleCount = 3072;
inline constexpr int32_t kMessageSampleTrigger = 3073;
inline constexpr int32_t kMessageFetchArraySize = 3074;
inline constexpr int32_t kMessageReadArraySize = 3075;
inline constexpr int32_t kMessageMeasCompleteDestination = 3076;
inline constexpr int32_t kMessageOutputTerminal = 3077;
inline constexpr int32_t kMessageAutoZeroMode = 3078;
inline constexpr int32_t kMessagePowerLineFrequency = 3079;
inline constexpr int32_t kMessageSampleDelayMode = 3080;
inline constexpr int32_t kMessageADCCalibration = 3081;
inline constexpr int32_t kMessageOffsetCompOhms = 3082;
inline constexpr int32_t kMessageCurrentSource = 3083;
inline constexpr int32_t kMessageWaveformCoupling = 3084;
inline constexpr int32_t kMessageChannelIndex = 3085;
inline constexpr int32_t kMessageCableCompType = 3086;
inline constexpr int32_t kMessageOpenCableCompConductance = 3087;
inline constexpr int32_t kMessageOpenCableCompSusceptance = 3088;
inline constexpr int32_t kMessageShortCableCompResistance = 3089;
inline constexpr int32_t kMessageShortCableCompReactance = 3090;
inline constexpr int32_t kMessageWaveformRate = 3091;
inline constexpr int32_t kMessageWaveformPoints = 3092;
inline constexpr int32_t kMessageSelfTestPassed = 3093;
inline constexpr int32_t kMessageTransducerType = 3094;
inline constexpr int32_t kMessageThermocoupleType = 3095;
inline constexpr int32_t kMessageReferenceJunctionType = 3096;
inline constexpr int32_t kMessageFixedReferenceJunction = 3097;
inline constexpr int32_t kMessageRTDType = 3098;
inline constexpr int32_t kMessageRTDResistance = 3099;
inline constexpr int32_t kMessageRTDCoefficients = 3100;
inline constexpr int32_t kMessageThermistorType = 3101;
inline constexpr int32_t kMessageThermistorCoefficients = 3102;

}  // namespace qxdmm

namespace nQXDMM220 {
using namespace qxdmm;
}  // namespace nQXDMM220
namespace qxdmmPAL {
using namespace qxdmm;
}  // namespace qxdmmPAL
