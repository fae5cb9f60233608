#pragma once
// Positions of the named constants in the record's blocks. Code reads the
// value at a position instead of a model's literal; -1 there means that the
// model lacks the constant.

#include <cstdint>

namespace nQXDMMCAPS000 {

// modeConstants: mode values at 89 to 141; configuration ids elsewhere.
namespace modePosition {
enum : uint32_t {
  kMode2WireResistance = 89,
  kMode4WireResistance = 90,
  kModeACCurrent = 91,
  kModeACCurrentDCCoupleACRMS = 92,
  kModeACCurrentDCCoupleTotalRMS = 93,
  kModeACVoltageACCouple = 94,
  kModeACVoltageDCCoupleACRMS = 95,
  kModeACVoltageDCCoupleTotalRMS = 96,
  kModeCal0uA = 97,
  kModeCal100uA = 98,
  kModeCal10uA = 99,
  kModeCal1mA = 100,
  kModeCal1uA = 101,
  kModeCal1uA_AC = 102,
  kModeCal4WRBias = 103,
  kModeCal4WRLkg100k = 104,
  kModeCal4WRLkg10M = 105,
  kModeCal770mV = 106,
  kModeCal770mV_MID = 107,
  kModeCal7V = 108,
  kModeCal7VAZ = 109,
  kModeCal7V_MID = 110,
  kModeCalACSource_Digitizer = 111,
  kModeCalDCCurrent = 112,
  kModeCalFront = 113,
  kModeCalFront_VGND = 114,
  kModeWithoutRows = 115,  // 47 on V31C
  kModeCalLCCal = 116,
  kModeCalLCCalDigitizer = 117,
  kModeCalLkg100k = 118,
  kModeCalLkg10M = 119,
  kModeCalMid = 120,
  kModeCalm770mV = 121,
  kModeCalm7V = 122,
  kModeCalm7V_MID = 123,
  kModeCapacitance = 124,
  kModeCapacitanceDigitizer = 125,
  kModeCurrent_Digitizer = 126,
  kModeDCCurrent = 127,
  kModeDCVoltage = 128,
  kModeDiode = 129,
  kModeFrequency = 130,
  kModeInductance = 131,
  kModeInductanceDigitizer = 132,
  kModeInvalid = 133,  // the number of mode planes
  kModePeriod = 134,
  kModePowerSense_Digitizer = 135,
  kModePower_Digitizer = 136,
  kModeRatio = 137,
  kModeTempSensor = 138,
  kModeVACC_Digitizer = 139,
  kModeVDCC_Digitizer = 140,
  kModeVRef = 141,
  kConfigRef7V = 142,     // id of "Ref_7_V"
  kConfigRef7VMID = 143,  // id of "Ref_7_V_MID"
};
}  // namespace modePosition

// calConfigConstants: configuration indexes.
namespace calConfigPosition {
enum : uint32_t {
  kRef7V = 89,
  kRef7VMID = 90,
};
}  // namespace calConfigPosition

// rangeConstants: range indexes.
namespace rangePosition {
enum : uint32_t {
  kRange1 = 0,
  kRange10 = 1,
  kRange100 = 2,
  kRange100M = 3,
  kRange100k = 4,
  kRange100m = 5,
  kRange100n = 6,
  kRange100u = 7,
  kRange10M = 8,
  kRange10k = 9,
  kRange10m = 10,
  kRange10n = 11,
  kRange10u = 12,
  kRange1M = 13,
  kRange1k = 14,
  kRange1m = 15,
  kRange1n = 16,
  kRange1u = 17,
  kRange2 = 18,
  kRange20 = 19,
  kRange200m = 20,
  kRange20m = 21,
  kRange3 = 22,
  kRange300 = 23,
  kRange300p = 24,
  kRange5 = 25,
  kRange50 = 26,
  kRange500m = 27,
  kRange50m = 28,
  kRange5G = 29,
  kRangeAutoRange = 30,
  kRangeAutoRangeOnce = 31,
  kRangeCal_100u_1K = 59,
  kRangeCal_10u_1K = 60,
  kRangeCal_1m_10K = 61,
  kRangeCal_1m_1K = 62,
  kRangeCal_1m_91 = 63,
  kRangeCal_500n_10K = 64,
  kRangeCal_500n_1K = 65,
  kRangeCal_500n_91 = 66,
  kRangeCal_50u_1K = 67,
  kRangeInvalid = 70,  // range slots per mode plane
  kRangeNoChange = 71,
  kRangeNone = 72,
};
}  // namespace rangePosition

// impedanceConstants: third-coordinate values.
namespace impedancePosition {
enum : uint32_t {
  kBiasOff = 0,
  kBiasOn = 1,
  kCurrentSource100uA = 2,
  kCurrentSource10uA = 3,
  kCurrentSource1mA = 4,
  kCurrentSource1uA = 5,
  kImpedance10M = 6,
  kImpedance10MBuf = 7,
  kImpedance1G = 8,
  kImpedance1M = 9,
  kFurtherSetting = 10,    // 3 on every model
  kImpedanceInvalid = 11,  // thirds per mode plane
  kImpedanceNone = 12,
};
}  // namespace impedancePosition

// doubleConstants2: the timing constants, in seconds.
namespace timingPosition {
enum : uint32_t {
  kMinimumApertureTime = 3,  // 2e-5 on V31x: a shorter requested aperture is raised to it
  kFixedApertureTime = 12,   // private functions and the device temperature (V31x 0.0005)
  kFixedSettleTime = 14,     // private functions and the device temperature (V31x 0.01)
  kLongestAperture = 17,     // V22A: the longest aperture, 72.8 s
};
}  // namespace timingPosition

// tDMMCapsDeviceInfo::familyConstants: the V22A aperture constants (-1 on
// V31x records).
namespace apertureConstantPosition {
enum : uint32_t {
  kShortAperture = 0,     // t1, 1/3000 s
  kToleranceFactor = 1,   // k, 1.035: how far a requested aperture may exceed t1 or t2
  kLongApertureUnit = 2,  // u, 1/900 s: long apertures are whole multiples of it
  kMediumAperture = 3,    // t2, 1/1500 s
};
}  // namespace apertureConstantPosition

// constantsK: the time kinds of getApertureLimits.
namespace timeKindPosition {
enum : uint32_t {
  kMeasureTime = 0,  // the measurement phase's measure time
  kSettleTime = 5,   // the measurement phase's settle time
};
}  // namespace timeKindPosition

// constantsJ: data-processing types.
namespace dataTypePosition {
enum : uint32_t {
  kPackedWaveform = 0,
  kStandard = 1,
  kThreeWord = 2,
};
}  // namespace dataTypePosition

// eepromAddressTable: entries read by name.
namespace addressTablePosition {
enum : uint32_t {
  kStoredAreaBase = 12,     // V22A: the EEPROM address of the stored external-calibration area
  kGainTableOffset = 14,    // V22A: the per-mode gain table inside an area
  kAreaLength = 31,         // the bytes of one calibration area
  kOffsetTableOffset = 34,  // V22A: the per-mode offset table inside an area
  kOffsetRMSTableOffset = 35,  // V22A: the per-mode offsetRMS or reference-resistance table
  kActiveAreaBase = 45,     // V22A: the EEPROM address of the active area
};
}  // namespace addressTablePosition

// eepromLayout: ids of EEPROM sections and fields.
namespace layoutPosition {
enum : uint32_t {
  kBoardRevisionField = 1,
  kCalCountField = 2,
  kCalDateField = 3,
  kCalTemperatureField = 4,
  kWorkingArea = 5,  // factory section: magic number, user-defined information
  kCalModeWordField = 6,
  kCompensationDataField = 7,
  kCompensationDateField = 8,
  kExtCalArea = 10,
  kFilterField = 11,
  kSlopeField = 12,
  kMagicNumberField = 28,
  kOffsetField = 31,
  kV22AOffsetField = 32,
  kAZOffsetField = 33,
  kV22ALinearizationField = 37,
  kRRef100uAField = 39,
  kRRef10uAField = 40,
  kSelfCalArea = 42,
  kUserInfoField = 43,
  kVRefField = 46,
  kLayoutVersionField = 48,
};
}  // namespace layoutPosition

}  // namespace nQXDMMCAPS000
