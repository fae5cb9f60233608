// Every slot with arguments up to two past its table and UINT32_MAX: nothing
// is read outside a table (the sanitizer build watches) and the answer is -1
// or the stated default.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "models.h"
#include "qxdmmcaps/compareToDigits.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxstd/String.h"

namespace {

using namespace dmmcapsTest;
using nQXDMMCAPS000::tDMMCaps;

// Calls the capability slots with indexes inside their tables, just past the end and near the top
// of the 32-bit range, and checks what comes back for an entry that is not there. The Boundaries
// fixture runs for each entry of kModels and takes its limits from the model's own record and its
// family's shape. The Transition fixture gives prepareMeasurement hand-filled records on V22A
// models and reads the results from the same record. Outputs are loaded with a marker first, so a
// skipped write can be told from a written -1 or 0. Several loop calls drop their result, because
// returning without a bad read is all they have to show.
constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
// A marker unlike the -1, 0 and 1 the slots answer with; an output that still holds it was not
// written.
constexpr int32_t kUntouched = 0x5A5A5A5A;

// For n = 4 this gives 0 to 6, then 0xFFFFFFFF, 0xFFFFFFFE and 0x80000000, the last being the most
// negative number when read as signed. n has to stay small: at kMax - 2 the loop condition would
// hold for every i and the loop would never end.
std::vector<uint32_t> upTo(uint32_t n) {
  std::vector<uint32_t> v;
  for (uint32_t i = 0; i <= n + 2; ++i) v.push_back(i);
  v.push_back(kMax);
  v.push_back(kMax - 1);
  v.push_back(0x80000000u);
  return v;
}

class Boundaries : public ::testing::TestWithParam<tModel> {
 protected:
  // A reference to the shared record, not a copy, so a test that changed it would change it for
  // the tests after it. GoogleTest sets the parameter before it constructs the fixture, which is
  // why GetParam works in an initializer.
  tDMMCaps& caps = capsOf(GetParam().deviceId);
  const tShape& shape = shapeOf(GetParam().family);
  uint32_t rowCount() const { return caps.deviceInfo->rowCount; }
  uint32_t configCount() const { return caps.deviceInfo->calConfigCount; }
};

TEST_P(Boundaries, TriplesOutsideThePlanesAreNoRowsForEverySlotThatTakesATriple) {
  const std::vector<double> odd = {-1, 0, 5.5, 7.5, std::nan(""), std::numeric_limits<double>::infinity(), -1e300};
  for (uint32_t mode : upTo(shape.planes))
    for (uint32_t range : upTo(shape.ranges))
      for (uint32_t third : upTo(shape.thirds)) {
        // One index outside its dimension is enough to make the whole triple absent. The reverse
        // is not asserted: a triple inside the shape may still have no row and answer -1.
        const bool inside = mode < shape.planes && range < shape.ranges && third < shape.thirds;
        const int32_t row = caps.getRowIndex(mode, range, third);
        if (!inside) {
          ASSERT_EQ(row, -1) << mode << "/" << range << "/" << third;
        }
        // The cast keeps the comparison signed. Against an unsigned count, a row of -1 would turn
        // into 0xFFFFFFFF and fail.
        ASSERT_LT(row, static_cast<int32_t>(rowCount()));

        // Built anew for each triple, so a failed lookup that leaves text behind cannot be hidden
        // or caused by the triple before it.
        qxstd::string m, r, t;
        const int32_t named = caps.getMRZNames(mode, range, third, m, r, t);
        ASSERT_TRUE(named == 0 || named == -1);
        if (named == -1) {
          ASSERT_TRUE(m.empty() && r.empty() && t.empty());
        }

        for (uint32_t kind : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, kMax}) {
          const double limit = caps.getApertureLimits(mode, range, third, 0, kind, 5.5, 20, 50, -1);
          // The kind is checked apart from the triple: 10 and kMax answer -1 even where the row
          // exists.
          if (kind > 9) {
            ASSERT_EQ(limit, -1);
          }
          caps.getResolutionCode(mode, range, third, kind, 6.5, 20, -1);
        }
        // Into and out of the triple, from a row and from a triple that is none.
        caps.getTimingInfo(mode, range, third, 0, 3, 2, 0, 0, 0, 0);
        // The triple is now the previous state and 0/3/2 the new one. The trailing arguments are
        // non-zero here, so branches that depend on them run as well.
        caps.getTimingInfo(0, 3, 2, mode, range, third, 1, 600, 1, 1);
        // Both sides can be absent at once here, since the previous triple is kMax in all three
        // places.
        caps.getSettleTime(mode, range, third, kMax, kMax, kMax, -1, 6.5, 0, 0, 0);
        caps.getRangeValue(mode, range);
        caps.getAutoZero(mode, range, -1, 1, 1, 7.5, -1);
        for (double v : odd) {
          // getNumberOfAverages can write a new time through the pointer, so it gets a copy and v
          // stays as it was for the other arguments.
          double time = v;
          caps.getNumberOfAverages(mode, range, third, 3, -1, &time, 7.5, v, 0.1);
          caps.getApertureLimits(mode, range, third, 0, 5, v, v, v, -1);
        }
        caps.getADCCalibration(mode, -1, 6.5, -1);
        caps.getDigitsCode(mode, -1, 7.5);
        caps.getRowFlagA(mode, range, third);
        caps.getRowValueC(mode, range, third);
        caps.usesCableCompensation(mode, range, third);
        // V31C has fixed answers for an absent triple: 1 for flag A, 0 for the model and value C,
        // -1 for the three words. For the other families these slots are called above or left out,
        // with no value asserted.
        if (!inside && GetParam().family == tFamily::kV31C) {
          ASSERT_EQ(caps.getRowFlagA(mode, range, third), 1);
          ASSERT_EQ(caps.getDefaultLCModel(mode, range, third), 0);
          ASSERT_EQ(caps.getRowValueC(mode, range, third), 0.0f);
          ASSERT_EQ(caps.getRowWordD(mode, range, third), -1);
          ASSERT_EQ(caps.getRowWordE(mode, range, third), -1);
          ASSERT_EQ(caps.getRowWordF(mode, range, third), -1);
        }
      }
}

