// Temperature conversions against the NIST ITS-90 reference values and the
// three temperature filters.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "callback/callbacks.h"
#include "driverCommon/qxdmmCodes.h"
#include "scriptedWordReader.h"
#include "streams/temperatureConversions.h"
#include "streams/temperatureFilters.h"
#include "streams/thermocoupleTables.h"
#include "streams/wordDecoders.h"

namespace {

using namespace nQXDMM220;
using nQXMDBG100::tStatus2;

// Ties a type letter to the public attribute value and the internal code. The attribute values
// have gaps (2, 3 and 5 are unused), so none of the three can be computed from another.
struct tLetter {
  char letter;
  int32_t attributeValue;
  tThermocoupleTypeCode code;
};
// The thermocouple-type attribute's values and the internal codes.
constexpr tLetter kLetters[] = {
    {'B', 1, kThermocoupleB}, {'E', 4, kThermocoupleE},  {'J', 6, kThermocoupleJ},  {'K', 7, kThermocoupleK},
    {'N', 8, kThermocoupleN}, {'R', 9, kThermocoupleR}, {'S', 10, kThermocoupleS}, {'T', 11, kThermocoupleT},
};

// A letter missing from kLetters yields kThermocoupleNone instead of stopping the test here.
tThermocoupleTypeCode codeOf(char letter) {
  for (const tLetter& l : kLetters) {
    if (l.letter == letter) return l.code;
  }
  return kThermocoupleNone;
}

// Starts each call with a fresh status, so an earlier error cannot suppress the conversion. A
// nonzero status marks the test as failed but still returns the value, and the caller's loop goes
// on.
double forwardMicrovolts(char letter, double celsius) {
  tStatus2 status;
  const double volts = convertTemperatureToThermocoupleVoltage(codeOf(letter), status, celsius);
  EXPECT_EQ(status.code, 0);
  return volts * 1e6;
}

// The inverse conversion takes volts, hence the division. The tables and error ranges are kept in
// microvolts.
double inverseCelsius(char letter, double microvolts) {
  tStatus2 status;
  const double t = convertThermocoupleVoltageToTemperature(codeOf(letter), status, microvolts / 1e6);
  EXPECT_EQ(status.code, 0);
  return t;
}

struct tReference {
  char letter;
  double celsius;
  double millivolts;
};

// A file that cannot be opened gives an empty list, not an error. The caller has to check the
// count, or its loop would pass without comparing anything.
std::vector<tReference> referenceValues() {
  std::ifstream file(QX_NIST_REFERENCE_VALUES);
  std::vector<tReference> values;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    tReference r{};
    // A line that does not yield a letter and two numbers is dropped silently.
    if (fields >> r.letter >> r.celsius >> r.millivolts) values.push_back(r);
  }
  return values;
}

TEST(Thermocouple, ForwardReproducesTheNistTables) {
  const std::vector<tReference> values = referenceValues();
  ASSERT_GE(values.size(), 60u);
  for (const tReference& r : values) {
    const double mv = forwardMicrovolts(r.letter, r.celsius) / 1000.0;
    // 0.0005 mV is half a step of a value given to three decimals. The extra 1e-9 absorbs
    // floating-point rounding right at that edge.
    EXPECT_LE(std::fabs(mv - r.millivolts), 0.0005 + 1e-9) << r.letter << " at " << r.celsius << " degC";
  }
}

TEST(Thermocouple, ForwardValuesWithinTwoMicrovolts) {
  const struct {
    char letter;
    double celsius;
    double microvolts;
  } cases[] = {
      // E at 500 degC is 37.005 mV in the NIST table.
      {'B', 700, 2431},   {'B', 1000, 4834},    {'B', 1800, 13591}, {'E', -100, -5237},   {'E', 500, 37005},
      {'E', 1000, 76373}, {'J', -100, -4633},   {'J', 500, 27393},  {'J', 760, 42919},    {'K', -100, -3554},
      {'K', 500, 20644},  {'K', 1000, 41276},   {'N', -100, -2407}, {'N', 600, 20613},    {'N', 1000, 36256},
      {'R', 250, 1923},   {'R', 1200, 13228},   {'R', 1664.5, 19739}, {'S', 250, 1874},   {'S', 1200, 11950},
      {'S', 1664.5, 17536}, {'T', -100, -3379}, {'T', 100, 4279},   {'T', 400, 20872},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(forwardMicrovolts(c.letter, c.celsius), c.microvolts, 2.0) << c.letter << " at " << c.celsius;
  }
}

