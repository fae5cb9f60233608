#pragma once
// V31C tables (PXI-V31C). Most rows, configurations and the self-calibration
// data are the V31A's; the V31C adds inductance and capacitance with their
// per-row L/C entries.

#include <array>
#include <cstdint>

#include "build/lineTypes.h"
#include "build/tableBuilders.h"
#include "data/V31A.h"
#include "qxdmmcaps/tDMMCaps.h"

namespace nQXDMMCAPS000::data::v31c {

using namespace build;

inline constexpr size_t kRowCount = 252;
inline constexpr size_t kPlanes = 51;
inline constexpr size_t kRanges = 19;  // R
inline constexpr size_t kThirds = 4;   // Z
inline constexpr size_t kConfigCount = 80;
// Row count, last entry of getFrontEndWords, two further counts, configuration count.
inline constexpr int32_t kDimensions[5] = {252, 36, 14, 79, 80};
static_assert(kDimensions[0] == static_cast<int32_t>(kRowCount) &&
              kDimensions[4] == static_cast<int32_t>(kConfigCount));

// clang-format off
// Mode values beyond the V31x modes; 47 has no name and no rows.
inline constexpr tIndexName kModeNames[] = {
    {43, "kModeInductance"}, {44, "kModeCapacitance"}, {45, "kModeInductanceDigitizer"},
    {46, "kModeCapacitanceDigitizer"}, {48, "kModeCalLCCal"}, {49, "kModeCalLCCalDigitizer"},
    {50, "kModeCalACSource_Digitizer"},
};
// modeConstants position 115 holds this mode.
inline constexpr int32_t kModeWithoutRows = 47;

// Range names of the V31C modes; every other mode as V31A.
inline constexpr tNameLine kRangeNames[] = {
    {{43, 45},              {{1, "kRange10m"}, {2, "kRange100m"}, {3, "kRange1"}, {4, "kRange3"}, {7, "kRange10u"}, {8, "kRange100u"}, {9, "kRange1m"}}},
    {{44, 46},              {{1, "kRange10m"}, {2, "kRange300p"}, {3, "kRange1n"}, {4, "kRange10n"}, {5, "kRange100n"}, {6, "kRange1u"}, {7, "kRange10u"}, {8, "kRange100u"}, {9, "kRange1m"}}},
    // L/C calibration: the ranges that its configurations name.
    {{48},                  {{10, "kRangeCal_500n_10K"}, {11, "kRangeCal_500n_91"}, {12, "kRangeCal_500n_1K"}, {13, "kRangeCal_1m_10K"}, {14, "kRangeCal_1m_91"}, {15, "kRangeCal_1m_1K"}, {5, "kRange100n"}, {7, "kRange10u"}, {8, "kRange100u"}}},
    {{49},                  {{10, "kRangeCal_500n_10K"}, {11, "kRangeCal_500n_91"}, {12, "kRangeCal_500n_1K"}, {13, "kRangeCal_1m_10K"}, {14, "kRangeCal_1m_91"}, {15, "kRangeCal_1m_1K"}}},
    {{50},                  {{6, "kRangeCal_100u_1K"}, {7, "kRangeCal_50u_1K"}, {8, "kRangeCal_10u_1K"}, {15, "kRangeCal_1m_1K"}}},
};

// Third-coordinate names of the L/C modes; every other mode as V31A.
inline constexpr tNameLine kThirdNames[] = {
    {{43, 44, 45, 46, 48, 49, 50}, {{0, "kBiasOff"}, {1, "kBiasOn"}}},
};

// Rows: V31A rows copied as {first, last, first V31A row}, and lines
// {first, last, mode, third, first word, {range index, second word} per row}.
inline constexpr tRowRun kRowLines[] = {
    copyRows(0, 104, 0),
    {105, 111, 43, 0, 6, {{4, 146}, {3, 146}, {2, 146}, {1, 146}, {9, 146}, {8, 146}, {7, 146}}},
    {112, 120, 44, 0, 6, {{2, 146}, {3, 146}, {4, 146}, {5, 146}, {6, 146}, {7, 146}, {8, 146}, {9, 146}, {1, 146}}},
    {121, 127, 43, 1, 6, {{4, 146}, {3, 146}, {2, 146}, {1, 146}, {9, 146}, {8, 146}, {7, 146}}},
    {128, 136, 44, 1, 6, {{2, 146}, {3, 146}, {4, 146}, {5, 146}, {6, 146}, {7, 146}, {8, 146}, {9, 146}, {1, 146}}},
    {137, 143, 45, 0, 6, {{4, 146}, {3, 146}, {2, 146}, {1, 146}, {9, 146}, {8, 146}, {7, 146}}},
    {144, 152, 46, 0, 6, {{2, 146}, {3, 146}, {4, 146}, {5, 146}, {6, 146}, {7, 146}, {8, 146}, {9, 146}, {1, 146}}},
    {153, 159, 45, 1, 6, {{4, 146}, {3, 146}, {2, 146}, {1, 146}, {9, 146}, {8, 146}, {7, 146}}},
    {160, 168, 46, 1, 6, {{2, 146}, {3, 146}, {4, 146}, {5, 146}, {6, 146}, {7, 146}, {8, 146}, {9, 146}, {1, 146}}},
    {169, 174, 48, 0, 6, {{11, 146}, {12, 146}, {10, 146}, {14, 146}, {15, 146}, {13, 146}}},
    {175, 180, 49, 0, 6, {{11, 146}, {12, 146}, {10, 146}, {14, 146}, {15, 146}, {13, 146}}},
    {181, 183, 48, 0, 6, {{7, 146}, {8, 146}, {5, 146}}},
    copyRows(184, 237, 107),
    {238, 241, 50, 0, 5, {{8, 147}, {15, 147}, {6, 147}, {7, 147}}},
    {242, 242, 50, 1, 5, {{7, 147}}},
    copyRows(243, 251, 161),
};
// clang-format on

// Rows with an AC index (count 12): {first row, last row, first index}.
inline constexpr tIndexRun kACIndexRuns[] = {{13, 42, 0}, {60, 65, 30}};

// Shared-constant pairs grouped by base row, and the rows paired with themselves.
inline constexpr tSharedLine kSharedLines[] = {
    {0, {235}},
    {1, {94, 236}},
    {2, {233}},
    {3, {95, 234}},
    {4, {{90, 91}, 104, 169, 175, {207, 209}, 211, 213, 215, {217, 218}, 223, 232, {238, 243}, {246, 250}}},
    {5, {210, 214, 224}},
    {6, {96, 212, 216, 225}},
    {7, {92, 103, {105, 168}, {170, 174}, {176, 183}, {219, 222}, 226, {244, 245}}},
    {8, {227}},
    {9, {97, 228}},
    {10, {93, 102, {203, 204}, 229}},
    {11, {230, 251}},
    {12, {98, 231}},
    {44, {{197, 200}}},
    {45, {{201, 202}}},
    {50, {193}},
    {52, {{190, 192}}},
    {53, {{194, 195}}},
    {55, {196}},
    {57, {99}},
    {58, {100, 237}},
    {59, {101}},
};
inline constexpr int32_t kSelfPairs[] = {54, 4, 7, 10};

// clang-format off
// Calibration configurations: V31A's 0 to 58, then {index, name, mode, range, third}.
inline constexpr tConfigLine kConfigLines[] = {
    copyConfigs(0, 58, 0),
    {59, "Cal_Open_500n_91", 48, 11, 0},
    {60, "Cal_Open_500n_1K", 48, 12, 0},
    {61, "Cal_Open_500n_10K", 48, 10, 0},
    {62, "Cal_Short_1m_91", 48, 14, 0},
    {63, "Cal_Short_1m_1K", 48, 15, 0},
    {64, "Cal_Short_1m_10K", 48, 13, 0},
    {65, "Cal_Open_500n_91_Digitizer", 49, 11, 0},
    {66, "Cal_Open_500n_1K_Digitizer", 49, 12, 0},
    {67, "Cal_Open_500n_10K_Digitizer", 49, 10, 0},
    {68, "Cal_Short_1m_91_Digitizer", 49, 14, 0},
    {69, "Cal_Short_1m_1K_Digitizer", 49, 15, 0},
    {70, "Cal_Short_1m_10K_Digitizer", 49, 13, 0},
    {71, "Cal_Test_1m_AC", 50, 15, 0},
    {72, "Cal_Test_100u_AC", 50, 6, 0},
    {73, "Cal_Test_50u_AC", 50, 7, 0},
    {74, "Cal_Test_10u_AC", 50, 8, 0},
    {75, "Cal_Test_50u_AC_DC_EN", 50, 7, 1},
    {76, "Cal_Test_10u_Cap", 48, 7, 0},
    {77, "Cal_Test_100u_Cap", 48, 8, 0},
    {78, "Cal_Test_100n_Cap", 48, 5, 0},
    {79, "Cal_2WR_Bias", 0, 2, 2},
};

// Named blocks. modeConstants: configuration indexes at positions 0 to 88, then at 142 and 143.
inline constexpr auto kModeConfigIndexes = expandRuns<int32_t, 89>({2, 7, 4, 10, 8, 14, 9, 45, 47, 15, 0, 1, 16, 11, 46, 48, 17, 5, 6, 3, 79, 58, 56, 57, -1, 31, 51, 32, 29, -1, -1, 25, 21, 27, 22, 30, -1, -1, 26, 23, 28, 24, 33, 52, 34, 13, 12, -1, 55, 54, rep(-1, 3), 42, 43, 41, -1, 39, 40, 38, -1, 36, 37, 35, 53, 61, 67, 60, 66, 59, 65, 20, 19, 64, 70, 63, 69, 62, 68, 49, 78, 72, 77, 74, 76, 71, 73, 75, 44});
inline constexpr auto kModeConfigIndexes142 = exactly<int32_t, 2>({18, 50});
inline constexpr auto kCalConfigConstants = expandRuns<int32_t, 91>({2, 7, 4, 8, 10, 14, 9, 45, 47, 15, 0, 1, 16, 11, 46, 48, 17, 5, 6, 3, 79, 58, 56, 57, -1, 31, 51, 32, 29, 25, -1, -1, 21, 27, 22, 30, 26, -1, -1, 23, 28, 24, 33, 52, 34, 13, 12, -1, 55, 54, -1, -1, 35, 38, 41, 42, -1, 43, 39, -1, 40, 36, -1, 37, 53, 61, 67, 60, 66, 59, 65, 19, 20, 64, 70, 63, 69, 62, 68, 49, 78, 72, 77, 74, 76, 71, 73, 75, 44, 18, 50});
inline constexpr auto kRangeConstants = expandRuns<int32_t, 73>({3, 4, 5, 11, 8, 2, 5, 8, 10, 7, 1, 4, 7, 9, 6, 9, 3, 6, -1, -1, 2, 1, 4, 6, 2, 3, 4, 2, 1, -1, 16, 18, 3, 7, 5, 9, 1, 6, 4, 5, 2, 4, 7, 8, 3, 6, 7, 1, 3, 4, 5, 6, 6, 1, 2, 3, rep(1, 3), 6, 8, 13, 15, 14, 10, 12, 11, 7, 6, 8, 19, 17, 0});
inline constexpr auto kImpedanceConstants = exactly<int32_t, 13>({0, 1, 2, 1, 3, 0, 2, -1, 1, 3, 3, 4, 0});

// EEPROM address table: as V31A except entries 18 to 27, the indexed L/C areas.
inline constexpr auto kEepromAddressTable = withEntries<uint32_t>(v31a::kEepromAddressTable, {{18, 0xC60}, {19, 0xC70}, {20, 0xC40}, {21, 0xC50}, {22, 0xC80}, {23, 0xD60}, {24, 0xC00}, {25, 0xC10}, {26, 0xC20}, {27, 0xC30}});

// doubleConstants entries 1 to 27: as V31A except entry 16; doubleConstants2 as V31A.
inline constexpr auto kDoubleConstants = withEntries<double>(v31a::kDoubleConstants, {{16 - 1, 0.005}});

// Extra table A: as V31A with 100079 in place of 100059; table B as V31A.
inline constexpr int32_t kExtraTableAIdReplaced = 100059;
inline constexpr int32_t kExtraTableAIdReplacement = 100079;

// Reference decades of the V31C modes; every other mode as V31A.
inline constexpr tRangeValueLine kRangeValues[] = {
    {{43}, 1, {0.01, 0.1, 1, 10, -1, -1, 1e-5, 1e-4, 1e-3}},
    {{44}, 1, {0.01, 1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3}},
};

// L/C entries. Rows with an entry: {first row, last row, first entry}.
inline constexpr tIndexRun kLCEntryRuns[] = {{43, 56, 0}, {105, 183, 0}};
// Entry n belongs to row 105 + n.
inline constexpr int32_t kLCEntryFirstRow = 105;
inline constexpr size_t kLCEntryCount = 79;

// Reference sets: {e, a, c, f}.
struct tLCReference {
  int32_t e;
  int32_t a;
  float c;
  int32_t f;
};
inline constexpr tLCReference kLCReferences[] = {
    {0, 950, 91.0194f, 512},
    {1, 110, 995.575f, 512},
    {2, 12, 10227.3f, 2048},
};

// Per mode and range name: {range name, e, b, d}.
struct tLCRule {
  const char* range;
  int32_t e;
  int32_t b;
  int32_t d;
};
struct tLCRuleLine {
  int32_t modes[2];
  tLCRule rules[9];
};
inline constexpr tLCRuleLine kLCRules[] = {
    {{43, 45}, {{"kRange3", 0, 0, 1}, {"kRange1", 0, 0, 3}, {"kRange100m", 0, 0, 5}, {"kRange10m", 1, 0, 3}, {"kRange1m", 1, 0, 7}, {"kRange100u", 2, 0, 7}, {"kRange10u", 2, 0, 7}}},
    {{44, 46}, {{"kRange300p", 1, 1, 0}, {"kRange1n", 1, 1, 1}, {"kRange10n", 1, 1, 1}, {"kRange100n", 1, 1, 3}, {"kRange1u", 1, 0, 5}, {"kRange10u", 1, 0, 7}, {"kRange100u", 0, 0, 7}, {"kRange1m", 0, 0, 7}, {"kRange10m", 0, 0, 7}}},
    {{48, 49}, {{"kRangeCal_500n_91", 0, 1, 0}, {"kRangeCal_500n_1K", 1, 1, 0}, {"kRangeCal_500n_10K", 2, 1, 0}, {"kRangeCal_1m_91", 0, 0, 7}, {"kRangeCal_1m_1K", 1, 0, 7}, {"kRangeCal_1m_10K", 2, 0, 7}}},
    {{48, 48}, {{"kRange10u", 0, 1, 5}, {"kRange100u", 0, 1, 3}, {"kRange100n", 0, 1, 1}}},  // rows 181 to 183
};

// Modes 43 to 48 that take cable compensation.
inline constexpr int32_t kCableCompensationFirstMode = 43;
inline constexpr int32_t kUsesCableCompensation[] = {1, 1, 0, 0, 0, 1};
// clang-format on

}  // namespace nQXDMMCAPS000::data::v31c
