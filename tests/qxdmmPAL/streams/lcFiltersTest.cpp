// The LC extractor and the cable-compensation filters on a session that
// holds only the attributes they read and write.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "qxivi/engine.h"
#include "scriptedWordReader.h"
#include "streams/compensationFilters.h"
#include "streams/tLCExtractor.h"
#include "streams/wordDecoders.h"

namespace {

using namespace nQXDMM220;
using nQXMDBG100::tStatus2;
using qxtest::floatWord;
using qxtest::tScriptedWordReader;
using qxtest::tWordReaderLog;

// What the extractor writes from each point. The compensation filters write just two of them, the
// resistance and the X or B part.
constexpr ViAttr kLcfWrittenAttributes[] = {
    QXDMM_ATTR_QUALITY_FACTOR, QXDMM_ATTR_DISSIPATION_FACTOR, QXDMM_ATTR_LC_RESISTANCE,
    QXDMM_ATTR_LC_X_OR_B,      QXDMM_ATTR_LC_VOLTAGE1,        QXDMM_ATTR_LC_VOLTAGE3,
};
// The order matters: setCable pairs its arguments with these entries by index.
constexpr ViAttr kLcfCableAttributes[] = {
    QXDMM_ATTR_OPEN_CABLE_COMP_SUSCEPTANCE,
    QXDMM_ATTR_OPEN_CABLE_COMP_CONDUCTANCE,
    QXDMM_ATTR_SHORT_CABLE_COMP_REACTANCE,
    QXDMM_ATTR_SHORT_CABLE_COMP_RESISTANCE,
};
// Start value of the written attributes; as no test point contains it, reading it back means that
// nothing was stored.
constexpr double kLcfUnwritten = -12345.0;

// Gives each test its own session with just the attributes listed above, so no instrument or full
// driver is needed. Cable values start unset, and tests that need them call setCable before they
// construct a filter, because the filter judges them at construction.
class LCFilterSession : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", "", &vi), VI_SUCCESS);
    for (ViAttr id : kLcfWrittenAttributes) {
      ASSERT_EQ(Ivi_AddAttributeViReal64(vi, id, "LC", kLcfUnwritten, 0, nullptr, nullptr, nullptr, 0), VI_SUCCESS);
    }
    // Unset cable values are the engine's not-a-number.
    const double nan = *Ivi_GetPtrToSpecialViReal64Value(IVI_VAL_TYPE_NAN);
    for (ViAttr id : kLcfCableAttributes) {
      ASSERT_EQ(Ivi_AddAttributeViReal64(vi, id, "CABLE", nan, 0, nullptr, nullptr, nullptr, 0), VI_SUCCESS);
    }
  }
  void TearDown() override { Ivi_Dispose(vi); }

  // Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value; a
  // failed read is recorded and the test goes on.
  double real(ViAttr id) {
    ViReal64 v = 0.0;
    EXPECT_EQ(Ivi_GetAttributeViReal64(vi, "", id, 0, &v), VI_SUCCESS);
    return v;
  }
  // Arguments are open susceptance, open conductance, short reactance and short resistance. A
  // failed ASSERT leaves only this helper, not the test that called it.
  void setCable(double b0, double g0, double xs, double rs) {
    const double values[] = {b0, g0, xs, rs};
    for (size_t i = 0; i < 4; ++i) {
      ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", kLcfCableAttributes[i], 0, values[i]), VI_SUCCESS);
    }
  }

  ViSession vi = 0;
};

// One LC point: the value single, quality, dissipation, R/G, X/B, voltages
// 1 and 3, status word.
std::vector<uint32_t> lcfPoint(float value, float q, float d, float r, float x, float v1, float v3) {
  return {floatWord(value), floatWord(q), floatWord(d), floatWord(r), floatWord(x), floatWord(v1), floatWord(v3),
          0xFFFF0005u};
}

