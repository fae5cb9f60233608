#pragma once
// Blocks that every model holds alike, blocks split only into V31x and V22A,
// the name order of modeConstants positions 89 to 141 and the auto-range codes.

#include <array>
#include <cstdint>

#include "build/tableBuilders.h"
#include "data/family.h"
#include "qxdmmcaps/tDMMCaps.h"

namespace nQXDMMCAPS000::data {

using build::exactly;
using build::expandRuns;
using build::rep;

// On every model.
inline constexpr auto kConstantsC = exactly<int32_t, 4>({2, 1, 0, 3});
inline constexpr auto kConstantsG = exactly<int32_t, 5>({0, 4, 1, 3, 2});
inline constexpr auto kConstantsH = exactly<int32_t, 4>({0, 1, 2, 3});
inline constexpr auto kConstantsI = exactly<int32_t, 3>({2, 1, 0});
inline constexpr auto kConstantsJ = exactly<int32_t, 3>({0, 1, 2});
inline constexpr auto kConstantsK = exactly<int32_t, 10>({5, 6, 7, 8, 9, 0, 1, 2, 3, 4});
inline constexpr uint32_t kReservedWord = 340836352;

// V31x and V22A.
inline constexpr tDMMCapsConstantsA kConstantsAV31x = {{0.002, 5e-6}, {1, 1, 2, 2, 1}};
inline constexpr tDMMCapsConstantsA kConstantsAV22A = {{-1, -1}, {0, 0, 1, 1, 0}};
inline constexpr auto kConstantsBV31x = expandRuns<int32_t, 5>({rep(-1, 5)});
inline constexpr auto kConstantsBV22A = expandRuns<int32_t, 5>({rep(1, 5)});
inline constexpr auto kConstantsDV31C = exactly<int32_t, 3>({0, 1, 0});
inline constexpr auto kConstantsDOthers = exactly<int32_t, 3>({-1, -1, -1});
inline constexpr auto kConstantsLV31x = exactly<int32_t, 9>({201, 208, 203, 207, 202, 204, 206, 205, 209});
inline constexpr auto kConstantsLV22A = expandRuns<int32_t, 9>({rep(-1, 9)});
inline constexpr auto kConstantsMV31x = exactly<int32_t, 2>({1, 4});
inline constexpr auto kConstantsMV22A = exactly<int32_t, 2>({-1, -1});

// Cable-compensation configuration ids (open, short); -1 x 3 on other models.
inline constexpr int32_t kCableCompOpenV31C[3] = {100059, 100060, 100061};
inline constexpr int32_t kCableCompShortV31C[3] = {100062, 100063, 100064};

// modeConstants position 89 + k holds the model's value of the k-th name.
// Position 115 has no name; kModeInvalid holds the number of mode planes.
inline constexpr int32_t kModeNamesFirstPosition = 89;
inline constexpr const char* kModeConstantNames[] = {
    "kMode2WireResistance",
    "kMode4WireResistance",
    "kModeACCurrent",
    "kModeACCurrentDCCoupleACRMS",
    "kModeACCurrentDCCoupleTotalRMS",
    "kModeACVoltageACCouple",
    "kModeACVoltageDCCoupleACRMS",
    "kModeACVoltageDCCoupleTotalRMS",
    "kModeCal0uA",
    "kModeCal100uA",
    "kModeCal10uA",
    "kModeCal1mA",
    "kModeCal1uA",
    "kModeCal1uA_AC",
    "kModeCal4WRBias",
    "kModeCal4WRLkg100k",
    "kModeCal4WRLkg10M",
    "kModeCal770mV",
    "kModeCal770mV_MID",
    "kModeCal7V",
    "kModeCal7VAZ",
    "kModeCal7V_MID",
    "kModeCalACSource_Digitizer",
    "kModeCalDCCurrent",
    "kModeCalFront",
    "kModeCalFront_VGND",
    nullptr,  // position 115
    "kModeCalLCCal",
    "kModeCalLCCalDigitizer",
    "kModeCalLkg100k",
    "kModeCalLkg10M",
    "kModeCalMid",
    "kModeCalm770mV",
    "kModeCalm7V",
    "kModeCalm7V_MID",
    "kModeCapacitance",
    "kModeCapacitanceDigitizer",
    "kModeCurrent_Digitizer",
    "kModeDCCurrent",
    "kModeDCVoltage",
    "kModeDiode",
    "kModeFrequency",
    "kModeInductance",
    "kModeInductanceDigitizer",
    "kModeInvalid",
    "kModePeriod",
    "kModePowerSense_Digitizer",
    "kModePower_Digitizer",
    "kModeRatio",
    "kModeTempSensor",
    "kModeVACC_Digitizer",
    "kModeVDCC_Digitizer",
    "kModeVRef",
};
static_assert(kModeNamesFirstPosition + std::size(kModeConstantNames) == 142);
static_assert(kModeConstantNames[115 - kModeNamesFirstPosition] == nullptr);

// Range codes beyond the real range indexes, used in scan-list entries.
struct tAutoRangeCodes {
  uint32_t autoRange;
  uint32_t noChange;
  uint32_t autoRangeOnce;
};
// clang-format off
inline constexpr tAutoRangeCodes kAutoRangeCodes[kFamilyCount] = {
//  kRangeAutoRange  kRangeNoChange  kRangeAutoRangeOnce
  {13,               15,             14},  // V22A
  {12,               13,             14},  // V31A
  {17,               18,             19},  // V31B
  {16,               17,             18},  // V31C
};
// clang-format on

inline constexpr const char kRangeAutoRangeName[] = "kRangeAutoRange";
inline constexpr const char kRangeNoChangeName[] = "kRangeNoChange";
inline constexpr const char kRangeAutoRangeOnceName[] = "kRangeAutoRangeOnce";

}  // namespace nQXDMMCAPS000::data
