#pragma once
// The capability record of one multimeter model: identity, timing, scan-list
// sizes, EEPROM map, measurement vocabulary and 39 per-model functions. Code
// asks the record instead of testing the model. The records are read-only
// after the load-time initializer; every function is pure and reentrant.
//
// A measurement set-up is an MRZ triple (mode, range index, third coordinate);
// a model's valid triples are its rows.

#include <cstddef>
#include <cstdint>

#include "qxstd/String.h"

namespace nQXDMMCAPS000 {

// The values of tDMMCapsDeviceInfo::familyCode and ::busKind.
enum tFamilyCode : uint32_t { kFamilyV22A = 4, kFamilyV31A = 5, kFamilyV31B = 6, kFamilyV31C = 7 };
enum tBusKind : uint32_t { kBusPCI = 1, kBusPCIe = 2, kBusPXI = 3, kBusPXIExpress = 4, kBusUSB = 6 };

// Seconds and ticks of the 28.8 MHz device clock; -1 (all bits) marks absent.
struct tDMMCapsTimePair {
  double seconds;
  uint32_t ticks;
};

struct tDMMCapsInfoWordsC {
  int32_t first;
  uint32_t second;
};

struct tDMMCapsDeviceInfo {
  double familyConstants[4];
  uint32_t familyCode;  // tFamilyCode
  const char* busName;
  uint32_t firstCalConfigId;  // mode values from here on are calibration-configuration ids
  double clockHz;
  uint32_t infoWordsA[2];
  uint32_t infoWordsB[2];
  double infoValueA;
  uint32_t busKind;  // tBusKind
  const char* productName;
  uint32_t deviceId;
  uint32_t deviceIdExtra;
  uint32_t deviceByteOrder;  // 1: device words are big-endian
  double defaultEepromMajorVersion;
  tDMMCapsInfoWordsC infoWordsC;
  uint32_t infoWordD;
  uint32_t infoWordE;
  const char* shortName;
  double infoValueB;
  uint32_t infoWordF;
  uint32_t calConfigCount;
  double adcRateHz;
  double infoValueC;
  int32_t infoWordsG[2];
  uint32_t maxScanListWords;
  tDMMCapsTimePair shortestStep;
  uint32_t rowCount;
  uint32_t dimensionCopies[3];
  const char* familyName;
  int32_t infoWordsH[2];
  uint32_t scanMemoryOffsets[4];
  uint32_t extCalIntervalMonths;
  uint32_t infoWordI;
  uint32_t wordsPerHardwareEntry;  // 16-bit words per hardware scan-list entry
  double entryOverheadSeconds;
  int32_t infoWordJ;
  const char* driverLibrary;
  int32_t autoValue;                 // marks an automatic time setting
  tDMMCapsTimePair timingConstant1;  // averaging switch time
  tDMMCapsTimePair timingConstant2;
  double timingConstant3;  // minimum measurement time
  double timingConstant4;  // minimum settling time
  double timingConstant5;
  tDMMCapsTimePair timingConstant6;
  tDMMCapsTimePair timingConstant7;  // minimum switching time
  int32_t timingWordAfter7;
  tDMMCapsTimePair timingConstant8;
  tDMMCapsTimePair timingConstant9;
  tDMMCapsTimePair timingConstant10;
  tDMMCapsTimePair timingConstant11;
  tDMMCapsTimePair timingConstant12;
  double timingConstant13;
  tDMMCapsTimePair timingConstant14;
  tDMMCapsTimePair timingConstant15;
  tDMMCapsTimePair timingConstant16;
  tDMMCapsTimePair timingConstant17;
  tDMMCapsTimePair timingConstant18;
  tDMMCapsTimePair timingConstant19;
  uint32_t calUserDefinedInfoMaxSize;
  uint32_t infoWordK;
};

// Class-registry names of the device primitives; the eighth entry is null.
struct tDMMCapsPrimitiveClassNames {
  const char* fifo;
  const char* irqResolver;
  const char* program;
  const char* eepromPrimitive;
  const char* eepromController;
  const char* scanListController;
  const char* trigger;
  const char* end;
};

struct tDMMCapsTriple {
  int32_t mode;
  int32_t range;
  int32_t third;
};

// Triples that self-calibration measures, by measurement function. Both AC
// voltage lists have acVoltageCount entries.
struct tDMMCapsSelfCalPlan {
  uint32_t dcVoltageCount;
  const tDMMCapsTriple* dcVoltage;
  uint32_t dcCurrentCount;
  const tDMMCapsTriple* dcCurrent;
  uint32_t mirrorCount;
  const tDMMCapsTriple* mirror;
  uint32_t acVoltageCount;
  const tDMMCapsTriple* acVoltage;
  const tDMMCapsTriple* acVoltageDcCoupled;
  uint32_t acCurrentCount;
  const tDMMCapsTriple* acCurrent;
  uint32_t resistance2WireCount;
  const tDMMCapsTriple* resistance2Wire;
  uint32_t resistance4WireCount;
  const tDMMCapsTriple* resistance4Wire;
};

struct tDMMCapsConstantsA {
  double values[2];
  int32_t words[5];
};

// Entry 0 is an int32, entries 1 to 27 are float64.
struct tDMMCapsDoubleConstants {
  int32_t entry0;
  double entries[27];