// A list of n limits goes with n + 1 segments. Type R has two forward limits and so three forward
// polynomials.
TEST(Thermocouple, BreakpointsAreThePublishedSegmentLimits) {
  const struct {
    char letter;
    std::vector<double> forward;  // degC
    std::vector<double> inverse;  // uV
  } expected[] = {
      {'B', {630.615}, {2431}},         {'E', {0}, {0}},
      {'J', {760}, {0, 42919}},         {'K', {0}, {0, 20644}},
      {'N', {0}, {0, 20613}},           {'R', {1064.18, 1664.5}, {1923, 13228, 19739}},
      {'S', {1064.18, 1664.5}, {1874, 11950, 17536}}, {'T', {0}, {0}},
  };
  for (const auto& e : expected) {
    // Stays null when no table carries the letter. The fatal check after the search stops the test
    // before the pointer is used.
    const nist::tThermocoupleTable* table = nullptr;
    for (const auto& t : nist::kThermocoupleTables) {
      if (t.type == e.letter) table = &t;
    }
    ASSERT_NE(table, nullptr);
    // The segment counts are fatal checks because the loops below index the breakpoint arrays by
    // the expected sizes.
    ASSERT_EQ(table->forward.segments, e.forward.size() + 1) << e.letter;
    ASSERT_EQ(table->inverse.segments, e.inverse.size() + 1) << e.letter;
    for (size_t j = 0; j < e.forward.size(); ++j) EXPECT_DOUBLE_EQ(table->forward.breakpoints[j], e.forward[j]);
    for (size_t j = 0; j < e.inverse.size(); ++j) EXPECT_DOUBLE_EQ(table->inverse.breakpoints[j], e.inverse[j]);
    EXPECT_EQ(table->exponential, e.letter == 'K');
  }
}

// Evaluates one chosen forward segment in microvolts, independent of the segment choice made by
// the conversion. That allows both neighbours to be computed at the same breakpoint.
double segmentValue(const nist::tThermocoupleTable& table, uint32_t segment, double t) {
  double y = 0.0;
  // Horner's scheme from the highest coefficient down: three coefficients give (c2 * t + c1) * t +
  // c0. The test i-- > 0 lets the unsigned index reach 0 without wrapping.
  for (uint32_t i = table.forward.counts[segment]; i-- > 0;) y = y * t + table.forward.coefficients[segment][i];
  // The exponential term belongs to the segments above the first, which for type K means above 0
  // degC.
  if (table.exponential && segment > 0) {
    const double d = t - table.exponentialCenter;
    y += table.exponentialMicrovolts * std::exp(table.exponentialFactor * d * d);
  }
  return y;
}

TEST(Thermocouple, AdjacentForwardSegmentsMeetWithinOneMicrovolt) {
  for (const auto& table : nist::kThermocoupleTables) {
    // Written as j + 1 < segments because segments - 1 would wrap around for an unsigned count of
    // 0.
    for (uint32_t j = 0; j + 1 < table.forward.segments; ++j) {
      const double t = table.forward.breakpoints[j];
      EXPECT_NEAR(segmentValue(table, j, t), segmentValue(table, j + 1, t), 1.0) << table.type << " at " << t;
    }
  }
}

TEST(Thermocouple, ABreakpointBelongsToTheLowerSegment) {
  // Type K at exactly 0 degC: the lower polynomial, no exponential term.
  EXPECT_EQ(forwardMicrovolts('K', 0.0), 0.0);
  // Just above the breakpoint the upper polynomial and the exponential term take over. They nearly
  // cancel at 0 degC, so the result may not fall more than 0.001 uV below zero.
  EXPECT_GT(forwardMicrovolts('K', 1e-9), -1e-3);
  // Outside the published range the outermost segment goes on.
  EXPECT_TRUE(std::isfinite(forwardMicrovolts('T', 1000.0)));
}

