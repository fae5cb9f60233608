#pragma once
// The named values of the driver's attributes and messages, one name each,
// for the plug-in, both family drivers, the engine, the pipeline, the tests
// and the tools. Status codes are in qxdmmCodes.h, attribute ids in
// qxdmmAttributes.h. The names are declared in namespace qxdmm and seen
// unqualified in the drivers' (nQXDMM220) and the front end's (qxdmmPAL).

#include "qxivi/attributes.h"
#include "qxivi/types.h"

namespace qxdmm {

// Measurement functions (QXDMM_ATTR_FUNCTION). From kFirstPrivateFunction
// on, a model's private functions.
inline constexpr ViInt32 kFunctionDCVolts = 1;
inline constexpr ViInt32 kFunctionACVolts = 2;
inline constexpr ViInt32 kFunctionDCCurrent = 3;
inline constexpr ViInt32 kFunctionACCurrent = 4;
inline constexpr ViInt32 kFunctionTwoWireResistance = 5;
inline constexpr ViInt32 kFunctionFourWireResistance = 101;
inline constexpr ViInt32 kFunctionDiodeAlias = 102;  // written, stored as kFunctionDiode
inline constexpr ViInt32 kFunctionFrequency = 104;
inline constexpr ViInt32 kFunctionPeriod = 105;
inline constexpr ViInt32 kFunctionACPlusDCVolts = 106;
inline constexpr ViInt32 kFunctionACPlusDCCurrent = 107;
inline constexpr ViInt32 kFunctionTemperature = 108;
inline constexpr ViInt32 kFunctionACVoltsDCCoupled = 1001;
inline constexpr ViInt32 kFunctionDiode = 1002;
inline constexpr ViInt32 kFunctionWaveformVoltage = 1003;
inline constexpr ViInt32 kFunctionWaveformCurrent = 1004;
inline constexpr ViInt32 kFunctionCapacitance = 1005;
inline constexpr ViInt32 kFunctionInductance = 1006;
inline constexpr ViInt32 kFunctionDeviceTemperature = 1050;
inline constexpr ViInt32 kFirstPrivateFunction = 100000;

// The guard module's product number: a product without a measurement
// configuration of its own.
inline constexpr ViInt32 kGuardModuleProduct = 29180;

// Operation modes (QXDMM_ATTR_OPERATION_MODE).
inline constexpr ViInt32 kOperationMultimeter = 0;
inline constexpr ViInt32 kOperationWaveform = 1;

// Range values (QXDMM_ATTR_RANGE) that ask for automatic ranging: on, off at
// the present automatic value, and once.
inline constexpr ViReal64 kAutoRangeOn = -1.0;
inline constexpr ViReal64 kAutoRangeOff = -2.0;
inline constexpr ViReal64 kAutoRangeOnce = -3.0;

// Temperature transducers (QXDMM_ATTR_TEMP_TRANSDUCER_TYPE).
inline constexpr ViInt32 kTransducerThermocouple = 1;
inline constexpr ViInt32 kTransducerThermistor = 2;
inline constexpr ViInt32 kTransducerTwoWireRTD = 3;
inline constexpr ViInt32 kTransducerFourWireRTD = 4;

// Trigger types (QXDMM_ATTR_TRIGGER_TYPE, QXDMM_ATTR_SAMPLE_TRIGGER_TYPE):
// immediate (what disabling a trigger writes), software, interval, and a
// terminal named in the digital trigger text (a digital edge).
inline constexpr ViInt32 kTriggerTypeImmediate = -1;
inline constexpr ViInt32 kTriggerTypeSoftware = 3;
inline constexpr ViInt32 kTriggerTypeInterval = 10;
inline constexpr ViInt32 kTriggerTypeTerminal = 1005;

// Trigger sources (QXDMM_ATTR_TRIGGER_SOURCE, QXDMM_ATTR_SAMPLE_TRIGGER)
// with a meaning of their own; the others name terminals (terminalUtils.h).
inline constexpr ViInt32 kTriggerSourceImmediate = 1;
inline constexpr ViInt32 kTriggerSourceExternal = 2;
inline constexpr ViInt32 kTriggerSourceSoftware = 3;
inline constexpr ViInt32 kTriggerSourceInterval = 10;

// Aperture-time units (QXDMM_ATTR_APERTURE_TIME_UNITS).
inline constexpr ViInt32 kApertureSeconds = 0;
inline constexpr ViInt32 kAperturePowerLineCycles = 1;

// Maximum times of the reads, in milliseconds: -1 asks for an automatic
// budget, and no budget is longer than one day.
inline constexpr ViInt32 kMaximumTimeAutomatic = -1;
inline constexpr ViInt32 kLongestMaximumTime = 86400000;

// Acquisition states of a session's ReadStatus and of the pipeline's
// acquisition-state word.
inline constexpr ViInt16 kAcquisitionRunning = 0;
inline constexpr ViInt16 kFinishedWithBacklog = 1;
inline constexpr ViInt16 kFinishedNoBacklog = 2;
inline constexpr ViInt16 kNoAcquisition = 4;

// Who calls a family driver's internal control: the driver itself, or the
// front end on a caller's behalf.
inline constexpr ViInt32 kControlFromDriver = 0;
inline constexpr ViInt32 kControlFromFrontEnd = 1;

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
