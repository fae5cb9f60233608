// The analog self-test through the driver's self-test entry on devices the
// framework stand-in runs: every point a path measures is scripted as one
// buffer-stream read (a Float32 reading and its status word), the decay's two
// points as one read of both, and the decay's pause runs on the test clock.
// A script starts from the nominal readings of every path and overrides a few.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "qxdmm20/entryPoints.h"
#include "qxdmm20/moduleHooks.h"
#include "qxivi/engine.h"
#include "qxmrl/testing.h"
#include "qxmsg/messageLookup.h"
#include "qxmsrl/bufferInputStream.h"
#include "qxmsrl/testing.h"
#include "qxpalu/testing.h"
#include "v31xDeviceSession.h"

namespace analogst {

using qxtest::tInitialized;

constexpr const char* kPassed = "Self-test passed.";
constexpr float kInf = std::numeric_limits<float>::infinity();

// One measured point of a test run, in the order the full V31A test takes
// them: paths 1 to 12, the decay's two points, path -1, path 14.
enum class tSlot { p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12, r0, r1, base, p14 };
using tReadings = std::map<tSlot, float>;

constexpr tSlot kV31AFull[] = {tSlot::p1, tSlot::p2, tSlot::p3,   tSlot::p4,  tSlot::p5,  tSlot::p6,
                               tSlot::p7, tSlot::p8, tSlot::p9,   tSlot::p10, tSlot::p11, tSlot::p12,
                               tSlot::r0, tSlot::r1, tSlot::base, tSlot::p14};
constexpr tSlot kV31AQuick[] = {tSlot::base, tSlot::p14};
constexpr tSlot kV31BFull[] = {tSlot::p1, tSlot::p2, tSlot::p3,  tSlot::p4,  tSlot::p5, tSlot::p6, tSlot::p7,
                               tSlot::p8, tSlot::p9, tSlot::p10, tSlot::p12, tSlot::r0, tSlot::r1};

// Readings inside every limit: the pairs at ratio 100, the decay at
// 1 / ln 1.5 (V31A) and 0.5 / ln 8 (V31B), path 14 at 0.00025 above path -1.
const tReadings kNominalV31A = {
    {tSlot::p1, 0.0f},  {tSlot::p2, 0.0f},  {tSlot::p3, 7.0f},   {tSlot::p4, 0.75f},
    {tSlot::p5, 0.75f}, {tSlot::p6, 1e4f},  {tSlot::p7, 1e5f},   {tSlot::p8, 1e3f},
    {tSlot::p9, 1e7f},  {tSlot::p10, 1e5f}, {tSlot::p11, 1e6f},  {tSlot::p12, 1e4f},
    {tSlot::r0, 1.5f},  {tSlot::r1, 1.0f},  {tSlot::base, 0.0f}, {tSlot::p14, 0.00025f},
};
tReadings nominalV31B() {
  tReadings readings = kNominalV31A;
  readings[tSlot::p12] = 1e5f;
  readings[tSlot::r0] = 8.0f;
  return readings;
}

// How one run went: the entry's answers, the buffer-stream reads (one per
// measured point, the decay's one for both) and the pauses.
struct tRun {
  ViStatus status = 0;
  ViInt16 result = 0;
  std::string message;
  size_t reads = 0;
  std::vector<qxpalu_test::tSleep> sleeps;
  std::string pathText;  // the localized text of the result's message id
};

// The detail lines as the self-test writes them.
std::string pathLine(int path, double value, float upper, float lower) {
  char line[512];
  std::snprintf(line, sizeof line, "\npath: %d\nResult: %f\nLimits\n\tMax: %f\n\tMin: %f\n", path, value,
                static_cast<double>(upper), static_cast<double>(lower));
  return line;
}
std::string ratioLine(double ratio) {
  char line[128];
  std::snprintf(line, sizeof line, "\nRatio Test\nResult: %f\n", ratio);
  return line;
}

// The message id of each failure code.
int messageIdOf(ViInt16 code) {
  if (code >= 1000 && code <= 1011) return 3000 + (code - 1000);
  if (code == 1012) return 3013;
  if (code == 1013) return 3014;
  if (code >= 1108 && code <= 1111) return 3015 + (code - 1108);
  return 0;
}

class AnalogSelfTest : public qxtest::V31xDeviceTest {
 protected:
  void SetUp() override {
    qxtest::V31xDeviceTest::SetUp();
    // What the library's load does.
    ASSERT_EQ(initAnalogSelfTestTable(0), 0);
  }