// Which inverse segment the conversion picks for a voltage: the first whose
// upper limit is at least the voltage, else the last.
uint32_t inverseSegmentOf(const nist::tThermocoupleTable& table, double microvolts) {
  // For type K with limits 0 and 20644, a voltage of 20644 uV stays in segment 1, while 20645 uV
  // moves on to segment 2.
  uint32_t s = 0;
  while (s + 1 < table.inverse.segments && microvolts > table.inverse.breakpoints[s]) ++s;
  return s;
}

TEST(Thermocouple, InverseOfForwardStaysInsideThePublishedErrorRanges) {
  for (const auto& table : nist::kThermocoupleTables) {
    // Collected in table order and later indexed by segment number, so the raw ranges of a type
    // have to be listed from low to high.
    std::vector<const nist::tRawInverseRange*> ranges;
    for (const auto& r : nist::kRawInverseRanges) {
      if (r.type == table.type) ranges.push_back(&r);
    }
    ASSERT_EQ(ranges.size(), table.inverse.segments);
    const double low = ranges.front()->lowCelsius;
    const double high = ranges.back()->highCelsius;
    double worst = 0.0;
    // 0.25 is a power of two, so repeated addition does not build up the drift that a step of 0.1
    // would.
    for (double t = low; t <= high; t += 0.25) {
      const double uv = forwardMicrovolts(table.type, t);
      const double error = inverseCelsius(table.type, uv) - t;
      // Picked by voltage, as the conversion does. Near a limit, a choice by temperature could
      // land on the neighbouring range and its different error bounds.
      const nist::tRawInverseRange& range = *ranges[inverseSegmentOf(table, uv)];
      ASSERT_GE(error, range.errorLow - 0.005) << table.type << " at " << t;
      ASSERT_LE(error, range.errorHigh + 0.005) << table.type << " at " << t;
      worst = std::max(worst, std::fabs(error));
    }
    EXPECT_LT(worst, 0.06) << table.type;
  }
}

// A reference junction is taken where the forward functions of some type
// are published, and no further.
TEST(Thermocouple, TheReferenceJunctionLimitsAreTheForwardFunctionsSpan) {
  // Starting from the infinities lets the first forward row replace both values. With no forward
  // row they would remain and the comparisons below would fail.
  double lowest = std::numeric_limits<double>::infinity();
  double highest = -std::numeric_limits<double>::infinity();
  for (const auto& raw : nist::kRawSegments) {
    if (raw.direction != nist::tRawDirection::forward) continue;
    lowest = std::min(lowest, raw.low);
    highest = std::max(highest, raw.high);
  }
  EXPECT_EQ(kLowestReferenceJunction, lowest);
  EXPECT_EQ(kHighestReferenceJunction, highest);
}

TEST(Thermocouple, ColdJunctionCompensation) {
  tStatus2 status;
  uint32_t zeroVolts = qxtest::floatWord(0.0f);
  // 7.0 is the attribute value of type K and 25.0 the junction temperature. With 0 V at the input
  // only the junction's own voltage counts, so the result must be 25 degC again, within the same
  // 0.06 as the round trip above.
  tThermocoupleFilter k(new tFloat32WordFilter, 7.0, 25.0);
  EXPECT_NEAR(k.process(&zeroVolts, status), 25.0, 0.06);
  EXPECT_EQ(status.code, 0);

  // 1 mV on a type T at a 0 degC junction is the inverse of 1000 uV.
  uint32_t oneMillivolt = qxtest::floatWord(0.001f);
  tThermocoupleFilter t(new tFloat32WordFilter, 11.0, 0.0);
  // 0.001f is about 4.7e-8 (relative) above 0.001. The expected value is built from the same
  // float, because an exact 1000 uV would differ by roughly 1e-6 degC and miss the 1e-9 tolerance.
  EXPECT_NEAR(t.process(&oneMillivolt, status), inverseCelsius('T', 1e6 * 0.001f), 1e-9);
}