TEST_P(Boundaries, RowsPastTheTableReadAsAbsentAndWriteNothingElsewhere) {
  const bool v22a = GetParam().family == tFamily::kV22A;
  for (uint32_t row : upTo(rowCount())) {
    // rowCount is a count, so the row equal to it is already outside.
    const bool inside = row < rowCount();
    int32_t m = kUntouched, r = kUntouched, t = kUntouched, bits = kUntouched;
    caps.getRowSettings(row, &m, &r, &t, &bits);
    // Null outputs have to be accepted for rows inside the table as well as outside it.
    caps.getRowSettings(row, nullptr, nullptr, nullptr, nullptr);
    if (!inside) {
      EXPECT_EQ(m, -1);
      EXPECT_EQ(r, -1);
      EXPECT_EQ(t, -1);
      // The fourth output is compared as the bit pattern of a float. 0.0f has no bits set, so an
      // absent row reads as integer 0 here and not as -1 like the other three.
      EXPECT_EQ(bits, std::bit_cast<int32_t>(0.0f));
    }

    qxstd::string mode, range, third;
    // Loaded with text so that a failed getRowNames can be shown to leave its output alone.
    mode.assign("unchanged");
    EXPECT_EQ(caps.getRowNames(row, mode, range, third), inside ? 0 : -1) << row;
    if (!inside) {
      EXPECT_STREQ(mode.c_str(), "unchanged");
    }

    int32_t index = kUntouched, count = kUntouched;
    caps.getRowACIndex(row, &index, &count);
    caps.getRowACIndex(row, nullptr, nullptr);
    // Three cases follow. V22A answers -1 and 0 for any row. On the other families the row equal
    // to rowCount still gets -1 and 0 written, while rows beyond that write nothing. With 40 rows,
    // row 40 is written and row 41 is not.
    if (v22a) {
      EXPECT_EQ(index, -1);
      EXPECT_EQ(count, 0);
    } else if (row > rowCount()) {
      EXPECT_EQ(index, kUntouched) << row;
      EXPECT_EQ(count, kUntouched) << row;
    } else if (row == rowCount()) {
      EXPECT_EQ(index, -1);
      EXPECT_EQ(count, 0);
    }

    const uint32_t base = caps.getSharedConstantPosition(row);
    if (!inside) {
      // Outside the table the position is the row number handed back unchanged, not -1.
      EXPECT_EQ(base, row);
    }
  }
}

