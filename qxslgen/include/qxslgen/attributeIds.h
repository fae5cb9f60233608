#pragma once
// Attribute ids of the generator objects. Each object kind has one Int32 and
// one Float64 id space; the id just past each space is its end marker.

#include <cstdint>

namespace nQXSLGEN300 {

// Measurement information.
enum tMII32Attr : int32_t {
  kMIMode = 1,
  kMIRange = 2,
  kMIInputZ = 3,
  kMIAutoZero = 4,
  kMIOhmsOffset = 5,
  kMIVMC = 6,
  kMISA = 7,
  kMISync = 8,
  kMIADCCal = 9,
  kMIRepeatCount = 10,
  kMIReturnAZMeasurement = 11,
  kMIDecimationType = 12,
  kMIDecimationRate = 13,
  kMIInterleaveCount = 14,
  kMINumHostAverages = 15,
  kMIWindowType = 16,
  kMIDataTransferWidth = 17,
  kMIPowerVoltageRange = 18,
  kMICalcMode = 19,
  kMIHostMode = 20,
  kMIADCSamples = 21,
  kMIltcAD2440Ratio = 22,
  kMII32InvalidAttr = 23,
};

enum tMIF64Attr : int32_t {
  kMISwitchTime = 23,
  kMISwitchTimeFromSwitch = 24,
  kMISettleTime = 25,
  kMISettleTimeFromSwitch = 26,
  kMIMeasureTime = 27,
  kMIACMinFreq = 28,
  kMIACMaxFreq = 29,
  kMIResolution = 30,
  kMIPowerlineFreq = 31,
  kMIInterleaveTime = 32,
  kMIF64InvalidAttribute = 33,
};

// Scan-acquisition information.
enum tSAII32Attr : int32_t {
  kSAISampleCount = 1,
  kSAITriggerCount = 2,
  kSAIRecordCount = 3,
  kSAIFirstSampleSA = 4,
  kSAIScanning = 5,
  kSAII32InvalidAttr = 6,
};

enum tSAIF64Attr : int32_t {
  kSAIDelay = 6,
  kSAIFirstSampleDelay = 7,
  kSAIRate = 8,
  kSAIF64InvalidAttr = 9,
};

// Scan list.
enum tSLI32Attr : int32_t {
  kSLTriggerCount = 1,
  kSLSampleCount = 2,
  kSLRecordCount = 3,
  kSLFirstSampleSA = 4,
  kSLScanning = 5,
  kSLSourceChanSize = 6,
  kSLMaxValidCombinations = 7,
  kSLScanListEntrySize = 8,
  kSLNumPointsPerScan = 9,
  kSLRangeNoChangeEnum = 10,
  kSLVersion = 11,
  kSLNumScanListElements = 12,
  kSLI32InvalidAttribute = 13,
};

enum tSLF64Attr : int32_t {
  kSLRate = 13,
  kSLDelay = 14,
  kSLFirstSampleDelay = 15,
  kSLFirstMeasurementPeriod = 16,
  kSLNthMeasurementPeriod = 17,
  kSLMinSwitchingTime = 18,
  kSLMinSettlingTime = 19,
  kSLMinMeasurementTime = 20,
  kSLTimeDefault = 21,
  kSLF64InvalidAttribute = 22,
};

// Scan-list entries: Int32 ids 0 to 46, Float64 ids 47 to 71.
enum tSLEI32Attr : int32_t {
  kSLEEntryType = 0,
  kSLEMode = 1,
  kSLERange = 2,
  kSLEInputZ = 3,
  kSLEAutoZero = 4,
  kSLEOhmsOffset = 5,
  kSLEVMC = 6,
  kSLESA = 7,
  kSLESync = 8,
  kSLEADCCal = 9,
  kSLEReturnAZMeasurement = 10,
  kSLEDecimationType = 11,
  kSLEDecimationRate = 12,
  kSLEInterleaveCount = 13,
  kSLENumHostAverages = 14,
  kSLEWindowType = 15,
  kSLEDataTransferWidth = 16,
  kSLEPowerVoltageRange = 17,
  kSLECalcMode = 18,
  kSLEAZAddSub = 19,
  kSLESetGain = 20,
  kSLEGetGain = 21,
  kSLEQuit = 22,
  kSLESetOffset = 23,
  kSLEGetOffset = 24,
  kSLEAZAccum = 25,
  kSLEJump = 26,
  kSLEGhost = 27,
  kSLEOffset = 28,
  kSLEGain = 29,
  kSLERepeat = 30,
  kSLEJumpPtr = 31,
  kSLECoeffOffset = 32,
  kSLEHostMode = 33,
  kSLEADCCalOffset = 34,
  kSLESwitchTimeI32 = 35,
  kSLESettleTimeI32 = 36,
  kSLEMeasureTimeI32 = 37,
  kSLEADCSamples = 38,
  kSLEltcAD2440Ratio = 39,
  kSLEhwsleAbsStartAddress = 40,
  kSLEUpdateFrontEnd = 41,
  kSLEWaitForStart = 42,
  kSLEFrontEndReg = 43,
  kSLEModeGainReg = 44,
  kSLEMinorConfigReg = 45,
  kSLEI32InvalidAttribute = 46,
  kSLEI32LastAttribute = 47,
};

enum tSLEF64Attr : int32_t {
  kSLEResolution = 47,
  kSLESwitchTime = 48,
  kSLESwitchTimeFromSwitch = 49,
  kSLESettleTime = 50,
  kSLESettleTimeFromSwitch = 51,
  kSLEMeasureTime = 52,
  kSLEInterleaveTime = 53,
  kSLEACMinFreq = 54,
  kSLEACMaxFreq = 55,
  kSLEPowerlineFreq = 56,
  kSLECurrentDelay = 57,
  kSLEAutoSettleTime = 58,
  kSLEAutoMeasureTime = 59,
  kSLEMinSettleTime = 60,
  kSLEMinMeasureTime = 61,
  kSLENAvgSwitchTime = 62,
  kSLEAutoSettleTimeADCCal = 63,
  kSLEAutoSettleTimeADCCalWait = 64,
  kSLEAutoSettleTimeAZ = 65,
  kSLEAutoSettleTimeOCO = 66,
  kSLEAutoMeasureTimeADCCal = 67,
  kSLEAutoMeasureTimeADCCalWait = 68,
  kSLEAutoMeasureTimeAZ = 69,
  kSLEAutoMeasureTimeOCO = 70,
  kSLEF64InvalidAttribute = 71,
};

inline constexpr int32_t kSLEAttributeCount = 72;

// Values of kSLEEntryType.
enum tEntryType : int32_t {
  kEntryTypeMeasure = 0,
  kEntryTypeAZ = 1,
  kEntryTypeADCAZ = 2,
  kEntryTypeOffsetCompensatedOhms = 3,
  kEntryTypeADCMeasure = 4,
  kEntryTypeQuit = 5,
  kEntryTypeScanLoop = 6,
  kEntryTypeRecordLoop = 7,
  kEntryTypeClearAccumulator = 8,
  kEntryTypeAutoRange = 9,
  kEntryTypeWaitForTrigger = 10,
  kEntryTypeADCCalWait = 11,
  kEntryTypeWaitForStart = 12,
};

// Values of kMIAutoZero.
enum tAZOOType : int32_t {
  kAZOOTypeNone = 0,
  kAZOOTypeOncePerAcq = 1,
  kAZOOTypeOncePerScan = 2,
  kAZOOTypeOncePerMeasurement = 3,
  kAZOOTypeOhmsOffset = 4,
};

// Values of kSLEAutoZero: where the generator places an entry's auto-zero
// entry. An entry takes its code from its measurement's kMIAutoZero through the
// position of that value in the record's constantsG (0, 4, 1, 3, 2 on every
// model):
//   kAZOOTypeOncePerAcq (position 2)         -> kEntryAutoZeroOncePerAcq: one
//       entry per coefficient slot o, shared, in the once-per-acquisition list;
//   kAZOOTypeOncePerScan (position 4)        -> kEntryAutoZeroOncePerRecord: one
//       entry per slot o + measurement count, shared, in the once-per-record
//       list, which runs once per trigger (scan);
//   kAZOOTypeOncePerMeasurement (position 3) -> kEntryAutoZeroOncePerMeasurement:
//       an entry of its own before each measurement;
//   kAZOOTypeNone, kAZOOTypeOhmsOffset and values the record does not hold
//       -> kEntryAutoZeroNone (offset compensation has kSLEOhmsOffset).
enum tEntryAutoZero : int32_t {
  kEntryAutoZeroNone = 0,
  kEntryAutoZeroOncePerRecord = 1,
  kEntryAutoZeroOncePerAcq = 2,
  kEntryAutoZeroOncePerMeasurement = 3,
};

// Values of kMIDecimationType.
enum tDecimationType : int32_t {
  kDecimationNone = 0,
  kDecimationFull = 1,
  kDecimationCustom = 2,
};

// Values of kMIWindowType.
enum tWindowType : int32_t {
  kWindowTypeNone = 0,
  kWindowTypeLowOrder = 1,
  kWindowTypeHighOrder = 2,
  kWindowTypeUndefined = 3,
};

// Values of kMIDataTransferWidth.
enum tDataTransferType : int32_t {
  kDataTransferType16Bit = 0,
  kDataTransferType32Bit = 1,
  kDataTransferType64Bit = 2,
};

}  // namespace nQXSLGEN300
