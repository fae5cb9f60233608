// The pure pieces of self-calibration: the date and temperature encoders,
// the magic number, the counted arrays and the constant computation against
// golden vectors made independently of the driver (golden/selfCalGolden.py).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/calibrationRecord.h"
#include "qxdmm20/selfCalV31xDataStructures.h"
#include "qxdmm20/selfCalV31xImplementation.h"
#include "qxrt/component.h"
#include "selfCalGolden.h"
#include "timeZone.h"

namespace selfcalcomputation {

using namespace nQXDMM220;
using nQXMDBG100::tStatus2;
using qxtest::tSelfCalGolden;

// A status as a unit of this library records it.
tStatus2 located(int32_t code, const char* file, int line) {
  tStatus2 s;
  s.setCode(code, qxrt::kComponent, file, line);
  return s;
}

// Each byte holds two decimal digits, one per nibble, in the order day, month, century, year in
// century, hour, minute. So 2031-11-09 23:59 becomes 09 11 20 31 23 59 in hex. The value 10 is the
// exception: it is stored as 0x0A and not as 0x10, which the first case checks in all four fields
// that can show it.
TEST(CalibrationEncoders, DatesArePackedWithTenKeptPlain) {
  struct tCase {
    int year, month, day, hour, minute;
    uint8_t bytes[6];
  };
  const tCase cases[] = {
      {2030, 10, 10, 10, 10, {0x0A, 0x0A, 0x20, 0x30, 0x0A, 0x0A}},
      {2031, 11, 9, 23, 59, {0x09, 0x11, 0x20, 0x31, 0x23, 0x59}},
      {2000, 1, 1, 0, 0, {0x01, 0x01, 0x20, 0x00, 0x00, 0x00}},
  };
  qxtest::tTimeZoneScope zone("UTC");
  for (const tCase& c : cases) {
    std::tm utc{};
    // std::tm counts years from 1900 and months from 0, so October 2030 goes in as 130 and 9.
    utc.tm_year = c.year - 1900;
    utc.tm_mon = c.month - 1;
    utc.tm_mday = c.day;
    utc.tm_hour = c.hour;
    utc.tm_min = c.minute;
    uint8_t bytes[6];
    encodeCalibrationDate(&utc, bytes);
    EXPECT_EQ(std::memcmp(bytes, c.bytes, 6), 0) << c.year << "-" << c.month << "-" << c.day;
    // The decoder reads both forms back (in UTC, local time is the same).
    const tLocalDateTime back = calibrationDateToLocal(bytes);
    EXPECT_EQ(back.year, c.year);
    EXPECT_EQ(back.month, c.month);
    EXPECT_EQ(back.day, c.day);
    EXPECT_EQ(back.hour, c.hour);
    EXPECT_EQ(back.minute, c.minute);
  }
  // The buffer starts with nonzero bytes, so the zeros can only come from the encoder: a null date
  // must clear all six bytes and not leave them as they were.
  uint8_t none[6] = {1, 2, 3, 4, 5, 6};
  encodeCalibrationDate(nullptr, none);
  for (uint8_t b : none) EXPECT_EQ(b, 0);
}

// The first byte carries the sign in its top bit and the hundreds in its low nibble; the other
// three bytes hold tens and units, then four decimals, one digit per nibble. So -12.5 becomes 80
// 12 50 00 and -999.9375 becomes 89 99 93 75. Digits past the fourth decimal are cut off, and 1000
// degrees or more in either direction no longer fits.
TEST(CalibrationEncoders, TemperaturesAreTruncatedDigitsWithASignBit) {
  struct tCase {
    double celsius;
    uint8_t bytes[4];
  };
  const tCase cases[] = {
      {-12.5, {0x80, 0x12, 0x50, 0x00}},
      {0.0, {0x00, 0x00, 0x00, 0x00}},
      {31.25, {0x00, 0x31, 0x25, 0x00}},
      {123.4567, {0x01, 0x23, 0x45, 0x66}},  // 0.4567 is a little below: truncated
      {-999.9375, {0x89, 0x99, 0x93, 0x75}},
      // Not writable: encoded as a temperature that could not be measured.
      {1000.0, {0, 0, 0, 0}},
      {-1000.0, {0, 0, 0, 0}},
      {std::numeric_limits<double>::quiet_NaN(), {0, 0, 0, 0}},
      {std::numeric_limits<double>::infinity(), {0, 0, 0, 0}},
      {-std::numeric_limits<double>::infinity(), {0, 0, 0, 0}},
  };
  for (const tCase& c : cases) {
    // Filling with 0xFF shows that the encoder writes all four bytes, also when the expected
    // result is all zeros.
    uint8_t bytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    encodeCalibrationTemperature(c.celsius, bytes);
    EXPECT_EQ(std::memcmp(bytes, c.bytes, 4), 0)
        << c.celsius << ": " << std::hex << int(bytes[0]) << " " << int(bytes[1]) << " " << int(bytes[2]) << " "
        << int(bytes[3]);
  }
  // Exact values read back; every nibble is a digit, even just below the limit.
  for (double t : {-12.5, 31.25, 0.0625, -0.0001, 999.9999, 999.99999999, -456.75}) {
    uint8_t bytes[4];
    encodeCalibrationTemperature(t, bytes);
    for (int i = 1; i < 4; ++i) {
      EXPECT_LE(bytes[i] >> 4, 9) << t;
      EXPECT_LE(bytes[i] & 0x0F, 9) << t;
    }
    // Only the low nibble of the first byte is a digit, because the high one carries the sign;
    // that is why the loop above starts at 1.
    EXPECT_LE(bytes[0] & 0x0F, 9) << t;
    // Truncation to four decimals loses less than 0.0001, which sets the tolerance: 999.99999999
    // reads back as 999.9999 and must not carry over to 1000.
    EXPECT_NEAR(calibrationTemperature(bytes), t, 1e-4) << t;
  }
}

// The result is half the sum of the mean of the positive samples and the absolute mean of the
// negative ones, plus 1.5, with the fraction dropped. For 10, 12, -8, -10 the means are 11 and 9,
// so 10 + 1.5 = 11.5 gives 11. Zeros count in neither mean. For the largest and smallest int32 the
// result would be 2147483649, which does not fit, so the call must fail.
TEST(MagicNumber, IsHalfTheDistanceOfTheMeansPlusOneRounded) {
  struct tCase {
    std::vector<int32_t> samples;
    int32_t code;
    int32_t magic;  // -7: untouched
  };
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  const tCase cases[] = {
      {{10, 12, -8, -10}, 0, 11},
      {{3898, -3898, 0, 3898, -3898}, 0, 3899},
      {{3, -2}, 0, 4},  // 2.5 + 1.5 = 4.0
      // Sums beyond int32 are exact.
      {{kMax, kMax, -1}, 0, 1073741825},
      // No positive or no negative sample: undefined.
      {{10, 12}, kUnsupportedMode, -7},
      {{-10}, kUnsupportedMode, -7},
      {{0, 0, 0}, kUnsupportedMode, -7},
      {{}, kUnsupportedMode, -7},
      // Beyond int32.
      {{kMax, kMin}, kUnsupportedMode, -7},
  };
  for (const tCase& c : cases) {
    tStatus2 status;
    int32_t magic = -7;
    computeMagicNumber(static_cast<int32_t>(c.samples.size()), c.samples.data(), magic, status);
    EXPECT_EQ(status.code, c.code) << testing::PrintToString(c.samples);
    EXPECT_EQ(magic, c.magic) << testing::PrintToString(c.samples);
  }
  // A status that already holds an error turns the call into a no-op. The samples are valid and
  // would give 11, so an unchanged -7 shows that the held error stopped the work.
  tStatus2 held;
  held.setCode(-1, "x", "y", 1);
  int32_t magic = -7;
  const int32_t samples[] = {10, -10};
  computeMagicNumber(2, samples, magic, held);
  EXPECT_EQ(magic, -7);
  EXPECT_EQ(held.code, -1);
}

TEST(SelfCalArrays, CopiesNeedEqualCounts) {
  tStatus2 status;
  tSelfCalConstantArray* a = tSelfCalConstantArray::create(2, status, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->count(), 2);
  (*a)[0] = {1, 2, 3};
  (*a)[1] = {4, 5, 6};
  tSelfCalConstantArray* b = duplicateConstantArray(*a, status);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->count(), 2);
  EXPECT_EQ((*b)[1].azOffset, 6);
  tSelfCalConstantArray* c = tSelfCalConstantArray::create(3, status, 0);
  ASSERT_NE(c, nullptr);
  (*c)[0] = {9, 9, 9};
  // The counts are 2 and 3. The copy must be refused before the first element is written, so the
  // target keeps its 9.
  copyConstantArray(*a, *c, status);
  EXPECT_TRUE(status.equals(located(kUnsupportedMode, "selfCalV31xDataStructures", 166)));
  EXPECT_EQ((*c)[0].slope, 9);
  // The first status now holds the count mismatch, so the copy that should succeed gets a new one.
  tStatus2 fresh;
  (*a)[0].slope = 7;
  copyConstantArray(*a, *b, fresh);
  EXPECT_EQ(fresh.code, 0);
  EXPECT_EQ((*b)[0].slope, 7);
  // The duplicate is an array of its own and has to be destroyed like the two that were created
  // directly.
  for (tSelfCalConstantArray* x : {a, b, c}) tSelfCalConstantArray::destroy(x);