  // Runs the self-test of a fresh device of the model with the readings in
  // the order given; the read of `streamFailureAt` ends the stream instead.
  tRun run(qxtest::tV31xModel model, bool verbose, std::span<const tSlot> order, const tReadings& readings,
           tSlot streamFailureAt = tSlot::r1) {
    qxmrl_test::reset();
    qxmsrl_test::resetStreams();
    tRun outcome;
    tInitialized s({.model = model, .simulated = false});
    EXPECT_TRUE(s.open());
    if (!s.open()) return outcome;
    EXPECT_EQ(Ivi_SetAttributeViBoolean(s.vi(), "", QX_DMM_ATTR_SELFTEST_VERBOSE, 0, verbose), VI_SUCCESS);
    const uint32_t statusWord = dcCurrentStatusWord(s.vi());
    // The V31B delivers its readings as doubles, high half first.
    const auto point = [&](float reading, std::vector<uint32_t>& words) {
      if (model == qxtest::kModelV31B) {
        const auto bits = std::bit_cast<uint64_t>(static_cast<double>(reading));
        words.insert(words.end(), {static_cast<uint32_t>(bits >> 32), static_cast<uint32_t>(bits), statusWord});
      } else {
        words.insert(words.end(), {qxtest::floatWord(reading), statusWord});
      }
    };
    for (const tSlot slot : order) {
      if (slot == tSlot::r1) continue;
      std::vector<uint32_t> words;
      point(readings.at(slot), words);
      if (slot == tSlot::r0) point(readings.at(tSlot::r1), words);
      if (slot == streamFailureAt) {
        qxmsrl_test::scriptStreamRead({{}, nQXMSRL100::kStreamEnded});
      } else {
        qxmsrl_test::scriptStreamRead({words, 0});
      }
    }
    qxmrl_test::clearEvents();
    qxtest::tTestClockScope clock;
    outcome.result = -7;
    char message[256];
    std::memset(message, 'x', sizeof message);
    outcome.status = qxdmm20_self_test(s.vi(), &outcome.result, message);
    outcome.message.assign(message, strnlen(message, sizeof message));
    outcome.reads = qxmsrl_test::streamReads().size();
    outcome.sleeps = qxpalu_test::sleeps();
    qxstd::string text;
    if (messageIdOf(outcome.result) != 0 && getLocalizedMessage(s.vi(), messageIdOf(outcome.result), text) == 0) {
      outcome.pathText = text.c_str();
    }
    _events = qxmrl_test::events();
    return outcome;
  }

  // A status word of a point on the session's DC-current range (path -1
  // measures DC current; the internal functions ignore the range code):
  // hardware status 0, no scan-list entry.
  static uint32_t dcCurrentStatusWord(ViSession vi) {
    IviRangeTablePtr table = nullptr;
    EXPECT_EQ(Ivi_GetStoredRangeTablePtr(vi, QXDMM_ATTR_RANGE_DC_CURRENT, &table), VI_SUCCESS);
    const ViInt32 code = table != nullptr ? table->rangeValues[0].cmdValue : 0;
    return 0xFFFF0000u | static_cast<uint32_t>(code & 0xFF);
  }

  // Sequence numbers of the primitive operations of a supervisor.
  std::vector<uint64_t> operations(const char* supervisor, uint32_t code) const {
    std::vector<uint64_t> sequences;
    for (const qxmrl_test::tEvent& e : _events) {
      if (e.kind == qxmrl_test::tEventKind::primitiveControl && e.supervisor == supervisor && e.code == code) {
        sequences.push_back(e.sequence);
      }
    }
    return sequences;
  }

  std::vector<qxmrl_test::tEvent> _events;
};

// A run that passed: every scripted point read, the entry's passed message.
void expectPassed(const tRun& r, size_t reads) {
  EXPECT_EQ(r.status, VI_SUCCESS);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.message, kPassed);
  EXPECT_EQ(r.reads, reads);
}

