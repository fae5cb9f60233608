// LC averaging and the arithmetic of the LC filters.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

#include "scriptedWordReader.h"
#include "streams/lcMath.h"
#include "streams/streamSupport.h"
#include "streams/tLCAveragingReader.h"
#include "streams/wordDecoders.h"

namespace {

using namespace nQXDMM220;
using nQXMDBG100::tStatus2;
using qxtest::floatWord;
using qxtest::tScriptedWordReader;
using qxtest::tWordReaderLog;

constexpr uint32_t kWordsPerPoint = 8;
// The status is the last word of a point. It is not a number to average, so the reader has to know
// where it is.
constexpr uint32_t kStatusIndex = 7;

// Point k of the stream: value words v + 0.5 * w for w = 0..6, and a status
// word that names the point.
std::vector<uint32_t> lcPoints(uint32_t first, uint32_t count) {
  std::vector<uint32_t> words;
  for (uint32_t k = first; k < first + count; ++k) {
    // Steps of 0.5 are exact in a single, and so are the means of four such values, which lets the
    // averages be compared for equality.
    for (uint32_t w = 0; w < 7; ++w) words.push_back(floatWord(static_cast<float>(k + 0.5 * w)));
    words.push_back(0x00030000u + k);
  }
  return words;
}

TEST(LCAveragingReader, AveragesGroupsInPlaceWithTheLastStatusWord) {
  auto log = std::make_shared<tWordReaderLog>();
  log->replies.push_back({lcPoints(0, 8)});
  tStatus2 status;
  // Four points are averaged into one. The constructor also reports through the status, hence the
  // check before the first read.
  tLCAveragingReader reader(kWordsPerPoint, kStatusIndex, 4, new tScriptedWordReader(log), 0, status);
  ASSERT_EQ(status.code, 0);
  uint32_t* words = nullptr;
  // Counts are in averaged words: 16 words are two points, which need 16 x 4 = 64 raw words. Four
  // times the data may take four times as long, so the 100 ms timeout becomes 400.
  EXPECT_EQ(reader.read(&words, 16, 100, status), 16u);
  ASSERT_EQ(log->requests.size(), 1u);
  EXPECT_EQ(log->requests[0].count, 64u);
  EXPECT_EQ(log->requests[0].timeout, 400u);
  ASSERT_NE(words, nullptr);
  for (uint32_t group = 0; group < 2; ++group) {
    for (uint32_t w = 0; w < 7; ++w) {
      // Mean of points 4g..4g+3 at word w: 4g + 1.5 + 0.5w.
      EXPECT_EQ(tFloat32WordFilter::decode(words[8 * group + w]), 4.0 * group + 1.5 + 0.5 * w)
          << "group " << group << " word " << w;
    }
    // The status of the group's last point describes the averaged reading.
    EXPECT_EQ(words[8 * group + kStatusIndex], 0x00030000u + 4 * group + 3);
  }
}

TEST(LCAveragingReader, APartialPointIsCountedAndLeftAlone) {
  auto log = std::make_shared<tWordReaderLog>();
  // One whole point and half of another, far short of the 32 words that a group of four needs.
  log->replies.push_back({std::vector<uint32_t>(12, floatWord(1.0f))});
  tStatus2 status;
  tLCAveragingReader reader(kWordsPerPoint, kStatusIndex, 4, new tScriptedWordReader(log), 0, status);
  uint32_t* words = nullptr;
  // The return is the received words divided by the group size, 12 / 4 = 3. It is less than one
  // point of 8, so a caller can tell that no averaged point is complete.
  EXPECT_EQ(reader.read(&words, 8, 10, status), 3u);
  EXPECT_EQ(words[7], floatWord(1.0f));
  EXPECT_EQ(status.code, 0);
}

TEST(LCAveragingReader, CheckedArithmeticAndForwarding) {
  auto log = std::make_shared<tWordReaderLog>();
  log->available = 40;
  tStatus2 status;
  tLCAveragingReader reader(kWordsPerPoint, kStatusIndex, 4, new tScriptedWordReader(log), 0, status);
  uint32_t* words = nullptr;
  // 0x40000000 x 4 = 2^32 does not fit in 32 bits, so the read is refused before the inner reader
  // is asked.
  EXPECT_EQ(reader.read(&words, 0x40000000u, 10, status), 0u);
  EXPECT_EQ(status.code, kInvalidValue);
  EXPECT_TRUE(log->requests.empty());

  // A fresh status, because the first now carries the error, which would keep the following calls
  // from doing anything.
  tStatus2 clean;
  log->replies.push_back({});
  // 200000000 ms would be well over the 86400000 ms of a day, so the scaled timeout is capped; the
  // cap limits the scaling only, not what the caller passed.
  reader.read(&words, 8, 50000000, clean);
  EXPECT_EQ(log->requests.back().timeout, kMaxBudgetMilliseconds) << "4 x 50000000 ms is cut to a day";
  reader.read(&words, 8, 0xFFFFFFFFu, clean);
  EXPECT_EQ(log->requests.back().timeout, 0xFFFFFFFFu) << "a caller's longer timeout stays";

  int16_t state = 0;
  uint32_t available = 0;
  reader.getAcqStatus(&state, &available, clean);
  // 40 raw words available are 40 / 4 = 10 averaged ones, the same scale as the count given to
  // read.
  EXPECT_EQ(available, 10u);
  reader.setAcqStatusPrimitiveID(4, clean);
  reader.reset(clean);
  EXPECT_EQ(log->acqStatusID, 4u);
  EXPECT_EQ(log->resets, 1u);
}

// ---- complex division

TEST(ComplexDivide, MatchesTheComplexQuotientOnBothBranches) {
  // Pairs with the larger part of the divisor in turn real and imaginary, and with one part zero.
  // In the last pair the squares of 1e200 would overflow a double, so a plain re*re + im*im
  // denominator would not do.
  const tComplex cases[][2] = {
      {{1, 2}, {3, 4}},      {{1, 2}, {4, 3}},    {{-5, 0.5}, {0, 2}},  {{7, -1}, {2, 0}},
      {{1e-12, 3e-9}, {-1, 1e-6}}, {{0, 1}, {1e200, 1e200}},
  };
  for (const auto& c : cases) {
    const std::complex<double> expected = std::complex<double>(c[0].re, c[0].im) / std::complex<double>(c[1].re, c[1].im);
    const tComplex got = complexDivide(c[0], c[1]);
    // The tolerance follows the size of the quotient; the small constant keeps it above zero for a
    // quotient of zero.
    EXPECT_NEAR(got.re, expected.real(), 1e-12 * std::abs(expected) + 1e-300);
    EXPECT_NEAR(got.im, expected.imag(), 1e-12 * std::abs(expected) + 1e-300);
  }
}

// ---- cable compensation

constexpr tCableCompensationValues kNoCable{0.0, 0.0, 0.0, 0.0};

TEST(CableCompensation, ZeroCompensationIsTheIdentity) {
  // Capacitance 1 nF at 1 kHz: X = -1/(2 pi f C), B = 2 pi f C; inductance
  // 1 mH: X = 2 pi f L, B = -1/(2 pi f L).
  const double w = kCompensationTwoPi * 1000.0;
  // The series kinds take resistance and reactance, the parallel kinds conductance and
  // susceptance, so the sign of the imaginary part depends on both kind and function.
  // compensateCable gets no frequency: value and imaginary part must agree on one, here 1 kHz.
  struct {
    tCableCompensation kind;
    tLCFunction function;
    tLCReading reading;
  } const cases[] = {
      {tCableCompensation::shortSeries, tLCFunction::capacitance, {1e-9, 12.0, -1.0 / (w * 1e-9)}},
      {tCableCompensation::shortSeries, tLCFunction::inductance, {1e-3, 3.0, w * 1e-3}},
      {tCableCompensation::openParallel, tLCFunction::capacitance, {1e-9, 1e-7, w * 1e-9}},
      {tCableCompensation::openParallel, tLCFunction::inductance, {1e-3, 1e-4, -1.0 / (w * 1e-3)}},
      {tCableCompensation::bothSeries, tLCFunction::capacitance, {1e-9, 12.0, -1.0 / (w * 1e-9)}},
      {tCableCompensation::bothSeries, tLCFunction::inductance, {1e-3, 3.0, w * 1e-3}},
      {tCableCompensation::bothParallel, tLCFunction::capacitance, {1e-9, 1e-7, w * 1e-9}},
      {tCableCompensation::bothParallel, tLCFunction::inductance, {1e-3, 1e-4, -1.0 / (w * 1e-3)}},
  };
  for (const auto& c : cases) {
    const tLCReading out = compensateCable(c.kind, c.function, c.reading, kNoCable);
    // Relative tolerances, because the values run from 1e-9 F to 1e-3 H and one absolute limit
    // could not suit both.
    EXPECT_NEAR(out.value, c.reading.value, 1e-9 * c.reading.value) << static_cast<int>(c.kind);
    EXPECT_NEAR(out.real, c.reading.real, 1e-9 * std::fabs(c.reading.real));
    EXPECT_NEAR(out.imaginary, c.reading.imaginary, 1e-9 * std::fabs(c.reading.imaginary));
  }
}

TEST(CableCompensation, OpenCompensationRemovesTheCableAdmittance) {
  const double b = kCompensationTwoPi * 1000.0 * 1e-9;
  // The fields are open susceptance, open conductance, short reactance, short resistance. Parallel
  // parts simply subtract: 5e-8 - 2e-8 = 3e-8 S remains as the real part.
  const tCableCompensationValues cable{1e-9, 2e-8, 0.0, 0.0};
  const tLCReading out =
      compensateCable(tCableCompensation::openParallel, tLCFunction::capacitance, {1e-9, 5e-8, b}, cable);
  // The corrected capacitance is the remaining susceptance divided by the unchanged 2 pi f.
  EXPECT_DOUBLE_EQ(out.value, (b - 1e-9) / (kCompensationTwoPi * 1000.0));
  EXPECT_DOUBLE_EQ(out.real, 5e-8 - 2e-8);
  EXPECT_DOUBLE_EQ(out.imaginary, b - 1e-9);
}

TEST(CableCompensation, CombinedSeriesMatchesTheImpedanceFormula) {
  const double w = kCompensationTwoPi * 1000.0;
  const std::complex<double> z(40.0, w * 2e-3);  // 2 mH with 40 ohm
  const tCableCompensationValues cable{3e-7, 1e-6, 0.5, 0.2};
  const std::complex<double> zs(cable.shortResistance, cable.shortReactance);
  const std::complex<double> y0(cable.openConductance, cable.openSusceptance);
  // Worked out with std::complex as a check that does not rely on the code under test. The short
  // impedance is taken off in the numerator and the open admittance enters through the
  // denominator.
  const std::complex<double> expected = (z - zs) / (1.0 - z * y0);
  const tLCReading out =
      compensateCable(tCableCompensation::bothSeries, tLCFunction::inductance, {2e-3, z.real(), z.imag()}, cable);
  EXPECT_NEAR(out.real, expected.real(), 1e-9);
  EXPECT_NEAR(out.imaginary, expected.imag(), 1e-9);
  // The inductance follows from the corrected reactance, L = X / (2 pi f), so it has to move
  // together with the imaginary part.
  EXPECT_NEAR(out.value, expected.imag() / w, 1e-12);
}

TEST(CableCompensation, OtherFunctionsPassUnchanged) {
  const tLCReading in{3.0, 4.0, 5.0};
  // The four cable values are all nonzero, so an unwanted correction would change at least one
  // part of the reading.
  const tLCReading out = compensateCable(tCableCompensation::bothParallel, tLCFunction::other, in,
                                         tCableCompensationValues{1, 2, 3, 4});
  EXPECT_EQ(out.value, 3.0);
  EXPECT_EQ(out.real, 4.0);
  EXPECT_EQ(out.imaginary, 5.0);
}

// ---- range classification of LC readings

TEST(LCRangeClassification, Table) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  using R = tRangeReplacement;
  // Rows at 0.04 of the range are under it and rows at 1.2 are over it, except on the smallest
  // capacitance and the largest inductance range. For a NaN the hardware code decides: -5 means
  // under range, 4 means over range, and only then is the status cleared, since the verdict
  // replaces that code. Infinities are judged by their sign.
  struct {
    tLCFunction function;
    double value;
    double range;
    int32_t hardware;
    R replacement;
    int32_t warning;
    bool clears;
  } const cases[] = {
      {tLCFunction::capacitance, 0.5e-6, 1e-6, 0, R::none, 0, false},
      {tLCFunction::capacitance, 0.04e-6, 1e-6, 0, R::negativeInfinity, kUnderRangeWarning, false},
      {tLCFunction::capacitance, 0.04 * 3e-10, 3e-10, 0, R::none, 0, false},  // smallest range keeps it
      {tLCFunction::capacitance, 1.2e-6, 1e-6, 0, R::none, kOverRangeWarning, false},
      {tLCFunction::capacitance, nan, 1e-6, -5, R::negativeInfinity, kUnderRangeWarning, true},
      {tLCFunction::capacitance, inf, 1e-6, 0, R::notANumber, kOverRangeWarning, false},
      {tLCFunction::inductance, 0.5e-3, 1e-3, 0, R::none, 0, false},
      {tLCFunction::inductance, 1.2e-3, 1e-3, 0, R::notANumber, kOverRangeWarning, false},
      {tLCFunction::inductance, 1.2 * 5.0, 5.0, 0, R::none, 0, false},  // largest range keeps it
      {tLCFunction::inductance, nan, 1e-3, 4, R::notANumber, kOverRangeWarning, true},
      {tLCFunction::inductance, -inf, 1e-3, 0, R::zero, kUnderRangeWarning, false},
  };
  for (const auto& c : cases) {
    const tRangeVerdict v = classifyLCReading(c.function, c.value, c.range, c.hardware);
    // The row's value and range go into the message, as the loop has no other way to show which
    // case failed.
    EXPECT_EQ(v.replacement, c.replacement) << c.value << " on " << c.range;
    EXPECT_EQ(v.warning, c.warning) << c.value << " on " << c.range;
    EXPECT_EQ(v.clearsStatus, c.clears) << c.value << " on " << c.range;
  }
}

}  // namespace