  tSelfCalMeasurementArray m;
  m.create(kSelfCalMeasurementEntries, kSelfCalValuesPerEntry, fresh);
  // This check is fatal because the next line dereferences an entry. Valid indexes run from 0 to
  // 75; outside that range entry() must return null.
  ASSERT_EQ(m.count(), kSelfCalMeasurementEntries);
  EXPECT_EQ(m.entry(75)->count(), 8);
  EXPECT_EQ(m.entry(76), nullptr);
  EXPECT_EQ(m.entry(-1), nullptr);
}

// The golden inputs, run through the computation.
struct tRun {
  // The current set is both input and output: the computation scales some of its slopes in place.
  // Tests that need the original values must take them from the golden struct.
  tSelfCalConstantSet cur;
  tSelfCalConstantSet out;
  tSelfCalMeasurementArray meas;
  tStatus2 status;
};

// Sizes and values come from the golden struct at this point, so a test that wants another group
// size has to change the struct before calling this. The new set is filled with -1 so that a test
// can tell whether the computation wrote to it. The function returns void because gtest's fatal
// assertions need that.
void load(const tSelfCalGolden& g, tRun& run) {
  run.cur.create(g.counts, run.status);
  run.out.create(g.counts, run.status);
  run.meas.create(kSelfCalMeasurementEntries, kSelfCalValuesPerEntry, run.status);
  ASSERT_EQ(run.status.code, 0);
  for (int gr = 0; gr < kSelfCalGroupCount; ++gr) {
    for (int i = 0; i < g.counts[gr]; ++i) {
      (*run.cur.groups[gr])[i] = g.cur[gr][i];
      (*run.out.groups[gr])[i] = {-1, -1, -1};
    }
  }
  for (int k = 0; k < kSelfCalMeasurementEntries; ++k) {
    for (int i = 0; i < kSelfCalValuesPerEntry; ++i) (*run.meas.entry(k))[i] = g.meas[k][i];
  }
}