// A run that failed on a limit: the code, nothing measured after the point
// that failed, and the text of its message with the detail (full test) or
// alone (quick test).
void expectFailed(const tRun& r, ViInt16 code, size_t reads, const std::string& detail) {
  EXPECT_EQ(r.status, nQXDMM220::kSelfTestFailed);
  EXPECT_EQ(r.result, code);
  EXPECT_EQ(r.reads, reads) << "the first failure ends the measurements";
  ASSERT_FALSE(r.pathText.empty());
  EXPECT_EQ(r.message, (r.pathText + detail).substr(0, 255));
}

// The reads of a run up to the one of `slot`, that one included.
size_t readsUpTo(std::span<const tSlot> order, tSlot slot) {
  size_t reads = 0;
  for (const tSlot s : order) {
    if (s != tSlot::r1) ++reads;
    if (s == slot) break;
  }
  return reads;
}

// ---- the limits of the single paths

TEST_F(AnalogSelfTest, EveryV31APathPassesAtItsWidenedLimitsAndFailsOneUlpBeyond) {
  struct tPath {
    int number;
    tSlot slot;
    float upper;
    float lower;
    ViInt16 code;
    bool verbose;
  };
  // Paths 2 and 14 check the difference to path 1 and path -1, which stay 0
  // (path 1's rows move path 2 along, so its difference stays 0).
  const tPath paths[] = {
      {1, tSlot::p1, 0.2f, -0.2f, 1000, true},         {2, tSlot::p2, 0.0006f, -0.0006f, 1001, true},
      {3, tSlot::p3, 7.7f, 6.3f, 1002, true},          {4, tSlot::p4, 0.8085f, 0.7315f, 1003, true},
      {5, tSlot::p5, 0.8085f, 0.7315f, 1004, true},    {6, tSlot::p6, 10500.0f, 9500.0f, 1005, true},
      {7, tSlot::p7, 105000.0f, 95000.0f, 1006, true}, {8, tSlot::p8, 1050.0f, 950.0f, 1007, true},
      {14, tSlot::p14, 0.0005f, 0.0002f, 1013, true},  {14, tSlot::p14, 0.2f, 0.00001f, 1013, false},
  };
  for (const tPath& p : paths) {
    const std::span<const tSlot> order = p.verbose ? std::span<const tSlot>(kV31AFull) : kV31AQuick;
    for (const float limit : {p.upper, p.lower}) {
      const float beyond = std::nextafter(limit, limit == p.upper ? kInf : -kInf);
      for (const float value : {limit, beyond}) {
        SCOPED_TRACE(testing::Message() << "path " << p.number << (p.verbose ? " full" : " quick") << " at " << value);
        tReadings readings = kNominalV31A;
        readings[p.slot] = value;
        if (p.slot == tSlot::p1) readings[tSlot::p2] = value;
        const tRun r = run(qxtest::kModelPxiV31A, p.verbose, order, readings);
        if (value == limit) {
          expectPassed(r, readsUpTo(order, tSlot::p14));
        } else {
          expectFailed(r, p.code, readsUpTo(order, p.slot),
                       p.verbose ? pathLine(p.number, value, p.upper, p.lower) : "");
        }
      }
    }
  }
}

// A quick test measures path -1 and path 14 only; its message is the text of
// path 14's message alone.
TEST_F(AnalogSelfTest, AQuickV31ATestFailsOnAPath14DifferenceOf025WithTheTextOf3014Alone) {
  tReadings readings = kNominalV31A;
  readings[tSlot::base] = 0.5f;
  readings[tSlot::p14] = 0.75f;
  const tRun r = run(qxtest::kModelPxiV31A, false, kV31AQuick, readings);
  expectFailed(r, 1013, 2, "");
  EXPECT_EQ(r.message, r.pathText);
  EXPECT_TRUE(r.sleeps.empty());
}

// ---- the pairs: the mask of the three tests picks the code