TEST_P(Boundaries, FrontEndWordsOnlyForTheFirstEntries) {
  // dimensions[1] is used as the highest valid entry, not as a count: the entry equal to it must
  // be written and the next one must not.
  const uint32_t last = static_cast<uint32_t>(caps.dimensions[1]);
  for (uint32_t entry : upTo(last)) {
    int32_t w1 = kUntouched, w2 = kUntouched;
    caps.getFrontEndWords(entry, &w1, &w2);
    caps.getFrontEndWords(entry, nullptr, nullptr);
    if (entry <= last) {
      EXPECT_NE(w1, kUntouched) << entry;
    } else {
      EXPECT_EQ(w1, kUntouched) << entry;
      EXPECT_EQ(w2, kUntouched) << entry;
    }
  }
}

TEST_P(Boundaries, ConfigurationIdsPastTheListAreAbsent) {
  std::vector<uint32_t> ids = upTo(configCount());
  // A configuration can be named by its plain index or by 100000 plus the index, so both forms are
  // run two past the list.
  for (uint32_t i = 0; i <= configCount() + 2; ++i) ids.push_back(100000 + i);
  // One below the offset form, so it counts as the plain index 99999 and is past the list.
  ids.push_back(99999);
  for (uint32_t id : ids) {
    // 100002 becomes index 2, while 99999 stays as it is. The subtraction cannot wrap because it
    // is done only from 100000 up.
    const uint32_t index = id >= 100000 ? id - 100000 : id;
    const bool known = index < configCount();
    int32_t m = kUntouched, r = kUntouched, t = kUntouched;
    EXPECT_EQ(caps.getCalConfigSettings(id, &m, &r, &t), known ? 0 : -1) << id;
    // The result tells whether the id is known and does not depend on any output being given.
    EXPECT_EQ(caps.getCalConfigSettings(id, nullptr, nullptr, nullptr), known ? 0 : -1) << id;
    if (!known) {
      EXPECT_EQ(m, kUntouched);
    }
    const char* name = nullptr;
    EXPECT_EQ(caps.getCalConfigName(id, &name), known ? 0 : -1) << id;
    EXPECT_EQ(caps.getCalConfigName(id, nullptr), known ? 0 : -1) << id;
    if (!known) {
      EXPECT_EQ(name, nullptr);
    }
    // The L/C slots take configuration ids as modes.
    if (id >= 100000 && !known) {
      // An unknown id gets the same V31C defaults as an absent triple, and 0 from the other
      // families.
      const bool v31c = GetParam().family == tFamily::kV31C;
      EXPECT_EQ(caps.getRowFlagA(id, 0, 0), v31c ? 1 : 0) << id;
      EXPECT_EQ(caps.getDefaultLCModel(id, 0, 0), 0) << id;
      EXPECT_EQ(caps.getRowValueC(id, 0, 0), 0.0f) << id;
      EXPECT_EQ(caps.getRowWordD(id, 0, 0), v31c ? -1 : 0) << id;
      EXPECT_EQ(caps.getRowWordE(id, 0, 0), v31c ? -1 : 0) << id;
      EXPECT_EQ(caps.usesCableCompensation(id, 0, 0), 0) << id;
      EXPECT_EQ(caps.getRowWordF(id, 0, 0), v31c ? -1 : 0) << id;
    }
  }
  int32_t m = 0, r = 0, t = 0;
  EXPECT_EQ(caps.findCalConfigByName(nullptr, &m, &r, &t), -1);
  EXPECT_EQ(caps.findCalConfigByName("no such configuration", &m, &r, &t), -1);
}

