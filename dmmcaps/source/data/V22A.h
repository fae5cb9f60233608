#pragma once
// V22A tables (PCI-V22A, PCIe-V22A, PXI-V22A; USB-V22A differs only where
// its own file says).

#include <array>
#include <cstdint>

#include "build/lineTypes.h"
#include "build/tableBuilders.h"
#include "qxdmmcaps/tDMMCaps.h"

namespace nQXDMMCAPS000::data::v22a {

using namespace build;

inline constexpr size_t kRowCount = 37;
inline constexpr size_t kPlanes = 8;
inline constexpr size_t kRanges = 16;  // R
inline constexpr size_t kThirds = 5;   // Z
inline constexpr size_t kConfigCount = 1;
// Row count, last entry of getFrontEndWords, two further counts, configuration count.
inline constexpr int32_t kDimensions[5] = {37, 0, 0, 0, 1};
static_assert(kDimensions[0] == static_cast<int32_t>(kRowCount) &&
              kDimensions[4] == static_cast<int32_t>(kConfigCount));

// clang-format off
inline constexpr tIndexName kModeNames[] = {
    {0, "kModeDCVoltage"}, {1, "kModeACVoltageACCouple"}, {2, "kMode2WireResistance"}, {3, "kMode4WireResistance"},
    {4, "kModeDCCurrent"}, {5, "kModeACCurrent"}, {6, "kModeDiode"}, {7, "kModeTempSensor"},
};

// Range names by mode.
inline constexpr tNameLine kRangeNames[] = {
    {{0},                   {{1, "kRange100m"}, {2, "kRange1"}, {3, "kRange10"}, {4, "kRange100"}, {5, "kRange300"}}},
    {{1},                   {{1, "kRange200m"}, {2, "kRange2"}, {3, "kRange20"}, {5, "kRange300"}}},
    {{2},                   {{4, "kRange100"}, {6, "kRange1k"}, {7, "kRange10k"}, {8, "kRange100k"}, {9, "kRange1M"}, {10, "kRange10M"}, {11, "kRange100M"}}},
    {{3},                   {{4, "kRange100"}, {6, "kRange1k"}, {7, "kRange10k"}, {8, "kRange100k"}, {9, "kRange1M"}}},
    {{4},                   {{0, "kRange10m"}, {1, "kRange100m"}, {2, "kRange1"}, {3, "kRange3"}}},
    {{5},                   {{0, "kRange10m"}, {1, "kRange100m"}, {2, "kRange500m"}, {3, "kRange3"}}},
    {{6},                   {{2, "kRange1"}, {3, "kRange10"}}},
    {{7},                   {{12, "kRangeNone"}}},
};

// Third-coordinate names by mode.
inline constexpr tNameLine kThirdNames[] = {
    {{kAnyOtherMode},       {{1, "kImpedanceNone"}, {2, "kImpedance1G"}, {3, "kImpedance10M"}}},
    {{6},                   {{3, "kCurrentSource100uA"}, {4, "kCurrentSource1mA"}}},
};

// Rows: {first, last, mode, third, first word, {range index, second word} per row}.
inline constexpr tRowRun kRowLines[] = {
    {0, 1, 0, 3, 12, {{5, 2}, {4, 2}}},
    {2, 4, 0, 2, 12, {{3, 1}, {2, 1}, {1, 1}}},
    {5, 8, 1, 3, 12, {{5, 2}, {3, 2}, {2, 2}, {1, 2}}},
    {9, 15, 2, 1, 12, {{11, 11}, {10, 9}, {9, 9}, {8, 9}, {7, 9}, {6, 9}, {4, 9}}},
    {16, 20, 3, 1, 12, {{9, 8}, {8, 8}, {7, 8}, {6, 8}, {4, 8}}},
    {21, 24, 4, 1, 3, {{3, 0}, {2, 0}, {1, 0}, {0, 0}}},
    {25, 28, 5, 1, 3, {{3, 0}, {2, 0}, {1, 0}, {0, 0}}},
    {29, 29, 7, 1, 12, {{12, 0}}},
    {30, 32, 0, 3, 12, {{3, 3}, {2, 3}, {1, 3}}},
    {33, 33, 6, 3, 12, {{2, 9}}},
    {34, 34, 6, 4, 12, {{2, 9}}},
    {35, 35, 6, 3, 12, {{3, 9}}},
    {36, 36, 6, 4, 12, {{3, 9}}},
};

// Front-end bytes: {first row, last row, {byte 1, byte 2, byte 3} per row}.
inline constexpr tBytesLine kFrontEndBytesLines[] = {
    {0, 9, {{44, 52, 21}, {44, 84, 21}, {28, 56, 21}, {28, 88, 21}, {28, 152, 21}, {44, 92, 21}, {44, 92, 17}, {44, 92, 22}, {44, 92, 18}, {188, 56, 21}}},
    {10, 19, {{156, 56, 21}, {156, 56, 29}, {156, 88, 61}, {156, 88, 37}, {156, 88, 45}, {156, 152, 45}, {140, 48, 157}, {140, 80, 189}, {140, 80, 165}, {140, 80, 173}}},
    {20, 29, {{140, 144, 173}, {3, 65, 23}, {3, 129, 23}, {3, 66, 23}, {3, 130, 23}, {3, 93, 23}, {3, 93, 19}, {3, 94, 23}, {3, 94, 19}, {12, 68, 21}}},
    {30, 36, {{60, 56, 21}, {60, 88, 21}, {60, 152, 21}, {156, 88, 37}, {156, 88, 45}, {156, 56, 37}, {156, 56, 45}}},
};

// Shared-constant pairs grouped by base row.
inline constexpr tSharedLine kSharedLines[] = {
    {2, {30, {35, 36}}},
    {3, {31, {33, 34}}},
    {4, {32}},
};

// Calibration configurations: {index, name, mode, range, third}.
inline constexpr tConfigLine kConfigLines[] = {
    {0, "Dummy Line", 0, 8, 12},
};

// Self-calibration plan; the DC-coupled AC voltage list is a zero-filled area.
inline constexpr tDMMCapsTriple kPlanDCVoltage[] = {{0, 1, 3}, {0, 2, 3}, {0, 3, 3}, {0, 1, 2}, {0, 2, 2}, {0, 3, 2}, {0, 4, 3}, {0, 5, 3}};
inline constexpr tDMMCapsTriple kPlanDCCurrent[] = {{4, 3, 1}, {4, 2, 1}, {4, 1, 1}, {4, 0, 1}};
inline constexpr tDMMCapsTriple kPlanDiode[] = {{6, 2, 3}, {6, 2, 4}, {6, 3, 3}, {6, 3, 4}};
inline constexpr tDMMCapsTriple kPlanACVoltage[] = {{1, 1, 3}, {1, 2, 3}, {1, 3, 3}, {1, 5, 3}};
inline constexpr tDMMCapsTriple kPlanACVoltageDCCoupled[std::size(kPlanACVoltage)] = {};
inline constexpr tDMMCapsTriple kPlanACCurrent[] = {{5, 3, 1}, {5, 2, 1}, {5, 1, 1}, {5, 0, 1}};
inline constexpr tDMMCapsTriple kPlanResistance2Wire[] = {{2, 4, 1}, {2, 6, 1}, {2, 7, 1}, {2, 8, 1}, {2, 9, 1}, {2, 10, 1}, {2, 11, 1}};
inline constexpr tDMMCapsTriple kPlanResistance4Wire[] = {{3, 4, 1}, {3, 6, 1}, {3, 7, 1}, {3, 8, 1}, {3, 9, 1}};
static_assert(std::size(kPlanDCVoltage) == 8 && std::size(kPlanDCCurrent) == 4 && std::size(kPlanDiode) == 4 && std::size(kPlanACVoltage) == 4 && std::size(kPlanACCurrent) == 4 && std::size(kPlanResistance2Wire) == 7 && std::size(kPlanResistance4Wire) == 5);

// Named blocks. modeConstants: configuration indexes at positions 0 to 88, then at 142 and 143.
inline constexpr auto kModeConfigIndexes = expandRuns<int32_t, 89>({rep(-1, 24), 0, rep(-1, 64)});
inline constexpr auto kModeConfigIndexes142 = exactly<int32_t, 2>({-1, -1});
inline constexpr auto kCalConfigConstants = expandRuns<int32_t, 91>({rep(-1, 24), 0, rep(-1, 66)});
inline constexpr auto kRangeConstants = expandRuns<int32_t, 73>({2, 3, 4, 11, 8, 1, -1, -1, 10, 7, 0, -1, -1, 9, 6, rep(-1, 3), 2, 3, 1, -1, 3, 5, rep(-1, 3), 2, -1, -1, 13, 14, rep(-1, 38), 16, 15, 12});
inline constexpr auto kImpedanceConstants = exactly<int32_t, 13>({-1, -1, 3, -1, 4, -1, 3, -1, 2, -1, 3, 5, 1});

// EEPROM address table, entries 0 to 51 and four zeros.
inline constexpr auto kEepromAddressTable = expandRuns<uint32_t, 56>({-1, 0x708, 0x70C, 0x724, 0x718, 0x720, rep(-1, 5), 0x748, 0, -1, 0x500, rep(-1, 13), 0x710, 0x714, -1, 0x7B0, 0x700, -1, 0x100, 0x300, rep(-1, 2), 0x10, rep(-1, 3), 0x4, 0x1000, 0x704, 0x800, 0x730, 0x728, 0x700, rep(-1, 2), 0, rep(0, 4)});

// doubleConstants entries 1 to 27 (entry 0 is -1; entry 14 becomes 0.04 at load time); doubleConstants2.
inline constexpr auto kDoubleConstants = exactly<double, 27>({1, 1.5, -1, 1.5, -1, -1, -1, -1, 0.01, -1, -1, 0.01, 0.003, 0, -1, -1, -1, 0.01, 0.2, 0.75, 0.04, 0.2, 0.011, -1, -1, 0, 0});
inline constexpr double kDoubleConstant14AtLoad = 0.04;
inline constexpr auto kDoubleConstants2 = exactly<double, 18>({0, -1, -1, -1, 1.0 / 300, 0.2, -1, -1, 0.1, 1, 0.01, 0.01, 0.000333, -1, 0.000333, -1, 0.000333, 72.8});

// Reference decades of the resolution conversions: {modes, first index, values}.
inline constexpr tRangeValueLine kRangeValues[] = {
    {{0, 2, 3, 4, 6}, 0, {0.01, 0.1, 1, 10, 100, 1000, 1000, 1e4, 1e5, 1e6, 1e7, 1e8}},
    {{5},             0, {0.01, 0.1, 1, 10}},
    {{1},             1, {0.1, 1, 10, -1, 100}},
};

// Range that an auto-range code stands for in name lookups (modes below 7).
inline constexpr uint32_t kDefaultRangeModeLimit = 7;
inline constexpr tDefaultRangeLine kDefaultRanges[] = {
    {{0, 1, 6}, 3},
    {{4, 5},    1},
    {{2, 3},    6},
};
// clang-format on

inline constexpr tDMMCapsPrimitiveClassNames kPrimitiveClassNames = {
    "nQXSLD110::tV22AFIFOPrimitive",        "nQXSLD110::tV22AIRQResolverPrimitive",
    "nQXSLD110::tV22AFPGAProgramPrimitive", "nQXSLD110::tV22AEEPROMPrimitive",
    "nQXSLD110::tV22AEEPROMController",     "nQXSLD110::tV22AScanListControllerPrimitive",
    "nQXSLD110::tV22ATriggerPrimitive",     nullptr};

}  // namespace nQXDMMCAPS000::data::v22a
