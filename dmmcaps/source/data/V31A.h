/*
 * Describes one digitizer model purely as compile-time tables; nothing here runs or changes at run
 * time. A row is a triple of mode, range index and third coordinate plus two front-end words, and
 * the AC index runs, shared-constant pairs and self-pairs refer to rows by number. Calibration
 * configurations are named triples with an index of their own, which the index blocks store
 * directly and the timing lists and extra tables carry as ids that fit 100000 plus the index.
 * Moving a row or a configuration therefore means renumbering every table that points at it. The
 * expanded rows and configurations come last, since they are built from the compact lines above
 * them.
 */
#pragma once
// V31A tables (PCI-V31A and PXI-V31A hold the same). The V31x mode names and
// the V31A rows also serve V31B and V31C.

#include <array>
#include <cstdint>

#include "build/lineTypes.h"
#include "build/tableBuilders.h"
#include "qxdmmcaps/tDMMCaps.h"

namespace nQXDMMCAPS000::data::v31a {

using namespace build;

// Rows are numbered 0 to 169. The 57 rows from 113 on carry the calibration modes 14 to 36.
// Together with rows 11, 54 and 90, which configurations 59, 1 and 18 share with ordinary
// measurements, they give each of the 60 configurations a row.
inline constexpr size_t kRowCount = 170;
// One plane per mode value: modes run from 0 to 42, hence 43. A new mode needs a larger count here
// as well as a name.
inline constexpr size_t kPlanes = 43;
// An upper bound, not the number of ranges in use: the highest range index in the rows is 11, for
// kRange100M. The same 15 appears in kRangeConstants as the third entry from the end, so the two
// have to change together.
inline constexpr size_t kRanges = 15;  // R
// Third coordinates run from 0 to 3. For the diode mode the same four values select a current
// source instead of an impedance. kImpedanceConstants repeats this 4 as its entry before last.
inline constexpr size_t kThirds = 4;   // Z
// Configuration indexes run from 0 to 59 without gaps, so the ids used further down run from
// 100000 to 100059.
inline constexpr size_t kConfigCount = 60;
// Row count, last entry of getFrontEndWords, two further counts, configuration count.
inline constexpr int32_t kDimensions[5] = {170, 36, 14, 1, 60};
// kDimensions spells its numbers out again, so this stops the build when a row or configuration
// count is changed in one place only. The three middle entries are not checked. The second one,
// 36, equals the number of rows that have an AC index and must be kept in step by hand. The casts
// avoid comparing signed with unsigned values.
static_assert(kDimensions[0] == static_cast<int32_t>(kRowCount) &&
              kDimensions[4] == static_cast<int32_t>(kConfigCount));

// Mode values 0 to 42 of every V31x model.
// clang-format off
inline constexpr tIndexName kV31xModeNames[] = {
    {0, "kModeDCVoltage"}, {1, "kModeACVoltageACCouple"}, {2, "kModeACVoltageDCCoupleACRMS"},
    {3, "kModeACVoltageDCCoupleTotalRMS"}, {4, "kMode2WireResistance"}, {5, "kMode4WireResistance"},
    {6, "kModeDCCurrent"}, {7, "kModeACCurrentDCCoupleACRMS"}, {8, "kModeACCurrentDCCoupleTotalRMS"},
    {9, "kModeDiode"}, {10, "kModeFrequency"}, {11, "kModePeriod"}, {12, "kModeTempSensor"}, {13, "kModeVRef"},
    {14, "kModeCal10uA"}, {15, "kModeCal1uA"}, {16, "kModeCal1uA_AC"}, {17, "kModeCal100uA"}, {18, "kModeCal1mA"},
    {19, "kModeCal0uA"}, {20, "kModeCal7V"}, {21, "kModeCal7VAZ"}, {22, "kModeCalm7V"}, {23, "kModeCal770mV"},
    {24, "kModeCalm770mV"}, {25, "kModeCalFront"}, {26, "kModeCalFront_VGND"}, {27, "kModeCalDCCurrent"},
    {28, "kModeCal7V_MID"}, {29, "kModeCalm7V_MID"}, {30, "kModeCal770mV_MID"}, {31, "kModeCalMid"},
    {32, "kModeCalLkg100k"}, {33, "kModeCalLkg10M"}, {34, "kModeCal4WRLkg100k"}, {35, "kModeCal4WRLkg10M"},
    {36, "kModeCal4WRBias"}, {37, "kModeVDCC_Digitizer"}, {38, "kModeVACC_Digitizer"},
    {39, "kModeCurrent_Digitizer"}, {40, "kModeRatio"}, {41, "kModePowerSense_Digitizer"},
    {42, "kModePower_Digitizer"},
};

// Range names by mode (V31A and V31C).
inline constexpr tNameLine kRangeNames[] = {
    {{0, 37, 38, 42},       {{2, "kRange100m"}, {3, "kRange1"}, {4, "kRange10"}, {5, "kRange100"}, {6, "kRange300"}}},
    {{1, 2, 3, 10, 11},     {{1, "kRange50m"}, {2, "kRange500m"}, {3, "kRange5"}, {4, "kRange50"}, {6, "kRange300"}}},
    {{4},                   {{5, "kRange100"}, {6, "kRange1k"}, {7, "kRange10k"}, {8, "kRange100k"}, {9, "kRange1M"}, {10, "kRange10M"}, {11, "kRange100M"}}},
    {{5},                   {{5, "kRange100"}, {6, "kRange1k"}, {7, "kRange10k"}, {8, "kRange100k"}, {9, "kRange1M"}, {10, "kRange10M"}, {2, "kRangeCal10k"}}},
    {{6, 39},               {{1, "kRange20m"}, {2, "kRange200m"}, {3, "kRange1"}}},
    {{7, 8},                {{1, "kRange10m"}, {2, "kRange100m"}, {3, "kRange1"}}},
    {{9},                   {{3, "kRange1"}, {4, "kRange10"}}},
    {{12},                  {{0, "kRangeNone"}}},
    {{13},                  {{4, "kRange10"}}},
    {{40, 41},              {{2, "kRange100m"}, {3, "kRange1"}, {4, "kRange10"}}},
    // Calibration modes: named after the configurations that measure them.
    {{14},                  {{8, "kRangeCal10k"}, {3, "kRangeCal100k"}, {4, "kRangeCal1M"}, {2, "kRangeCal1M"}}},
    {{15, 16, 19},          {{3, "kRangeCal100k"}, {5, "kRangeCal10M"}}},
    {{17, 18},              {{1, "kRangeCal1k"}, {2, "kRangeCal10k"}}},
    {{20, 21, 22, 28, 29},  {{1, "kRangeCalRef"}, {2, "kRangeCalG1"}, {3, "kRangeCal1M_100mV"}, {6, "kRangeCal10M_100mV"}}},
    {{23, 24, 30},          {{1, "kRangeCalGExtra10"}, {2, "kRangeCalG1"}, {3, "kRangeCalG10"}}},
    {{25, 26, 27, 31},      {{1, "kRangeCalG100"}, {2, "kRangeCalG1"}, {3, "kRangeCalG10"}, {4, "kRangeCal10M_Lo_100V"}, {5, "kRangeCal10M_Lo_300V"}, {6, "kRangeCal1M_Lo_100V"}, {7, "kRangeCal1M_Lo_300V"}}},
    {{32, 33, 34, 35},      {{1, "kRangeCal10M"}}},
    {{36},                  {{2, "kRangeCal10k"}}},
};

// Third-coordinate names by mode (V31A and V31C).
inline constexpr tNameLine kThirdNames[] = {
    {{kAnyOtherMode},       {{0, "kImpedanceNone"}, {1, "kImpedance1G"}, {2, "kImpedance10M"}, {3, "kImpedance1M"}}},
    {{9},                   {{0, "kCurrentSource1uA"}, {1, "kCurrentSource10uA"}, {2, "kCurrentSource100uA"}, {3, "kCurrentSource1mA"}}},
};

// Rows: {first, last, mode, third, first word, {range index, second word} per row}.
inline constexpr tRowRun kRowLines[] = {
    {0, 0, 0, 2, 6, {{6, 167}}},
    {1, 1, 37, 3, 6, {{6, 175}}},
    {2, 2, 0, 2, 6, {{5, 167}}},
    {3, 3, 37, 3, 6, {{5, 175}}},
    {4, 4, 0, 1, 6, {{4, 147}}},
    {5, 5, 0, 2, 6, {{4, 151}}},
    {6, 6, 37, 3, 6, {{4, 159}}},
    {7, 7, 0, 1, 6, {{3, 147}}},
    {8, 8, 0, 2, 6, {{3, 151}}},
    {9, 9, 37, 3, 6, {{3, 159}}},
    {10, 10, 0, 1, 6, {{2, 147}}},
    {11, 11, 0, 2, 6, {{2, 151}}},
    {12, 12, 37, 3, 6, {{2, 159}}},
    {13, 17, 1, 3, 6, {{6, 173}, {4, 173}, {3, 157}, {2, 157}, {1, 157}}},
    {18, 22, 2, 3, 6, {{6, 175}, {4, 175}, {3, 159}, {2, 159}, {1, 159}}},
    {23, 27, 3, 3, 6, {{6, 175}, {4, 175}, {3, 159}, {2, 159}, {1, 159}}},
    {28, 32, 1, 2, 6, {{6, 165}, {4, 165}, {3, 149}, {2, 149}, {1, 149}}},
    {33, 37, 2, 2, 6, {{6, 167}, {4, 167}, {3, 151}, {2, 151}, {1, 151}}},
    {38, 42, 3, 2, 6, {{6, 167}, {4, 167}, {3, 151}, {2, 151}, {1, 151}}},
    {43, 49, 4, 0, 6, {{11, 150}, {10, 146}, {9, 146}, {8, 146}, {7, 146}, {6, 146}, {5, 146}}},
    {50, 56, 5, 0, 6, {{10, 354}, {9, 354}, {8, 354}, {7, 354}, {2, 354}, {6, 354}, {5, 354}}},
    {57, 59, 6, 0, 10, {{3, 161}, {2, 161}, {1, 161}}},
    {60, 62, 7, 0, 10, {{3, 161}, {2, 161}, {1, 161}}},
    {63, 65, 8, 0, 10, {{3, 161}, {2, 161}, {1, 161}}},
    {66, 66, 9, 0, 6, {{3, 146}}},
    {67, 67, 9, 1, 6, {{3, 146}}},
    {68, 68, 9, 2, 6, {{3, 146}}},
    {69, 69, 9, 3, 6, {{3, 146}}},
    {70, 70, 9, 0, 6, {{4, 146}}},
    {71, 71, 9, 1, 6, {{4, 146}}},
    {72, 72, 9, 2, 6, {{4, 146}}},
    {73, 73, 9, 3, 6, {{4, 146}}},
    {74, 78, 10, 3, 6, {{6, 173}, {4, 173}, {3, 157}, {2, 157}, {1, 157}}},
    {79, 83, 10, 2, 6, {{6, 165}, {4, 165}, {3, 149}, {2, 149}, {1, 149}}},
    {84, 88, 11, 3, 6, {{6, 173}, {4, 173}, {3, 157}, {2, 157}, {1, 157}}},
    {89, 89, 12, 0, 6, {{0, 17}}},
    {90, 90, 13, 0, 6, {{4, 163}}},
    {91, 93, 37, 1, 6, {{4, 147}, {3, 147}, {2, 147}}},
    {94, 98, 38, 3, 6, {{6, 173}, {5, 173}, {4, 157}, {3, 157}, {2, 157}}},
    {99, 101, 39, 0, 10, {{3, 163}, {2, 163}, {1, 163}}},
    {102, 104, 40, 1, 6, {{2, 359}, {3, 359}, {4, 359}}},
    {105, 109, 42, 3, 6, {{2, 95}, {3, 95}, {4, 95}, {5, 95}, {6, 95}}},
    {110, 112, 41, 1, 6, {{2, 95}, {3, 95}, {4, 95}}},
    {113, 114, 14, 0, 5, {{8, 147}, {3, 147}}},
    {115, 115, 19, 0, 5, {{3, 147}}},
    {116, 116, 15, 0, 5, {{3, 147}}},
    {117, 118, 17, 0, 5, {{2, 147}, {1, 147}}},
    {119, 119, 18, 0, 5, {{1, 147}}},
    {120, 120, 15, 0, 6, {{5, 150}}},
    {121, 122, 15, 2, 5, {{5, 151}, {3, 151}}},
    {123, 123, 16, 0, 5, {{5, 149}}},
    {124, 125, 14, 3, 5, {{4, 159}, {2, 159}}},
    {126, 126, 20, 0, 5, {{6, 167}}},
    {127, 127, 22, 0, 5, {{6, 167}}},
    {128, 128, 20, 0, 5, {{3, 175}}},
    {129, 129, 22, 0, 5, {{3, 175}}},
    {130, 130, 20, 0, 5, {{1, 147}}},
    {131, 131, 21, 0, 5, {{1, 147}}},
    {132, 132, 28, 2, 5, {{2, 151}}},
    {133, 133, 20, 2, 5, {{2, 151}}},
    {134, 134, 28, 3, 5, {{2, 159}}},
    {135, 135, 20, 3, 5, {{2, 159}}},
    {136, 136, 29, 2, 5, {{2, 151}}},
    {137, 137, 22, 2, 5, {{2, 151}}},
    {138, 138, 29, 3, 5, {{2, 159}}},
    {139, 139, 22, 3, 5, {{2, 159}}},
    {140, 140, 23, 0, 5, {{2, 147}}},
    {141, 141, 24, 0, 5, {{2, 147}}},
    {142, 142, 23, 0, 5, {{3, 147}}},
    {143, 143, 24, 0, 5, {{3, 147}}},
    {144, 144, 23, 0, 5, {{1, 147}}},
    {145, 145, 24, 0, 5, {{1, 147}}},
    {146, 146, 25, 0, 5, {{2, 147}}},
    {147, 147, 25, 2, 5, {{2, 151}}},
    {148, 148, 25, 3, 5, {{2, 159}}},
    {149, 149, 25, 0, 5, {{3, 147}}},
    {150, 150, 25, 2, 5, {{3, 151}}},
    {151, 151, 25, 3, 5, {{3, 159}}},
    {152, 152, 25, 0, 5, {{1, 147}}},
    {153, 153, 25, 2, 5, {{1, 151}}},
    {154, 154, 25, 3, 5, {{1, 159}}},
    {155, 155, 26, 0, 5, {{2, 147}}},
    {156, 159, 25, 0, 5, {{4, 167}, {6, 175}, {5, 167}, {7, 175}}},
    {160, 160, 27, 0, 5, {{2, 161}}},
    {161, 161, 28, 0, 5, {{1, 163}}},
    {162, 163, 30, 0, 5, {{3, 163}, {1, 163}}},
    {164, 164, 31, 0, 5, {{2, 163}}},
    {165, 165, 32, 0, 6, {{1, 343}}},
    {166, 166, 33, 0, 6, {{1, 343}}},
    {167, 167, 34, 0, 6, {{1, 359}}},
    {168, 168, 35, 0, 6, {{1, 359}}},
    {169, 169, 36, 2, 6, {{2, 359}}},
};
// clang-format on

// Rows with an AC index (count 12): {first row, last row, first index}.
inline constexpr tIndexRun kACIndexRuns[] = {{13, 42, 0}, {60, 65, 30}};
// Not the number of rows with an AC index. The runs above give rows 13 to 42 the indexes 0 to 29
// and rows 60 to 65 the indexes 30 to 35, which makes 36 rows; the DC current rows 57 to 59
// between them get none.
inline constexpr int32_t kACCount = 12;

// Shared-constant pairs grouped by base row, and the rows paired with themselves.
inline constexpr tSharedLine kSharedLines[] = {
    {0, {158}},
    {1, {94, 159}},
    {2, {156}},
    {3, {95, 157}},
    {4, {{90, 91}, 104, {130, 132}, 134, 136, 138, {140, 141}, 146, 155, 161, {164, 168}}},
    {5, {133, 137, 147}},
    {6, {96, 135, 139, 148}},
    {7, {92, 103, {142, 145}, 149, {162, 163}}},
    {8, {150}},
    {9, {97, 151}},
    {10, {93, 102, {126, 127}, 152}},
    {11, {153, 169}},
    {12, {98, 154}},
    {44, {{120, 123}}},
    {45, {{124, 125}}},
    {50, {116}},
    {52, {{113, 115}}},
    {53, {{117, 118}}},
    {55, {119}},
    {57, {99}},
    {58, {100, 160}},
    {59, {101}},
};
// Row 54 is mode 5 with range index 2, the triple of "Cal_10uA_10k_extra", and it occurs nowhere
// in kSharedLines. Rows 4, 7 and 10 are the DC voltage rows with third coordinate 1; they are also
// base rows above, so being paired with themselves comes on top of their other pairs.
inline constexpr int32_t kSelfPairs[] = {54, 4, 7, 10};

// Calibration configurations: {index, name, mode, range, third}.
inline constexpr tConfigLine kConfigLines[] = {
    {0, "Cal_10uA_10k_G10", 14, 8, 0},
    {1, "Cal_10uA_10k_extra", 5, 2, 0},
    {2, "Cal_100k_10uA", 14, 3, 0},
    {3, "Cal_1uA_100k", 15, 3, 0},
    {4, "Cal_100uA_10k", 17, 2, 0},
    {5, "Cal_1k_100uA", 17, 1, 0},
    {6, "Cal_1mA_1k", 18, 1, 0},
    {7, "Cal_100k_10uA_Offset", 19, 3, 0},
    {8, "Cal_10M_1uA", 15, 5, 0},
    {9, "Cal_10M_Int", 15, 5, 2},
    {10, "Cal_10M_1uA_AC", 16, 5, 0},
    {11, "Cal_1M_Int", 14, 4, 3},
    {12, "Cal_HV_1M_Int", 14, 2, 3},
    {13, "Cal_HV_10M_Int", 15, 3, 2},
    {14, "Cal_10M_7_V_100mV", 20, 6, 0},
    {15, "Cal_10M_-7_V_100mV", 22, 6, 0},
    {16, "Cal_1M_7_V_100mV", 20, 3, 0},
    {17, "Cal_1M_-7_V_100mV", 22, 3, 0},
    {18, "Ref_7_V", 13, 4, 0},
    {19, "Cal_Ref_7_V", 20, 1, 0},
    {20, "Cal_Ref_7_V_AZ", 21, 1, 0},
    {21, "Cal_G1_7_V_10M_plus", 28, 2, 2},
    {22, "Cal_G1_7_V_1M_plus", 28, 2, 3},
    {23, "Cal_G1_-7_V_10M_plus", 29, 2, 2},
    {24, "Cal_G1_-7_V_1M_plus", 29, 2, 3},
    {25, "Cal_G1_7_V_10M", 20, 2, 2},
    {26, "Cal_G1_-7_V_10M", 22, 2, 2},
    {27, "Cal_G1_7_V_1M", 20, 2, 3},
    {28, "Cal_G1_-7_V_1M", 22, 2, 3},
    {29, "Cal_G1_0.77_V", 23, 2, 0},
    {30, "Cal_G1_-0.77_V", 24, 2, 0},
    {31, "Cal_G10_0.77_V", 23, 3, 0},
    {32, "Cal_G10_-0.77_V", 24, 3, 0},
    {33, "Cal_GExtra10_0.77_V", 23, 1, 0},
    {34, "Cal_GExtra10_-0.77_V", 24, 1, 0},
    {35, "Cal_Lo_Front_G1", 25, 2, 0},
    {36, "Cal_Lo_Front_G1_10M", 25, 2, 2},
    {37, "Cal_Lo_Front_G1_1M", 25, 2, 3},
    {38, "Cal_Lo_Front_G10", 25, 3, 0},
    {39, "Cal_Lo_Front_G10_10M", 25, 3, 2},
    {40, "Cal_Lo_Front_G10_1M", 25, 3, 3},
    {41, "Cal_Lo_Front_G100", 25, 1, 0},
    {42, "Cal_Lo_Front_G100_10M", 25, 1, 2},
    {43, "Cal_Lo_Front_G100_1M", 25, 1, 3},
    {44, "Cal_VGND_Front_G1", 26, 2, 0},
    {45, "Cal_10M_Lo_100V", 25, 4, 0},
    {46, "Cal_1M_Lo_100V", 25, 6, 0},
    {47, "Cal_10M_Lo_300V", 25, 5, 0},
    {48, "Cal_1M_Lo_300V", 25, 7, 0},
    {49, "Cal_Shunt", 27, 2, 0},
    {50, "Ref_7_V_MID", 28, 1, 0},
    {51, "Cal_G10_0.77_V_MID", 30, 3, 0},
    {52, "Cal_GExtra10_0.77_V_MID", 30, 1, 0},
    {53, "Cal_Mid_G1", 31, 2, 0},
    {54, "Cal_Leakage_LV_2WR", 33, 1, 0},
    {55, "Cal_Leakage_HV_10M", 32, 1, 0},
    {56, "Cal_4WR_Leakage_4WR", 35, 1, 0},
    {57, "Cal_4WR_Leakage_HV_10M", 34, 1, 0},
    {58, "Cal_4WR_Bias", 36, 2, 2},
    {59, "Cal_2WR_Bias", 0, 2, 2},
};

// clang-format off
// Self-calibration timing: configuration ids with flag 0, then with flag 1.
inline constexpr int64_t kSelfCalIdsFlag0[] = {100019, 100035, 100029, 100030, 100031, 100032, 100038, 100033, 100034, 100041, 100021, 100023, 100025, 100026, 100036, 100022, 100024, 100027, 100028, 100037, 100039, 100040, 100042, 100043, 100014, 100015, 100045, 100047, 100016, 100017, 100046, 100048};
// The ids follow the configuration index: 100004 is configuration 4, "Cal_100uA_10k". No id stands
// in both lists, and some configurations are in neither, such as 1, 7 to 13 and 49 to 59.
// Inserting a configuration shifts the ids of all that follow it, so both lists must be renumbered
// with kConfigLines.
inline constexpr int64_t kSelfCalIdsFlag1[] = {100000, 100002, 100003, 100004, 100005, 100006};

// Self-calibration plan (V31A and V31C).
inline constexpr tDMMCapsTriple kPlanDCVoltage[] = {{0, 2, 2}, {0, 3, 2}, {0, 4, 2}, {37, 5, 3}, {37, 6, 3}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}, {0, 5, 2}, {0, 6, 2}, {37, 2, 3}, {37, 3, 3}, {37, 4, 3}};
// Entries are {mode, range, third} and have to name existing rows. These three are rows 57 to 59,
// from kRange1 down to kRange20m. The digitizer current mode 39 has rows with the same ranges but
// no entry in the plan.
inline constexpr tDMMCapsTriple kPlanDCCurrent[] = {{6, 3, 0}, {6, 2, 0}, {6, 1, 0}};
// Range index 4 with each of the four current sources, rows 70 to 73. The rows for range index 3,
// 66 to 69, are left out.
inline constexpr tDMMCapsTriple kPlanDiode[] = {{9, 4, 0}, {9, 4, 1}, {9, 4, 2}, {9, 4, 3}};
// The range index jumps from 4 to 6 because the AC voltage modes have no range 5 on this model.
// Only third coordinate 3, kImpedance1M, is planned; rows 28 to 32 hold the same ranges with
// kImpedance10M and are not listed.
inline constexpr tDMMCapsTriple kPlanACVoltage[] = {{1, 1, 3}, {1, 2, 3}, {1, 3, 3}, {1, 4, 3}, {1, 6, 3}};
// The same ranges and impedance as kPlanACVoltage, but in mode 2. Mode 3, the total RMS variant,
// has rows 23 to 27 yet no plan of its own. On the V22A the list of this name is only zeros, so
// its entries cannot be read alike for every model.
inline constexpr tDMMCapsTriple kPlanACVoltageDCCoupled[] = {{2, 1, 3}, {2, 2, 3}, {2, 3, 3}, {2, 4, 3}, {2, 6, 3}};
// Mode 7 only, rows 60 to 62. Mode 8 has the same three ranges in rows 63 to 65 but is not
// planned.
inline constexpr tDMMCapsTriple kPlanACCurrent[] = {{7, 3, 0}, {7, 2, 0}, {7, 1, 0}};
// Ranges rise from kRange100 to kRange100M, the reverse of rows 43 to 49, so plan positions cannot
// be used as row offsets.
inline constexpr tDMMCapsTriple kPlanResistance2Wire[] = {{4, 5, 0}, {4, 6, 0}, {4, 7, 0}, {4, 8, 0}, {4, 9, 0}, {4, 10, 0}, {4, 11, 0}};
// One entry shorter than the two-wire list, as four-wire mode has no kRange100M. Range index 2,
// kRangeCal10k in row 54, does exist in mode 5 but belongs to calibration configuration 1 and is
// left out of the plan.
inline constexpr tDMMCapsTriple kPlanResistance4Wire[] = {{5, 5, 0}, {5, 6, 0}, {5, 7, 0}, {5, 8, 0}, {5, 9, 0}, {5, 10, 0}};
// The array lengths come from the initializers, so an entry added or dropped by accident would
// otherwise go unnoticed. Only lengths are checked; a wrong triple still compiles.
static_assert(std::size(kPlanDCVoltage) == 13 && std::size(kPlanDCCurrent) == 3 && std::size(kPlanDiode) == 4 && std::size(kPlanACVoltage) == 5 && std::size(kPlanACVoltageDCCoupled) == 5 && std::size(kPlanACCurrent) == 3 && std::size(kPlanResistance2Wire) == 7 && std::size(kPlanResistance4Wire) == 6);