TEST_P(Boundaries, SelfCalibrationEntriesPastTheTableAreAbsent) {
  for (uint32_t entry : upTo(38)) {
    nQXDMMCAPS000::tDMMCapsSelfCalTiming t{};
    t.id = kUntouched;
    const int32_t result = caps.getSelfCalTiming(entry, &t);
    // The count is 0 on V22A, so there even entry 0 is absent.
    const bool present = entry < caps.selfCalConfigCount;
    EXPECT_EQ(result, present ? 0 : -1) << entry;
    if (!present) {
      EXPECT_EQ(t.id, kUntouched);
    }
    // Unlike the configuration slots, a null output makes this call fail even for an entry that
    // exists.
    EXPECT_EQ(caps.getSelfCalTiming(entry, nullptr), -1);
  }
}

TEST_P(Boundaries, InverseLookupsAnswerOnlyValuesTheirBlocksHold) {
  struct {
    nQXDMMCAPS000::tInverseLookup lookup;
    std::vector<int64_t> block;
  } inverses[] = {
      {caps.getModeConstantPosition, std::vector<int64_t>(caps.modeConstants, caps.modeConstants + 144)},
      {caps.getLayoutPosition, std::vector<int64_t>(caps.eepromLayout, caps.eepromLayout + 49)},
      {caps.getConstantE, std::vector<int64_t>(caps.constantsG, caps.constantsG + 5)},
      {caps.getConstantF, std::vector<int64_t>(caps.constantsI, caps.constantsI + 3)},
  };
  // The blocks were widened to int64_t so that one loop fits them all. An unused place then shows
  // as -1 or as 0xFFFFFFFF, depending on whether the element was signed, and both are skipped.
  for (const auto& inv : inverses) {
    int64_t largest = 0;
    for (int64_t v : inv.block)
      if (v != -1 && v != 0xFFFFFFFF && v > largest) largest = v;
    // The cap keeps the scan short: a largest value of 100048 would still scan only 0 to 2102. The
    // next loop adds the stretch around 100000.
    std::vector<uint32_t> values = upTo(static_cast<uint32_t>(std::min<int64_t>(largest, 2100)));
    for (uint32_t v = 99990; v <= 100000 + configCount() + 2; ++v) values.push_back(v);
    for (uint32_t v : values) {
      const int32_t p = inv.lookup(v);
      // A -1 is right only if no used place holds the value, so the whole block is searched.
      if (p == -1) {
        for (int64_t held : inv.block) {
          if (held != -1 && held != 0xFFFFFFFF) {
            ASSERT_NE(held, static_cast<int64_t>(v)) << "value " << v;
          }
        }
        continue;
      }
      ASSERT_GE(p, 0);
      ASSERT_LT(static_cast<size_t>(p), inv.block.size());
      // Only the round trip is checked, so for a value held in two places either position passes.
      EXPECT_EQ(inv.block[p], static_cast<int64_t>(v));
    }
  }
  EXPECT_EQ(caps.getConstantE(5), -1);
  EXPECT_EQ(caps.getConstantF(3), -1);
}

// A null output is skipped: the other output gets what it gets when both are
// given, and a null time reads as no time (-1).
TEST_P(Boundaries, NullOutputsAreSkipped) {
  for (nQXDMMCAPS000::tGetExtraTable get : {caps.getExtraTableA, caps.getExtraTableB}) {
    // A start value that shows whether both calls leave the count in the same state, whatever the
    // model's table holds.
    int32_t count = -7;
    const nQXDMMCAPS000::tDMMCapsExtraEntry* table = nullptr;
    get(&count, &table);
    int32_t countAlone = -7;
    get(&countAlone, nullptr);
    EXPECT_EQ(countAlone, count);
    const nQXDMMCAPS000::tDMMCapsExtraEntry* tableAlone = nullptr;
    get(nullptr, &tableAlone);
    EXPECT_EQ(tableAlone, table);
    get(nullptr, nullptr);
  }
  // Has to return without reading the record, on the families that fill it and on those that leave
  // it alone.
  caps.prepareMeasurement(nullptr);
  for (uint32_t mode : {0u, 1u, 4u}) {
    double noTime = -1;
    const int32_t averages = caps.getNumberOfAverages(mode, 0, 0, 3, -1, &noTime, 5.5, 50, 0.1);
    EXPECT_EQ(noTime, -1);
    EXPECT_EQ(caps.getNumberOfAverages(mode, 0, 0, 3, -1, nullptr, 5.5, 50, 0.1), averages) << mode;
  }
}