TEST_F(AnalogSelfTest, ThePairsAnswerByTheMaskOfTheirThreeTests) {
  struct tPair {
    tSlot p;
    tSlot q;
    int pNumber;
    int qNumber;
    float pUpper, pLower, qUpper, qLower;
    float scale;  // of the readings below, from the pair (9, 10)
  };
  const tPair pairs[] = {
      {tSlot::p9, tSlot::p10, 9, 10, 11000000.0f, 9000000.0f, 110000.0f, 90000.0f, 1.0f},
      {tSlot::p11, tSlot::p12, 11, 12, 1100000.0f, 900000.0f, 11000.0f, 9000.0f, 0.1f},
  };
  struct tMask {
    const char* name;
    float p;
    float q;
    ViInt16 codes[2];  // pair (9, 10), pair (11, 12); 0: passes
  };
  const tMask masks[] = {
      {"7: all pass", 1e7f, 1e5f, {0, 0}},
      {"6: only p fails", 8.6e6f, 9e4f, {1009, 1011}},
      {"5: only q fails", 1.1e7f, 1.15e5f, {1008, 1010}},
      {"3: only the ratio fails", 1e7f, 1.1e5f, {0, 0}},
      {"2: p and the ratio fail", 1.2e7f, 1e5f, {1009, 1011}},
      {"1: q and the ratio fail", 1e7f, 1.2e5f, {1008, 1010}},
      {"4: p and q fail, the ratio passes", 1.2e7f, 1.2e5f, {1108, 1110}},
      {"0: all fail", 1.2e7f, 2e5f, {1109, 1111}},
  };
  for (size_t pair = 0; pair < std::size(pairs); ++pair) {
    const tPair& pp = pairs[pair];
    for (const tMask& m : masks) {
      SCOPED_TRACE(testing::Message() << "pair (" << pp.pNumber << ", " << pp.qNumber << "), mask " << m.name);
      tReadings readings = kNominalV31A;
      const float b = m.p * pp.scale;
      const float c = m.q * pp.scale;
      readings[pp.p] = b;
      readings[pp.q] = c;
      const tRun r = run(qxtest::kModelPxiV31A, true, kV31AFull, readings);
      const ViInt16 code = m.codes[pair];
      if (code == 0) {
        // A failing ratio alone shows nowhere: no message is built.
        expectPassed(r, readsUpTo(kV31AFull, tSlot::p14));
        continue;
      }
      std::string detail;
      if (!(b >= pp.pLower && b <= pp.pUpper)) detail += pathLine(pp.pNumber, b, pp.pUpper, pp.pLower);
      if (!(c >= pp.qLower && c <= pp.qUpper)) detail += pathLine(pp.qNumber, c, pp.qUpper, pp.qLower);
      const double ratio = static_cast<double>(b) / static_cast<double>(c);
      if (!(ratio >= 95.0 && ratio <= 105.0)) detail += ratioLine(ratio);
      // The pair (11, 12) failing ends the test before the decay.
      expectFailed(r, code, readsUpTo(kV31AFull, pp.q), detail);
      EXPECT_TRUE(r.sleeps.empty()) << "no decay pause";
    }
  }
}

// ---- the decay and values that are not numbers