// Extra tables: {configuration id, a, b, c, d, e}.
inline constexpr tDMMCapsExtraEntry kExtraTableA[3] = {{100059, 50, 0.001, 4.0, 5000, 2}, {100054, 50, 0.001, 4.0, 0, 70}, {100055, 500, 0.001, 4.0, 0, 0}};
// Holds the four-wire counterparts of kExtraTableA, in the same order: bias, then the two leakage
// configurations. By id these are configurations 58, 56 and 57, while table A has 59, 54 and 55.
// The ids must follow any renumbering of kConfigLines.
inline constexpr tDMMCapsExtraEntry kExtraTableB[3] = {{100058, 50, 0.001, 4.0, 5000, 2}, {100056, 50, 0.001, 4.0, 10000, 2}, {100057, 50, 0.001, 4.0, 0, 0}};

// Named blocks. modeConstants: configuration indexes at positions 0 to 88, then at 142 and 143.
inline constexpr auto kModeConfigIndexes = expandRuns<int32_t, 89>({2, 7, 4, 10, 8, 14, 9, 45, 47, 15, 0, 1, 16, 11, 46, 48, 17, 5, 6, 3, 59, 58, 56, 57, -1, 31, 51, 32, 29, -1, -1, 25, 21, 27, 22, 30, -1, -1, 26, 23, 28, 24, 33, 52, 34, 13, 12, -1, 55, 54, rep(-1, 3), 42, 43, 41, -1, 39, 40, 38, -1, 36, 37, 35, 53, rep(-1, 6), 20, 19, rep(-1, 6), 49, rep(-1, 8), 44});
// Configurations 18 and 50 are "Ref_7_V" and "Ref_7_V_MID". They stand apart because their
// positions do not adjoin the 89 entries above. Taken together, the two blocks hold every index
// from 0 to 59 exactly once, which is a quick check after an edit.
inline constexpr auto kModeConfigIndexes142 = exactly<int32_t, 2>({18, 50});
// The same 60 indexes, again once each, but in another order: positions 3 and 4 hold 8 and 10 here
// and 10 and 8 in kModeConfigIndexes. Here 18 and 50 follow directly at positions 89 and 90, which
// is why the length is 89 + 2 = 91. The remaining 31 positions are -1, which cannot be mistaken
// for an index since those start at 0.
inline constexpr auto kCalConfigConstants = expandRuns<int32_t, 91>({2, 7, 4, 8, 10, 14, 9, 45, 47, 15, 0, 1, 16, 11, 46, 48, 17, 5, 6, 3, 59, 58, 56, 57, -1, 31, 51, 32, 29, 25, -1, -1, 21, 27, 22, 30, 26, -1, -1, 23, 28, 24, 33, 52, 34, 13, 12, -1, 55, 54, -1, -1, 35, 38, 41, 42, -1, 43, 39, -1, 40, 36, -1, 37, 53, rep(-1, 6), 19, 20, rep(-1, 6), 49, rep(-1, 8), 44, 18, 50});
// The position stands for a range and the value is this model's index for it. Position 0 holds 3,
// the index of kRange1 in mode 0, and position 3 holds 11, kRange100M. A range the model lacks is
// -1: positions 7 and 12 are empty here but hold 3 and 2, kRange100u and kRange10u, on the V31B.
// Renumbering a range in kRangeNames means changing its values here too.
inline constexpr auto kRangeConstants = expandRuns<int32_t, 73>({3, 4, 5, 11, 8, 2, -1, -1, 10, 7, 1, -1, -1, 9, 6, rep(-1, 5), 2, 1, 4, 6, -1, 3, 4, 2, 1, -1, 12, 14, 3, 7, 5, 9, 10, 6, 4, 5, 2, 4, 7, 8, 3, 6, 7, 1, 3, 4, 5, 6, 6, 1, 2, 3, rep(1, 3), rep(-1, 9), 6, 8, 15, 13, 0});
// Works like kRangeConstants, for third coordinates. Positions 2 to 5 give the current sources
// 100uA, 10uA, 1mA and 1uA as 2, 1, 3 and 0. Position 9 is kImpedance1M, 3 here and -1 on the
// V31B, whereas position 7 is -1 here and 3 there for kImpedance10MBuf.
inline constexpr auto kImpedanceConstants = exactly<int32_t, 13>({-1, -1, 2, 1, 3, 0, 2, -1, 1, 3, 3, 4, 0});