INSTANTIATE_TEST_SUITE_P(AllModels, Boundaries, ::testing::ValuesIn(kModels), modelName);

TEST(CompareToDigitsBoundaries, ExtremeDigitCountsGiveAnOrder) {
  // The tolerance is 10 to the power 1 - n. For the smallest n that exponent does not fit 32 bits,
  // 10 to the 401 is beyond the largest double, and 10 to the -399 rounds to zero. As 1.0 is below
  // 2.0, only equal or less can be right.
  for (int32_t n : {std::numeric_limits<int32_t>::min(), -400, 0, 400, std::numeric_limits<int32_t>::max()}) {
    const nQXDMMCAPS000::tDigitsComparison c = nQXDMMCAPS000::compareToDigits(n, 1.0, 2.0);
    EXPECT_TRUE(c.order == 0 || c.order == -1) << n;
  }
  // Ordered comparisons with NaN are false, so it is neither within the tolerance nor less, which
  // leaves 1.
  EXPECT_EQ(nQXDMMCAPS000::compareToDigits(5, std::nan(""), 1.0).order, 1);
}

// V22A transition analysis when a triple is no row.
class Transition : public ::testing::TestWithParam<const char*> {
 protected:
  static nQXDMMCAPS000::tDMMCapsTransition record(int32_t nm, int32_t nr, int32_t nt, int32_t pm, int32_t pr,
                                                  int32_t pt, int32_t force) {
    nQXDMMCAPS000::tDMMCapsTransition x{};
    x.newMode = nm;
    x.newRange = nr;
    x.newThird = nt;
    x.previousMode = pm;
    x.previousRange = pr;
    x.previousThird = pt;
    x.force = force;
    // The change flags start as the marker, so a 0 seen later was written by the call. newRow,
    // previousRow, settleSeconds and constant start at zero.
    x.frontEndChanged = x.relayChanged = x.wordChanged = kUntouched;
    for (uint32_t& b : x.frontEndBytes) b = kUntouched;
    for (int32_t& u : x.untouched) u = kUntouched;
    return x;
  }
};

TEST_P(Transition, AnAbsentNewRowStopsAfterTheSetUp) {
  for (const auto& triple : {std::array<int32_t, 3>{0, 0, 0}, {-1, 3, 3}, {0, 3, -1}, {8, 0, 1}, {0, 16, 3}}) {
    // Force is set on purpose: relayChanged must still come out 0, because the analysis ends
    // before force is applied.
    auto x = record(triple[0], triple[1], triple[2], 0, 3, 3, 1);
    capsOf(GetParam()).prepareMeasurement(&x);
    EXPECT_EQ(x.newRow, -1);
    // The previous triple is still looked up, and 0/3/3 is row 30, even though the new row is
    // absent.
    EXPECT_EQ(x.previousRow, 30);
    // Ten ticks of the 28.8 MHz clock, about 0.35 microseconds, the same time two equal rows get.
    EXPECT_EQ(x.settleSeconds, 10 / 2.88e7);
    EXPECT_EQ(x.frontEndChanged, 0);
    EXPECT_EQ(x.relayChanged, 0);
    EXPECT_EQ(x.wordChanged, 0);
    EXPECT_EQ(x.constant, 3);
    for (uint32_t b : x.frontEndBytes) EXPECT_EQ(b, uint32_t(kUntouched));
    for (int32_t u : x.untouched) EXPECT_EQ(u, kUntouched);
  }
}