// The decay value is 1 / (ln r0 - ln r1); a reading of 0 or below, equal
// readings, and any value that is not a number fail path 13 (code 1012),
// as a not-a-number difference fails path 14 and a not-a-number ratio its
// pair's ratio test.
TEST_F(AnalogSelfTest, ValuesThatAreNotNumbersAndDecayEdgesFailTheirTests) {
  // The two adjacent readings r0 (r1 = 1) around a decay limit: inside, then
  // outside.
  const auto straddle = [](double limit, bool upper) {
    auto decay = [](float r0) { return 1.0 / (std::log(static_cast<double>(r0)) - std::log(1.0)); };
    float inside = static_cast<float>(std::exp(1.0 / limit));
    const float towardInside = upper ? kInf : 0.0f;  // a larger r0 gives a smaller value
    while (upper ? decay(inside) > limit : decay(inside) < limit) inside = std::nextafter(inside, towardInside);
    float outside = std::nextafter(inside, upper ? 0.0f : kInf);
    while (upper ? decay(outside) <= limit : decay(outside) >= limit)
      outside = std::nextafter(outside, upper ? 0.0f : kInf);
    return std::pair<float, float>{inside, outside};
  };
  const auto [upperInside, upperOutside] = straddle(3.0, true);
  const auto [lowerInside, lowerOutside] = straddle(1.5, false);
  struct tCase {
    const char* name;
    tReadings overrides;
    ViInt16 code;  // 0: passes
    bool verbose = true;
  };
  const tCase cases[] = {
      {"decay just below its upper limit", {{tSlot::r0, upperInside}}, 0},
      {"decay just above its upper limit", {{tSlot::r0, upperOutside}}, 1012},
      {"decay just above its lower limit", {{tSlot::r0, lowerInside}}, 0},
      {"decay just below its lower limit", {{tSlot::r0, lowerOutside}}, 1012},
      {"equal readings", {{tSlot::r0, 1.0f}}, 1012},
      {"a rising second reading", {{tSlot::r0, 1.0f}, {tSlot::r1, 1.5f}}, 1012},
      {"both readings 0", {{tSlot::r0, 0.0f}, {tSlot::r1, 0.0f}}, 1012},
      {"r0 negative", {{tSlot::r0, -1.5f}}, 1012},
      {"r1 negative", {{tSlot::r1, -1.0f}}, 1012},
      {"r0 0", {{tSlot::r0, 0.0f}}, 1012},
      {"path 3 not a number", {{tSlot::p3, std::nanf("")}}, 1002},
      {"pair (9, 10) infinite: the ratio is not a number", {{tSlot::p9, kInf}, {tSlot::p10, kInf}}, 1109},
      {"path 14 difference not a number", {{tSlot::base, kInf}, {tSlot::p14, kInf}}, 1013, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tReadings readings = kNominalV31A;
    for (const auto& [slot, value] : c.overrides) readings[slot] = value;
    const tRun r =
        run(qxtest::kModelPxiV31A, c.verbose, c.verbose ? std::span<const tSlot>(kV31AFull) : kV31AQuick, readings);
    EXPECT_EQ(r.result, c.code);
    EXPECT_EQ(r.status, c.code == 0 ? VI_SUCCESS : nQXDMM220::kSelfTestFailed);
    if (c.code == 1012) {
      EXPECT_EQ(r.reads, readsUpTo(kV31AFull, tSlot::r0)) << "path 14 is not measured";
      EXPECT_NE(r.message.find("\npath: 13\n"), std::string::npos) << r.message;
    }
  }
}

// The decay's second point is triggered after the model's pause on the
// platform clock, which runs between the start of its acquisition and the
// trigger.
TEST_F(AnalogSelfTest, TheDecayTriggerFollowsThePauseAfterTheStart) {
  struct tCase {
    qxtest::tV31xModel model;
    uint64_t pauseNanoseconds;
  };
  for (const tCase& c : {tCase{qxtest::kModelPxiV31A, 1000000000}, tCase{qxtest::kModelV31B, 500000000}}) {
    SCOPED_TRACE(qxtest::kV31xModels[c.model].name);
    const bool v31a = c.model == qxtest::kModelPxiV31A;
    const tRun r =
        run(c.model, true, v31a ? std::span<const tSlot>(kV31AFull) : kV31BFull, v31a ? kNominalV31A : nominalV31B());
    expectPassed(r, readsUpTo(v31a ? std::span<const tSlot>(kV31AFull) : kV31BFull, v31a ? tSlot::p14 : tSlot::r0));
    ASSERT_EQ(r.sleeps.size(), 1u);
    EXPECT_EQ(r.sleeps[0].nanoseconds, c.pauseNanoseconds);
    const std::vector<uint64_t> triggers = operations("nQXSLD110::tTriggerPrimitiveSupervisor", 256);
    const std::vector<uint64_t> starts = operations("nQXSLD110::tAIControlPrimitiveSupervisor", 2);
    ASSERT_EQ(triggers.size(), 1u);
    ASSERT_FALSE(starts.empty());
    uint64_t lastStartBefore = 0;
    for (uint64_t s : starts) {
      if (s < r.sleeps[0].sequence) lastStartBefore = s;
    }
    EXPECT_NE(lastStartBefore, 0u) << "the acquisition started before the pause";
    EXPECT_GT(triggers[0], r.sleeps[0].sequence);
  }
}

// ---- the V31B

TEST_F(AnalogSelfTest, TheV31BMeasuresOnlyInAFullTestAndOnlyNotesPath12) {
  // Not verbose: nothing measured, passed.
  const tRun quick = run(qxtest::kModelV31B, false, std::span<const tSlot>(), {});
  expectPassed(quick, 0);
  EXPECT_TRUE(quick.sleeps.empty());
  EXPECT_TRUE(operations("nQXSLD110::tAIControlPrimitiveSupervisor", 2).empty()) << "no acquisition started";

  // Path 12 alone out of its limits: passed.
  tReadings readings = nominalV31B();
  readings[tSlot::p12] = 2e5f;
  expectPassed(run(qxtest::kModelV31B, true, kV31BFull, readings), readsUpTo(kV31BFull, tSlot::r0));

  // Its line stays in the detail of a later failure.
  readings[tSlot::r0] = 1.5f;
  const tRun decay = run(qxtest::kModelV31B, true, kV31BFull, readings);
  const double v = 0.5 / (std::log(1.5) - std::log(1.0));
  expectFailed(decay, 1012, readsUpTo(kV31BFull, tSlot::r0),
               pathLine(12, 2e5, 110000.0f, 90000.0f) + pathLine(13, v, 0.3f, 0.15f));

  // Its own table: path 3 at 7.7 passes, the pair (9, 10) answers by its mask.
  readings = nominalV31B();
  readings[tSlot::p10] = 1.2e5f;
  expectFailed(run(qxtest::kModelV31B, true, kV31BFull, readings), 1008, readsUpTo(kV31BFull, tSlot::p10),
               pathLine(10, 1.2e5, 110000.0f, 90000.0f) + ratioLine(1e7 / 1.2e5));
}

// ---- failures of the road and the message's size

TEST_F(AnalogSelfTest, AFailingFetchEndsTheTestWithItsCodeAndNoResultCode) {
  const tRun r = run(qxtest::kModelPxiV31A, true, kV31AFull, kNominalV31A, tSlot::p3);
  EXPECT_EQ(r.status, nQXDMM220::kMaxTimeExceeded);
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(r.message, "");
  EXPECT_EQ(r.reads, readsUpTo(kV31AFull, tSlot::p3));
}

// The message holds at most 255 characters: the text, then as much of the
// detail as fits. The detail itself takes no line once it holds 255
// characters: seen when the message has no text (the driver's message file
// lacks it). The longest readings fill it exactly with the lines before the
// ratio line of the pair (11, 12), which then finds no room.
TEST_F(AnalogSelfTest, MessageAndDetailStopAt255Characters) {
  const float huge = std::numeric_limits<float>::lowest();
  tReadings readings = kNominalV31A;
  readings[tSlot::p9] = 1.1e7f;  // the ratio of (9, 10) alone fails: 122.2
  readings[tSlot::p10] = 9e4f;
  readings[tSlot::p11] = huge;
  readings[tSlot::p12] = huge;
  const std::string detail =
      ratioLine(1.1e7 / 9e4) + pathLine(11, huge, 1100000.0f, 900000.0f) + pathLine(12, huge, 11000.0f, 9000.0f);
  ASSERT_EQ(detail.size(), 255u);

  const tRun full = run(qxtest::kModelPxiV31A, true, kV31AFull, readings);
  expectFailed(full, 1111, readsUpTo(kV31AFull, tSlot::p12), detail);
  EXPECT_EQ(full.message.size(), 255u);

  // Replaces the fixture's tree for the rest of the test.
  qxtest::tShareTree own;
  own.writeFile("mwerrors/qxDMM/English/qxDMM_messages.txt", {{"3051", "digital"}});
  const tRun bare = run(qxtest::kModelPxiV31A, true, kV31AFull, readings);
  EXPECT_EQ(bare.status, nQXDMM220::kSelfTestFailed);
  EXPECT_EQ(bare.result, 1111);
  EXPECT_EQ(bare.message, detail.substr(0, 255)) << "no ratio line of the pair (11, 12)";
}

}  // namespace analogst