// The magic number and the three references are read from the golden struct only here, so changing
// them after load() still takes effect.
void compute(const tSelfCalGolden& g, tRun& run) {
  processCalibrationData(g.magic, run.cur, run.meas, run.out, g.vRef, g.rRef100uA, g.rRef10uA, run.status);
}

// Comparing the bytes is stricter than ==: 0.0 and -0.0 differ, and a NaN matches only a NaN with
// the same bits.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expectSet(const tSelfCalConstantSet& set, const std::vector<tSelfCalConstant> (&want)[kSelfCalGroupCount],
               const char* what) {
  for (int gr = 0; gr < kSelfCalGroupCount; ++gr) {
    // The loop indexes the wanted values by the set's own count, so unequal sizes have to stop the
    // function here.
    ASSERT_EQ(set.groups[gr]->count(), static_cast<int32_t>(want[gr].size()));
    for (int i = 0; i < set.groups[gr]->count(); ++i) {
      const tSelfCalConstant& have = (*set.groups[gr])[i];
      const tSelfCalConstant& w = want[gr][i];
      EXPECT_TRUE(sameBits(have.slope, w.slope) && sameBits(have.offset, w.offset) &&
                  sameBits(have.azOffset, w.azOffset))
          << what << " " << kSelfCalGroupNames[gr] << "[" << i << "]: " << have.slope << " " << have.offset << " "
          << have.azOffset << " want " << w.slope << " " << w.offset << " " << w.azOffset;
    }
  }
}