// EEPROM address table, entries 0 to 51 and four zeros.
inline constexpr auto kEepromAddressTable = expandRuns<uint32_t, 56>({0x1000000, 0xF94, 0xFE0, 0xFE8, 0xFA8, 0xFB0, 0x2000, 0, 0x1704, 0x1700, 0xC00, -1, 0x4000, 0x1000, 0, rep(-1, 2), 0xFE4, rep(-1, 10), 0xF98, 0xF9C, 0xF90, 0x2000, 0xF80, 0xFC0, 0x400, -1, 0x800, 0x1680, -1, 0xFA0, 0xF88, 0xF8C, -1, 0x8000, 0xFA4, 0x6000, 0xFC8, 0xFB8, -1, 0xF80, 0xF84, 0xFB4, rep(0, 4)});

// doubleConstants entries 1 to 27 (entry 0 is 0); doubleConstants2.
inline constexpr auto kDoubleConstants = exactly<double, 27>({-1, 3e-6, 3e-6, 1, 3e-6, 1e-4, 1e-3, -1, 1e-4, 2e-3, 1e-3, -1, 2e-3, 0.01, 0.5, -1, 1e-3, 1e-3, 0.025, 0.25, 0.005, 0.1, 0.05, 0.5, 0, 0, 0});
inline constexpr auto kDoubleConstants2 = exactly<double, 18>({0, -1, -1, 2e-5, 0.0005, -1, 0.1, 1, -1, -1, -1, -1, 0.0005, 0.06, 0.01, 0, -1, -1});