TEST(Thermocouple, UnknownTypesAreRefused) {
  // 2.0 falls in a gap between valid values and 12.0 lies just past the last one. NaN and 1e300
  // have no int32_t value, and casting them directly would be undefined behaviour.
  const double values[] = {0.0, 2.0, 12.0, -7.0, std::numeric_limits<double>::quiet_NaN(), 1e300};
  for (double v : values) EXPECT_EQ(thermocoupleTypeCode(v), kThermocoupleNone) << v;
  for (const tLetter& l : kLetters) {
    EXPECT_EQ(thermocoupleTypeCode(l.attributeValue), l.code);
    // 11.7 still counts as 11, type T, while 12.0 above is refused.
    EXPECT_EQ(thermocoupleTypeCode(l.attributeValue + 0.7), l.code) << "truncated";
  }
  tStatus2 status;
  uint32_t word = qxtest::floatWord(0.5f);
  tThermocoupleFilter filter(new tFloat32WordFilter, 3.0, 25.0);
  // With an unknown type the decoded reading passes through unconverted, and the status carries
  // the error. 0.5 is exact as a float, so equality holds.
  EXPECT_EQ(filter.process(&word, status), 0.5);
  EXPECT_EQ(status.code, kInternalDriverError);

  tStatus2 direct;
  double x = 1.0;
  // 12345 is no type code: the value stays as it was and the error is reported through the status.
  evaluateThermocouplePolynomial(&x, sizeof x, 1, 12345, tThermocoupleDirection::temperatureToVoltage, direct);
  EXPECT_EQ(direct.code, kInternalDriverError);
  EXPECT_EQ(x, 1.0);
}

TEST(Thermocouple, ConvertsStridedValuesInPlace) {
  struct tSample {
    double celsius;
    int32_t other;
  } samples[3] = {{-100, 1}, {500, 2}, {1000, 3}};
  tStatus2 status;
  // The stride is the size of the whole structure in bytes, so the conversion steps over the
  // integer and any padding. With sizeof(double) it would treat the neighbouring field as a
  // temperature.
  evaluateThermocouplePolynomial(&samples[0].celsius, sizeof(tSample), 3, kThermocoupleK,
                                 tThermocoupleDirection::temperatureToVoltage, status);
  EXPECT_NEAR(samples[0].celsius, -3554, 2);
  EXPECT_NEAR(samples[1].celsius, 20644, 2);
  EXPECT_NEAR(samples[2].celsius, 41276, 2);
  EXPECT_EQ(samples[2].other, 3);
}

// ---- RTD and thermistor

constexpr double kRtdA = 3.9083e-3;
// Coefficients of R = R0 * (1 + A*t + B*t^2 + C*(t - 100)*t^3), where the C term applies below 0
// degC only. At 100 degC this gives 100 * (1 + 0.39083 - 0.005775) = 138.5055 ohm.
constexpr double kRtdB = -5.775e-7;
constexpr double kRtdC = -4.183e-12;

TEST(Rtd, CallendarVanDusen) {
  const struct {
    double ohms;
    double celsius;
    // Wider below 0 degC, where the equation is of fourth degree and no longer a plain quadratic
    // to invert.
    double tolerance;
  } cases[] = {
      {100.0, 0.0, 1e-9}, {138.5055, 100.0, 1e-3}, {60.2558, -100.0, 0.1}, {18.5201, -200.0, 0.5},
  };
  for (const auto& c : cases) {
    // A copy, because the conversion overwrites its input with the result.
    double v = c.ohms;
    tStatus2 status;
    convertRtdResistanceToTemperature(&v, sizeof v, 1, status, 100.0, kRtdA, kRtdB, kRtdC);
    EXPECT_NEAR(v, c.celsius, c.tolerance) << c.ohms << " ohm";
  }
  double negative = -5.0;
  double zero = 0.0;
  tStatus2 status;
  convertRtdResistanceToTemperature(&negative, sizeof negative, 1, status, 100.0, kRtdA, kRtdB, kRtdC);
  convertRtdResistanceToTemperature(&zero, sizeof zero, 1, status, 100.0, kRtdA, kRtdB, kRtdC);
  EXPECT_EQ(negative, zero) << "a negative resistance counts as 0";

  double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN has to come out as NaN and must not be treated like a negative resistance.
  convertRtdResistanceToTemperature(&nan, sizeof nan, 1, status, 100.0, kRtdA, kRtdB, kRtdC);
  EXPECT_TRUE(std::isnan(nan));

  tRTDFilter filter(new tFloat32WordFilter, 100.0, kRtdA, kRtdB, kRtdC);
  uint32_t word = qxtest::floatWord(138.5055f);
  EXPECT_NEAR(filter.process(&word, status), 100.0, 1e-3);
}