class SelfCalGolden : public ::testing::TestWithParam<const char*> {};

TEST_P(SelfCalGolden, NewConstantsAndTheScaledCurrentSetMatchToTheBit) {
  const tSelfCalGolden g = qxtest::loadSelfCalGolden(GetParam());
  ASSERT_TRUE(g.loaded);
  tRun run;
  load(g, run);
  compute(g, run);
  ASSERT_EQ(run.status.code, 0);
  expectSet(run.out, g.expected, "new");
  // The AC voltage, AC voltage DC-coupled and DC current slopes of the
  // current set come back scaled; the rest is as it was.
  expectSet(run.cur, g.scaled, "current");
  // AC current: the offsets are the current ones, the slopes the scaled DC
  // current ones.
  for (int i = 0; i < g.counts[kGroupACCurrent]; ++i) {
    // Plain equality is enough for these values, since they are expected to be taken over and not
    // computed again. Entry i of AC current is paired with entry i of DC current, whose slope is
    // read after the scaling.
    EXPECT_EQ((*run.out.groups[kGroupACCurrent])[i].offset, g.cur[kGroupACCurrent][i].offset);
    EXPECT_EQ((*run.out.groups[kGroupACCurrent])[i].slope, (*run.cur.groups[kGroupDCCurrent])[i].slope);
  }
}

// Each name selects a golden file, so a new model needs its file before it is added here.
INSTANTIATE_TEST_SUITE_P(Models, SelfCalGolden, ::testing::Values("V31A", "V31B"));

// Measurement entry `to` becomes a copy of entry `from`.
void copyEntry(tRun& run, int to, int from) {
  // Two identical entries make the difference between their readings zero, which is how the cases
  // below provoke a zero divisor.
  for (int i = 0; i < kSelfCalValuesPerEntry; ++i) (*run.meas.entry(to))[i] = (*run.meas.entry(from))[i];
}

