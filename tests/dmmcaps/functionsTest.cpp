// The numeric per-model functions: digits, range values, apertures and
// settling times, as tables of cases.
#include <gtest/gtest.h>

#include <cmath>

#include "models.h"
#include "qxdmmcaps/compareToDigits.h"
#include "qxdmmcaps/tDMMCaps.h"

namespace {

using namespace dmmcapsTest;
using nQXDMMCAPS000::tDMMCaps;

// Checks the numbers that the per-model slots compute, by running tables of literal cases against
// the record capsOf finds for a model name. Resolution, range, aperture and default cases each
// stand alone, so a row can be added or moved freely. The settling cases ask getTimingInfo for
// ticks and getSettleTime for seconds on the same pair of triples, which ties the two slots to one
// set of decisions. A value of -1 as input asks for the automatic choice, and as an answer it says
// there is none.
TEST(CompareToDigits, EqualWithinTenToTheOneMinusNRelative) {
  const struct {
    double a, b;
    int32_t order;
    double tolerance;
  } cases[] = {
      {1.0, 1.00001, 0, 1e-4}, {1.0, 1.001, -1, 1e-4}, {0, 0, 0, 0},        {2.0, 1.0, 1, 1e-4},
      {7.5, 7.5, 0, 7.5},      {0, 1e-5, 0, 1e-4},     {0, 1e-3, -1, 1e-4},
  };
  for (const auto& c : cases) {
    // With n = 5 the tolerance is 1e-4: 1.0 and 1.00001 differ by 1e-5 and count as equal, 1.0 and
    // 1.001 differ by 1e-3 and are ordered. Two identical inputs report the value itself as
    // tolerance, 7.5 for 7.5 and 0 for 0.
    const nQXDMMCAPS000::tDigitsComparison r = nQXDMMCAPS000::compareToDigits(5, c.a, c.b);
    EXPECT_EQ(r.order, c.order) << c.a << " vs " << c.b;
    EXPECT_DOUBLE_EQ(r.tolerance, c.tolerance) << c.a << " vs " << c.b;
  }
}

// The digits follow from range divided by resolution: 10 / 1e-5 is 1e6, which is 6.5 digits, and
// each factor of ten moves the answer by one. A ratio of 1e7 gives 7.5 on V31B for functions 1 and
// 101 but -1 for function 2 and on V31A. Functions 1005 and 1006 on V31C give 4.5 whatever the
// ratio.
TEST(ResolutionConversions, DigitsFromAnAbsoluteResolutionPerFamily) {
  const struct {
    const char* model;
    uint32_t function;
    double range, resolution, digits;
  } cases[] = {
      {"PXI-V31A", 1, 10, 1e-5, 6.5},    {"PXI-V31A", 1, 10, 1e-6, -1},    {"PXI-V31A", 1, 10, 1e-4, 5.5},
      {"PXI-V31A", 1, 10, 1e-3, 4.5},    {"PXI-V31A", 1, 10, 1e-2, 3.5},   {"PXI-V31B", 1, 10, 1e-6, 7.5},
      {"PXI-V31B", 1, 10, 1e-7, -1},     {"PXI-V31B", 101, 10, 1e-6, 7.5}, {"PXI-V31B", 2, 10, 1e-6, -1},
      {"PXI-V31C", 1005, 10, 1e-9, 4.5}, {"PXI-V31C", 1006, 1e-3, 1, 4.5}, {"PXI-V31C", 1, 10, 1e-5, 6.5},
      {"PCI-V22A", 0, 10, 1e-3, 4.5},    {"USB-V22A", 0, 100, 1e-4, 6.5},  {"PXI-V31C", 1005, -1, 1e-9, 5.5},
  };
  for (const auto& c : cases)
    EXPECT_EQ(capsOf(c.model).absoluteToDigits(c.function, c.range, c.resolution), c.digits)
        << c.model << " f " << c.function << " " << c.range << "/" << c.resolution;
  // A range of -1 leaves no ratio to take, so each model falls back to 5.5. On V31C this comes
  // before the fixed 4.5 of function 1005, as the last case above shows.
  for (const tModel& m : kModels) EXPECT_EQ(capsOf(m.deviceId).absoluteToDigits(1, -1, 1e-9), 5.5) << m.model;
}

// The way back divides the range by ten to the whole part of the digits, so 6.0 and 6.5 both give
// 10 / 1e6 = 1e-5. It is not a strict inverse: V31A turns 7.5 digits into 1e-6 here, while the
// other direction answers -1 for that resolution.
TEST(ResolutionConversions, AbsoluteResolutionFromDigitsPerFamily) {
  const struct {
    const char* model;
    uint32_t function;
    double range, digits, absolute;
  } cases[] = {
      {"PXI-V31A", 1, 10, 7.5, 1e-6}, {"PXI-V31A", 1, 10, 6.0, 1e-5}, {"PXI-V31A", 1, 10, 6.5, 1e-5},
      {"PXI-V31A", 1, 10, 3.5, 1e-2}, {"PXI-V31B", 1, 10, 7.5, 1e-6}, {"PXI-V31C", 1005, 10, 6.5, 1e-3},
      {"PXI-V31C", 1, 10, 6.5, 1e-5}, {"PCI-V22A", 0, 10, 5.5, 1e-4},
  };
  // Powers of ten below one have no exact binary form, so the comparison allows a few units in the
  // last place.
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(capsOf(c.model).digitsToAbsolute(c.function, c.range, c.digits), c.absolute)
        << c.model << " f " << c.function << " " << c.digits;
}

TEST(ResolutionConversions, ModeVariantsTurnTheModeIntoAnIVIFunctionWhereTheFamilyNeedsOne) {
  // V31B DC voltage (mode 0) resolves 7.5 digits, AC voltage (mode 1) does not.
  EXPECT_EQ(capsOf("PXI-V31B").absoluteToDigitsForMode(0, 10, 1e-6), 7.5);
  // The ratio is 1e7 in all three V31B calls, so the mode alone decides between 7.5 and -1.
  EXPECT_EQ(capsOf("PXI-V31B").absoluteToDigitsForMode(4, 10, 1e-6), 7.5);
  EXPECT_EQ(capsOf("PXI-V31B").absoluteToDigitsForMode(1, 10, 1e-6), -1);
  // V31C capacitance (44) and inductance (43) always resolve 4.5 digits.
  EXPECT_EQ(capsOf("PXI-V31C").absoluteToDigitsForMode(44, 10, 1e-9), 4.5);
  // The 6.5 digits asked for are replaced by 4.5, which gives 10 / 1e4 = 1e-3; mode 0 on the next
  // line keeps them and gives 1e-5.
  EXPECT_DOUBLE_EQ(capsOf("PXI-V31C").digitsToAbsoluteForMode(43, 10, 6.5), 1e-3);
  EXPECT_DOUBLE_EQ(capsOf("PXI-V31C").digitsToAbsoluteForMode(0, 10, 6.5), 1e-5);
  // V31A ignores the mode.
  EXPECT_EQ(capsOf("PXI-V31A").absoluteToDigitsForMode(44, 10, 1e-5), 6.5);
}

// An index means something only together with its model and mode, and a gap answers -1. On V31A
// mode 0 runs from 0.01 at index 1 to 1e8 at index 11, and 0 and 12 are gaps. On V31C mode 43 has
// 1e-3 at index 9 but nothing at 5. The value need not be a power of ten: V31B has 5e9 at index
// 16.
TEST(RangeValues, ReferenceDecadesPerFamilyModeAndIndex) {
  const struct {
    const char* model;
    uint32_t mode, index;
    double value;
  } cases[] = {
      {"PXI-V31A", 1, 5, -1},    {"PXI-V31A", 0, 1, 0.01}, {"PXI-V31A", 0, 11, 1e8},  {"PXI-V31A", 0, 12, -1},
      {"PXI-V31A", 0, 0, -1},    {"PXI-V31A", 6, 3, 1},    {"PXI-V31A", 43, 2, -1},   {"PXI-V31C", 44, 2, 1e-10},
      {"PXI-V31C", 43, 9, 1e-3}, {"PXI-V31C", 43, 5, -1},  {"PXI-V31C", 39, 1, 0.01}, {"PXI-V31B", 0, 16, 5e9},
      {"PXI-V31B", 0, 4, -1},    {"PXI-V31B", 7, 1, 1e-6}, {"PXI-V31B", 3, 10, 1000}, {"PCI-V22A", 1, 4, -1},
      {"PCI-V22A", 1, 5, 100},   {"PCI-V22A", 0, 6, 1000}, {"PCI-V22A", 5, 4, -1},    {"PCI-V22A", 7, 12, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(capsOf(c.model).getRangeValue(c.mode, c.index), c.value) << c.model << " " << c.mode << "/" << c.index;
}

TEST(AutoRangeValues, DecadeRangeThatHoldsAValue) {
  const struct {
    const char* model;
    int32_t function;
    double value, range;
  } cases[] = {
      {"PXI-V31A", 2, 50, 100},   {"PXI-V31A", 3, 0.15, 0.1},       {"PXI-V31A", 1, 5, 10},
      {"PXI-V31A", 1, 10, 10},    {"PXI-V31A", 2, 200, 1000},       {"PXI-V31B", 1, 2e9, 5e9},
      {"PXI-V31B", 3, 0.15, 1},   {"PXI-V31C", 1005, 2e-10, 1e-10}, {"PCI-V22A", 2, 30, 100},
      {"PCI-V22A", 2, 15, 10},    {"PCI-V22A", 4, 0.3, 1},          {"PCI-V22A", 4, 0.6, 10},
      {"PCI-V22A", 4, 0.05, 0.1},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(capsOf(c.model).getAutoRangeValue(c.function, c.value), c.range)
        << c.model << " f " << c.function << " " << c.value;
}

TEST(ApertureLimits, DefaultsAndLimitsByKind) {
  // Passed as the requested aperture, this asks for the default. The cases with a real request
  // show that kind matters: kind 0 hands back 0.3 as asked, while kind 3 answers 0.025 although
  // 1.0 was asked for.
  const double kAuto = -1;
  // Results that depend on an input are written as the calculation: 1 / 50.0 is one power-line
  // cycle at the 50 Hz passed in, 2 / 50.0 is two, and 10 / 2.88e7 is ten clock ticks. Digits
  // count as well: V31A kind 5 on range 4 gives 0.1 at 6.5 digits and 0.02 at 7.5.
  const struct {
    const char* model;
    uint32_t mode, range, kind;
    double digits, requested, result;
  } cases[] = {
      {"PXI-V31A", 4, 8, 0, 5.5, kAuto, 0.025},        {"PXI-V31A", 4, 8, 2, 5.5, kAuto, 0.0125},
      {"PXI-V31A", 4, 8, 1, 5.5, kAuto, 0.0001},       {"PXI-V31A", 4, 8, 10, 5.5, kAuto, -1},
      {"PXI-V31A", 4, 8, 3, 5.5, 1.0, 0.025},          {"PXI-V31A", 4, 8, 0, 5.5, 0.3, 0.3},
      {"PXI-V31A", 0, 3, 0, 5.5, kAuto, 0.001},        {"PXI-V31A", 0, 6, 4, 5.5, kAuto, 0.002},
      {"PXI-V31A", 0, 4, 5, 6.5, kAuto, 0.1},          {"PXI-V31A", 0, 4, 6, 6.5, kAuto, 0.06},
      {"PXI-V31A", 0, 4, 7, 6.5, kAuto, 0.05},         {"PXI-V31A", 0, 4, 5, 7.5, kAuto, 1 / 50.0},
      {"PXI-V31A", 0, 12, 5, 7.5, kAuto, 0.0005},      {"PXI-V31A", 1, 4, 5, 5.5, kAuto, 0.2},
      {"PXI-V31A", 10, 4, 5, 5.5, kAuto, 0.11},        {"PXI-V31C", 43, 4, 0, 5.5, kAuto, 3e-6},
      {"PXI-V31C", 44, 4, 8, 6.5, kAuto, 0.06},        {"PXI-V31C", 45, 4, 8, 6.5, kAuto, 0.1},
      {"PXI-V31B", 0, 9, 5, 5.5, kAuto, 0.2},          {"PXI-V31B", 0, 9, 0, 5.5, kAuto, 0.005},
      {"PXI-V31B", 6, 18, 0, 5.5, kAuto, 0.0007},      {"PXI-V31B", 0, 8, 6, 6.5, kAuto, 2 / 50.0},
      {"PCI-V22A", 7, 12, 0, 5.5, kAuto, 10 / 2.88e7}, {"PCI-V22A", 2, 8, 0, 5.5, kAuto, 0.2},
      {"PCI-V22A", 0, 3, 5, 6.5, kAuto, 0.2},          {"PCI-V22A", 1, 3, 5, 5.5, kAuto, 0.5},
      {"PCI-V22A", 0, 13, 5, 6.5, kAuto, 1.0 / 300},   {"PCI-V22A", 0, 3, 1, 6.5, kAuto, -1},
  };
  // AC minimum frequency 20 Hz, power line 50 Hz.
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(capsOf(c.model).getApertureLimits(c.mode, c.range, 0, 0, c.kind, c.digits, 20, 50, c.requested),
                     c.result)
        << c.model << " mode " << c.mode << " range " << c.range << " kind " << c.kind;
}

TEST(MeasurementDefaults, ResolutionCodeAveragesADCCalibrationAutoZeroAndDigitsCode) {
  tDMMCaps& v31a = capsOf("PXI-V31A");
  EXPECT_EQ(v31a.getResolutionCode(1, 0, 0, 0, 5.5, 20, 1), 2);
  EXPECT_EQ(v31a.getResolutionCode(0, 0, 0, 0, 6.5, 20, 1), 2);
  EXPECT_EQ(v31a.getResolutionCode(0, 0, 0, 0, 5.5, 20, 1), 1);
  EXPECT_EQ(v31a.getResolutionCode(0, 0, 0, 1, 5.5, 20, 0.001), 1);
  EXPECT_EQ(v31a.getResolutionCode(0, 0, 0, 2, 7.5, 20, 0.01), 0);
  EXPECT_EQ(capsOf("PCI-V22A").getResolutionCode(5, 0, 0, 0, 5.5, 20, 1), 1);
  EXPECT_EQ(capsOf("PCI-V22A").getResolutionCode(0, 0, 0, 0, 5.5, 20, 1), 0);

  // The fifth argument is the requested count, with -1 for automatic. The time pointer may be null
  // when there is no time to divide.
  EXPECT_EQ(v31a.getNumberOfAverages(0, 0, 0, 0, -1, nullptr, 7.5, 50, -1), 4);
  EXPECT_EQ(v31a.getNumberOfAverages(0, 0, 0, 0, 7, nullptr, 5.5, 50, 0.1), 7);
  // This mode takes a single reading, so the request for 7 is overruled.
  EXPECT_EQ(v31a.getNumberOfAverages(10, 0, 0, 0, 7, nullptr, 5.5, 50, 0.1), 1);
  // V31B splits a long DC measurement into averages of 6 power-line cycles.
  double time = 1.0;
  // Six cycles at 48 Hz last 6 / 48 = 0.125 s, and 1.0 s holds eight of them. The slot returns the
  // 8 and writes the time of one average back through the pointer. 0.125 is exact in binary, so
  // the check on it can be exact.
  EXPECT_EQ(capsOf("PXI-V31B").getNumberOfAverages(0, 0, 0, 3, -1, &time, 5.5, 48, 0.1), 8);
  EXPECT_EQ(time, 0.125);
  // Set again because the call above left 0.125 in it. With 0 in place of 3 as the fourth argument
  // there is no split and the time stays.
  time = 1.0;
  EXPECT_EQ(capsOf("PXI-V31B").getNumberOfAverages(0, 0, 0, 0, -1, &time, 5.5, 48, 0.1), 1);
  EXPECT_EQ(time, 1.0);
  EXPECT_EQ(capsOf("USB-V22A").getNumberOfAverages(0, 0, 0, 0, -1, nullptr, 5.5, 50, 0.1), 1);

  EXPECT_EQ(v31a.getADCCalibration(0, -1, 6.5, -1), 1);
  // An explicit request for calibration, the 1, loses to a mode that does not use it.
  EXPECT_EQ(v31a.getADCCalibration(10, 1, 6.5, -1), 0);
  EXPECT_EQ(capsOf("PXI-V31B").getADCCalibration(1, 1, 6.5, -1), 0);

  EXPECT_EQ(v31a.getAutoZero(0, 4, -1, 0, 0, 7.5, -1), 3);
  EXPECT_EQ(v31a.getAutoZero(4, 7, -1, 1, 0, 7.5, -1), 0);
  EXPECT_EQ(v31a.getAutoZero(4, 12, 1, 0, 0, 5.5, 0.1), 3);
  EXPECT_EQ(capsOf("PXI-V31B").getAutoZero(4, 11, -1, 1, 0, 7.5, -1), 0);
  EXPECT_EQ(capsOf("PXI-V31B").getAutoZero(4, 17, 1, 0, 0, 5.5, 0.1), 3);

  // The codes belong to a model and cannot be carried over: 6.5 digits is code 1 on V31A and 2 on
  // V31B, and 7.5 is 2 on V31A and 1 on V22A.
  EXPECT_EQ(v31a.getDigitsCode(0, -1, 7.5), 2);
  EXPECT_EQ(v31a.getDigitsCode(0, -1, 6.5), 1);
  EXPECT_EQ(capsOf("PXI-V31B").getDigitsCode(0, -1, 6.5), 2);
  EXPECT_EQ(capsOf("PXI-V31B").getDigitsCode(0, 0.01, 3.5), 2);
  EXPECT_EQ(capsOf("PXI-V31B").getDigitsCode(11, 0.01, 7.5), 1);
  EXPECT_EQ(capsOf("PCI-V22A").getDigitsCode(0, -1, 7.5), 1);
}

// Settling between two triples: the ticks version and the seconds version
// make the same decisions.
struct tSettleCase {
  const char* model;
  uint32_t newMode, newRange, newThird, previousMode, previousRange, previousThird;
  uint32_t ticks;
  // The ticks divided by 2.88e7, as in 20160 ticks for 0.0007 s. Values such as 0.000133333 are
  // the shortened decimals the seconds version answers with; the full quotient 3840 / 2.88e7 would
  // fail the comparison.
  double seconds;
};

TEST(Settling, TicksAndSecondsBetweenTwoTriples) {
  // Neighbouring rows change one thing at a time. Going to 0/4/2 on V31A takes 3840 ticks from
  // 0/3/2, 20160 from 0/4/1 and 115200 from 6/3/0, where the mode changes too.
  const tSettleCase cases[] = {
      // V31A: auto range with equal modes, equal front-end words, first words differ.
      {"PXI-V31A", 0, 12, 2, 0, 4, 2, 20160, 0.0007},
      {"PXI-V31A", 0, 12, 2, 6, 3, 0, 115200, 0.004},
      {"PXI-V31A", 0, 4, 2, 0, 3, 2, 3840, 0.000133333},
      {"PXI-V31A", 0, 4, 2, 6, 3, 0, 115200, 0.004},
      {"PXI-V31A", 0, 4, 2, 0, 4, 1, 20160, 0.0007},
      {"PXI-V31A", 1, 4, 3, 1, 3, 3, 20160, 0.0007},
      {"PXI-V31A", 1, 2, 3, 1, 1, 3, 8192, 0.000284444},
      {"PXI-V31A", 37, 4, 3, 37, 3, 3, 11520, 0.0004},
      {"PXI-V31A", 0, 13, 2, 0, 4, 2, 3840, 0.000133333},
      {"PXI-V31A", 0, 13, 2, 6, 4, 2, 115200, 0.004},
      {"PXI-V31A", 6, 4, 2, 7, 13, 2, 20160, 0.0007},
      {"PXI-V31A", 0, 4, 2, 6, 13, 2, 115200, 0.004},
      // V31B: auto range into a current mode; low current ranges.
      {"PXI-V31B", 6, 17, 0, 6, 8, 0, 201600, 0.007},
      {"PXI-V31B", 0, 8, 2, 0, 7, 2, 3840, 0.000133333},
      {"PXI-V31B", 6, 7, 0, 6, 5, 0, 201600, 0.007},
      {"PXI-V31B", 6, 3, 0, 6, 4, 0, 20160, 0.0007},
      // V31C: short base, L/C settle and front-end change in an L/C mode.
      {"PXI-V31C", 0, 4, 2, 0, 3, 2, 2304, 8e-5},
      {"PXI-V31C", 43, 8, 0, 43, 8, 1, 345600, 0.012},
      {"PXI-V31C", 43, 4, 0, 43, 4, 1, 144000, 0.005},
      {"PXI-V31C", 43, 4, 0, 0, 4, 2, 2880000, 0.1},
      // V22A: always 5 ms.
      {"PCI-V22A", 0, 3, 3, 2, 8, 1, 144000, 0.005},
      {"USB-V22A", 99, 99, 99, 0, 0, 0, 144000, 0.005},
  };
  for (const tSettleCase& c : cases) {
    tDMMCaps& caps = capsOf(c.model);
    EXPECT_EQ(caps.getTimingInfo(c.newMode, c.newRange, c.newThird, c.previousMode, c.previousRange, c.previousThird, 0,
                                 0, 0, 0),
              c.ticks)
        << c.model << " (" << c.newMode << "," << c.newRange << "," << c.newThird << ") <- (" << c.previousMode << ","
        << c.previousRange << "," << c.previousThird << ")";
    // A measure time of 0 and 5.5 digits are inputs that do not lengthen the base, so the seconds
    // can be compared with the ticks above.
    EXPECT_DOUBLE_EQ(caps.getSettleTime(c.newMode, c.newRange, c.newThird, c.previousMode, c.previousRange,
                                        c.previousThird, 0, 5.5, 0, 0, 0),
                     c.seconds)
        << c.model << " (" << c.newMode << "," << c.newRange << "," << c.newThird << ") <- (" << c.previousMode << ","
        << c.previousRange << "," << c.previousThird << ")";
  }
}

// When the new triple has no row, the seconds version gives a fixed time for the model and mode.
// On V31B, 6/3/0 has a row and needs 0.0007 s after 6/4/0, while 6/3/1 has none and gets 0.014 s.
TEST(Settling, SecondsVersionAnswersAMissingRow) {
  EXPECT_EQ(capsOf("PXI-V31A").getSettleTime(0, 1, 2, 0, 4, 2, 0, 5.5, 0, 0, 0), 0.004);
  EXPECT_EQ(capsOf("PXI-V31B").getSettleTime(6, 3, 1, 6, 4, 0, 0, 5.5, 0, 0, 0), 0.014);
  EXPECT_EQ(capsOf("PXI-V31B").getSettleTime(6, 4, 1, 6, 4, 0, 0, 5.5, 0, 0, 0), 0.01);
  EXPECT_EQ(capsOf("PXI-V31B").getSettleTime(7, 5, 1, 6, 4, 0, 0, 5.5, 0, 0, 0), 0.009);
  EXPECT_EQ(capsOf("PXI-V31C").getSettleTime(43, 5, 0, 0, 4, 2, 0, 5.5, 0, 0, 0), 0.1);
  EXPECT_EQ(capsOf("PXI-V31C").getSettleTime(0, 1, 2, 0, 4, 2, 0, 5.5, 0, 0, 0), 0.004);
}

TEST(Settling, ModeInputsThatLengthenTheBase) {
  tDMMCaps& v31b = capsOf("PXI-V31B");
  // A long measure time (seconds) or an interleave count (ticks) slows DC voltage.
  EXPECT_DOUBLE_EQ(v31b.getSettleTime(0, 8, 2, 0, 7, 2, 0.01, 5.5, 0, 0, 0), 0.000284444);
  // With no time given (-1), 6.5 digits is enough to pick the longer base. The same pair of
  // triples takes 0.000133333 s in the table above.
  EXPECT_DOUBLE_EQ(v31b.getSettleTime(0, 8, 2, 0, 7, 2, -1, 6.5, 0, 0, 0), 0.000284444);
  EXPECT_EQ(v31b.getTimingInfo(0, 8, 2, 0, 7, 2, 0, 0, 0, 1), 8192u);
  tDMMCaps& v31c = capsOf("PXI-V31C");
  // The seventh argument alone lifts the V31C base from 2304 to 3840 ticks, and so does the 592 in
  // the eighth place on the next line.
  EXPECT_EQ(v31c.getTimingInfo(0, 4, 2, 0, 3, 2, 1, 0, 0, 0), 3840u);
  EXPECT_EQ(v31c.getTimingInfo(0, 4, 2, 0, 3, 2, 0, 592, 0, 0), 3840u);
  // 592 ticks are about 2.05556e-5 s, so this time lies just above the same limit expressed in
  // seconds.
  EXPECT_DOUBLE_EQ(v31c.getSettleTime(0, 4, 2, 0, 3, 2, 2.0556e-5, 5.5, 0, 0, 0), 0.000133333);
  // Old and new triple are the same here, yet the ninth argument still brings in 20160 ticks.
  EXPECT_EQ(capsOf("PXI-V31A").getTimingInfo(4, 6, 0, 4, 6, 0, 0, 0, 1, 0), 20160u);
}

}  // namespace