// Reference decades of the resolution conversions: {modes, first index, values}.
inline constexpr tRangeValueLine kRangeValues[] = {
    {{0, 4, 5, 7, 8, 9, 37, 38}, 1, {0.01, 0.1, 1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8}},
    {{1, 2, 3},                  1, {0.1, 1, 10, 100, -1, 1000}},
    {{6, 39},                    1, {0.01, 0.1, 1}},
};

// Range that an auto-range code stands for in name lookups (modes below 40).
inline constexpr uint32_t kDefaultRangeModeLimit = 40;
// One index can mean different ranges: 4 is kRange10 for DC voltage but kRange50 for the AC
// voltage modes, and 2 is kRange200m in mode 6 but kRange100m in mode 7. The lines cover modes 0
// to 11 and 37 to 39. Modes 12 to 36 lie below the limit as well but have no line.
inline constexpr tDefaultRangeLine kDefaultRanges[] = {
    {{0, 1, 2, 3, 9, 10, 11, 37, 38}, 4},
    {{6, 7, 8, 39},                   2},
    {{4, 5},                          6},
};
// clang-format on

// Primitive class names of every V31x model.
inline constexpr tDMMCapsPrimitiveClassNames kV31xPrimitiveClassNames = {
    "nQXSLD110::tV31AFIFOPrimitive",         "nQXSLD110::tV31AIRQResolverPrimitive",
    "nQXSLD110::tV31ASharcProgramPrimitive", "nQXSLD110::tV31AEEPROMPrimitive",
    "nQXSLD110::tV31AEEPROMController",      "nQXSLD110::tV31AScanListControllerPrimitive",
    "nQXSLD110::tV31ATriggerPrimitive",      nullptr};

// Expanded here because V31B and V31C take rows and configurations from them.
inline constexpr auto kRows = expandRows<kRowCount>(kRowLines);
// Another model's copyConfigs refers to these entries by position: the V31B takes its
// configuration 12 from entry 13 here, "Cal_HV_10M_Int". Inserting or reordering lines in
// kConfigLines would silently give that model other triples.
inline constexpr auto kConfigs = expandConfigs<kConfigCount>(kConfigLines);

}  // namespace nQXDMMCAPS000::data::v31a