// Each failure leaves `out` as it was and names its line.
TEST(SelfCalComputation, FailuresLeaveTheNewSetUntouched) {
  const tSelfCalGolden golden = qxtest::loadSelfCalGolden("V31A");
  ASSERT_TRUE(golden.loaded);
  struct tCase {
    const char* name;
    // The cases are plain function pointers, so the lambdas cannot capture; whatever they change
    // has to come in through the two arguments.
    void (*spoil)(tSelfCalGolden& g, tRun& run);
    int32_t code;
    const char* file;
    // The code alone does not tell the cases apart, since several expect kUnsupportedMode. File
    // and line show which check stopped the run.
    int line;
  };
  const tCase cases[] = {
      {"dm(69,68) = 0", [](tSelfCalGolden&, tRun& r) { copyEntry(r, 69, 68); }, kUnsupportedMode,
       "selfCalV31xImplementation", 310},
      {"dm(71,70) = 0", [](tSelfCalGolden&, tRun& r) { copyEntry(r, 71, 70); }, kUnsupportedMode,
       "selfCalV31xImplementation", 350},
      {"dm(75,74) = 0", [](tSelfCalGolden&, tRun& r) { copyEntry(r, 75, 74); }, kUnsupportedMode,
       "selfCalV31xImplementation", 402},
      {"New with another count",
       [](tSelfCalGolden&, tRun& r) {
         // The replacement is created with a separate status, so that the run's own status stays
         // free of errors and the computation really starts.
         tStatus2 s;
         tSelfCalConstantArray::destroy(r.out.groups[kGroupACCurrent]);
         r.out.groups[kGroupACCurrent] = tSelfCalConstantArray::create(2, s, 0);
         // The check after the run reads every group of the new set, so the replacement needs the
         // -1 marks as well.
         for (int i = 0; i < 2; ++i) (*r.out.groups[kGroupACCurrent])[i] = {-1, -1, -1};
       },
       kUnsupportedMode, "selfCalV31xDataStructures", 166},
      // Fault: an infinite DC slope (dm(1,0) = 0 and no auto-zero offset)
      // is refused, not handed on.
      {"infinite DC slope",
       [](tSelfCalGolden&, tRun& r) {
         copyEntry(r, 1, 0);
         (*r.cur.groups[kGroupDCVoltage])[7].azOffset = 0.0;
       },
       kConstantNotANumber, "selfCalV31xImplementation", 600},
      {"NaN reading", [](tSelfCalGolden&, tRun& r) { (*r.meas.entry(40))[3] = std::nan(""); }, kConstantNotANumber,
       "selfCalV31xImplementation", 600},
      // Finite in double, but float(magic x slope) is not.
      {"slope beyond float", [](tSelfCalGolden& g, tRun&) { g.rRef10uA = 1.0e36; }, kConstantNotANumber,
       "selfCalV31xImplementation", 600},
      {"short measurement entry",
       [](tSelfCalGolden&, tRun& r) {
         tStatus2 s;
         r.meas.create(kSelfCalMeasurementEntries - 1, kSelfCalValuesPerEntry, s);
       },
       kUnsupportedMode, "selfCalV31xImplementation", 207},
      {"DC voltage group too short",
       [](tSelfCalGolden&, tRun& r) {
         tStatus2 s;
         tSelfCalConstantArray::destroy(r.cur.groups[kGroupDCVoltage]);
         r.cur.groups[kGroupDCVoltage] = tSelfCalConstantArray::create(12, s, 0);
       },
       kUnsupportedMode, "selfCalV31xImplementation", 200},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case works on its own copy, because a case may change the golden values themselves.
    tSelfCalGolden g = golden;
    tRun run;
    load(g, run);
    // This has to come after load(), which creates the arrays that the cases change or replace,
    // and before compute().
    c.spoil(g, run);
    compute(g, run);
    EXPECT_TRUE(run.status.equals(located(c.code, c.file, c.line))) << run.status.code;
    for (const tSelfCalConstantArray* group : run.out.groups) {
      for (int i = 0; i < group->count(); ++i) EXPECT_EQ((*group)[i].slope, -1);
    }
  }
}

// A DC-current group of 4 fails at the scaling, after the 4-wire steps and
// after the AC voltage slopes of the current set were scaled.
TEST(SelfCalComputation, AnUnknownDCCurrentCountFailsAtTheScaling) {
  tSelfCalGolden g = qxtest::loadSelfCalGolden("V31A");
  ASSERT_TRUE(g.loaded);
  // The count and the list must grow together, and before load(), which reads as many entries from
  // the list as the count says.
  g.counts[kGroupDCCurrent] = 4;
  g.cur[kGroupDCCurrent].push_back({1e-3, 0, 0});
  tRun run;
  load(g, run);
  compute(g, run);
  EXPECT_TRUE(run.status.equals(located(kUnsupportedMode, "selfCalV31xImplementation", 551)));
  // A failure at this step leaves the current set partly changed: AC voltage is already scaled
  // while DC current still has its input slopes. Only the new set is untouched, so the current set
  // cannot be taken as unchanged after an error.
  EXPECT_EQ((*run.cur.groups[kGroupACVoltage])[0].slope, g.scaled[kGroupACVoltage][0].slope);
  EXPECT_EQ((*run.cur.groups[kGroupDCCurrent])[0].slope, g.cur[kGroupDCCurrent][0].slope);
  EXPECT_EQ((*run.out.groups[kGroupDCVoltage])[7].slope, -1);
}

TEST(SelfCalComputation, AnErrorHeldBeforeChangesNothing) {
  tSelfCalGolden g = qxtest::loadSelfCalGolden("V31B");
  ASSERT_TRUE(g.loaded);
  tRun run;
  load(g, run);
  // The error is set after load(), which requires a status without one.
  run.status.setCode(-5, "x", "y", 1);
  compute(g, run);
  EXPECT_EQ(run.status.code, -5);
  expectSet(run.cur, g.cur, "current");
}

}  // namespace selfcalcomputation