  constexpr double entry(uint32_t n) const { return entries[n - 1]; }
};

struct tDMMCapsSelfCalTiming {
  int64_t id;        // calibration-configuration id
  double firstTime;  // settling time
  double secondTime;
  int32_t flag;
};

struct tDMMCapsExtraEntry {
  int32_t id;  // calibration-configuration id
  int32_t a;
  double b;
  double c;
  int32_t d;
  int32_t e;
};

// The V22A front-end transition record. Its users address it by int32
// position (force 6, front-end bytes 15 to 17), so the layout is fixed.
struct tDMMCapsTransition {
  int32_t newMode;
  int32_t newRange;
  int32_t newThird;
  int32_t previousMode;
  int32_t previousRange;
  int32_t previousThird;
  int32_t force;
  int32_t newRow;
  int32_t previousRow;
  double settleSeconds;
  int32_t frontEndChanged;
  int32_t relayChanged;
  int32_t wordChanged;
  uint32_t frontEndBytes[3];
  int32_t untouched[5];
  int32_t constant;  // always 3
};
static_assert(offsetof(tDMMCapsTransition, force) == 6 * 4);
static_assert(offsetof(tDMMCapsTransition, previousRow) == 8 * 4);
static_assert(offsetof(tDMMCapsTransition, settleSeconds) == 40);
static_assert(offsetof(tDMMCapsTransition, frontEndChanged) == 12 * 4);
static_assert(offsetof(tDMMCapsTransition, frontEndBytes) == 15 * 4);
static_assert(offsetof(tDMMCapsTransition, constant) == 23 * 4);
static_assert(sizeof(tDMMCapsTransition) == 96);

// Function slots, one C++ type per slot on every model. Arguments that a
// family does not read are still passed.
using tGetRowIndex = int32_t (*)(uint32_t mode, uint32_t range, uint32_t third) noexcept;
// Every output may be null; the fourth is the bit pattern of the float32 range value.
using tGetRowSettings = void (*)(uint32_t row, int32_t* mode, int32_t* range, int32_t* third,
                                 int32_t* rangeValueBits) noexcept;
using tGetSharedConstantPosition = uint32_t (*)(uint32_t position) noexcept;
using tGetRowACIndex = void (*)(uint32_t row, int32_t* acIndex, int32_t* count) noexcept;
using tGetFrontEndWords = void (*)(uint32_t entry, int32_t* word1, int32_t* word2) noexcept;
using tInverseLookup = int32_t (*)(uint32_t value) noexcept;
using tGetApertureLimits = double (*)(uint32_t mode, uint32_t range, uint32_t third, int32_t windowType, uint32_t kind,
                                      double digits, double acMinFrequency, double powerLineFrequency,
                                      double requested) noexcept;
using tGetResolutionCode = int32_t (*)(uint32_t mode, uint32_t range, uint32_t third, uint32_t kind, double digits,
                                       double acMinFrequency, double aperture) noexcept;
using tGetSettleTime = double (*)(uint32_t newMode, uint32_t newRange, uint32_t newThird, uint32_t previousMode,
                                  uint32_t previousRange, uint32_t previousThird, double measureTime, double resolution,
                                  int32_t windowType, int32_t interleaveCount, int32_t ohmsOffset) noexcept;
using tPrepareMeasurement = void (*)(tDMMCapsTransition* transition) noexcept;
using tGetCalConfigSettings = int32_t (*)(uint32_t id, int32_t* mode, int32_t* range, int32_t* third) noexcept;
using tFindCalConfigByName = int32_t (*)(const char* name, int32_t* mode, int32_t* range, int32_t* third) noexcept;
using tGetCalConfigName = int32_t (*)(uint32_t id, const char** name) noexcept;
using tGetRowNames = int32_t (*)(uint32_t row, qxstd::string& mode, qxstd::string& range,
                                 qxstd::string& third) noexcept;
using tGetMRZNames = int32_t (*)(uint32_t mode, uint32_t range, uint32_t third, qxstd::string& modeName,
                                 qxstd::string& rangeName, qxstd::string& thirdName) noexcept;
using tGetSelfCalTiming = int32_t (*)(uint32_t entry, tDMMCapsSelfCalTiming* timing) noexcept;
using tConvertResolution = double (*)(uint32_t functionOrMode, double range, double value) noexcept;
using tGetRangeValue = double (*)(uint32_t mode, uint32_t range) noexcept;
using tGetAutoRangeValue = double (*)(int32_t iviFunction, double value) noexcept;
// `time` is read and written (may be null).
using tGetNumberOfAverages = int32_t (*)(uint32_t mode, uint32_t range, uint32_t third, int32_t kind, int32_t requested,
                                         double* time, double digits, double powerLineFrequency,
                                         double aperture) noexcept;
using tGetADCCalibration = int32_t (*)(uint32_t mode, int32_t requested, double digits, double aperture) noexcept;
using tGetAutoZero = int32_t (*)(uint32_t mode, uint32_t range, int32_t requested, int32_t offsetCompensation,
                                 int32_t offsetCompensationRequest, double digits, double aperture) noexcept;
using tGetDigitsCode = int32_t (*)(uint32_t mode, double requested, double digits) noexcept;
using tRowLCWord = int32_t (*)(uint32_t modeOrId, uint32_t range, uint32_t third) noexcept;
using tRowLCValue = float (*)(uint32_t modeOrId, uint32_t range, uint32_t third) noexcept;
using tGetExtraTable = void (*)(int32_t* count, const tDMMCapsExtraEntry** table) noexcept;
// The interleave count comes last: only the V31B decisions read it.
using tGetTimingInfo = uint32_t (*)(uint32_t newMode, uint32_t newRange, uint32_t newThird, uint32_t previousMode,
                                    uint32_t previousRange, uint32_t previousThird, int32_t windowType, int32_t ticks,
                                    int32_t ohmsOffset, int32_t interleaveCount) noexcept;

struct tDMMCaps {
  const tDMMCapsConstantsA* constantsA;
  const int32_t* constantsB;          // 5
  const int32_t* calConfigConstants;  // 91 calibration-configuration indexes
  const int32_t* constantsC;          // 4 window types
  const int32_t* rangeConstants;      // 73
  tDMMCapsDeviceInfo* deviceInfo;
  tDMMCapsDoubleConstants* doubleConstants;
  const int32_t* constantsD;           // 3 L/C calculation models
  const uint32_t* eepromAddressTable;  // 56
  const double* doubleConstants2;      // 18
  const uint32_t* eepromLayout;        // 56
  const int32_t* impedanceConstants;   // 13
  const int32_t* constantsL;           // 9
  const tDMMCapsPrimitiveClassNames* primitiveClassNames;
  const int32_t* constantsM;     // 2
  const int32_t* constantsG;     // 5 auto-zero values
  const int32_t* constantsH;     // 4
  const int32_t* constantsI;     // 3 decimation types
  const int32_t* constantsJ;     // 3 data-processing types
  const int32_t* constantsK;     // 10 time kinds
  const int32_t* modeConstants;  // 144
  const int32_t* dimensions;     // 5
  const tDMMCapsSelfCalPlan* selfCalPlan;
  uint32_t reservedWords[2];
  uint32_t selfCalConfigCount;