TEST(Thermistor, SteinhartHart) {
  constexpr double a = 1.129148e-3, b = 2.34125e-4, c = 8.76741e-8;
  tStatus2 status;
  // A resistance of zero or less has no usable logarithm and yields absolute zero, -273.15 degC.
  EXPECT_DOUBLE_EQ(convertThermistorResistanceToTemperature(status, 0.0, a, b, c), -273.15);
  EXPECT_DOUBLE_EQ(convertThermistorResistanceToTemperature(status, -3.0, a, b, c), -273.15);
  // 1/T = a + b*ln(R) + c*ln(R)^3. For 10000 ohm ln(R) is 9.21034, the sum is about 3.35402e-3,
  // and T is about 298.15 K or 25 degC.
  EXPECT_NEAR(convertThermistorResistanceToTemperature(status, 10000.0, a, b, c), 25.0, 0.01);
  EXPECT_TRUE(std::isnan(
      convertThermistorResistanceToTemperature(status, std::numeric_limits<double>::quiet_NaN(), a, b, c)));

  tThermistorFilter filter(new tFloat32WordFilter, a, b, c);
  // Bit pattern of a single-precision quiet NaN. It passes through the filter without raising an
  // error.
  uint32_t nanWord = 0x7FC00000;
  EXPECT_TRUE(std::isnan(filter.process(&nanWord, status)));
  EXPECT_EQ(status.code, 0);
}

TEST(TemperatureFilters, ForwardResetAndScalingAndStopOnErrors) {
  tStatus2 failed;
  failed.setCode(-3, "test", "x", 1);
  // The raw pointer is kept to look into the decoder after the filter has received it. It is used
  // only while the filter exists.
  auto* decoder = new tInt16PairFilter;
  tRTDFilter filter(decoder, 100.0, kRtdA, kRtdB, kRtdC);
  tStatus2 status;
  filter.setScaling(status, 4.0, 1.0);
  EXPECT_EQ(decoder->gain(), 4.0);
  // A call with an error status must leave the earlier gain of 4 in place.
  filter.setScaling(failed, 9.0, 9.0);
  EXPECT_EQ(decoder->gain(), 4.0);
  uint32_t word = 0x00190000;  // high half 25: 25 * 4 + 1 = 101 ohm
  // The same word is processed again below. Had this failed call consumed the high half, the next
  // one would decode the low half, 0, and convert 1 ohm instead of 101.
  EXPECT_EQ(filter.process(&word, failed), 0.0);
  EXPECT_FALSE(decoder->lowHalfNext()) << "nothing was decoded";
  EXPECT_NEAR(filter.process(&word, status), 2.56, 0.01);
  // Reset has to reach the decoder too, which drops the gain set above.
  filter.reset(status);
  EXPECT_EQ(decoder->gain(), 0.0);
}

TEST(TemperatureConversions, DoNothingOnAnErrorStatus) {
  tStatus2 failed;
  failed.setCode(-3, "test", "x", 1);
  double x = 100.0;
  convertRtdResistanceToTemperature(&x, sizeof x, 1, failed, 100.0, kRtdA, kRtdB, kRtdC);
  evaluateThermocouplePolynomial(&x, sizeof x, 1, kThermocoupleK, tThermocoupleDirection::temperatureToVoltage, failed);
  // Both in-place conversions ran on the same variable, so either of them ignoring the status
  // would show here.
  EXPECT_EQ(x, 100.0);
  EXPECT_EQ(convertThermistorResistanceToTemperature(failed, 10.0, 1, 1, 1), 0.0);
  EXPECT_EQ(convertTemperatureToThermocoupleVoltage(kThermocoupleK, failed, 100.0), 0.0);
  // The original error code survives all the calls.
  EXPECT_EQ(failed.code, -3);
}

}  // namespace
