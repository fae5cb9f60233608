// Rows, names, configurations, named constants and the V31C L/C data: the
// values the tables are known to hold.
#include <gtest/gtest.h>

#include <bit>
#include <set>
#include <string>

#include "models.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxstd/String.h"

namespace {

using namespace dmmcapsTest;
using nQXDMMCAPS000::tDMMCaps;
using nQXDMMCAPS000::tDMMCapsTriple;

// One expected row: its number, its codes and the three names for them. value is the row's nominal
// value, 0 in the calibration rows.
struct tRowCase {
  const char* model;
  uint32_t row;
  tDMMCapsTriple triple;
  float value;
  const char* modeName;
  const char* rangeName;
  const char* thirdName;
};

// Checks each row in both directions, from number to triple and back, and then its names. The
// numbers are fixed expectations, so inserting a row into a table shifts the cases after it.
TEST(Rows, KnownRowsWithTheirValuesAndNames) {
  const tRowCase cases[] = {
      {"PXI-V31A", 0, {0, 6, 2}, 300.0f, "kModeDCVoltage", "kRange300", "kImpedance10M"},
      {"PXI-V31A", 54, {5, 2, 0}, 0.0f, "kMode4WireResistance", "kRangeCal10k", "kImpedanceNone"},
      {"PXI-V31A", 89, {12, 0, 0}, 0.0f, "kModeTempSensor", "kRangeNone", "kImpedanceNone"},
      {"PXI-V31A", 13, {1, 6, 3}, 300.0f, "kModeACVoltageACCouple", "kRange300", "kImpedance1M"},
      {"PXI-V31A", 69, {9, 3, 3}, 1.0f, "kModeDiode", "kRange1", "kCurrentSource1mA"},
      {"PXI-V31A", 113, {14, 8, 0}, 0.0f, "kModeCal10uA", "kRangeCal10k", "kImpedanceNone"},
      {"PCI-V31A", 169, {36, 2, 2}, 0.0f, "kModeCal4WRBias", "kRangeCal10k", "kImpedance10M"},
      {"PXI-V31B", 114, {4, 16, 0}, 5e9f, "kMode2WireResistance", "kRange5G", "kImpedanceNone"},
      {"PXI-V31B", 48, {6, 8, 0}, 3.0f, "kModeDCCurrent", "kRange3", "kImpedanceNone"},
      {"PXI-V31B", 55, {6, 1, 0}, 1e-6f, "kModeDCCurrent", "kRange1u", "kImpedanceNone"},
      {"PXI-V31B", 1, {37, 10, 3}, 1000.0f, "kModeVDCC_Digitizer", "kRange1k", "kImpedance10MBuf"},
      {"PXI-V31C", 184, {42, 4, 3}, 10.0f, "kModePower_Digitizer", "kRange10", "kImpedance1M"},
      {"PXI-V31C", 113, {44, 3, 0}, 1e-9f, "kModeCapacitance", "kRange1n", "kBiasOff"},
      {"PXI-V31C", 129, {44, 3, 1}, 1e-9f, "kModeCapacitance", "kRange1n", "kBiasOn"},
      {"PXI-V31C", 113 - 1, {44, 2, 0}, 3e-10f, "kModeCapacitance", "kRange300p", "kBiasOff"},
      {"PXI-V31C", 169, {48, 11, 0}, 0.0f, "kModeCalLCCal", "kRangeCal_500n_91", "kBiasOff"},
      {"PXI-V31C", 242, {50, 7, 1}, 0.0f, "kModeCalACSource_Digitizer", "kRangeCal_50u_1K", "kBiasOn"},
      {"PXI-V31C", 251, {36, 2, 2}, 0.0f, "kModeCal4WRBias", "kRangeCal10k", "kImpedance10M"},
      {"PCI-V22A", 29, {7, 12, 1}, 0.0f, "kModeTempSensor", "kRangeNone", "kImpedanceNone"},
      {"USB-V22A", 34, {6, 2, 4}, 1.0f, "kModeDiode", "kRange1", "kCurrentSource1mA"},
      {"PXI-V22A", 9, {2, 11, 1}, 1e8f, "kMode2WireResistance", "kRange100M", "kImpedanceNone"},
  };
  for (const tRowCase& c : cases) {
    tDMMCaps& caps = capsOf(c.model);
    // The start value -2 is neither a valid code nor the -1 used for "none", so an output that was
    // never written fails the checks below.
    int32_t m = -2, r = -2, t = -2, bits = -2;
    caps.getRowSettings(c.row, &m, &r, &t, &bits);
    EXPECT_EQ(m, c.triple.mode) << c.model << " row " << c.row;
    EXPECT_EQ(r, c.triple.range) << c.model << " row " << c.row;
    EXPECT_EQ(t, c.triple.third) << c.model << " row " << c.row;
    // The fourth output carries the float's bits in an integer, so the expected value is converted
    // the same way instead of being cast: 300.0f is 0x43960000, or 1133903872, not 300.
    EXPECT_EQ(bits, std::bit_cast<int32_t>(c.value)) << c.model << " row " << c.row;
    EXPECT_EQ(caps.getRowIndex(c.triple.mode, c.triple.range, c.triple.third), int32_t(c.row));
    qxstd::string mode, range, third;
    ASSERT_EQ(caps.getRowNames(c.row, mode, range, third), 0);
    EXPECT_STREQ(mode.c_str(), c.modeName) << c.model << " row " << c.row;
    EXPECT_STREQ(range.c_str(), c.rangeName) << c.model << " row " << c.row;
    EXPECT_STREQ(third.c_str(), c.thirdName) << c.model << " row " << c.row;
  }
  // The V31C power digitizer lacks the V31A's 100 mV range.
  EXPECT_EQ(capsOf("PXI-V31A").getRowIndex(42, 2, 3), 105);
  // -1 is the answer for a triple without a row. The same codes are row 105 on the V31A.
  EXPECT_EQ(capsOf("PXI-V31C").getRowIndex(42, 2, 3), -1);
}

// No row has an auto-range code as its range, yet the call succeeds for modes with a default
// range, and the name returned is that of the code passed in. For the V31A, range 12 in mode 0
// gives "kRangeAutoRange", not the name of the range that stands in for it.
TEST(Rows, MRZNamesReplaceAnAutoRangeCodeByTheGroupDefaultAndNameTheCode) {
  // The codes differ by family in value and in order: automatic, no change and once are 12, 13, 14
  // on the V31A but 13, 15, 14 on the V22A.
  const struct {
    const char* model;
    uint32_t mode, range, third;
    int32_t result;
    const char* modeName;
    const char* rangeName;
  } cases[] = {
      {"PXI-V31A", 0, 12, 2, 0, "kModeDCVoltage", "kRangeAutoRange"},
      {"PXI-V31A", 0, 14, 2, 0, "kModeDCVoltage", "kRangeAutoRangeOnce"},
      {"PXI-V31A", 6, 13, 0, 0, "kModeDCCurrent", "kRangeNoChange"},
      {"PXI-V31A", 4, 12, 0, 0, "kMode2WireResistance", "kRangeAutoRange"},
      {"PXI-V31A", 0, 4, 2, 0, "kModeDCVoltage", "kRange10"},
      {"PXI-V31A", 40, 12, 1, -1, "", ""},  // modes from 40 keep the code, which is no range
      {"PXI-V31A", 14, 12, 0, -1, "", ""},  // no default for calibration modes
      {"PCI-V22A", 0, 15, 3, 0, "kModeDCVoltage", "kRangeNoChange"},
      {"PCI-V22A", 4, 13, 1, 0, "kModeDCCurrent", "kRangeAutoRange"},
      {"PCI-V22A", 2, 14, 1, 0, "kMode2WireResistance", "kRangeAutoRangeOnce"},
      {"PXI-V31B", 0, 18, 2, 0, "kModeDCVoltage", "kRangeNoChange"},
      {"PXI-V31B", 6, 17, 0, 0, "kModeDCCurrent", "kRangeAutoRange"},
      {"PXI-V31C", 39, 16, 0, 0, "kModeCurrent_Digitizer", "kRangeAutoRange"},
      {"PXI-V31C", 0, 12, 2, -1, "", ""},  // 12 is a plain range index on the V31C
  };
  for (const auto& c : cases) {
    // The strings are new for each case, so the empty names expected with -1 also show that a
    // failed call writes no partial result.
    qxstd::string mode, range, third;
    EXPECT_EQ(capsOf(c.model).getMRZNames(c.mode, c.range, c.third, mode, range, third), c.result)
        << c.model << " (" << c.mode << "," << c.range << "," << c.third << ")";
    EXPECT_STREQ(mode.c_str(), c.modeName);
    EXPECT_STREQ(range.c_str(), c.rangeName);
  }
}

// Several rows can share the constants of one base row. Rows 20, 45 and 54 here are their own
// base, while rows 105 and 168 of the V31C both lead to row 7. In all these cases the base is the
// row itself or one before it.
TEST(Rows, SharedConstantPositions) {
  const struct {
    const char* model;
    uint32_t row, base;
  } cases[] = {
      {"PXI-V31A", 158, 0},  {"PXI-V31A", 113, 52}, {"PXI-V31A", 54, 54}, {"PXI-V31A", 20, 20}, {"PCI-V31A", 169, 11},
      {"PXI-V31B", 114, 34}, {"PXI-V31B", 172, 4},  {"PXI-V31B", 45, 45}, {"PXI-V31C", 105, 7}, {"PXI-V31C", 168, 7},
      {"PXI-V31C", 169, 4},  {"PXI-V31C", 251, 11}, {"PCI-V22A", 35, 2},  {"USB-V22A", 33, 3},  {"PXI-V22A", 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(capsOf(c.model).getSharedConstantPosition(c.row), c.base) << c.model << " row " << c.row;
}

TEST(Rows, ACIndexAndFrontEndWordsOfKnownRows) {
  tDMMCaps& v31a = capsOf("PXI-V31A");
  int32_t index = -2, count = -2;
  // The V31A has rows 0 to 169, so 170 is the first one past the end and gives index -1 with count
  // 0.
  v31a.getRowACIndex(170, &index, &count);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(count, 0);
  v31a.getRowACIndex(60, &index, &count);
  EXPECT_EQ(index, 30);
  EXPECT_EQ(count, 12);
  capsOf("PXI-V31B").getRowACIndex(56, &index, &count);
  EXPECT_EQ(index, 21);
  // Row 5 exists on this model, but the answer is the same as for a missing row, so -1 alone does
  // not prove that a row number is out of range.
  capsOf("PCI-V22A").getRowACIndex(5, &index, &count);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(count, 0);

  const struct {
    const char* model;
    uint32_t entry;
    int32_t word1, word2;
  } words[] = {
      {"PXI-V31A", 0, 6, 167},  {"PXI-V31A", 36, 6, 151}, {"PXI-V31B", 30, 6, 167},
      {"PXI-V31C", 36, 6, 151}, {"PCI-V22A", 0, 12, 2},   {"USB-V22A", 0, 4, 2},
  };
  for (const auto& w : words) {
    int32_t w1 = -2, w2 = -2;
    capsOf(w.model).getFrontEndWords(w.entry, &w1, &w2);
    EXPECT_EQ(w1, w.word1) << w.model << " " << w.entry;
    EXPECT_EQ(w2, w.word2) << w.model << " " << w.entry;
  }
}

TEST(Rows, UsbFirstWordsDifferWhereTheOtherV22AModelsShareThem) {
  // Row 16 (3, 9, 1) and row 2 (0, 3, 2): first words 12 and 12 on PCI, 0 and 12 on USB.
  for (const char* model : {"PCI-V22A", "USB-V22A"}) {
    // The braces zero the fields not set below, force among them.
    nQXDMMCAPS000::tDMMCapsTransition x{};
    x.newMode = 3;
    x.newRange = 9;
    x.newThird = 1;
    x.previousMode = 0;
    x.previousRange = 3;
    x.previousThird = 2;
    // Fills in both row numbers from the triples and sets the change flags. The second words
    // differ on both models, so wordChanged is 1 for each, while relayChanged follows the first
    // words: 12 against 12 gives 0, 0 against 12 gives 1.
    capsOf(model).prepareMeasurement(&x);
    EXPECT_EQ(x.newRow, 16);
    EXPECT_EQ(x.previousRow, 2);
    EXPECT_EQ(x.relayChanged, std::string(model) == "USB-V22A" ? 1 : 0) << model;
    EXPECT_EQ(x.wordChanged, 1) << model;
  }
}

// Covers both ways to find a configuration, with the edges of each. Calls whose outputs are read
// afterwards use ASSERT, so that a failed lookup does not go on to compare old values.
TEST(Configurations, LookupsByIdAndByName) {
  tDMMCapsTriple t{-2, -2, -2};
  EXPECT_EQ(capsOf("PXI-V31C").findCalConfigByName("Cal_Test_100n_Cap", &t.mode, &t.range, &t.third), 0);
  EXPECT_EQ(t.mode, 48);
  EXPECT_EQ(t.range, 5);
  EXPECT_EQ(t.third, 0);
  // Names match by exact case; null and the empty string are accepted as arguments and simply not
  // found.
  EXPECT_EQ(capsOf("PXI-V31C").findCalConfigByName("cal_test_100n_cap", &t.mode, &t.range, &t.third), -1);
  EXPECT_EQ(capsOf("PXI-V31C").findCalConfigByName(nullptr, &t.mode, &t.range, &t.third), -1);
  EXPECT_EQ(capsOf("PXI-V31C").findCalConfigByName("", &t.mode, &t.range, &t.third), -1);
  // Ids run from 100000 to 100000 plus the count less one. The V31A has 60 configurations and the
  // V31C 80, so 100060 and 100080 are the first ids past the end, and 100079 just below is still
  // valid.
  EXPECT_EQ(capsOf("PXI-V31A").getCalConfigSettings(100060, &t.mode, &t.range, &t.third), -1);
  EXPECT_EQ(capsOf("PXI-V31C").getCalConfigSettings(100080, &t.mode, &t.range, &t.third), -1);
  ASSERT_EQ(capsOf("PXI-V31C").getCalConfigSettings(100079, &t.mode, &t.range, &t.third), 0);
  EXPECT_EQ(t.mode, 0);
  EXPECT_EQ(t.range, 2);
  EXPECT_EQ(t.third, 2);
  // An index below 100000 counts as the index itself.
  ASSERT_EQ(capsOf("PXI-V31A").getCalConfigSettings(5, &t.mode, &t.range, &t.third), 0);
  EXPECT_EQ(t.mode, 17);
  EXPECT_EQ(t.range, 1);

  const char* name = nullptr;
  ASSERT_EQ(capsOf("USB-V22A").getCalConfigName(100000, &name), 0);
  EXPECT_STREQ(name, "Dummy Line");
  // The V22A has a single configuration, so the second id already fails.
  EXPECT_EQ(capsOf("USB-V22A").getCalConfigName(100001, &name), -1);
  ASSERT_EQ(capsOf("PXI-V31C").getCalConfigName(100070, &name), 0);
  EXPECT_STREQ(name, "Cal_Short_1m_10K_Digitizer");

  qxstd::string mode, range, third;
  // A failed getRowNames must leave the caller's strings as they were, which is why the text is
  // set beforehand and checked afterwards.
  mode.assign("before");
  EXPECT_EQ(capsOf("PXI-V31A").getRowNames(170, mode, range, third), -1);
  EXPECT_STREQ(mode.c_str(), "before");
}

// V31B configuration j is V31A configuration j up to 10 and j + 1 from 11 to
// 57 (the V31A "Cal_1M_Int" has none); 58 to 60 are its own.
int32_t v31aCounterpart(int32_t j) {
  // Examples: 10 gives 10, 11 gives 12, 57 gives 58 and 60 gives 59, while 58 and 59 give -1. Each
  // V31A index from 0 to 59 except 11 is reached exactly once.
  if (j <= 10) return j;
  if (j <= 57) return j + 1;
  return j == 60 ? 59 : -1;
}

// Walks the 61 V31B configurations, requires a row for each, and compares those that have a V31A
// counterpart with it: first the triples, then the places where the two families name them.
TEST(Configurations, V31BFollowsTheV31AListWithItsOwnRangesAndBufferedForms) {
  tDMMCaps& a = capsOf("PXI-V31A");
  tDMMCaps& b = capsOf("PXI-V31B");
  // V31B indices whose triples are not compared with the V31A. Of these, 58 and 59 have no
  // counterpart and leave the loop before the set is consulted.
  const std::set<int32_t> explicitTriples = {0, 11, 17, 48, 57, 58, 59, 60};
  // Returns the first position that holds the value, or -1. A configuration that has no named
  // position in either family compares -1 with -1 and passes.
  auto positionOf = [](const int32_t* block, uint32_t size, int32_t value) {
    for (uint32_t p = 0; p < size; ++p)
      if (block[p] == value) return int32_t(p);
    return -1;
  };
  for (int32_t j = 0; j < 61; ++j) {
    tDMMCapsTriple tb{}, ta{};
    const char* nameB = nullptr;
    const char* nameA = nullptr;
    ASSERT_EQ(b.getCalConfigSettings(100000 + j, &tb.mode, &tb.range, &tb.third), 0);
    ASSERT_EQ(b.getCalConfigName(100000 + j, &nameB), 0);
    // This check stands before the counterpart is looked up, so it also covers configurations 58
    // and 59.
    EXPECT_GE(b.getRowIndex(tb.mode, tb.range, tb.third), 0) << nameB;
    const int32_t i = v31aCounterpart(j);
    if (i < 0) continue;
    ASSERT_EQ(a.getCalConfigSettings(100000 + i, &ta.mode, &ta.range, &ta.third), 0);
    ASSERT_EQ(a.getCalConfigName(100000 + i, &nameA), 0);
    if (explicitTriples.count(j) == 0) {
      EXPECT_EQ(tb.mode, ta.mode) << nameB;
      EXPECT_EQ(tb.range, ta.range) << nameB;
      EXPECT_EQ(tb.third, ta.third) << nameB;
    }
    // A configuration of the same name sits at the same named positions.
    if (std::string(nameA) != nameB) continue;
    // modeConstants holds full ids and calConfigConstants bare indices, hence 100000 + j in the
    // first search and j in the second.
    EXPECT_EQ(positionOf(b.modeConstants, 144, 100000 + j), positionOf(a.modeConstants, 144, 100000 + i)) << nameB;
    EXPECT_EQ(positionOf(b.calConfigConstants, 91, j), positionOf(a.calConfigConstants, 91, i)) << nameB;
  }
  const struct {
    int32_t index;
    const char* name;
  } names[] = {{0, "Cal_10uA_10k_G10"},
               {11, "Cal_HV_BUF_Int"},
               {12, "Cal_HV_10M_Int"},
               {17, "Ref_7_V"},
               {21, "Cal_G1_7_V_10MBuf_plus"},
               {27, "Cal_G1_-7_V_10MBuf"},
               {36, "Cal_Lo_Front_G1_10MBuf"},
               {42, "Cal_Lo_Front_G100_10MBuf"},
               {47, "Cal_1M_Lo_300V"},
               {48, "Cal_Shunt"},
               {54, "Cal_Leakage_HV_10MBuf"},
               {56, "Cal_4WR_Leakage_HV_10MBuf"},
               {58, "Cal_Lkg_HV_10MBuf_Offset"},
               {59, "Cal_Lkg_4WR_HV_10MBuf_Offset"},
               {60, "Cal_2WR_Bias"}};
  // The names are spelled out here because the loop above compares positions only where both
  // families use the same name, and would skip a wrong one.
  for (const auto& n : names) {
    const char* name = nullptr;
    ASSERT_EQ(b.getCalConfigName(100000 + n.index, &name), 0);
    EXPECT_STREQ(name, n.name) << n.index;
  }
}

// The position names are common to all families and the values stored there are not: kRange300
// holds 6 on the V31A and 10 on the V31B. -1 means that the family has no such code.
TEST(NamedConstants, SpotChecksPerFamily) {
  namespace mp = nQXDMMCAPS000::modePosition;
  namespace rp = nQXDMMCAPS000::rangePosition;
  namespace ip = nQXDMMCAPS000::impedancePosition;
  // rangeInvalid equals the number of range slots in kShapes, 16, 15, 20 and 19. rangeNone is 12
  // on the V22A but 0 on the V31 models, so code that tests for "no range" must read the constant.
  const struct {
    const char* model;
    int32_t dcVoltage, dcCurrent, acCurrent, ref7V, range300, rangeInvalid, rangeNone, impedance1G, impedance10MBuf,
        modeWithoutRows;
  } cases[] = {
      {"PCI-V22A", 0, 4, 5, -1, 5, 16, 12, 2, -1, -1},     {"USB-V22A", 0, 4, 5, -1, 5, 16, 12, 2, -1, -1},
      {"PXI-V31A", 0, 6, -1, 100018, 6, 15, 0, 1, -1, -1}, {"PCI-V31A", 0, 6, -1, 100018, 6, 15, 0, 1, -1, -1},
      {"PXI-V31B", 0, 6, -1, 100017, 10, 20, 0, 1, 3, -1}, {"PXI-V31C", 0, 6, -1, 100018, 6, 19, 0, 1, -1, 47},
  };
  for (const auto& c : cases) {
    tDMMCaps& caps = capsOf(c.model);
    EXPECT_EQ(caps.modeConstants[mp::kModeDCVoltage], c.dcVoltage) << c.model;
    EXPECT_EQ(caps.modeConstants[mp::kModeDCCurrent], c.dcCurrent) << c.model;
    EXPECT_EQ(caps.modeConstants[mp::kModeACCurrent], c.acCurrent) << c.model;
    // The V31B has 100017 where the V31A has 100018, in line with the shift by one in
    // v31aCounterpart.
    EXPECT_EQ(caps.modeConstants[mp::kConfigRef7V], c.ref7V) << c.model;
    EXPECT_EQ(caps.modeConstants[mp::kModeWithoutRows], c.modeWithoutRows) << c.model;
    EXPECT_EQ(caps.rangeConstants[rp::kRange300], c.range300) << c.model;
    EXPECT_EQ(caps.rangeConstants[rp::kRangeInvalid], c.rangeInvalid) << c.model;
    EXPECT_EQ(caps.rangeConstants[rp::kRangeNone], c.rangeNone) << c.model;
    EXPECT_EQ(caps.impedanceConstants[ip::kImpedance1G], c.impedance1G) << c.model;
    EXPECT_EQ(caps.impedanceConstants[ip::kImpedance10MBuf], c.impedance10MBuf) << c.model;
  }
  // The "Ref_7_V" configuration is where both orders say it is.
  for (const char* model : {"PXI-V31A", "PXI-V31B", "PXI-V31C"}) {
    tDMMCaps& caps = capsOf(model);
    const char* name = nullptr;
    ASSERT_EQ(caps.getCalConfigName(caps.modeConstants[mp::kConfigRef7V], &name), 0);
    EXPECT_STREQ(name, "Ref_7_V") << model;
    // The value passed here is a bare index, not an id from 100000 up; getCalConfigName accepts
    // both.
    ASSERT_EQ(caps.getCalConfigName(caps.calConfigConstants[nQXDMMCAPS000::calConfigPosition::kRef7VMID], &name), 0);
    EXPECT_STREQ(name, "Ref_7_V_MID") << model;
  }
}

// Looks from an id to its place in the layout, with -1 for an id the family does not have: id 32
// is at 13 on the V31B and absent on the V31A.
TEST(EepromLayout, PositionsOfKnownIds) {
  const struct {
    const char* model;
    uint32_t id;
    int32_t position;
  } cases[] = {
      {"PXI-V31A", 26, -1},  {"PXI-V31B", 32, 13},   {"PXI-V31A", 32, -1},         {"PCI-V22A", 21, -1},
      {"PCI-V22A", 20, 36},  {"PXI-V31C", 39, 34},   {"PXI-V31C", 33, 16},         {"PXI-V31C", 5, 35},
      {"PXI-V31C", 2001, 6}, {"USB-V22A", 2000, -1}, {"PXI-V31B", 0xFFFFFFFF, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(capsOf(c.model).getLayoutPosition(c.id), c.position) << c.model << " id " << c.id;
  for (const tModel& m : kModels) {
    // Ids 0 and 1 keep the same places, 10 and 42, on all eight models.
    EXPECT_EQ(capsOf(m.deviceId).getLayoutPosition(1), 42) << m.model;
    EXPECT_EQ(capsOf(m.deviceId).getLayoutPosition(0), 10) << m.model;
  }
  // Address entries where USB-V22A differs from the other V22A models.
  for (uint32_t e : {12u, 43u, 45u})
    EXPECT_NE(capsOf("USB-V22A").eepromAddressTable[e], capsOf("PCI-V22A").eepromAddressTable[e]) << e;
  EXPECT_EQ(capsOf("USB-V22A").eepromAddressTable[12], 0x50u);
  EXPECT_EQ(capsOf("PCI-V22A").eepromAddressTable[12], 0u);
  EXPECT_EQ(capsOf("PCI-V22A").eepromAddressTable[45], 0x800u);
  EXPECT_EQ(capsOf("USB-V22A").eepromAddressTable[45], 0x50u);
  // Single entries of the address table for the three V31 families, enough to notice a shifted or
  // swapped table but not a full copy of it.
  EXPECT_EQ(capsOf("PXI-V31A").eepromAddressTable[0], 0x1000000u);
  EXPECT_EQ(capsOf("PXI-V31B").eepromAddressTable[15], 0x1674u);
  EXPECT_EQ(capsOf("PXI-V31C").eepromAddressTable[23], 0xD60u);
  EXPECT_EQ(capsOf("PXI-V31C").eepromAddressTable[51], 0xFB4u);
}

// In these cases the first column settles three others: 12 goes with 10227.3, 2 and 2048, 950 with
// 91.0194, 0 and 512, and 110 with 995.575, 1 and 512. Columns b and d vary on their own. The last
// case passes a configuration id as the mode.
TEST(LCEntries, V31CEntriesFollowTheRuleAndReferenceTables) {
  tDMMCaps& c = capsOf("PXI-V31C");
  const struct {
    uint32_t mode, range, third;
    int32_t a, b;
    float value;
    int32_t d, e, f;
  } cases[] = {
      {43, 8, 0, 12, 0, 10227.3f, 7, 2, 2048},  {43, 4, 0, 950, 0, 91.0194f, 1, 0, 512},
      {4, 11, 0, 950, 0, 91.0194f, 1, 0, 512},  {45, 1, 1, 110, 0, 995.575f, 3, 1, 512},
      {44, 2, 0, 110, 1, 995.575f, 0, 1, 512},  {46, 9, 1, 950, 0, 91.0194f, 7, 0, 512},
      {48, 13, 0, 12, 0, 10227.3f, 7, 2, 2048}, {49, 11, 0, 950, 1, 91.0194f, 0, 0, 512},
      {48, 5, 0, 950, 1, 91.0194f, 1, 0, 512},  {100061, 0, 0, 12, 1, 10227.3f, 0, 2, 2048},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(c.getRowFlagA(k.mode, k.range, k.third), k.a) << k.mode << "/" << k.range;
    EXPECT_EQ(c.getDefaultLCModel(k.mode, k.range, k.third), k.b) << k.mode << "/" << k.range;
    // Compared exactly, without a tolerance, so the float literals above must round to the very
    // values stored in the table.
    EXPECT_EQ(c.getRowValueC(k.mode, k.range, k.third), k.value) << k.mode << "/" << k.range;
    EXPECT_EQ(c.getRowWordD(k.mode, k.range, k.third), k.d) << k.mode << "/" << k.range;
    EXPECT_EQ(c.getRowWordE(k.mode, k.range, k.third), k.e) << k.mode << "/" << k.range;
    EXPECT_EQ(c.getRowWordF(k.mode, k.range, k.third), k.f) << k.mode << "/" << k.range;
  }
  const int32_t expected[] = {0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0};  // modes 40 to 50
  // Range and third are 99, which no table holds, so the answer must come from the mode alone: 1
  // for modes 43, 44 and 48, and 0 for the others from 40 to 50.
  for (uint32_t mode = 40; mode <= 50; ++mode)
    EXPECT_EQ(c.usesCableCompensation(mode, 99, 99), expected[mode - 40]) << mode;
  EXPECT_EQ(c.usesCableCompensation(100059, 0, 0), 1);  // "Cal_Open_500n_91", mode 48
  EXPECT_EQ(c.usesCableCompensation(100000, 0, 0), 0);
  // Families without L/C data answer 0 rather than -1, even for a triple they have no row for.
  for (const char* model : {"PXI-V31A", "PXI-V31B", "PCI-V22A"}) {
    tDMMCaps& other = capsOf(model);
    EXPECT_EQ(other.getRowFlagA(43, 8, 0), 0) << model;
    EXPECT_EQ(other.getRowValueC(43, 8, 0), 0.0f) << model;
    EXPECT_EQ(other.usesCableCompensation(43, 8, 0), 0) << model;
  }
  // The two lists hold configuration ids on the V31C. The V31A has the same field filled with -1,
  // not a null pointer.
  EXPECT_EQ(c.cableCompOpenCodes[0], 100059);
  EXPECT_EQ(c.cableCompShortCodes[2], 100064);
  EXPECT_EQ(capsOf("PXI-V31A").cableCompOpenCodes[0], -1);
}

// Table A starts with configuration 100059 on the V31A and 100060 on the V31B, table B with 100058
// and 100057. Both pairs are counterparts under v31aCounterpart, which gives 59 for 60 and 58 for
// 57.
TEST(ExtraTables, ThreeBiasAndLeakageEntriesOnV31xNoneOnV22A) {
  const struct {
    const char* model;
    int32_t firstIdA, firstIdB;
    double bA;
  } cases[] = {{"PXI-V31A", 100059, 100058, 0.001},
               {"PCI-V31A", 100059, 100058, 0.001},
               {"PXI-V31B", 100060, 100057, 0.0},
               {"PXI-V31C", 100079, 100058, 0.001}};
  for (const auto& c : cases) {
    int32_t count = 0;
    const nQXDMMCAPS000::tDMMCapsExtraEntry* a = nullptr;
    const nQXDMMCAPS000::tDMMCapsExtraEntry* b = nullptr;
    capsOf(c.model).getExtraTableA(&count, &a);
    EXPECT_EQ(count, 3);
    capsOf(c.model).getExtraTableB(&count, &b);
    EXPECT_EQ(count, 3);
    // Asserted because the first entries are read right after.
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a[0].id, c.firstIdA) << c.model;
    EXPECT_EQ(b[0].id, c.firstIdB) << c.model;
    EXPECT_EQ(a[0].b, c.bA) << c.model;
  }
  int32_t count = -1;
  // The count of -1 and the pointer value 1 are deliberately wrong, so the call has to write both
  // outputs to pass. The pointer is compared and never followed.
  const nQXDMMCAPS000::tDMMCapsExtraEntry* table = reinterpret_cast<const nQXDMMCAPS000::tDMMCapsExtraEntry*>(1);
  capsOf("PXI-V22A").getExtraTableA(&count, &table);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(table, nullptr);
}

}  // namespace