TEST_F(LCFilterSession, ExtractorWritesTheLastWholePointOfEveryRead) {
  auto log = std::make_shared<tWordReaderLog>();
  std::vector<uint32_t> first = lcfPoint(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f);
  const std::vector<uint32_t> second = lcfPoint(1.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f, 17.0f);
  const std::vector<uint32_t> third = lcfPoint(1.0f, 22.0f, 23.0f, 24.0f, 25.0f, 26.0f, 27.0f);
  // A partial point, two whole points, then one and a half points (the
  // half point's words must never be taken).
  log->replies.push_back({{first.begin(), first.begin() + 5}});
  std::vector<uint32_t> two = first;
  two.insert(two.end(), second.begin(), second.end());
  log->replies.push_back({two});
  std::vector<uint32_t> oneAndHalf = third;
  oneAndHalf.insert(oneAndHalf.end(), first.begin(), first.begin() + 4);
  log->replies.push_back({oneAndHalf});

  // Eight words per point, one reading per value. The extractor reads through the scripted reader
  // and stores into the session as a side effect of read, handing the words on to the caller.
  tLCExtractor extractor(8, 1, new tScriptedWordReader(log), vi);
  tStatus2 status;
  uint32_t* words = nullptr;
  // Five words hold no whole point, so there is nothing to store and every attribute keeps its
  // start value.
  EXPECT_EQ(extractor.read(&words, 5, 10, status), 5u);
  for (ViAttr id : kLcfWrittenAttributes) EXPECT_EQ(real(id), kLcfUnwritten);

  // Of the two whole points the later one wins: quality is word 1 of the second point, 12.0, and
  // not the 2.0 of the first.
  EXPECT_EQ(extractor.read(&words, 16, 10, status), 16u);
  EXPECT_EQ(real(QXDMM_ATTR_QUALITY_FACTOR), 12.0);
  EXPECT_EQ(real(QXDMM_ATTR_DISSIPATION_FACTOR), 13.0);
  EXPECT_EQ(real(QXDMM_ATTR_LC_RESISTANCE), 14.0);
  EXPECT_EQ(real(QXDMM_ATTR_LC_X_OR_B), 15.0);
  EXPECT_EQ(real(QXDMM_ATTR_LC_VOLTAGE1), 16.0);
  EXPECT_EQ(real(QXDMM_ATTR_LC_VOLTAGE3), 17.0);

  // 12 / 8 leaves one whole point, the one at word 0. Counting eight words back from the end would
  // start at word 4 and mix two points.
  EXPECT_EQ(extractor.read(&words, 12, 10, status), 12u);
  EXPECT_EQ(real(QXDMM_ATTR_QUALITY_FACTOR), 22.0);
  EXPECT_EQ(real(QXDMM_ATTR_LC_VOLTAGE3), 27.0);
  EXPECT_EQ(status.code, 0);
}

TEST_F(LCFilterSession, ExtractorStopsAtTheFirstFailingWriteAndKeepsTheError) {
  // Replaces the fixture's session with a barer one. The handle goes back into vi, so the
  // extractor, the real helper and TearDown all use the new session.
  Ivi_Dispose(vi);
  ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", "", &vi), VI_SUCCESS);
  // Only the dissipation factor, the first write, exists.
  ASSERT_EQ(Ivi_AddAttributeViReal64(vi, QXDMM_ATTR_DISSIPATION_FACTOR, "D", 0.0, 0, nullptr, nullptr, nullptr, 0),
            VI_SUCCESS);
  auto log = std::make_shared<tWordReaderLog>();
  log->replies.push_back({lcfPoint(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f)});
  tLCExtractor extractor(8, 1, new tScriptedWordReader(log), vi);
  tStatus2 status;
  uint32_t* words = nullptr;
  // A failed attribute write does not cost the caller its data: all 8 words are still returned,
  // and the error is found only in the status. The dissipation factor stored before the failure
  // stays stored.
  EXPECT_EQ(extractor.read(&words, 8, 10, status), 8u);
  EXPECT_LT(status.code, 0);
  EXPECT_EQ(real(QXDMM_ATTR_DISSIPATION_FACTOR), 3.0);
}

template <tCableCompensation kKind>
std::unique_ptr<tCompensationFilter> makeCompensation(ViSession vi, int32_t function, tStatus2& status) {
  // The constructor reports unusable cable values through the status alone. The pointer is never
  // null, so a caller has to look at the status to learn that the filter was refused.
  return std::make_unique<tCompensationFilter>(kKind, vi, new tFloat32WordFilter, function, 1u, status);
}

TEST_F(LCFilterSession, UnsetOrNonFiniteCableValuesAreRefusedAtConstruction) {
  tStatus2 status;
  // The fixture left all four cable values as not-a-number, the state of a cable that was never
  // measured.
  makeCompensation<tCableCompensation::shortSeries>(vi, kFunctionCapacitance, status);
  EXPECT_EQ(status.code, kCompensationValueNotSet);
  // Only the values the kind reads matter.
  setCable(NAN, NAN, 0.0, 0.0);
  tStatus2 shortOnly;
  makeCompensation<tCableCompensation::shortSeries>(vi, kFunctionCapacitance, shortOnly);
  EXPECT_EQ(shortOnly.code, 0);
  tStatus2 open;
  makeCompensation<tCableCompensation::openParallel>(vi, kFunctionCapacitance, open);
  EXPECT_EQ(open.code, kCompensationValueNotSet);
  // Three usable values are not enough for a combined kind, and infinity is refused just as
  // not-a-number is.
  setCable(0.0, 0.0, INFINITY, 0.0);
  tStatus2 both;
  makeCompensation<tCableCompensation::bothSeries>(vi, kFunctionInductance, both);
  EXPECT_EQ(both.code, kCompensationValueNotSet);
  // An earlier error stays.
  tStatus2 earlier;
  earlier.setCode(-5, "test", "lcFiltersTest", 1);
  // The session still holds the infinite reactance, so this construction has a reason of its own
  // to fail; the -5 that was there first must survive.
  makeCompensation<tCableCompensation::bothParallel>(vi, kFunctionInductance, earlier);
  EXPECT_EQ(earlier.code, -5);
}