TEST_P(Transition, AnAbsentPreviousRowCountsAsARelayChange) {
  auto x = record(0, 3, 3, -1, -1, -1, 0);
  capsOf(GetParam()).prepareMeasurement(&x);
  EXPECT_EQ(x.newRow, 30);
  EXPECT_EQ(x.previousRow, -1);
  EXPECT_EQ(x.relayChanged, 1);
  EXPECT_EQ(x.frontEndChanged, 1);
  EXPECT_EQ(x.wordChanged, 1);
  EXPECT_EQ(x.settleSeconds, 0.005);
  // Row 30's bytes, kept whole because the relay changed.
  const bool usb = std::string(GetParam()) == "USB-V22A";
  EXPECT_EQ(x.frontEndBytes[0], 60u);
  EXPECT_EQ(x.frontEndBytes[1], usb ? 57u : 56u);
  EXPECT_EQ(x.frontEndBytes[2], usb ? 85u : 21u);
  for (int32_t u : x.untouched) EXPECT_EQ(u, kUntouched);
}

TEST_P(Transition, ForceSetsTheRelayChangeAndEqualRowsClearTheLowBitsOfTheFirstByte) {
  auto forced = record(0, 3, 3, 0, 3, 3, 1);
  capsOf(GetParam()).prepareMeasurement(&forced);
  EXPECT_EQ(forced.relayChanged, 1);
  EXPECT_EQ(forced.frontEndChanged, 1);
  // Force raises the relay and front-end flags but not this one, which still reports that the two
  // rows have equal words.
  EXPECT_EQ(forced.wordChanged, 0);
  EXPECT_EQ(forced.settleSeconds, 0.005);
  EXPECT_EQ(forced.frontEndBytes[0], 60u);

  auto same = record(0, 3, 3, 0, 3, 3, 0);
  capsOf(GetParam()).prepareMeasurement(&same);
  EXPECT_EQ(same.relayChanged, 0);
  EXPECT_EQ(same.frontEndChanged, 0);
  EXPECT_EQ(same.settleSeconds, 10 / 2.88e7);
  // Without a relay change the low four bits are cleared: 60 becomes 48.
  EXPECT_EQ(same.frontEndBytes[0], 60u & ~0xFu);

  // Rows 2 and 3 share their words and differ in one byte.
  auto bytes = record(0, 3, 2, 0, 2, 2, 0);
  capsOf(GetParam()).prepareMeasurement(&bytes);
  EXPECT_EQ(bytes.relayChanged, 0);
  EXPECT_EQ(bytes.wordChanged, 0);
  EXPECT_EQ(bytes.frontEndChanged, 1);
  // A change in the bytes alone settles for 0.5 ms, a tenth of the 5 ms a relay change needs.
  EXPECT_EQ(bytes.settleSeconds, 0.0005);
  EXPECT_EQ(bytes.frontEndBytes[0], 28u & ~0xFu);
}

INSTANTIATE_TEST_SUITE_P(V22AModels, Transition, ::testing::Values("PCI-V22A", "PCIe-V22A", "PXI-V22A", "USB-V22A"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string s = info.param;
                           // GoogleTest allows only letters, digits and underscores in a parameter
                           // name, so PCI-V22A becomes PCI_V22A.
                           for (char& c : s)
                             if (c == '-') c = '_';
                           return s;
                         });

TEST(TransitionV31x, TheRecordIsLeftAlone) {
  for (const char* model : {"PXI-V31A", "PCI-V31A", "PXI-V31B", "PXI-V31C"}) {
    nQXDMMCAPS000::tDMMCapsTransition x{};
    x.newRow = kUntouched;
    x.constant = kUntouched;
    capsOf(model).prepareMeasurement(&x);
    EXPECT_EQ(x.newRow, kUntouched) << model;
    EXPECT_EQ(x.constant, kUntouched) << model;
  }
}

}  // namespace
