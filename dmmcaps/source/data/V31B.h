/*
 * Holds the same kinds of tables as the V31A, mostly written out again because range indexes and
 * row numbers differ between the models. Three things are derived from the V31A instead: most
 * calibration configurations, the EEPROM address table and kDoubleConstants, so an edit there also
 * changes this model. Configuration indexes from 12 on no longer match those of the V31A, which is
 * why the ids and index blocks here are lists of their own. Rows are again addressed by number and
 * configurations by index, so either kind of renumbering has to be carried through all tables
 * below.
 */
#pragma once
// V31B tables (PXI-V31B). Configurations that the V31B shares with the V31A
// take their triples from the V31A list.

#include <array>
#include <cstdint>

#include "build/lineTypes.h"
#include "build/tableBuilders.h"
#include "data/V31A.h"
#include "qxdmmcaps/tDMMCaps.h"

namespace nQXDMMCAPS000::data::v31b {

using namespace build;

// Rows 0 to 172, three more than the V31A. Row numbers cannot be carried over between the models:
// the diode rows start at 65 here and at 66 there. Row 114 is the extra two-wire range kRange5G,
// and the 58 rows after it belong to the calibration modes 14 to 36.
inline constexpr size_t kRowCount = 173;
// One plane per mode value, as on the V31A; the mode names 0 to 42 are shared by both models.
inline constexpr size_t kPlanes = 43;
// Larger than on the V31A because small current ranges take the low indexes, which moves
// kRange100m from 2 to 6. The highest index in the rows is 16, kRange5G. The same 20 appears as
// the third entry from the end of kRangeConstants.
inline constexpr size_t kRanges = 20;  // R
// Also four values, but 3 means kImpedance10MBuf here and kImpedance1M on the V31A, so equal
// triples do not always mean equal settings.
inline constexpr size_t kThirds = 4;   // Z
// One more than the V31A: "Cal_1M_Int" is dropped and the two "_Offset" configurations 58 and 59
// are added, so 60 - 1 + 2 = 61.
inline constexpr size_t kConfigCount = 61;
// Row count, last entry of getFrontEndWords, two further counts, configuration count.
inline constexpr int32_t kDimensions[5] = {173, 30, 15, 1, 61};
// Guards the two counts that are written twice. The second entry, 30, is not covered. It equals
// the number of rows with an AC index, 21 from rows 13 to 33 and 9 from rows 56 to 64, and has to
// follow when kACIndexRuns changes.
static_assert(kDimensions[0] == static_cast<int32_t>(kRowCount) &&
              kDimensions[4] == static_cast<int32_t>(kConfigCount));

// clang-format off
// Range names by mode.
inline constexpr tNameLine kRangeNames[] = {
    {{0, 37, 38, 42},       {{6, "kRange100m"}, {7, "kRange1"}, {8, "kRange10"}, {9, "kRange100"}, {10, "kRange1k"}}},
    {{1, 2, 3, 10, 11},     {{6, "kRange50m"}, {7, "kRange500m"}, {8, "kRange5"}, {9, "kRange50"}, {10, "kRange1k"}}},
    {{4},                   {{9, "kRange100"}, {10, "kRange1k"}, {11, "kRange10k"}, {12, "kRange100k"}, {13, "kRange1M"}, {14, "kRange10M"}, {15, "kRange100M"}, {16, "kRange5G"}}},
    {{5},                   {{9, "kRange100"}, {10, "kRange1k"}, {11, "kRange10k"}, {12, "kRange100k"}, {13, "kRange1M"}, {14, "kRange10M"}, {2, "kRangeCal10k"}}},
    {{6, 39},               {{1, "kRange1u"}, {2, "kRange10u"}, {3, "kRange100u"}, {4, "kRange1m"}, {5, "kRange10m"}, {6, "kRange100m"}, {7, "kRange1"}, {8, "kRange3"}}},
    {{7},                   {{3, "kRange100u"}, {4, "kRange1m"}, {5, "kRange10m"}, {6, "kRange100m"}, {7, "kRange1"}, {8, "kRange3"}}},
    {{8},                   {{5, "kRange10m"}, {6, "kRange100m"}, {7, "kRange1"}}},
    {{9},                   {{7, "kRange1"}, {8, "kRange10"}}},
    {{12},                  {{0, "kRangeNone"}}},
    {{13},                  {{8, "kRange10"}}},
    {{40, 41},              {{6, "kRange100m"}, {7, "kRange1"}, {8, "kRange10"}}},
    // Calibration modes: named after the configurations that measure them.
    {{14},                  {{12, "kRangeCal10k"}, {3, "kRangeCal100k"}, {2, "kRangeCal10M"}}},
    {{15, 16, 19},          {{3, "kRangeCal100k"}, {5, "kRangeCal10M"}}},
    {{17, 18},              {{1, "kRangeCal1k"}, {2, "kRangeCal10k"}}},
    {{20, 21, 22, 28, 29},  {{1, "kRangeCalRef"}, {2, "kRangeCalG1"}, {3, "kRangeCal1M_100mV"}, {6, "kRangeCal10M_100mV"}}},
    {{23, 24, 30},          {{1, "kRangeCalGExtra10"}, {2, "kRangeCalG1"}, {3, "kRangeCalG10"}}},
    {{25, 26, 31},          {{1, "kRangeCalG100"}, {2, "kRangeCalG1"}, {3, "kRangeCalG10"}, {4, "kRangeCal10M_Lo_100V"}, {5, "kRangeCal10M_Lo_300V"}, {6, "kRangeCal1M_Lo_100V"}, {7, "kRangeCal1M_Lo_300V"}}},
    {{27},                  {{6, "kRangeCalG1"}}},
    {{32, 33, 34, 35},      {{1, "kRangeCal10M"}}},
    {{36},                  {{6, "kRangeCal10k"}}},
};

// Third-coordinate names by mode.
inline constexpr tNameLine kThirdNames[] = {
    {{kAnyOtherMode},       {{0, "kImpedanceNone"}, {1, "kImpedance1G"}, {2, "kImpedance10M"}, {3, "kImpedance10MBuf"}}},
    {{9},                   {{0, "kCurrentSource1uA"}, {1, "kCurrentSource10uA"}, {2, "kCurrentSource100uA"}, {3, "kCurrentSource1mA"}}},
};

// Rows: {first, last, mode, third, first word, {range index, second word} per row}.
inline constexpr tRowRun kRowLines[] = {
    {0, 0, 0, 2, 6, {{10, 167}}},
    {1, 1, 37, 3, 6, {{10, 167}}},
    {2, 2, 0, 2, 6, {{9, 167}}},
    {3, 3, 37, 3, 6, {{9, 167}}},
    {4, 4, 0, 1, 6, {{8, 147}}},
    {5, 5, 0, 2, 6, {{8, 151}}},
    {6, 6, 37, 3, 6, {{8, 151}}},
    {7, 7, 0, 1, 6, {{7, 147}}},
    {8, 8, 0, 2, 6, {{7, 151}}},
    {9, 9, 37, 3, 6, {{7, 151}}},
    {10, 10, 0, 1, 6, {{6, 147}}},
    {11, 11, 0, 2, 6, {{6, 151}}},
    {12, 12, 37, 3, 6, {{6, 151}}},
    {13, 14, 1, 3, 6, {{10, 165}, {9, 165}}},
    {15, 16, 2, 3, 6, {{10, 167}, {9, 167}}},
    {17, 18, 3, 3, 6, {{10, 167}, {9, 167}}},
    {19, 20, 1, 2, 6, {{10, 165}, {9, 165}}},
    {21, 23, 1, 3, 6, {{8, 149}, {7, 149}, {6, 149}}},
    {24, 25, 2, 2, 6, {{10, 167}, {9, 167}}},
    {26, 28, 2, 3, 6, {{8, 151}, {7, 151}, {6, 151}}},
    {29, 30, 3, 2, 6, {{10, 167}, {9, 167}}},
    {31, 33, 3, 3, 6, {{8, 151}, {7, 151}, {6, 151}}},
    {34, 40, 4, 0, 6, {{15, 150}, {14, 146}, {13, 146}, {12, 146}, {11, 146}, {10, 146}, {9, 146}}},
    {41, 47, 5, 0, 6, {{14, 322}, {13, 322}, {12, 322}, {11, 322}, {2, 322}, {10, 322}, {9, 322}}},
    {48, 53, 6, 0, 10, {{8, 163}, {7, 163}, {6, 163}, {5, 163}, {4, 163}, {3, 171}}},
    {54, 55, 6, 0, 6, {{2, 107}, {1, 107}}},
    {56, 61, 7, 0, 10, {{8, 163}, {7, 163}, {6, 163}, {5, 163}, {4, 163}, {3, 171}}},
    {62, 64, 8, 0, 10, {{7, 163}, {6, 163}, {5, 163}}},
    {65, 65, 9, 0, 6, {{7, 146}}},
    {66, 66, 9, 1, 6, {{7, 146}}},
    {67, 67, 9, 2, 6, {{7, 146}}},
    {68, 68, 9, 3, 6, {{7, 146}}},
    {69, 69, 9, 0, 6, {{8, 146}}},
    {70, 70, 9, 1, 6, {{8, 146}}},
    {71, 71, 9, 2, 6, {{8, 146}}},
    {72, 72, 9, 3, 6, {{8, 146}}},
    {73, 74, 10, 3, 6, {{10, 165}, {9, 165}}},
    {75, 76, 10, 2, 6, {{10, 165}, {9, 165}}},
    {77, 79, 10, 3, 6, {{8, 149}, {7, 149}, {6, 149}}},
    {80, 84, 11, 3, 6, {{10, 165}, {9, 165}, {8, 149}, {7, 149}, {6, 149}}},
    {85, 85, 12, 0, 6, {{0, 19}}},
    {86, 86, 13, 0, 6, {{8, 163}}},
    {87, 89, 37, 1, 6, {{8, 147}, {7, 147}, {6, 147}}},
    {90, 94, 38, 3, 6, {{10, 165}, {9, 165}, {8, 149}, {7, 149}, {6, 149}}},
    {95, 100, 39, 0, 10, {{8, 163}, {7, 163}, {6, 163}, {5, 163}, {4, 163}, {3, 171}}},
    {101, 102, 39, 0, 6, {{2, 107}, {1, 107}}},
    {103, 105, 40, 1, 6, {{6, 359}, {7, 359}, {8, 359}}},
    {106, 110, 42, 3, 6, {{6, 87}, {7, 87}, {8, 87}, {9, 87}, {10, 87}}},
    {111, 113, 41, 1, 6, {{6, 87}, {7, 87}, {8, 87}}},
    {114, 114, 4, 0, 6, {{16, 150}}},
    {115, 116, 14, 0, 5, {{12, 147}, {3, 147}}},
    {117, 117, 19, 0, 5, {{3, 147}}},
    {118, 118, 15, 0, 5, {{3, 147}}},
    {119, 120, 17, 0, 5, {{2, 147}, {1, 147}}},
    {121, 121, 18, 0, 5, {{1, 147}}},
    {122, 122, 15, 0, 6, {{5, 150}}},
    {123, 124, 15, 2, 5, {{5, 151}, {3, 151}}},
    {125, 125, 16, 0, 5, {{5, 149}}},
    {126, 126, 14, 3, 5, {{2, 151}}},
    {127, 127, 20, 0, 5, {{6, 167}}},
    {128, 128, 22, 0, 5, {{6, 167}}},
    {129, 129, 20, 0, 5, {{3, 167}}},
    {130, 130, 22, 0, 5, {{3, 167}}},
    {131, 131, 20, 0, 5, {{1, 147}}},
    {132, 132, 21, 0, 5, {{1, 147}}},
    {133, 133, 28, 2, 5, {{2, 151}}},
    {134, 134, 20, 2, 5, {{2, 151}}},
    {135, 135, 28, 3, 5, {{2, 151}}},
    {136, 136, 20, 3, 5, {{2, 151}}},
    {137, 137, 29, 2, 5, {{2, 151}}},
    {138, 138, 22, 2, 5, {{2, 151}}},
    {139, 139, 29, 3, 5, {{2, 151}}},
    {140, 140, 22, 3, 5, {{2, 151}}},
    {141, 141, 23, 0, 5, {{2, 147}}},
    {142, 142, 24, 0, 5, {{2, 147}}},
    {143, 143, 23, 0, 5, {{3, 147}}},
    {144, 144, 24, 0, 5, {{3, 147}}},
    {145, 145, 23, 0, 5, {{1, 147}}},
    {146, 146, 24, 0, 5, {{1, 147}}},
    {147, 147, 25, 0, 5, {{2, 147}}},
    {148, 148, 25, 2, 5, {{2, 151}}},
    {149, 149, 25, 3, 5, {{2, 151}}},
    {150, 150, 25, 0, 5, {{3, 147}}},
    {151, 151, 25, 2, 5, {{3, 151}}},
    {152, 152, 25, 3, 5, {{3, 151}}},
    {153, 153, 25, 0, 5, {{1, 147}}},
    {154, 154, 25, 2, 5, {{1, 151}}},
    {155, 155, 25, 3, 5, {{1, 151}}},
    {156, 156, 26, 0, 5, {{2, 147}}},
    {157, 160, 25, 0, 5, {{4, 167}, {6, 167}, {5, 167}, {7, 167}}},
    {161, 161, 27, 0, 5, {{6, 161}}},
    {162, 162, 28, 0, 5, {{1, 163}}},
    {163, 164, 30, 0, 5, {{3, 163}, {1, 163}}},
    {165, 165, 31, 0, 5, {{2, 163}}},
    {166, 166, 32, 0, 6, {{1, 343}}},
    {167, 167, 33, 0, 6, {{1, 343}}},
    {168, 168, 34, 0, 6, {{1, 327}}},
    {169, 169, 35, 0, 6, {{1, 327}}},
    {170, 170, 36, 2, 6, {{6, 327}}},
    {171, 171, 32, 3, 6, {{1, 343}}},
    {172, 172, 34, 3, 6, {{1, 327}}},
};
// clang-format on

// Rows with an AC index (count 12): {first row, last row, first index}.
inline constexpr tIndexRun kACIndexRuns[] = {{13, 33, 0}, {56, 64, 21}};

// Shared-constant pairs grouped by base row, and the rows paired with themselves.
inline constexpr tSharedLine kSharedLines[] = {
    {0, {159}},
    {1, {90, 160}},
    {2, {157}},
    {3, {91, 158}},
    {4, {{86, 87}, 105, {131, 133}, 135, 137, 139, {141, 142}, 147, 156, 162, {165, 169}, {171, 172}}},
    {5, {134, 138, 148}},
    {6, {92, 136, 140, 149}},
    {7, {88, 104, {143, 146}, 150, {163, 164}}},
    {8, {151}},
    {9, {93, 152}},
    {10, {89, 103, {127, 128}, 153}},
    {11, {154, 170}},
    {12, {94, 155}},
    {34, {114}},
    {35, {{122, 126}}},
    {41, {118}},
    {43, {{115, 117}}},
    {44, {{119, 120}}},
    {46, {121}},
    {48, {95}},
    {49, {96}},
    {50, {97, 161}},
    {51, {98}},
    {52, {99}},
    {53, {100}},
    {54, {101}},
    {55, {102}},
};
// Row 45 plays the part of row 54 on the V31A: mode 5 with range index 2, the triple of
// configuration 1. Rows 4, 7 and 10 have the same numbers in both models because the first 13 rows
// are laid out alike.
inline constexpr int32_t kSelfPairs[] = {45, 4, 7, 10};

// clang-format off
// Calibration configurations: {index, name, mode, range, third}; copyConfigs
// takes V31A configurations with their names, renamed only their triples.
inline constexpr tConfigLine kConfigLines[] = {
    {0, "Cal_10uA_10k_G10", 14, 12, 0},
    copyConfigs(1, 10, 1),
    {11, "Cal_HV_BUF_Int", 14, 2, 3},
    copyConfigs(12, 12, 13),  // "Cal_HV_10M_Int"
    copyConfigs(13, 16, 14),  // the four "_7_V_100mV" configurations
    {17, "Ref_7_V", 13, 8, 0},
    copyConfigs(18, 20, 19),  // "Cal_Ref_7_V", "Cal_Ref_7_V_AZ", "Cal_G1_7_V_10M_plus"
    renamed(21, "Cal_G1_7_V_10MBuf_plus", 22),
    copyConfigs(22, 22, 23),  // "Cal_G1_-7_V_10M_plus"
    renamed(23, "Cal_G1_-7_V_10MBuf_plus", 24),
    copyConfigs(24, 25, 25),  // "Cal_G1_7_V_10M", "Cal_G1_-7_V_10M"
    renamed(26, "Cal_G1_7_V_10MBuf", 27),
    renamed(27, "Cal_G1_-7_V_10MBuf", 28),
    copyConfigs(28, 33, 29),  // the six "0.77_V" configurations
    copyConfigs(34, 35, 35),  // "Cal_Lo_Front_G1", "Cal_Lo_Front_G1_10M"
    renamed(36, "Cal_Lo_Front_G1_10MBuf", 37),
    copyConfigs(37, 38, 38),  // "Cal_Lo_Front_G10", "Cal_Lo_Front_G10_10M"
    renamed(39, "Cal_Lo_Front_G10_10MBuf", 40),
    copyConfigs(40, 41, 41),  // "Cal_Lo_Front_G100", "Cal_Lo_Front_G100_10M"
    renamed(42, "Cal_Lo_Front_G100_10MBuf", 43),
    copyConfigs(43, 47, 44),  // "Cal_VGND_Front_G1" and the four "_Lo_" configurations
    {48, "Cal_Shunt", 27, 6, 0},
    copyConfigs(49, 53, 50),  // "Ref_7_V_MID" ... "Cal_Leakage_LV_2WR"
    renamed(54, "Cal_Leakage_HV_10MBuf", 55),
    copyConfigs(55, 55, 56),  // "Cal_4WR_Leakage_4WR"
    renamed(56, "Cal_4WR_Leakage_HV_10MBuf", 57),
    {57, "Cal_4WR_Bias", 36, 6, 2},
    {58, "Cal_Lkg_HV_10MBuf_Offset", 32, 1, 3},
    {59, "Cal_Lkg_4WR_HV_10MBuf_Offset", 34, 1, 3},
    {60, "Cal_2WR_Bias", 0, 6, 2},
};

// Self-calibration timing: configuration ids with flag 0, then with flag 1.
inline constexpr int64_t kSelfCalIdsFlag0[] = {100018, 100034, 100028, 100029, 100030, 100031, 100037, 100032, 100033, 100040, 100020, 100022, 100024, 100025, 100035, 100021, 100023, 100026, 100027, 100036, 100038, 100039, 100041, 100042, 100013, 100014, 100044, 100046, 100015, 100016, 100045, 100047};
// Identical to the V31A list, since configurations 0 to 10 have the same indexes in both models.
// The ids with flag 0 are each one lower than there: "Cal_Ref_7_V" is 100018 here and 100019 on
// the V31A, as dropping "Cal_1M_Int" moved the later ones down.
inline constexpr int64_t kSelfCalIdsFlag1[] = {100000, 100002, 100003, 100004, 100005, 100006};

// Self-calibration plan.
inline constexpr tDMMCapsTriple kPlanDCVoltage[] = {{0, 6, 2}, {0, 7, 2}, {0, 8, 2}, {37, 9, 3}, {37, 10, 3}, {0, 6, 1}, {0, 7, 1}, {0, 8, 1}, {0, 9, 2}, {0, 10, 2}, {37, 6, 3}, {37, 7, 3}, {37, 8, 3}};
// All eight ranges from kRange3 down to kRange1u, in the order of rows 48 to 55. The last two
// rows, 54 and 55, have first word 6 where the others have 10.
inline constexpr tDMMCapsTriple kPlanDCCurrent[] = {{6, 8, 0}, {6, 7, 0}, {6, 6, 0}, {6, 5, 0}, {6, 4, 0}, {6, 3, 0}, {6, 2, 0}, {6, 1, 0}};
// Range index 8 is kRange10, the same range that the V31A plan reaches as index 4. The four
// entries are rows 69 to 72.
inline constexpr tDMMCapsTriple kPlanDiode[] = {{9, 8, 0}, {9, 8, 1}, {9, 8, 2}, {9, 8, 3}};
// The ranges are contiguous here, 6 to 10, without the gap of the V31A list. Their rows are not:
// ranges 10 and 9 are rows 13 and 14, while 8, 7 and 6 are rows 21 to 23.
inline constexpr tDMMCapsTriple kPlanACVoltage[] = {{1, 6, 3}, {1, 7, 3}, {1, 8, 3}, {1, 9, 3}, {1, 10, 3}};
// Mode 2 over the same ranges. As in the rows, range 10 with third coordinate 3 is row 15, not row
// 24, which has third coordinate 2.
inline constexpr tDMMCapsTriple kPlanACVoltageDCCoupled[] = {{2, 6, 3}, {2, 7, 3}, {2, 8, 3}, {2, 9, 3}, {2, 10, 3}};
// Two entries fewer than the DC current list because mode 7 stops at kRange100u, index 3. Mode 8
// has rows 62 to 64 but is not planned.
inline constexpr tDMMCapsTriple kPlanACCurrent[] = {{7, 8, 0}, {7, 7, 0}, {7, 6, 0}, {7, 5, 0}, {7, 4, 0}, {7, 3, 0}};
// Stops at kRange100M, index 15. Range 16, kRange5G, has row 114 but no plan entry, so the list
// keeps the seven entries of the V31A.
inline constexpr tDMMCapsTriple kPlanResistance2Wire[] = {{4, 9, 0}, {4, 10, 0}, {4, 11, 0}, {4, 12, 0}, {4, 13, 0}, {4, 14, 0}, {4, 15, 0}};
// Ranges kRange100 to kRange10M. Index 2, kRangeCal10k in row 45, is a mode 5 range too but serves
// calibration configuration 1 and stays out.
inline constexpr tDMMCapsTriple kPlanResistance4Wire[] = {{5, 9, 0}, {5, 10, 0}, {5, 11, 0}, {5, 12, 0}, {5, 13, 0}, {5, 14, 0}};
// The lengths are specific to this model: 8 and 6 for the current lists, where the V31A has 3 and
// 3. Copying a list from the other model unchanged would fail to compile here, but a wrong triple
// in a list of the right length would not.
static_assert(std::size(kPlanDCVoltage) == 13 && std::size(kPlanDCCurrent) == 8 && std::size(kPlanDiode) == 4 && std::size(kPlanACVoltage) == 5 && std::size(kPlanACVoltageDCCoupled) == 5 && std::size(kPlanACCurrent) == 6 && std::size(kPlanResistance2Wire) == 7 && std::size(kPlanResistance4Wire) == 6);

// Extra tables: {configuration id, a, b, c, d, e}.
inline constexpr tDMMCapsExtraEntry kExtraTableA[3] = {{100060, 50, 0.0, 4.0, 4000, 10}, {100053, 50, 0.0, 4.0, 0, 130}, {100054, 100, 0.0, 4.0, 0, 100}};
// The four-wire configurations 57, 55 and 56, in the order bias, leakage, leakage at high voltage;
// table A holds the two-wire ones, 60, 53 and 54. The two "_Offset" configurations 58 and 59 have
// no entry in either table.
inline constexpr tDMMCapsExtraEntry kExtraTableB[3] = {{100057, 50, 0.0, 4.0, 0, 300}, {100055, 100, 0.0, 4.0, 0, 200}, {100056, 50, 0.0, 4.0, 0, 5}};

// Named blocks. modeConstants: configuration indexes at positions 0 to 88, then at 142 and 143.
inline constexpr auto kModeConfigIndexes = expandRuns<int32_t, 89>({2, 7, 4, 10, 8, 13, 9, 44, 46, 14, 0, 1, 15, -1, 45, 47, 16, 5, 6, 3, 60, 57, 55, 56, -1, 30, 50, 31, 28, 26, 21, 24, 20, -1, -1, 29, 27, 23, 25, 22, -1, -1, 32, 51, 33, 12, -1, 11, 54, 53, 59, 58, 42, 41, -1, 40, 39, 38, -1, 37, 36, 35, -1, 34, 52, rep(-1, 6), 19, 18, rep(-1, 6), 48, rep(-1, 8), 43});
// Configurations 17 and 49, "Ref_7_V" and "Ref_7_V_MID". With the 89 entries above, every index
// from 0 to 60 occurs exactly once.
inline constexpr auto kModeConfigIndexes142 = exactly<int32_t, 2>({17, 49});
// Again all 61 indexes once each, leaving 30 positions at -1. A position keeps its meaning across
// models: 13 is -1 here because "Cal_1M_Int" does not exist, and position 46, "Cal_HV_1M_Int" on
// the V31A, is -1 while position 47 holds 11, "Cal_HV_BUF_Int". A buffered configuration therefore
// has a position of its own instead of taking over the 1M one.
inline constexpr auto kCalConfigConstants = expandRuns<int32_t, 91>({2, 7, 4, 8, 10, 13, 9, 44, 46, 14, 0, 1, 15, -1, 45, 47, 16, 5, 6, 3, 60, 57, 55, 56, -1, 30, 50, 31, 28, 24, 26, 21, 20, -1, -1, 29, 25, 27, 23, 22, -1, -1, 32, 51, 33, 12, -1, 11, 54, 53, 59, 58, 34, 37, 40, 41, 42, -1, 38, 39, -1, 35, 36, -1, 52, rep(-1, 6), 18, 19, rep(-1, 6), 48, rep(-1, 8), 43, 17, 49});
// Same positions as on the V31A with this model's indexes: position 0, kRange1, is 7 instead of 3,
// and position 29 is 16 for kRange5G where the V31A has -1. Positions 32 to 58 are equal in both
// models, so renumbering a measuring range does not by itself call for changes there.
inline constexpr auto kRangeConstants = expandRuns<int32_t, 73>({7, 8, 9, 15, 12, 6, -1, 3, 14, 11, 5, -1, 2, 13, 10, 4, -1, 1, rep(-1, 4), 8, 10, -1, 8, 9, 7, 6, 16, 17, 19, 3, 7, 5, 9, 10, 6, 4, 5, 2, 4, 7, 8, 3, 6, 7, 1, 3, 4, 5, 6, 6, 1, 2, 3, rep(1, 3), rep(-1, 9), 10, 12, 20, 18, 0});
// Differs from the V31A only at positions 7 and 9. Index 3 moves from position 9, kImpedance1M, to
// position 7, kImpedance10MBuf, and the position it leaves becomes -1.
inline constexpr auto kImpedanceConstants = exactly<int32_t, 13>({-1, -1, 2, 1, 3, 0, 2, 3, 1, -1, 3, 4, 0});

// EEPROM address table: as V31A except entries 15 and 16.
inline constexpr auto kEepromAddressTable = withEntries<uint32_t>(v31a::kEepromAddressTable, {{15, 0x1674}, {16, 0x1670}});

// doubleConstants entries 1 to 27: as V31A except entries 8 and 10; doubleConstants2.
inline constexpr auto kDoubleConstants = withEntries<double>(v31a::kDoubleConstants, {{8 - 1, 0.0007}, {10 - 1, 0.005}});
// Written out in full rather than derived, unlike kDoubleConstants, so a change to the V31A list
// does not reach this one. The two differ at positions 1, 2, 7 and 13; position 13, for example,
// is 3 here and 0.06 there.
inline constexpr auto kDoubleConstants2 = exactly<double, 18>({0, 5e-5, 0.0016, 2e-5, 0.0005, -1, 0.1, 0.1, -1, -1, -1, -1, 0.0005, 3, 0.01, 0, -1, -1});

// Reference decades of the resolution conversions: {modes, first index, values}.
inline constexpr tRangeValueLine kRangeValues[] = {
    {{0, 4, 5, 9, 37, 38}, 5, {0.01, 0.1, 1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 5e9}},
    {{6, 7, 8, 39},        1, {1e-6, 1e-5, 1e-4, 1e-3, 0.01, 0.1, 1, 10}},
    {{1, 2, 3},            6, {0.1, 1, 10, 100, 1000}},
};

// Range that an auto-range code stands for in name lookups (modes below 40).
inline constexpr uint32_t kDefaultRangeModeLimit = 40;
// The indexes follow this model's numbering: 8 is kRange10 for DC voltage and 10 is kRange1k for
// resistance, as on the V31A. For the AC voltage, frequency and period modes the result differs,
// since 8 is kRange5 here while index 4 there is kRange50. Modes 12 to 36 are below the limit but
// have no line.
inline constexpr tDefaultRangeLine kDefaultRanges[] = {
    {{0, 1, 2, 3, 9, 10, 11, 37, 38}, 8},
    {{6, 7, 8, 39},                   6},
    {{4, 5},                          10},
};
// clang-format on

}  // namespace nQXDMMCAPS000::data::v31b
