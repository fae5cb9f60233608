// The V22A pipeline: the chain each configuration gets (a table over the
// plan), the selectors, and the builder on a session: the constants it reads
// from a seeded EEPROM, the chain it makes of them, the simulated generator,
// the refused transfer mode and acquisition size, and refused allocations.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "allocationSweep.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/sessionStateMachine.h"
#include "eepromSeed.h"
#include "gel/tQXGEL.h"
#include "qxdmm25/buildStreamPipeline.h"
#include "qxdmm25/v22aValues.h"
#include "qxdmm25/v22aSelectors.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxivi/engine.h"
#include "qxmsg/messageLookup.h"
#include "streams/V22A/v22aFilters.h"
#include "streams/streamSupport.h"
#include "streams/tFIFOReader.h"
#include "streams/tMXStreamReader.h"
#include "streams/tMeasurementReader.h"
#include "streams/tOverRangeFilter.h"
#include "streams/tSimulStreamGenerator.h"
#include "streams/temperatureFilters.h"
#include "v22aSession.h"

namespace v22apipeline {
namespace {

using namespace nQXDMM220;
using nQXMDBG100::tStatus2;
using v22atest::getInt32;
using v22atest::getReal64;
using v22atest::tV22ASession;
using St = tV22AStage;
using Cmp = tOverRangeLimit::tComparison;

// One of the two codes the allocation sweep at the end accepts from a refused allocation; the
// other is kStatus2MemoryFull. A build that fails with some other code is not an expected outcome
// there.
constexpr int32_t kPlatformMemoryFull = -52000;

// ---- the plan

struct tPlanCase {
  const char* name;
  // Input of the planner. The other fields are what the plan must hold after it.
  tV22AChainSettings settings;
  // Expected stages in processing order, raw code first. On a session, chainOf lists the same
  // chain the other way round, outermost filter first.
  std::vector<St> stages;
  int32_t rawMode;
  // True where the linearization stage also applies gain and offset. In the table it is false for
  // the RMS and resistance rows, where a later stage does the scaling, and for levels 0 to 2.
  bool scaledLinearization;
  // M, the number of readings that go into one value. From level 4 it is samples times averages: 3
  // x 2 gives 6. The level 3 row with the same settings gives 2, the averages alone.
  uint32_t valuesPerPoint;
  uint32_t limits;        // over-range limits
  int32_t firstComparison;  // of the first limit, -1 without
};

// Fields not passed here, such as transferMode, simulated and onTopRange, keep the defaults of
// tV22AChainSettings. The table relies on that: it expects the FIFO source and the measurement
// head in every row.
tV22AChainSettings config(int32_t level, int32_t function, double range, uint32_t samples = 1, uint32_t averages = 1,
                          int32_t transducer = 0) {
  tV22AChainSettings s;
  s.level = level;
  s.function = function;
  s.range = range;
  s.samplesPerReading = samples;
  s.averages = averages;
  s.transducer = transducer;
  return s;
}

// Takes its argument by value, so the flag is set on a copy and the result can be written directly
// into a table row.
tV22AChainSettings onTop(tV22AChainSettings s) {
  s.onTopRange = true;
  return s;
}

constexpr int32_t kDecode = tV22ARawCodeFilter::kDecode;
constexpr int32_t kPass = tV22ARawCodeFilter::kPassThrough;
// Placeholder for rows with no over-range limit. The test compares the first comparison only when
// a row has limits, so this value is never checked against a plan.
constexpr int32_t kNone = -1;

// Rows differ from a neighbour in one or two settings, so a failing row points at the rule that
// broke. An over-range stage appears only at level 5, and averaging only from level 4 with M above
// 1. Automatic ranging drops the over-range stage, while ranging once keeps it. The top DC range
// changes the comparison from magnitude to kAbove. Temperature stages come last, after the limits.
const tPlanCase kPlanCases[] = {
    {"DCV level 5", config(5, kFunctionDCVolts, 10.0), {St::rawCode, St::linearization, St::overRange}, kDecode, true, 1, 1, Cmp::kMagnitudeAbove},
    {"DCV top range", onTop(config(5, kFunctionDCVolts, 1000.0)), {St::rawCode, St::linearization, St::overRange}, kDecode, true, 1, 1, Cmp::kAbove},
    {"level 0", config(0, kFunctionDCVolts, 10.0), {St::rawCode}, kPass, false, 1, 0, kNone},
    {"level -3", config(-3, kFunctionDCVolts, 10.0), {St::rawCode}, kPass, false, 1, 0, kNone},
    {"level 1", config(1, kFunctionDCVolts, 10.0), {St::rawCode}, kDecode, false, 1, 0, kNone},
    {"level 2", config(2, kFunctionACVolts, 10.0), {St::rawCode, St::linearization}, kDecode, false, 1, 0, kNone},
    {"ACV level 3 is RMS", config(3, kFunctionACVolts, 10.0), {St::rawCode, St::linearization, St::rmsScale}, kDecode, false, 1, 0, kNone},
    {"ACI level 3 is RMS", config(3, kFunctionACCurrent, 1.0), {St::rawCode, St::linearization, St::rmsScale}, kDecode, false, 1, 0, kNone},
    {"2-wire level 3", config(3, kFunctionTwoWireResistance, 1e6), {St::rawCode, St::linearization, St::resistanceScale}, kDecode, false, 1, 0, kNone},
    {"4-wire level 5", config(5, kFunctionFourWireResistance, 1e8), {St::rawCode, St::linearization, St::resistanceScale, St::overRange}, kDecode, false, 1, 3, Cmp::kMagnitudeAbove},
    {"DCI level 3 scales", config(3, kFunctionDCCurrent, 1.0), {St::rawCode, St::linearization}, kDecode, true, 1, 0, kNone},
    {"level 4 M 1", config(4, kFunctionDCVolts, 10.0), {St::rawCode, St::linearization}, kDecode, true, 1, 0, kNone},
    {"level 4 M 6", config(4, kFunctionDCVolts, 10.0, 3, 2), {St::rawCode, St::linearization, St::averaging}, kDecode, true, 6, 0, kNone},
    {"level 3 counts no samples", config(3, kFunctionDCVolts, 10.0, 3, 2), {St::rawCode, St::linearization}, kDecode, true, 2, 0, kNone},
    {"level 5 M 4", config(5, kFunctionDCVolts, 10.0, 4, 1), {St::rawCode, St::linearization, St::averaging, St::overRange}, kDecode, true, 4, 1, Cmp::kMagnitudeAbove},
    {"auto range", config(5, kFunctionDCVolts, kAutoRangeOn), {St::rawCode, St::linearization}, kDecode, true, 1, 0, kNone},
    {"auto range once", config(5, kFunctionDCVolts, kAutoRangeOnce), {St::rawCode, St::linearization, St::overRange}, kDecode, true, 1, 1, Cmp::kMagnitudeAbove},
    {"device temperature", config(5, kFunctionDeviceTemperature, 0.0), {St::rawCode, St::linearization}, kDecode, true, 1, 0, kNone},
    {"thermocouple", config(5, kFunctionTemperature, 0.1, 1, 1, kTransducerThermocouple), {St::rawCode, St::linearization, St::overRange, St::thermocouple}, kDecode, true, 1, 1, Cmp::kMagnitudeAbove},
    {"thermistor", config(5, kFunctionTemperature, 1e4, 1, 1, kTransducerThermistor), {St::rawCode, St::linearization, St::resistanceScale, St::overRange, St::thermistor}, kDecode, false, 1, 2, Cmp::kMagnitudeAbove},
    {"4-wire RTD", config(5, kFunctionTemperature, 1e4, 1, 1, kTransducerFourWireRTD), {St::rawCode, St::linearization, St::resistanceScale, St::overRange, St::rtd}, kDecode, false, 1, 2, Cmp::kMagnitudeAbove},
    {"temperature level 4", config(4, kFunctionTemperature, 0.1, 1, 1, kTransducerThermocouple), {St::rawCode, St::linearization}, kDecode, true, 1, 0, kNone},
    {"diode", config(5, kFunctionDiode, 10.0), {St::rawCode, St::linearization, St::overRange}, kDecode, true, 1, 2, Cmp::kMagnitudeAbove},
};

TEST(V22AChainPlan, TheStagesOfEachConfiguration) {
  for (const tPlanCase& c : kPlanCases) {
    // Puts the row's name into each failure message of this iteration; without it a failure inside
    // the loop would not tell which configuration it belongs to.
    SCOPED_TRACE(c.name);
    tV22AChainPlan plan;
    ASSERT_EQ(planV22AChain(c.settings, plan), tV22AChainResult::ok);
    // Comparing whole vectors checks the number of stages and their order at once.
    EXPECT_EQ(std::vector<St>(plan.stages, plan.stages + plan.stageCount), c.stages);
    EXPECT_EQ(plan.rawMode, c.rawMode);
    EXPECT_EQ(plan.scaledLinearization, c.scaledLinearization);
    EXPECT_EQ(plan.valuesPerPoint, c.valuesPerPoint);
    EXPECT_EQ(plan.limits.count, c.limits);
    // Guards the read of limits[0], which has an expected value only when the plan holds at least
    // one limit.
    if (c.limits > 0) {
      EXPECT_EQ(plan.limits.limits[0].comparison, c.firstComparison);
    }
    EXPECT_EQ(plan.source, tV22ASource::fifo);
    EXPECT_EQ(plan.head, tV22AHead::measurement);
  }
}

// Uses different counts for samples and averages, 4 and 3, so that swapping the two would show.
// Their product gives M = 12. The limit for the 10 V range is 10.5, 5 percent above the range, and
// a reading beyond it is replaced by not-a-number.
TEST(V22AChainPlan, TheAveragingCountsAndTheRangeLimit) {
  tV22AChainPlan plan;
  ASSERT_EQ(planV22AChain(config(5, kFunctionDCVolts, 10.0, 4, 3), plan), tV22AChainResult::ok);
  EXPECT_EQ(plan.samplesPerReading, 4u);
  EXPECT_EQ(plan.averages, 3u);
  EXPECT_EQ(plan.valuesPerPoint, 12u);
  ASSERT_EQ(plan.limits.count, 1u);
  EXPECT_DOUBLE_EQ(plan.limits.limits[0].limit, 10.5);
  EXPECT_EQ(plan.limits.limits[0].replacement, tOverRangeLimit::kNotANumber);
}

TEST(V22AChainPlan, SourcesHeadsAndRefusals) {
  // The same plan object goes through all the calls below, so each expectation also shows that the
  // planner overwrites what the previous call left.
  tV22AChainPlan plan;
  tV22AChainSettings s = config(5, kFunctionDCVolts, 10.0);
  s.transferMode = kV22ATransferDMA;
  ASSERT_EQ(planV22AChain(s, plan), tV22AChainResult::ok);
  EXPECT_EQ(plan.source, tV22ASource::dma);

  s.transferMode = 1;
  EXPECT_EQ(planV22AChain(s, plan), tV22AChainResult::unsupportedTransferMode);
  // The accepted DMA plan before this held stages, so a count of 0 shows that a refusal clears the
  // plan and does not leave the old stages behind.
  EXPECT_EQ(plan.stageCount, 0u);

  // A simulated session: the generator, no filters, no source, whatever the
  // transfer mode; M still counts.
  s = config(5, kFunctionDCVolts, 10.0, 2, 3);
  s.simulated = true;
  // The mode refused a few lines above. With simulated set, the same value must be accepted,
  // because no source is chosen at all.
  s.transferMode = 1;
  ASSERT_EQ(planV22AChain(s, plan), tV22AChainResult::ok);
  EXPECT_EQ(plan.head, tV22AHead::generator);
  EXPECT_EQ(plan.stageCount, 0u);
  EXPECT_EQ(plan.source, tV22ASource::none);
  // 2 samples x 3 averages = 6, although no averaging stage is planned: the count is still needed
  // for the attribute.
  EXPECT_EQ(plan.valuesPerPoint, 6u);

  // M beyond what QXDMM_ATTR_VALUES_PER_POINT holds.
  s = config(5, kFunctionDCVolts, 10.0, 0x10000, 0x8000);
  // 0x10000 x 0x8000 is 2147483648, one more than a signed 32-bit attribute can hold. The next
  // case, 0x10000 x 0x7FFF = 2147418112, is still in range and must pass.
  EXPECT_EQ(planV22AChain(s, plan), tV22AChainResult::tooManySamples);
  s = config(5, kFunctionDCVolts, 10.0, 0x10000, 0x7FFF);
  EXPECT_EQ(planV22AChain(s, plan), tV22AChainResult::ok);
}

// A rejection of 1 gives the triangular window even without the record flag, and 0 gives none even
// with it. With -1 the record flag decides. The value 2 is checked only with the flag set.
TEST(V22AChainPlan, TheAveragingWindow) {
  struct {
    int32_t rejection;
    bool record;
    bool triangular;
  } const cases[] = {{1, false, true}, {0, true, false}, {-1, true, true}, {-1, false, false}, {2, true, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(v22aTriangularWindow(c.rejection, c.record), c.triangular) << c.rejection << " " << c.record;
  }
}

// ---- the session

// The chain as the head holds it, outermost first.
std::vector<const iStreamFilter*> chainOf(const iStreamFilter* f) {
  // Stays empty for a null filter. The pointers belong to the pipeline, so a list is good only
  // until the next build or destroy.
  std::vector<const iStreamFilter*> out;
  while (f != nullptr) {
    out.push_back(f);
    // The filter interface is walked by concrete type, each branch stepping to that filter's
    // upstream. The raw code filter has no branch, so it ends the walk as the innermost stage. A
    // new filter type with an upstream needs its own branch; otherwise the list stops at it and
    // the size checks fail.
    if (auto* o = dynamic_cast<const tOverRangeFilter*>(f)) f = o->upstream();
    else if (auto* a = dynamic_cast<const tV22AAveragingFilter*>(f)) f = a->upstream();
    else if (auto* r = dynamic_cast<const tV22ARmsScaleFilter*>(f)) f = r->upstream();
    else if (auto* s = dynamic_cast<const tV22AResistanceScaleFilter*>(f)) f = s->upstream();
    else if (auto* l = dynamic_cast<const tV22ALinearizeScaleFilter*>(f)) f = l->upstream();
    else if (auto* t = dynamic_cast<const tTemperatureFilter*>(f)) f = t->upstream();
    else f = nullptr;
  }
  return out;
}

// A V22A session of a device the stand-in runs (not simulated), with
// calibration constants seeded for the selectors of its configuration.
class V22APipelineTest : public v22atest::V22ATest {
 protected:
  static constexpr uint8_t kIdentity = 0x58;

  // Every test calls this first, since session and vi are unset until then. It selects the FIFO
  // transfer and a plain DC volts configuration, which a test then changes as it needs.
  void open(bool simulated = false) {
    session = std::make_unique<tV22ASession>(model(), true, kIdentity, simulated);
    ASSERT_TRUE(session->ready());
    vi = session->vi();
    tStatus2 status;
    // Sets the mode on the engine itself, as that is where the transfer mode tests change it too.
    session->engine().setDataTransferMode(static_cast<tQXGEL::tTransferMode>(kV22ATransferFIFO), status);
    ASSERT_EQ(status.code, 0);
    // DC volts on 10 V, one sample per value.
    setInt(QXDMM_ATTR_FUNCTION, kFunctionDCVolts);
    setReal(QXDMM_ATTR_RANGE, 10.0);
    setReal(QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, v22a::kApertureConstants.t1);
  }
  // The session's close drops the pipeline; the fixture's session does not.
  void TearDown() override {
    // Covers a test whose session was never opened or did not become ready. The pipeline must go
    // while vi is still valid, so it is destroyed before the session is reset, and the base
    // fixture is torn down last.
    if (session != nullptr && session->ready()) {
      EXPECT_EQ(nQXDMM220::destroyStreamPipeline(vi), VI_SUCCESS);
    }
    session.reset();
    v22atest::V22ATest::TearDown();
  }
  static const qxtest::tDriverModel& model() { return qxtest::kV22AModels[qxtest::kModelPxiV22A]; }

  const nQXDMMCAPS000::tDMMCaps& caps() { return *getCapsPtr(vi); }

  // Reads the function back from the session, so the result belongs to the attributes as currently
  // set. Tests that need another function or a prepared status call computeV22ASelectors directly.
  tV22ASelectors selectors() {
    tV22ASelectors sel;
    tStatus2 status;
    ViInt32 function = getInt32(vi, QXDMM_ATTR_FUNCTION);
    computeV22ASelectors(vi, caps(), function, sel, status, qxrt::tUnitStatus{"test"});
    EXPECT_EQ(status.code, 0);
    return sel;
  }

  // The constants of the configuration as now set, in its EEPROM image.
  void seedConstants(const std::vector<float>& coefficients, float gain, float offset, float third) {
    // The qualified name is required: inside the class, the plain name would find this member,
    // which takes other arguments. Function, range and scaling type have to be set before seeding,
    // because the constants go to the place that belongs to the current configuration.
    v22atest::seedConstants(vi, model(), session->device(), coefficients, gain, offset, third);
  }

  void setInt(ViAttr id, ViInt32 value) { ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", id, 0, value), VI_SUCCESS) << id; }
  void setReal(ViAttr id, ViReal64 value) {
    ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", id, 0, value), VI_SUCCESS) << id;
  }

  // The builder reports through both its return value and the status. The return value wins when
  // it is not 0; otherwise the status code is returned, so VI_SUCCESS means that both were clear.
  // Each call starts with a fresh status.
  ViStatus build() {
    tStatus2 status;
    const ViStatus built = qxdmm25_BuildStreamPipeline(vi, &session->engine(), status);
    return built != 0 ? built : status.code;
  }
  // The attribute holds an untyped address, so it is cast to the reader interface first, and
  // callers then use dynamic_cast to find the concrete head. A null result means that no pipeline
  // is stored. Fetch it again after each build, which replaces the head.
  iStreamReader* head() {
    ViAddr value = nullptr;
    EXPECT_EQ(Ivi_GetAttributeViAddr(vi, "", QXDMM_ATTR_DATA_TRANSFER_STREAM, 0, &value), VI_SUCCESS);
    return static_cast<iStreamReader*>(value);
  }
  // The engine holds no EEPROM reservation: a read finds none.
  void expectEEPROMReleased() {
    tStatus2 status;
    uint32_t value = 0;
    session->engine().getEEPROMU32(0, &value, status);
    EXPECT_EQ(status.code, kEEPROMNotReserved);
  }
  // Runs one raw word through the whole chain, starting at the outermost filter. Only a single
  // word is passed, so the chain must need just one reading per value.
  double process(uint32_t word) {
    auto* reader = dynamic_cast<tMeasurementReader*>(head());
    EXPECT_NE(reader, nullptr);
    // The function returns a value, so a fatal ASSERT cannot be used here. The null case is
    // recorded by the expectation above and then left by hand.
    if (reader == nullptr) return 0.0;
    tStatus2 status;
    const double value = reader->filter()->process(&word, status);
    EXPECT_EQ(status.code, 0);
    return value;
  }

  std::unique_ptr<tV22ASession> session;
  ViSession vi = 0;
};

// Turns a code into the normalised reading the linearization sees: 32000 units are about 2.98e-4.
constexpr double kStep = 9.31322576350202e-9;  // one raw-code unit
// The raw word of the normalised reading n x kStep (n a multiple of 32: the
// low five bits are not part of the code).
constexpr uint32_t wordOf(int32_t n) { return static_cast<uint32_t>(0x20000000 + n); }

TEST_F(V22APipelineTest, DCVoltsOnTheRealRoadUsesTheSeededConstants) {
  open();
  setInt(QXDMM_ATTR_FUNCTION, kFunctionDCVolts);
  setReal(QXDMM_ATTR_RANGE, 10.0);
  // Sixteen coefficients, of which only the first two are set, so that the other fourteen are
  // trailing zeros for the builder to drop.
  std::vector<float> coefficients(16, 0.0f);
  coefficients[0] = 0.5f;
  coefficients[1] = 2.0f;
  // All the seeded values are exactly representable as float, so the comparisons below can be made
  // in double without rounding from storage. The third constant is not used by a DC volts chain.
  seedConstants(coefficients, 4.0f, -1.0f, 0.0f);
  ASSERT_EQ(build(), VI_SUCCESS);
  expectEEPROMReleased();
  auto* reader = dynamic_cast<tMeasurementReader*>(head());
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->wordsPerPoint(), 1u);
  EXPECT_EQ(reader->readingsPerValue(), 1u);
  EXPECT_EQ(getInt32(vi, QXDMM_ATTR_VALUES_PER_POINT), 1);
  const auto chain = chainOf(reader->filter());
  // Outermost first: over-range, linearization, raw code. The casts below check that order.
  ASSERT_EQ(chain.size(), 3u);
  auto* limits = dynamic_cast<const tOverRangeFilter*>(chain[0]);
  auto* linear = dynamic_cast<const tV22ALinearizeScaleFilter*>(chain[1]);
  ASSERT_NE(limits, nullptr);
  ASSERT_NE(linear, nullptr);
  ASSERT_NE(dynamic_cast<const tV22ARawCodeFilter*>(chain[2]), nullptr);
  EXPECT_EQ(limits->limitCount(), 1u);
  EXPECT_DOUBLE_EQ(limits->limit(0).limit, 10.5);
  // Trailing zero coefficients dropped; gain and offset on the
  // linearization.
  ASSERT_EQ(linear->coefficients().size(), 2u);
  EXPECT_EQ(linear->gain(), 4.0);
  EXPECT_EQ(linear->offset(), -1.0);
  // 4 x (0.5 + 2 x) - 1.
  const double x = 32000 * kStep;
  // The word is 0x20007D00 and x is about 2.98e-4, so the polynomial gives about 0.500596. Times
  // 4, minus 1, the value is about 1.002384, well below the 10.5 limit, so the over-range filter
  // passes it unchanged.
  EXPECT_DOUBLE_EQ(process(wordOf(32000)), 4.0 * (0.5 + 2.0 * x) - 1.0);
}

TEST_F(V22APipelineTest, ACAndResistanceScaleWithTheThirdConstant) {
  open();
  struct {
    ViInt32 function;
    double range;
    // Plays a different part in each case: the amount subtracted under the square root for AC
    // volts, and the reference resistance for 2-wire resistance.
    float third;
  } const cases[] = {{kFunctionACVolts, 10.0, 0.25f}, {kFunctionTwoWireResistance, 1e4, 2000.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    setInt(QXDMM_ATTR_FUNCTION, c.function);
    setReal(QXDMM_ATTR_RANGE, c.range);
    // Level 3 leaves out averaging and the over-range filter, so the scaling stage is outermost
    // and process returns its result directly.
    setInt(QXDMM_ATTR_V22A_SCALING_TYPE, 3);
    // The coefficients 0 and 1 make the polynomial return x itself. What remains in the result is
    // the work of the scaling stage with its gain, offset and third constant.
    seedConstants({0.0f, 1.0f}, 3.0f, 0.125f, c.third);
    ASSERT_EQ(build(), VI_SUCCESS);
    expectEEPROMReleased();
    const double x = 20000000 * kStep;
    // With x about 0.18626, x - 0.125 is about 0.06126. For AC, the square less 0.25 is about
    // -0.24625, so the absolute value matters, and the result is about 1.4887. For resistance,
    // 6000 / 0.06126 - 1 is about 97935, and 2000 divided by that is about 0.0204.
    const double expected = c.function == kFunctionACVolts
                                ? 3.0 * std::sqrt(std::fabs((x - 0.125) * (x - 0.125) - 0.25))
                                : 2000.0 / (3.0 * 2000.0 / (x - 0.125) - 1.0);
    EXPECT_DOUBLE_EQ(process(wordOf(20000000)), expected);
  }
}

TEST_F(V22APipelineTest, UnsetConstantsKeepTheirDefaults) {
  open();
  // A fresh image holds 0 for gain and offset; the resistance chain with the
  // reference resistance read as stored.
  setInt(QXDMM_ATTR_FUNCTION, kFunctionFourWireResistance);
  setReal(QXDMM_ATTR_RANGE, 1e4);
  setInt(QXDMM_ATTR_V22A_SCALING_TYPE, 3);
  ASSERT_EQ(build(), VI_SUCCESS);
  const auto chain = chainOf(dynamic_cast<tMeasurementReader*>(head())->filter());
  // Resistance scale, linearization and raw code. Level 3 has no over-range stage, which puts the
  // resistance scale first in the list.
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_NE(dynamic_cast<const tV22AResistanceScaleFilter*>(chain[0]), nullptr);
}

TEST_F(V22APipelineTest, AveragingFromLevelFourWithTheWindowOfTheSetting) {
  open();
  setInt(QXDMM_ATTR_FUNCTION, kFunctionDCVolts);
  setReal(QXDMM_ATTR_RANGE, 10.0);
  // A long aperture makes the session take more than one sample per value, which the window length
  // check below depends on.
  setReal(QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, 1.0);
  setInt(QXDMM_ATTR_NUMBER_OF_AVERAGES, 3);
  // Each pass rebuilds on the same session, so the reader and the chain are fetched anew from the
  // replaced pipeline.
  for (ViInt32 rejection : {0, 1}) {
    SCOPED_TRACE(rejection);
    setInt(QXDMM_ATTR_DC_NOISE_REJECTION, rejection);
    ASSERT_EQ(build(), VI_SUCCESS);
    auto* reader = dynamic_cast<tMeasurementReader*>(head());
    ASSERT_NE(reader, nullptr);
    const auto chain = chainOf(reader->filter());
    ASSERT_EQ(chain.size(), 4u);
    // Index 0 is the over-range filter, so limits are applied to the averaged value and not to the
    // single readings.
    auto* averaging = dynamic_cast<const tV22AAveragingFilter*>(chain[1]);
    ASSERT_NE(averaging, nullptr);
    EXPECT_EQ(averaging->averages(), 3u);
    // The setting serves as the expected flag as well: 0 means a flat window, 1 a triangular one.
    EXPECT_EQ(averaging->triangular(), rejection);
    const uint32_t samples = averaging->windowLength();
    EXPECT_GT(samples, 1u);
    // M is averages times window length, a window of 4 samples giving 12. The reader and the
    // attribute must agree on it.
    EXPECT_EQ(reader->readingsPerValue(), 3 * samples);
    EXPECT_EQ(getInt32(vi, QXDMM_ATTR_VALUES_PER_POINT), static_cast<ViInt32>(3 * samples));
  }
}

TEST_F(V22APipelineTest, TheTemperatureFilterFollowsTheOverRangeFilter) {
  open();
  setInt(QXDMM_ATTR_FUNCTION, kFunctionTemperature);
  setInt(QXDMM_ATTR_TEMP_TRANSDUCER_TYPE, kTransducerThermocouple);
  ASSERT_EQ(build(), VI_SUCCESS);
  const auto chain = chainOf(dynamic_cast<tMeasurementReader*>(head())->filter());
  // Thermocouple, over-range, linearization, raw code. The limit sits upstream of the conversion,
  // so it is compared with the measured voltage and not with a temperature.
  ASSERT_EQ(chain.size(), 4u);
  EXPECT_NE(dynamic_cast<const tThermocoupleFilter*>(chain[0]), nullptr);
  EXPECT_NE(dynamic_cast<const tOverRangeFilter*>(chain[1]), nullptr);
}

TEST_F(V22APipelineTest, TheSourceFollowsTheTransferMode) {
  open();
  tStatus2 status;
  session->engine().setDataTransferMode(static_cast<tQXGEL::tTransferMode>(kV22ATransferDMA), status);
  // This build must succeed, as it also provides the old pipeline that the refused build below has
  // to remove.
  ASSERT_EQ(build(), VI_SUCCESS);
  ASSERT_NE(dynamic_cast<tMeasurementReader*>(head()), nullptr);

  // Mode 1 (which the engine itself never takes) has no source: nothing is
  // stored, the old pipeline is gone, the EEPROM is given back.
  session->engine().setVerificationState(static_cast<tQXGEL::tTransferMode>(1), 0, 0);
  EXPECT_EQ(build(), kUnsupportedMode);
  EXPECT_EQ(head(), nullptr);
  expectEEPROMReleased();
}

TEST_F(V22APipelineTest, AnErrorOnEntryBuildsNothing) {
  open();
  ASSERT_EQ(build(), VI_SUCCESS);
  // Remembered to show that an error on entry leaves the stored pipeline alone, unlike a build
  // that fails by itself and drops it.
  iStreamReader* kept = head();
  tStatus2 status;
  status.code = kInternalDriverError;
  // The build helper would start with a clean status, so the builder is called directly. It
  // returns 0 and leaves the caller's error in the status.
  EXPECT_EQ(qxdmm25_BuildStreamPipeline(vi, &session->engine(), status), 0);
  EXPECT_EQ(head(), kept);
}

// ---- selectors

TEST_F(V22APipelineTest, TemperatureSelectorsByTransducer) {
  open();
  using namespace nQXDMMCAPS000;
  const tDMMCaps& c = caps();
  // Thermocouples are measured as a DC voltage with the 10M input; thermistors and RTDs as a
  // resistance with no input selection. The last case, 5, is no known transducer: the call returns
  // false, with function 0 and the constant for no input.
  struct {
    int32_t transducer;
    bool known;
    int32_t function;
    int32_t input;
  } const cases[] = {
      {kTransducerThermocouple, true, c.modeConstants[modePosition::kModeDCVoltage], c.impedanceConstants[impedancePosition::kImpedance10M]},
      {kTransducerThermistor, true, c.modeConstants[modePosition::kMode2WireResistance], c.impedanceConstants[impedancePosition::kImpedanceNone]},
      {kTransducerTwoWireRTD, true, c.modeConstants[modePosition::kMode2WireResistance], c.impedanceConstants[impedancePosition::kImpedanceNone]},
      {kTransducerFourWireRTD, true, c.modeConstants[modePosition::kMode4WireResistance], c.impedanceConstants[impedancePosition::kImpedanceNone]},
      {5, false, 0, c.impedanceConstants[impedancePosition::kImpedanceNone]},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.transducer);
    // Declared inside the loop, so no case can pass on values left by the one before.
    tV22ASelectors sel;
    EXPECT_EQ(temperatureSelectors(c, k.transducer, sel), k.known);
    EXPECT_EQ(sel.function, k.function);
    EXPECT_EQ(sel.input, k.input);
  }
}

TEST_F(V22APipelineTest, SelectorsOfTheConfiguration) {
  open();
  using namespace nQXDMMCAPS000;
  const tDMMCaps& c = caps();
  const qxrt::tUnitStatus unit{"test"};

  setInt(QXDMM_ATTR_FUNCTION, kFunctionDCVolts);
  setReal(QXDMM_ATTR_RANGE, 10.0);
  tV22ASelectors sel = selectors();
  EXPECT_EQ(sel.function, c.modeConstants[modePosition::kModeDCVoltage]);
  EXPECT_EQ(sel.range, c.rangeConstants[rangePosition::kRange10]);

  // The device temperature has no range or input setting.
  setInt(QXDMM_ATTR_FUNCTION, kFunctionDeviceTemperature);
  sel = selectors();
  EXPECT_EQ(sel.range, c.rangeConstants[rangePosition::kRangeNone]);
  EXPECT_EQ(sel.input, c.impedanceConstants[impedancePosition::kImpedanceNone]);

  // An error on entry: 1, 0, 0.
  tStatus2 failed;
  failed.code = kInternalDriverError;
  // Values that differ from the expected 1, 0, 0, so the check passes only if the call writes all
  // three fields despite the error.
  sel = {7, 7, 7};
  computeV22ASelectors(vi, c, kFunctionDCVolts, sel, failed, unit);
  EXPECT_EQ(sel.function, 1);
  EXPECT_EQ(sel.range, 0);
  EXPECT_EQ(sel.input, 0);
}

TEST_F(V22APipelineTest, ANegativeTemperatureRangeIsRefusedWithItsLimit) {
  open();
  setInt(QXDMM_ATTR_FUNCTION, kFunctionTemperature);
  setInt(QXDMM_ATTR_TEMP_TRANSDUCER_TYPE, kTransducerThermocouple);
  // Setting the negative range succeeds; it is refused only when the selectors are computed.
  setReal(QXDMM_ATTR_RANGE_TEMPERATURE, -5.0);
  tV22ASelectors sel;
  tStatus2 status;
  computeV22ASelectors(vi, caps(), kFunctionTemperature, sel, status, qxrt::tUnitStatus{"test"});
  EXPECT_EQ(status.code, kInvalidValue);
  // Even when refused, the range selector gets a defined value, the constant for no range.
  EXPECT_EQ(sel.range, caps().rangeConstants[nQXDMMCAPS000::rangePosition::kRangeNone]);
  ViStatus code = 0;
  ViStatus secondary = 0;
  ViChar text[512] = {};
  ASSERT_GE(Ivi_GetErrorInfo(vi, &code, &secondary, text), 0);
  EXPECT_EQ(code, kInvalidValue);
  // The message names QXDMM_ATTR_RANGE, though the value was set through the temperature range
  // attribute, and adds the transducer type as the conflicting property.
  EXPECT_STREQ(text,
               "Attribute Name: QXDMM_ATTR_RANGE\nInvalid Value: -5\nMinimum Value: 0\n"
               "Conflicting Property: QXDMM_ATTR_TEMP_TRANSDUCER_TYPE = 1");
  // The build stops with it and stores nothing.
  EXPECT_EQ(build(), kInvalidValue);
  EXPECT_EQ(head(), nullptr);
  expectEEPROMReleased();
}

// ---- simulated

TEST_F(V22APipelineTest, ASimulatedSessionGeneratesTheWholeAcquisition) {
  open(true);
  setInt(QXDMM_ATTR_FUNCTION, kFunctionDCVolts);
  setReal(QXDMM_ATTR_RANGE, 10.0);
  // 2 triggers x 5 samples give the 10 points expected below.
  setInt(QXDMM_ATTR_TRIGGER_COUNT, 2);
  setInt(QXDMM_ATTR_SAMPLE_COUNT, 5);
  ASSERT_EQ(build(), VI_SUCCESS);
  auto* generator = dynamic_cast<tSimulStreamGenerator*>(head());
  ASSERT_NE(generator, nullptr);
  // Every trigger's samples, not the samples of one.
  EXPECT_EQ(generator->totalPoints(), 10u);
  EXPECT_EQ(generator->filter(), nullptr);
  EXPECT_EQ(generator->range(), 10.0);
  expectEEPROMReleased();

  // Continuous: 0.
  setInt(QXDMM_ATTR_SAMPLE_COUNT, 0);
  ASSERT_EQ(build(), VI_SUCCESS);
  // The trigger count is still 2 here; a sample count of 0 alone makes the total 0, which stands
  // for an endless acquisition.
  EXPECT_EQ(dynamic_cast<tSimulStreamGenerator*>(head())->totalPoints(), 0u);

  // Auto range: the largest range, reported as the actual one.
  setInt(QXDMM_ATTR_SAMPLE_COUNT, 1);
  setReal(QXDMM_ATTR_RANGE, kAutoRangeOn);
  ASSERT_EQ(build(), VI_SUCCESS);
  // The rebuild replaced the generator, so the earlier pointer must not be used any more.
  generator = dynamic_cast<tSimulStreamGenerator*>(head());
  ASSERT_NE(generator, nullptr);
  EXPECT_GT(generator->range(), 10.0);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_ACTUAL_AUTO_RANGE_VAL), generator->range());
}

TEST_F(V22APipelineTest, ASimulatedAcquisitionBeyond32BitsIsRefused) {
  open(true);
  // Leaves a pipeline in place, so the null head after the refused build shows that it was
  // removed.
  ASSERT_EQ(build(), VI_SUCCESS);
  setInt(QXDMM_ATTR_TRIGGER_COUNT, 0x10000);
  setInt(QXDMM_ATTR_SAMPLE_COUNT, 0x10000);
  // 0x10000 x 0x10000 is 2 to the power 32, which would wrap to 0 in 32 bits and read as a
  // continuous acquisition. With 0xFFFF samples the product is 0xFFFF0000, which still fits.
  EXPECT_EQ(build(), kInvalidValue);
  EXPECT_EQ(head(), nullptr);
  setInt(QXDMM_ATTR_SAMPLE_COUNT, 0xFFFF);
  ASSERT_EQ(build(), VI_SUCCESS);
  EXPECT_EQ(dynamic_cast<tSimulStreamGenerator*>(head())->totalPoints(), 0xFFFF0000u);
}

// ---- refused allocations

TEST_F(V22APipelineTest, RefusedAllocationsStoreNothingAndGiveTheEEPROMBack) {
  open();
  struct {
    const char* name;
    ViInt32 function;
    ViReal64 range;
  } const configurations[] = {{"DCV", kFunctionDCVolts, 10.0}, {"2-wire 1e8", kFunctionTwoWireResistance, 1e8}};
  for (const auto& configuration : configurations) {
    SCOPED_TRACE(configuration.name);
    setInt(QXDMM_ATTR_FUNCTION, configuration.function);
    setReal(QXDMM_ATTR_RANGE, configuration.range);
    // The long aperture and the two averages bring the averaging stage into the chain, so its
    // allocations are refused in turn as well.
    setReal(QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, 1.0);
    setInt(QXDMM_ATTR_NUMBER_OF_AVERAGES, 2);
    tV22AChainPlan plan;
    // Used only to learn how many limits a complete chain has. Samples and averages can stay at 1,
    // because they do not change the limits.
    tV22AChainSettings settings = config(5, configuration.function, configuration.range);
    planV22AChain(settings, plan);
    const uint32_t limits = plan.limits.count;
    // Starts the sweep with no pipeline stored, so a null head after a failed run is the outcome
    // of that run.
    ASSERT_EQ(nQXDMM220::destroyStreamPipeline(vi), VI_SUCCESS);
    const qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
        [&](qxtest::tFailPoint& fail) {
          tStatus2 status;
          // Armed around the builder call alone; otherwise the allocations made by the checks that
          // follow could be refused too.
          fail.arm();
          const ViStatus built = qxdmm25_BuildStreamPipeline(vi, &session->engine(), status);
          fail.disarm();
          const int32_t code = built != 0 ? built : status.code;
          expectEEPROMReleased();
          if (code != 0) {
            EXPECT_EQ(head(), nullptr) << fail.nth();
          } else {
            // Every limit is there: none was dropped for want of memory.
            auto* reader = dynamic_cast<tMeasurementReader*>(head());
            EXPECT_NE(reader, nullptr);
            auto* over = reader == nullptr ? nullptr : dynamic_cast<const tOverRangeFilter*>(reader->filter());
            EXPECT_NE(over, nullptr);
            if (over != nullptr) {
              EXPECT_EQ(over->limitCount(), limits) << fail.nth();
            }
          }
          // Runs after failed builds too, so destroying when nothing is stored must also succeed.
          // Each run thus starts from the same state.
          EXPECT_EQ(nQXDMM220::destroyStreamPipeline(vi), VI_SUCCESS);
          return code;
        },
        {kStatus2MemoryFull, kPlatformMemoryFull});
    // Shows that the sweep really made builds fail. Without this, a sweep that refused nothing
    // would pass all the checks above.
    EXPECT_GT(result.failedRuns, 3u);
  }
}

}  // namespace
}  // namespace v22apipeline
