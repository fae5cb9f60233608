// Whole-table consistency of the eight records: the transcribed tables must
// agree with each other through every lookup that ties them together.
#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "models.h"
#include "qxdmmcaps/lookups.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxstd/String.h"

namespace {

using namespace dmmcapsTest;
using nQXDMMCAPS000::tDMMCaps;
using nQXDMMCAPS000::tDMMCapsTriple;

// Configuration ids run without gaps from here: the configuration with index 3 has id 100003.
constexpr uint32_t kFirstConfigId = 100000;

// Runs each test body once for each model. The record is chosen by device id but the expected
// shape by family, so models of one family are held to the same sizes.
class WholeTable : public ::testing::TestWithParam<tModel> {
 protected:
  tDMMCaps& caps = capsOf(GetParam().deviceId);
  const tShape& shape = shapeOf(GetParam().family);
  bool v22a() const { return GetParam().family == tFamily::kV22A; }
  uint32_t rowCount() const { return caps.deviceInfo->rowCount; }
  uint32_t configCount() const { return caps.deviceInfo->calConfigCount; }

  // Negative parts are refused before the lookup, so a triple still holding a start value such as
  // -2 or -3 never counts as a row.
  bool isRow(const tDMMCapsTriple& t) const {
    return t.mode >= 0 && t.range >= 0 && t.third >= 0 && caps.getRowIndex(t.mode, t.range, t.third) >= 0;
  }
  // The id is taken as int64_t so that a table's -1 stays negative beside the unsigned bounds. The
  // upper bound is exclusive.
  bool isConfigId(int64_t id) const { return id >= kFirstConfigId && id < kFirstConfigId + configCount(); }
};

// The "invalid" codes equal the number of planes, ranges and thirds, which puts each one just past
// the last usable index. Loops over the shape therefore never reach them.
TEST_P(WholeTable, ShapeAgreesWithTheNamedBlocks) {
  EXPECT_EQ(rowCount(), shape.rows);
  EXPECT_EQ(configCount(), shape.configs);
  EXPECT_EQ(caps.dimensions[0], static_cast<int32_t>(shape.rows));
  EXPECT_EQ(caps.dimensions[4], static_cast<int32_t>(shape.configs));
  EXPECT_EQ(caps.modeConstants[nQXDMMCAPS000::modePosition::kModeInvalid], static_cast<int32_t>(shape.planes));
  EXPECT_EQ(caps.rangeConstants[nQXDMMCAPS000::rangePosition::kRangeInvalid], static_cast<int32_t>(shape.ranges));
  EXPECT_EQ(caps.rangeConstants[nQXDMMCAPS000::rangePosition::kRangeAutoRange], static_cast<int32_t>(shape.autoRange));
  EXPECT_EQ(caps.rangeConstants[nQXDMMCAPS000::rangePosition::kRangeAutoRangeOnce],
            static_cast<int32_t>(shape.autoRangeOnce));
  EXPECT_EQ(caps.rangeConstants[nQXDMMCAPS000::rangePosition::kRangeNoChange], static_cast<int32_t>(shape.noChange));
  EXPECT_EQ(caps.impedanceConstants[nQXDMMCAPS000::impedancePosition::kImpedanceInvalid],
            static_cast<int32_t>(shape.thirds));
}

// Scans the whole mode, range and third space and counts how often each row number comes back. A
// total equal to the row count, with one hit for each row, means that no row is unreachable or
// shared by two triples. The second loop then checks the opposite direction, from row to triple
// and back.
TEST_P(WholeTable, EveryRowRoundTripsAndTheMRZTableHoldsExactlyTheRows) {
  std::vector<int> hits(rowCount(), 0);
  uint32_t found = 0;
  for (uint32_t m = 0; m < shape.planes; ++m)
    for (uint32_t r = 0; r < shape.ranges; ++r)
      for (uint32_t t = 0; t < shape.thirds; ++t) {
        const int32_t row = caps.getRowIndex(m, r, t);
        // -1 is the one accepted answer for a triple without a row; another negative value fails
        // the next check.
        if (row == -1) continue;
        ASSERT_GE(row, 0);
        // Must stay fatal and ahead of the increment, since row indexes hits directly.
        ASSERT_LT(static_cast<uint32_t>(row), rowCount());
        ++hits[row];
        ++found;
      }
  EXPECT_EQ(found, rowCount());
  for (uint32_t row = 0; row < rowCount(); ++row) {
    // Starts at -2, which is no index, so the round trip depends on getRowSettings filling in all
    // three parts.
    int32_t m = -2, r = -2, t = -2, bits = 0;
    caps.getRowSettings(row, &m, &r, &t, &bits);
    EXPECT_EQ(caps.getRowIndex(m, r, t), static_cast<int32_t>(row)) << "row " << row;
    EXPECT_EQ(hits[row], 1) << "row " << row;
  }
}

TEST_P(WholeTable, EveryRowHasNamesAndARangeValueThatMatchesItsName) {
  qxstd::string mode, range, third;
  for (uint32_t row = 0; row < rowCount(); ++row) {
    ASSERT_EQ(caps.getRowNames(row, mode, range, third), 0);
    EXPECT_FALSE(mode.empty() || range.empty() || third.empty()) << "row " << row;
    EXPECT_EQ(std::string(mode.c_str()).rfind("kMode", 0), 0u) << "row " << row;
    EXPECT_EQ(std::string(range.c_str()).rfind("kRange", 0), 0u) << "row " << row;
    int32_t bits = 0;
    // Null is passed for the outputs that are not needed. The range value arrives as the bit
    // pattern of a float in an integer, so it needs bit_cast and not a numeric conversion:
    // 0x41200000 is 10.0f, while converting it would give about 1.09e9.
    caps.getRowSettings(row, nullptr, nullptr, nullptr, &bits);
    const float value = std::bit_cast<float>(bits);
    const std::string name = range.c_str();
    // Ranges named kRangeCal... and kRangeNone have no full-scale value and must hold exactly
    // zero; a zero on another range fails.
    if (name.rfind("kRangeCal", 0) == 0 || name == "kRangeNone") {
      EXPECT_EQ(value, 0.0f) << "row " << row << " " << name;
    } else {
      EXPECT_GT(value, 0.0f) << "row " << row << " " << name;
    }
  }
}

// A model "<bus>-<family>" is product "QX <model>", short name "<bus><family>",
// on bus "<BUS>"; the bus kind and the family code follow the record's
// documented codes, and the V22A family has its own driver library.
TEST_P(WholeTable, TheModelIsFoundByItsIdAndCarriesItsNames) {
  const tModel& m = GetParam();
  // Compares addresses, so the search by id must return the very record the fixture uses and not
  // an equal copy.
  EXPECT_EQ(nQXDMMCAPS000::findDMMCaps(m.deviceId), &caps);
  const nQXDMMCAPS000::tDMMCapsDeviceInfo& info = *caps.deviceInfo;
  EXPECT_EQ(info.deviceId, static_cast<uint32_t>(m.deviceId));
  const std::string model = m.model;
  // Splits at the first dash: "PXI-V31A" gives bus "PXI" and family "V31A", hence the short name
  // "PXIV31A". The bus keeps its spelling in the product and short names; the upper-case form
  // serves busName and the search for the bus kind.
  const size_t dash = model.find('-');
  ASSERT_NE(dash, std::string::npos);
  const std::string bus = model.substr(0, dash);
  const std::string family = model.substr(dash + 1);
  std::string upperBus = bus;
  for (char& c : upperBus) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(std::string(info.productName), "QX " + model);
  EXPECT_EQ(std::string(info.shortName), bus + family);
  EXPECT_EQ(std::string(info.familyName), family);
  EXPECT_EQ(std::string(info.busName), upperBus);
  const struct {
    const char* bus;
    uint32_t kind;
  } kBusKinds[] = {{"PCI", 1}, {"PCIE", 2}, {"PXI", 3}, {"USB", 6}};
  // Stays 0 for a bus that is not in the list, so a model on a new bus needs an entry in
  // kBusKinds.
  uint32_t kind = 0;
  for (const auto& k : kBusKinds)
    if (upperBus == k.bus) kind = k.kind;
  EXPECT_EQ(info.busKind, kind);
  // Relies on the numeric order of tFamily, from 0 for kV22A to 3 for kV31C; reordering the
  // enumerators changes the expected codes.
  EXPECT_EQ(info.familyCode, 4u + static_cast<uint32_t>(m.family));  // 4 V22A, 5 V31A, 6 V31B, 7 V31C
  EXPECT_STREQ(info.driverLibrary, m.family == tFamily::kV22A ? "qxdmm25" : "qxdmm20");
}

// Looks up each configuration by id and by name and requires the same triple from both. The name
// comes from the id lookup, so the two paths form a closed loop.
TEST_P(WholeTable, EveryConfigurationIsFoundByIdAndByItsUniqueNameAndMeasuresARow) {
  std::set<std::string> names;
  for (uint32_t index = 0; index < configCount(); ++index) {
    const uint32_t id = kFirstConfigId + index;
    const char* name = nullptr;
    ASSERT_EQ(caps.getCalConfigName(id, &name), 0);
    ASSERT_NE(name, nullptr);
    // The set holds std::string, so duplicates are found by their text and not by their address.
    EXPECT_TRUE(names.insert(name).second) << "duplicate name " << name;
    // The two triples start with different values, so two lookups that both left their outputs
    // unwritten would not compare equal.
    tDMMCapsTriple byId{-2, -2, -2}, byName{-3, -3, -3};
    ASSERT_EQ(caps.getCalConfigSettings(id, &byId.mode, &byId.range, &byId.third), 0);
    ASSERT_EQ(caps.findCalConfigByName(name, &byName.mode, &byName.range, &byName.third), 0);
    EXPECT_EQ(byName.mode, byId.mode) << name;
    EXPECT_EQ(byName.range, byId.range) << name;
    EXPECT_EQ(byName.third, byId.third) << name;
    // This entry's triple need not be a row on the V22A. Its name and both lookups have already
    // been checked above.
    if (v22a() && std::string(name) == "Dummy Line") continue;
    EXPECT_TRUE(isRow(byId)) << name;
  }
  // The first id past the end must be refused, here with all outputs null.
  EXPECT_EQ(caps.getCalConfigSettings(kFirstConfigId + configCount(), nullptr, nullptr, nullptr), -1);
}

// Each list is a pointer with a separate count, so a wrong count shows up here as a triple that is
// not a row, or as an empty list.
TEST_P(WholeTable, EverySelfCalibrationPlanTripleIsARow) {
  const nQXDMMCAPS000::tDMMCapsSelfCalPlan& p = *caps.selfCalPlan;
  struct {
    uint32_t count;
    const tDMMCapsTriple* list;
  } lists[] = {{p.dcVoltageCount, p.dcVoltage},
               {p.dcCurrentCount, p.dcCurrent},
               {p.mirrorCount, p.mirror},
               {p.acVoltageCount, p.acVoltage},
               {p.acCurrentCount, p.acCurrent},
               {p.resistance2WireCount, p.resistance2Wire},
               {p.resistance4WireCount, p.resistance4Wire}};
  for (const auto& l : lists) {
    ASSERT_GT(l.count, 0u);
    for (uint32_t i = 0; i < l.count; ++i) EXPECT_TRUE(isRow(l.list[i])) << i;
  }
  // The V22A models have no DC-coupled AC voltage: the list is a zero area.
  for (uint32_t i = 0; i < p.acVoltageCount; ++i) {
    // The DC-coupled list has no count of its own and is read with acVoltageCount, so both lists
    // must keep the same length.
    const tDMMCapsTriple& t = p.acVoltageDcCoupled[i];
    if (v22a()) {
      EXPECT_TRUE(t.mode == 0 && t.range == 0 && t.third == 0);
    } else {
      EXPECT_TRUE(isRow(t));
    }
  }
}

// The two blocks refer to configurations differently: modeConstants holds full ids from 100000 up,
// mixed with other values, while calConfigConstants holds indexes from 0. Both are reduced to an
// index and counted, and a count of exactly 1 rules out both a missing and a repeated
// configuration.
TEST_P(WholeTable, EveryConfigurationReferenceNamesAConfigurationAndEachAppearsOnceInBothOrders) {
  std::vector<int> inModeConstants(configCount(), 0), inCalConfigConstants(configCount(), 0);
  for (uint32_t p = 0; p < 144; ++p) {
    const int32_t v = caps.modeConstants[p];
    // Smaller values are other constants or -1 and are skipped. An entry of 100003 counts for
    // configuration 3.
    if (v >= static_cast<int32_t>(kFirstConfigId)) {
      ASSERT_TRUE(isConfigId(v)) << "position " << p;
      ++inModeConstants[v - kFirstConfigId];
    }
  }
  for (uint32_t p = 0; p < 91; ++p) {
    const int32_t v = caps.calConfigConstants[p];
    // -1 marks a position without a configuration. Any other value must be a valid index before it
    // is used on the counting vector.
    if (v == -1) continue;
    ASSERT_TRUE(v >= 0 && static_cast<uint32_t>(v) < configCount()) << "position " << p;
    ++inCalConfigConstants[v];
  }
  for (uint32_t c = 0; c < configCount(); ++c) {
    EXPECT_EQ(inModeConstants[c], 1) << "configuration " << c;
    EXPECT_EQ(inCalConfigConstants[c], 1) << "configuration " << c;
  }

  // Both members have the same signature, so one body serves both. On the V22A the expected count
  // is 0 and the table pointer is then never read.
  for (auto slot : {caps.getExtraTableA, caps.getExtraTableB}) {
    int32_t count = -1;
    const nQXDMMCAPS000::tDMMCapsExtraEntry* table = nullptr;
    slot(&count, &table);
    EXPECT_EQ(count, v22a() ? 0 : 3);
    for (int32_t i = 0; i < count; ++i) EXPECT_TRUE(isConfigId(table[i].id)) << table[i].id;
  }
  // Each entry below selfCalConfigCount must be readable and must carry a full configuration id,
  // not an index.
  for (uint32_t entry = 0; entry < caps.selfCalConfigCount; ++entry) {
    nQXDMMCAPS000::tDMMCapsSelfCalTiming timing{};
    ASSERT_EQ(caps.getSelfCalTiming(entry, &timing), 0);
    EXPECT_TRUE(isConfigId(timing.id)) << timing.id;
  }
  // Each list has three places, and -1 marks one that is not used.
  for (const int32_t* codes : {caps.cableCompOpenCodes, caps.cableCompShortCodes}) {
    for (int i = 0; i < 3; ++i) {
      if (codes[i] != -1) {
        EXPECT_TRUE(isConfigId(codes[i])) << codes[i];
      }
    }
  }
}

// For each used position, looking up its value must give that position back. This also requires
// the values in a block to be distinct: with a repeated value the lookup could return only one of
// the two positions, and the other would fail.
TEST_P(WholeTable, InverseLookupsInvertTheirBlocks) {
  for (uint32_t p = 0; p <= 48; ++p) {
    if (caps.eepromLayout[p] != 0xFFFFFFFFu) {
      EXPECT_EQ(caps.getLayoutPosition(caps.eepromLayout[p]), int32_t(p)) << p;
    }
  }
  // These last positions hold 0, which is also a real id found at position 10 below. They are
  // therefore left out of the inverse check, and the lookup must not answer with one of them.
  for (uint32_t p = 49; p < 56; ++p) EXPECT_EQ(caps.eepromLayout[p], 0u);
  for (uint32_t p = 0; p < 144; ++p) {
    if (caps.modeConstants[p] != -1) {
      EXPECT_EQ(caps.getModeConstantPosition(caps.modeConstants[p]), int32_t(p)) << p;
    }
  }
  // The inverse of constantsG is getConstantE and that of constantsI is getConstantF; the letters
  // do not pair up.
  for (uint32_t p = 0; p < 5; ++p) EXPECT_EQ(caps.getConstantE(caps.constantsG[p]), int32_t(p));
  for (uint32_t p = 0; p < 3; ++p) EXPECT_EQ(caps.getConstantF(caps.constantsI[p]), int32_t(p));
  EXPECT_EQ(caps.getLayoutPosition(0), 10);
  EXPECT_EQ(caps.getLayoutPosition(1), 42);
}

// One lookup must reach the base row, with no chains: if row 7 maps to 3, then 3 must map to 3. A
// caller never has to repeat the lookup.
TEST_P(WholeTable, SharedPositionsMapToBaseRowsThatMapToThemselves) {
  for (uint32_t row = 0; row < rowCount(); ++row) {
    const uint32_t base = caps.getSharedConstantPosition(row);
    ASSERT_LT(base, rowCount());
    EXPECT_EQ(caps.getSharedConstantPosition(base), base) << "row " << row;
  }
  // A row past the end comes back unchanged, so the result is no proof that the row exists.
  EXPECT_EQ(caps.getSharedConstantPosition(rowCount()), rowCount());
}

// AC rows are numbered 0, 1, 2 and so on in row order, and other rows answer -1 with a count of 0.
// The loop goes one past the last row to include an index out of range.
TEST_P(WholeTable, ACIndexesAreDenseInRowOrderAndOnlyOnACRows) {
  int32_t next = 0;
  for (uint32_t row = 0; row <= rowCount(); ++row) {
    int32_t index = -2, count = -2;
    caps.getRowACIndex(row, &index, &count);
    if (index == -1) {
      EXPECT_EQ(count, 0) << row;
      continue;
    }
    // next advances only on rows with an index, so a gap, a repeat or a swapped order fails at the
    // row where it occurs.
    EXPECT_EQ(index, next++) << row;
    EXPECT_EQ(count, 12) << row;
    int32_t mode = -1;
    caps.getRowSettings(row, &mode, nullptr, nullptr, nullptr);
    EXPECT_TRUE(mode == 1 || mode == 2 || mode == 3 || mode == 7 || mode == 8) << "row " << row << " mode " << mode;
  }
  // After the loop next equals the number of AC rows: none on the V22A, 30 on the V31B, 36 on the
  // V31A and V31C.
  EXPECT_EQ(next, v22a() ? 0 : (GetParam().family == tFamily::kV31B ? 30 : 36));
}

// These codes stand in the range place but are not among the ranges counted by the shape.
// getMRZNames must still name them, together with the ordinary mode 0 and impedance beside them.
TEST_P(WholeTable, AutoRangeCodesNameTheirRangeInMRZNames) {
  qxstd::string mode, range, third;
  const struct {
    uint32_t code;
    const char* name;
  } codes[] = {{shape.autoRange, "kRangeAutoRange"},
               {shape.noChange, "kRangeNoChange"},
               {shape.autoRangeOnce, "kRangeAutoRangeOnce"}};
  const uint32_t impedance10M = caps.impedanceConstants[nQXDMMCAPS000::impedancePosition::kImpedance10M];
  for (const auto& c : codes) {
    ASSERT_EQ(caps.getMRZNames(0, c.code, impedance10M, mode, range, third), 0) << c.name;
    EXPECT_STREQ(mode.c_str(), "kModeDCVoltage");
    EXPECT_STREQ(range.c_str(), c.name);
    EXPECT_STREQ(third.c_str(), "kImpedance10M");
  }
}

// modelName supplies the test name suffix for each entry of kModels, so a model added there gets
// all the checks above.
INSTANTIATE_TEST_SUITE_P(AllModels, WholeTable, ::testing::ValuesIn(kModels), modelName);

// Compares record addresses: two product numbers that led to one record would fail the second
// insert.
TEST(WholeTableModels, EachProductNumberHasARecordOfItsOwn) {
  std::set<const nQXDMMCAPS000::tDMMCaps*> records;
  for (const tModel& m : kModels) {
    const nQXDMMCAPS000::tDMMCaps* record = nQXDMMCAPS000::findDMMCaps(m.deviceId);
    ASSERT_NE(record, nullptr) << m.model;
    EXPECT_TRUE(records.insert(record).second) << m.model;
  }
}

// Folding the case makes the insert fail for two names that differ only in capital letters.
TEST(WholeTableModels, ProductNamesStayDistinctWithLettersFolded) {
  std::set<std::string> folded;
  for (const tModel& m : kModels) {
    std::string name = capsOf(m.deviceId).deviceInfo->productName;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(folded.insert(name).second) << name;
  }
}

// Each V31A record answers to a second product number, and the address comparison shows that it is
// the same record.
TEST(WholeTableModels, TheV31ARecordsAreAlsoFoundByTheirShiftedProductNumbers) {
  EXPECT_EQ(nQXDMMCAPS000::findDMMCaps(0x2DD), &capsOf("PXI-V31A"));
  EXPECT_EQ(nQXDMMCAPS000::findDMMCaps(0x2DC), &capsOf("PCI-V31A"));
}

TEST(WholeTableModels, V31ALayoutInverseIsPinned) {
  // The whole inverse: id -> position; every other id gives -1.
  const std::pair<uint32_t, int32_t> expected[] = {
      {0, 10},  {1, 42},  {2, 12},  {3, 31},  {4, 33},  {5, 9},   {6, 29}, {7, 46},  {8, 47},   {9, 39},  {10, 40},
      {11, 28}, {12, 0},  {13, 26}, {14, 27}, {15, 38}, {16, 41}, {17, 3}, {18, 2},  {19, 4},   {20, 48}, {21, 44},
      {22, 30}, {23, 43}, {24, 1},  {25, 11}, {27, 15}, {28, 7},  {29, 8}, {30, 34}, {2000, 5}, {2001, 6}};
  for (const char* model : {"PCI-V31A", "PXI-V31A"}) {
    tDMMCaps& caps = capsOf(model);
    std::set<uint32_t> ids;
    for (const auto& [id, position] : expected) {
      EXPECT_EQ(caps.getLayoutPosition(id), position) << model << " id " << id;
      ids.insert(id);
    }
    // Checks the ids that are not listed. Id 26 is the one gap below 31 and must give -1; the
    // bound of 2100 takes the scan past 2000 and 2001.
    for (uint32_t id = 0; id < 2100; ++id) {
      if (ids.count(id) == 0) {
        EXPECT_EQ(caps.getLayoutPosition(id), -1) << model << " id " << id;
      }
    }
  }
}

// Pins the value-to-position map for the V22A models. Since 100001 must be absent, 100000 at
// position 24 is the only configuration id these models can have.
TEST(WholeTableModels, V22AModeConstantsInverseIsPinned) {
  const std::pair<uint32_t, int32_t> expected[] = {{0, 128}, {1, 94},  {2, 89},  {3, 90},  {4, 127},
                                                   {5, 91},  {6, 129}, {7, 138}, {8, 133}, {100000, 24}};
  for (const tModel& m : kModels) {
    if (m.family != tFamily::kV22A) continue;
    tDMMCaps& caps = capsOf(m.deviceId);
    std::set<uint32_t> values;
    for (const auto& [value, position] : expected) {
      EXPECT_EQ(caps.getModeConstantPosition(value), position) << m.model << " value " << value;
      values.insert(value);
    }
    for (uint32_t v = 0; v < 100100; ++v) {
      if (values.count(v) == 0) {
        // Fatal, so a broken lookup stops at the first wrong value instead of reporting up to
        // 100,000 of them.
        ASSERT_EQ(caps.getModeConstantPosition(v), -1) << m.model << " value " << v;
      }
    }
  }
}

// Gathers the six per-row values into one vector so that whole entries can be compared at once.
// The getters take a triple, so each row number is first turned into its settings.
TEST(WholeTableModels, V31CLCEntriesCoverTheLCRowsAndTheResistanceRowsReachTheFirstFourteen) {
  tDMMCaps& caps = capsOf("PXI-V31C");
  auto entryOf = [&](uint32_t row) {
    int32_t m = 0, r = 0, t = 0;
    caps.getRowSettings(row, &m, &r, &t, nullptr);
    return std::vector<double>{double(caps.getRowFlagA(m, r, t)),  double(caps.getDefaultLCModel(m, r, t)),
                               double(caps.getRowValueC(m, r, t)), double(caps.getRowWordD(m, r, t)),
                               double(caps.getRowWordE(m, r, t)),  double(caps.getRowWordF(m, r, t))};
  };
  // A last value of -1 means that the row has no entry; rows 105 to 183 must each have one.
  for (uint32_t row = 105; row <= 183; ++row) EXPECT_NE(entryOf(row)[5], -1) << "row " << row;
  // The resistance rows 43 to 56 give the same values as rows 105 to 118, in the same order: row
  // 45 matches row 107.
  for (uint32_t k = 0; k < 14; ++k) EXPECT_EQ(entryOf(43 + k), entryOf(105 + k)) << "row " << 43 + k;
  const std::vector<double> missing{1, 0, 0.0, -1, -1, -1};
  // Rows 42, 57, 104 and 184 lie just outside the two blocks, so a block that starts or ends one
  // row off is caught. A row without an entry still yields 1 as its first value, not 0.
  for (uint32_t row : {0u, 42u, 57u, 104u, 184u, 251u}) EXPECT_EQ(entryOf(row), missing) << "row " << row;
}

}  // namespace