TEST_F(LCFilterSession, ZeroCompensationPassesTheReadingAndWritesItsParts) {
  setCable(0.0, 0.0, 0.0, 0.0);
  // Reactance of 1 nF at 1 kHz, about -159155 ohm. The point carries no frequency, only a value
  // and an X that agree on one.
  const float x = static_cast<float>(-1.0 / (2.0 * kCompensationPi * 1000.0 * 1e-9));
  for (int32_t function : {kFunctionCapacitance, kFunctionInductance}) {
    tStatus2 status;
    auto filter = makeCompensation<tCableCompensation::shortSeries>(vi, function, status);
    std::vector<uint32_t> words = lcfPoint(1e-9f, 0.0f, 0.0f, 50.0f, x, 0.0f, 0.0f);
    const double value = filter->process(words.data(), status);
    EXPECT_EQ(status.code, 0);
    // The inputs were rounded to singles, so the value is compared within one part in a million.
    // The two attributes are exact, since taking away zero changes nothing.
    EXPECT_NEAR(value, 1e-9, 1e-9 * 1e-6) << function;
    EXPECT_EQ(real(QXDMM_ATTR_LC_RESISTANCE), 50.0);
    EXPECT_EQ(real(QXDMM_ATTR_LC_X_OR_B), static_cast<double>(x));
  }
}

TEST_F(LCFilterSession, OpenCompensationOfACapacitancePoint) {
  const double b0 = 1e-9;
  const double g0 = 2e-6;
  // The short values stay unset on purpose: the open kind must not read them.
  setCable(b0, g0, NAN, NAN);
  tStatus2 status;
  auto filter = makeCompensation<tCableCompensation::openParallel>(vi, kFunctionCapacitance, status);
  ASSERT_EQ(status.code, 0);
  const auto b = static_cast<float>(kCompensationTwoPi * 1000.0 * 1e-9);
  std::vector<uint32_t> words = lcfPoint(1e-9f, 0.0f, 0.0f, 5e-6f, b, 0.0f, 0.0f);
  const double value = filter->process(words.data(), status);
  EXPECT_EQ(status.code, 0);
  // The frequency is recovered from the point itself as B / (2 pi C). It is computed from the
  // rounded singles, as these are what the filter sees, and so differs slightly from 1000 Hz.
  const double frequency = static_cast<double>(b) / (static_cast<double>(1e-9f) * kCompensationTwoPi);
  // Taking 1e-9 S from about 6.283e-6 S lowers the result to roughly 0.99984 nF; the conductance
  // goes from 5e-6 to 3e-6 S.
  EXPECT_NEAR(value, (static_cast<double>(b) - b0) / (kCompensationTwoPi * frequency), 1e-18);
  EXPECT_NEAR(real(QXDMM_ATTR_LC_RESISTANCE), static_cast<double>(5e-6f) - g0, 1e-18);
  EXPECT_NEAR(real(QXDMM_ATTR_LC_X_OR_B), static_cast<double>(b) - b0, 1e-18);
}

TEST_F(LCFilterSession, OtherFunctionsAndErrorStatusesPassThrough) {
  setCable(1e-9, 1e-6, 3.0, 4.0);
  tStatus2 status;
  // Function 1 is neither capacitance nor inductance. All cable values are nonzero, so any
  // correction would show, yet 2.5, 7 and 8 come through and the two parts are still written to
  // the session.
  auto filter = makeCompensation<tCableCompensation::bothParallel>(vi, 1, status);
  std::vector<uint32_t> words = lcfPoint(2.5f, 0.0f, 0.0f, 7.0f, 8.0f, 0.0f, 0.0f);
  EXPECT_EQ(filter->process(words.data(), status), 2.5);
  EXPECT_EQ(real(QXDMM_ATTR_LC_RESISTANCE), 7.0);
  EXPECT_EQ(real(QXDMM_ATTR_LC_X_OR_B), 8.0);

  tStatus2 failed;
  failed.setCode(-7, "test", "lcFiltersTest", 2);
  // With an error on entry the filter returns 0.0 instead of the reading and leaves the code as it
  // was.
  EXPECT_EQ(filter->process(words.data(), failed), 0.0);
  EXPECT_EQ(failed.code, -7);
}

}  // namespace