  tGetRowIndex getRowIndex;
  tGetRowSettings getRowSettings;
  tGetSharedConstantPosition getSharedConstantPosition;
  tGetRowACIndex getRowACIndex;
  tGetFrontEndWords getFrontEndWords;
  tInverseLookup getModeConstantPosition;
  tInverseLookup getConstantE;
  tInverseLookup getConstantF;
  tInverseLookup getLayoutPosition;
  tGetApertureLimits getApertureLimits;
  tGetResolutionCode getResolutionCode;
  tGetSettleTime getSettleTime;
  tPrepareMeasurement prepareMeasurement;
  tGetCalConfigSettings getCalConfigSettings;
  tFindCalConfigByName findCalConfigByName;
  tGetCalConfigName getCalConfigName;
  tGetRowNames getRowNames;
  tGetMRZNames getMRZNames;
  tGetSelfCalTiming getSelfCalTiming;
  tConvertResolution absoluteToDigits;  // IVI function first
  tConvertResolution absoluteToDigitsForMode;
  tConvertResolution digitsToAbsolute;  // IVI function first
  tConvertResolution digitsToAbsoluteForMode;
  tGetRangeValue getRangeValue;
  tGetAutoRangeValue getAutoRangeValue;
  tGetNumberOfAverages getNumberOfAverages;
  tGetADCCalibration getADCCalibration;
  tGetAutoZero getAutoZero;
  tGetDigitsCode getDigitsCode;
  tRowLCWord getRowFlagA;
  tRowLCWord getDefaultLCModel;
  tRowLCValue getRowValueC;
  tRowLCWord getRowWordD;
  tRowLCWord getRowWordE;
  tRowLCWord usesCableCompensation;
  tRowLCWord getRowWordF;
  tGetExtraTable getExtraTableA;
  tGetExtraTable getExtraTableB;
  tGetTimingInfo getTimingInfo;

  // Measurement-configuration ids of open and short cable compensation.
  int32_t cableCompOpenCodes[3];
  int32_t cableCompShortCodes[3];
};

}  // namespace nQXDMMCAPS000
