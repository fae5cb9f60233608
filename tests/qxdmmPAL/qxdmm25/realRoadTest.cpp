// The V22A measuring road on a device the framework stand-in runs (not
// simulated), through the driver's entry points: raw words scripted per FIFO
// read or buffer-stream read become readings with the calibration constants
// seeded in the EEPROM image; the transfer mode by bus; averaged points; the
// software auto-range, range by range; the device temperature after a
// time-out; a measurement period the acquisition cannot use; external
// trigger terminals.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/rangeTableLookups.h"
#include "qxdmm25/buildStreamPipeline.h"
#include "qxdmm25/entryPoints.h"
#include "qxdmm25/sessionControl.h"
#include "qxdmm25/v22aValues.h"
#include "qxivi/engine.h"
#include "qxmrl/testing.h"
#include "qxmsrl/testing.h"
#include "streams/streamSupport.h"
#include "v22aSession.h"

namespace v22arealroad {
namespace {

using namespace nQXDMM220;
using nQXMDBG100::tStatus2;
using v22atest::getInt32;
using v22atest::getReal64;
using v22atest::tV22ASession;

constexpr const char* kFIFO = "nQXSLD110::tFIFOPrimitiveSupervisor";
constexpr uint32_t kFIFORead = 256;
constexpr double kStep = 9.31322576350202e-9;  // one raw-code unit
constexpr uint32_t kOverflowWord = 0x30000000;  // one past the highest code

// The raw word of the normalised reading n x kStep (the low five bits are
// not part of the code).
constexpr uint32_t wordOf(int32_t n) { return static_cast<uint32_t>(0x20000000 + n); }
// The word whose normalised reading lies nearest below x.
uint32_t wordNear(double x) { return wordOf(static_cast<int32_t>(std::floor(x / kStep / 32.0)) * 32); }
double normalised(uint32_t word) { return (static_cast<int32_t>(word & 0x3FFFFFE0u) - 0x20000000) * kStep; }

bool isSystemNaN(double v) { return std::bit_cast<uint64_t>(v) == kNotANumberBits; }

// The constants every test seeds: reading = gain x (c0 + c1 x) + offset on
// DC; the RMS and resistance stages take gain, offset and the third.
struct tConstants {
  float c0, c1, gain, offset, third;
};

// The readings a chain gives a normalised reading x, as the device's
// constants say.
double dcReading(const tConstants& k, double x) {
  return double{k.gain} * (double{k.c0} + double{k.c1} * x) + double{k.offset};
}
double acReading(const tConstants& k, double x) {
  const double y = double{k.c0} + double{k.c1} * x - double{k.offset};
  return double{k.gain} * std::sqrt(std::fabs(y * y - double{k.third}));
}
double ohmsReading(const tConstants& k, double x) {
  const double r = double{k.third};
  return r / (double{k.gain} * r / (double{k.c0} + double{k.c1} * x - double{k.offset}) - 1.0);
}

class RealRoad : public v22atest::V22ATest {
 protected:
  void SetUp() override {
    v22atest::V22ATest::SetUp();
    qxmsrl_test::resetStreams();
  }
  void TearDown() override {
    if (session != nullptr && session->ready()) {
      qxdmm25_Abort(vi);
      EXPECT_EQ(destroyStreamPipeline(vi), VI_SUCCESS);
    }
    session.reset();
    qxmsrl_test::resetStreams();
    v22atest::V22ATest::TearDown();
  }

  // A device of `model`, DC volts on 10 V, one conversion a reading, `points`
  // points; transfer mode -1 leaves the automatic one.
  void open(qxtest::tV22AModel which = qxtest::kModelPxiV22A, ViInt32 transferMode = 0, ViInt32 points = 3) {
    model = &qxtest::kV22AModels[which];
    session = std::make_unique<tV22ASession>(*model, true, 0x5A, false);
    ASSERT_TRUE(session->ready());
    vi = session->vi();
    setInt(QXDMM_ATTR_FUNCTION, kFunctionDCVolts);
    setReal(QXDMM_ATTR_RANGE, 10.0);
    setReal(QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, v22a::kApertureConstants.t1);
    setInt(QXDMM_ATTR_SAMPLE_COUNT, points);
    if (transferMode != -1) setInt(QXDMM_ATTR_DATA_TRANSFER_MODE, transferMode);
  }
  void seed(const tConstants& k) {
    std::vector<float> coefficients(16, 0.0f);
    coefficients[0] = k.c0;
    coefficients[1] = k.c1;
    v22atest::seedConstants(vi, *model, session->device(), coefficients, k.gain, k.offset, k.third);
  }
  void setInt(ViAttr id, ViInt32 value) { ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", id, 0, value), VI_SUCCESS) << id; }
  void setReal(ViAttr id, ViReal64 value) {
    ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", id, 0, value), VI_SUCCESS) << id;
  }
  void scriptFIFO(const std::vector<uint32_t>& words) {
    qxmrl_test::scriptPrimitive(session->device(), kFIFO, kFIFORead, qxmrl_test::fifoReadReply(words));
  }
  ViStatus fetch(ViInt32 maximumTime, std::vector<ViReal64>& values, ViInt32& actual) {
    return qxdmm25_FetchMultiPoint(vi, maximumTime, static_cast<ViInt32>(values.size()), values.data(), &actual);
  }

  // The in-blocks {count + 1, timeout} of the FIFO reads since the events
  // were cleared.
  std::vector<std::vector<uint32_t>> fifoRequests() const {
    std::vector<std::vector<uint32_t>> requests;
    for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
      if (e.kind != qxmrl_test::tEventKind::primitiveControl || e.device != session->device() ||
          e.code != kFIFORead || e.supervisor != kFIFO || e.input.size() != 8) {
        continue;
      }
      std::vector<uint32_t> words;
      for (size_t at = 0; at < 8; at += 4) {
        words.push_back(uint32_t{e.input[at]} | uint32_t{e.input[at + 1]} << 8 | uint32_t{e.input[at + 2]} << 16 |
                        uint32_t{e.input[at + 3]} << 24);
      }
      requests.push_back(words);
    }
    return requests;
  }
  // The range code of every scan-list settings the device was given since
  // the events were cleared, in order.
  std::vector<uint32_t> deployedRangeCodes() const {
    std::vector<uint32_t> codes;
    for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
      if ((e.kind == qxmrl_test::tEventKind::deploy || e.kind == qxmrl_test::tEventKind::update) && e.settings &&
          e.settings->kind == qxmrl_test::tSettingsKind::scanListController) {
        codes.push_back(e.settings->mrz[1]);
      }
    }
    return codes;
  }
  // The command value of a DC-volts range.
  uint32_t rangeCode(double range) const {
    IviRangeTablePtr table = nullptr;
    EXPECT_EQ(Ivi_GetAttrRangeTable(vi, "", QXDMM_ATTR_RANGE, &table), VI_SUCCESS);
    const tStatus2 clean;
    for (const IviRangeTableEntry* e = table->rangeValues; !isRangeTableEnd(e, clean); ++e) {
      if (e->coercedValue == range) return static_cast<uint32_t>(e->cmdValue);
    }
    ADD_FAILURE() << "no range " << range;
    return 0xFFFFFFFF;
  }

  // The settle time is read through the V22A timing read, which answers an
  // automatic time as the number it stands for; the stored value stays in
  // QXDMM_ATTR_SETTLE_TIME_USED.
  void readSettleTimeThroughTheTimingRead() {
    ASSERT_GT(getReal64(vi, QXDMM_ATTR_SETTLE_TIME), 0.0);
    ASSERT_EQ(getReal64(vi, QXDMM_ATTR_SETTLE_TIME_USED), -1.0);
  }

  const qxtest::tDriverModel* model = nullptr;
  std::unique_ptr<tV22ASession> session;
  ViSession vi = 0;
  v22atest::tClockScope clock;
};

// ---- readings from raw words

constexpr tConstants kDC = {0.5f, 2.0f, 4.0f, -1.0f, 0.0f};

// DC volts at the full scaling level: each FIFO word through decode,
// linearization with gain and offset, and the over-range check on 1.05 x
// 10 V. A word beyond the converter's codes and a reading beyond the limit
// are NaN with the over-range warning, which the fetch answers.
TEST_F(RealRoad, FIFOWordsBecomeDCReadingsWithTheSeededConstants) {
  open();
  seed(kDC);
  const uint32_t inRange = wordOf(32000);
  const uint32_t negative = wordOf(-64000000);
  const uint32_t beyondLimit = wordNear(1.5);  // 4 x (0.5 + 3) - 1 = 13 V
  struct tCase {
    const char* name;
    std::vector<uint32_t> words;
    ViStatus result;
  };
  const tCase cases[] = {
      {"in range", {inRange, negative, wordOf(0)}, VI_SUCCESS},
      {"a word beyond the codes", {inRange, kOverflowWord, negative}, kOverRangeWarning},
      {"a reading beyond the limit", {beyondLimit, inRange, negative}, kOverRangeWarning},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(qxdmm25_Initiate(vi), VI_SUCCESS);
    qxmrl_test::clearEvents();
    scriptFIFO(c.words);
    std::vector<ViReal64> values(3, -999.0);
    ViInt32 actual = 0;
    EXPECT_EQ(fetch(100, values, actual), c.result);
    EXPECT_EQ(actual, 3);
    EXPECT_EQ(fifoRequests(), (std::vector<std::vector<uint32_t>>{{4, 100}}));
    for (size_t i = 0; i < 3; ++i) {
      const uint32_t w = c.words[i];
      const double expected = dcReading(kDC, normalised(w));
      if (w == kOverflowWord || std::fabs(expected) > 10.5) {
        EXPECT_TRUE(isSystemNaN(values[i])) << i << ": " << values[i];
      } else {
        EXPECT_EQ(values[i], expected) << i;
      }
    }
    // The three points end the acquisition.
    EXPECT_EQ(getInt32(vi, QXDMM_ATTR_SESSION_STATE), 2);
  }
}

// The default transfer mode of a PXI device is DMA: the same words come
// from the buffer stream, which is asked for exactly the words of the points
// wanted.
TEST_F(RealRoad, OnPXITheDefaultTransferReadsTheBufferStream) {
  open(qxtest::kModelPxiV22A, -1);
  seed(kDC);
  ASSERT_EQ(qxdmm25_Initiate(vi), VI_SUCCESS);
  EXPECT_EQ(session->engine().mode(), tQXGEL::tTransferMode::kTransferDMA);
  qxmrl_test::clearEvents();
  const std::vector<uint32_t> words = {wordOf(32000), kOverflowWord, wordOf(-64000000)};
  qxmsrl_test::scriptStreamRead({words, 0});
  std::vector<ViReal64> values(3, -999.0);
  ViInt32 actual = 0;
  EXPECT_EQ(fetch(100, values, actual), kOverRangeWarning);
  EXPECT_EQ(actual, 3);
  EXPECT_EQ(values[0], dcReading(kDC, normalised(words[0])));
  EXPECT_TRUE(isSystemNaN(values[1]));
  EXPECT_EQ(values[2], dcReading(kDC, normalised(words[2])));
  const std::vector<qxmsrl_test::tStreamRead> reads = qxmsrl_test::streamReads();
  ASSERT_FALSE(reads.empty());
  EXPECT_EQ(reads.back().count, 3u);
  EXPECT_TRUE(fifoRequests().empty()) << "no FIFO read on the DMA road";
}

// A USB device has no DMA: by default it commits in programmed I/O and
// reads its FIFO; an explicit DMA transfer reaches the engine, which refuses
// the commit.
TEST_F(RealRoad, AUSBDeviceMeasuresInProgrammedIOAndRefusesAnExplicitDMA) {
  open(qxtest::kModelUsbV22A, -1, 2);
  seed(kDC);
  ASSERT_EQ(qxdmm25_Initiate(vi), VI_SUCCESS);
  EXPECT_EQ(session->engine().mode(), tQXGEL::tTransferMode::kTransferProgrammedIO);
  const std::vector<uint32_t> words = {wordOf(32000), wordOf(-64000000)};
  scriptFIFO(words);
  std::vector<ViReal64> values(2, -999.0);
  ViInt32 actual = 0;
  EXPECT_EQ(fetch(100, values, actual), VI_SUCCESS);
  EXPECT_EQ(values, (std::vector<ViReal64>{dcReading(kDC, normalised(words[0])), dcReading(kDC, normalised(words[1]))}));

  setInt(QXDMM_ATTR_DATA_TRANSFER_MODE, 2);
  EXPECT_EQ(qxdmm25_Initiate(vi), kInternalDriverError);
  EXPECT_LT(getInt32(vi, QXDMM_ATTR_SESSION_STATE), 2);
}

// Averages: M = 2 words a point, the FIFO asked for M x n words, each point
// the mean of its group.
TEST_F(RealRoad, AveragedPointsReadTheirGroupsFromTheFIFO) {
  open(qxtest::kModelPxiV22A, 0, 2);
  seed(kDC);
  setInt(QXDMM_ATTR_NUMBER_OF_AVERAGES, 2);
  ASSERT_EQ(qxdmm25_Initiate(vi), VI_SUCCESS);
  ASSERT_EQ(getInt32(vi, QXDMM_ATTR_VALUES_PER_POINT), 2);
  qxmrl_test::clearEvents();
  const std::vector<uint32_t> words = {wordOf(32000), wordOf(64000), wordOf(-3200000), wordOf(6400000)};
  scriptFIFO(words);
  std::vector<ViReal64> values(2, -999.0);
  ViInt32 actual = 0;
  EXPECT_EQ(fetch(100, values, actual), VI_SUCCESS);
  EXPECT_EQ(fifoRequests(), (std::vector<std::vector<uint32_t>>{{5, 100}}));
  for (size_t i = 0; i < 2; ++i) {
    const double a = dcReading(kDC, normalised(words[2 * i]));
    const double b = dcReading(kDC, normalised(words[2 * i + 1]));
    EXPECT_DOUBLE_EQ(values[i], (a + b) / 2.0) << i;
  }
}

// AC volts are RMS-scaled and resistances scaled against the reference
// resistance, with the constants of their own function and range.
TEST_F(RealRoad, ACAndResistanceReadingsAreScaledWithTheirConstants) {
  struct tCase {
    const char* name;
    ViInt32 function;
    ViReal64 range;
    tConstants k;
    double (*reading)(const tConstants&, double);
  };
  const tCase cases[] = {
      {"AC volts", kFunctionACVolts, 10.0, {0.0f, 1.0f, 3.0f, 0.125f, 0.25f}, acReading},
      {"2-wire ohms", kFunctionTwoWireResistance, 1e4, {0.0f, 1.0f, 3.0f, 0.125f, 2000.0f}, ohmsReading},
      {"4-wire ohms", kFunctionFourWireResistance, 1e4, {0.0f, 1.0f, 0.5f, 0.0f, 1000.0f}, ohmsReading},
  };
  open(qxtest::kModelPxiV22A, 0, 2);
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    setInt(QXDMM_ATTR_FUNCTION, c.function);
    setReal(QXDMM_ATTR_RANGE, c.range);
    setReal(QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, v22a::kApertureConstants.t1);
    seed(c.k);
    ASSERT_EQ(qxdmm25_Initiate(vi), VI_SUCCESS);
    ASSERT_EQ(getInt32(vi, QXDMM_ATTR_VALUES_PER_POINT), 1);
    const std::vector<uint32_t> words = {wordOf(20000000), wordOf(40000000)};
    scriptFIFO(words);
    std::vector<ViReal64> values(2, -999.0);
    ViInt32 actual = 0;
    EXPECT_EQ(fetch(100, values, actual), VI_SUCCESS);
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_DOUBLE_EQ(values[i], c.reading(c.k, normalised(words[i]))) << i;
    }
  }
}

// The automatic budget (-1) is the default time-out of the points, and the
// FIFO read carries it.
TEST_F(RealRoad, TheAutomaticBudgetReachesTheFIFORead) {
  open(qxtest::kModelPxiV22A, 0, 5);
  seed(kDC);
  ASSERT_EQ(qxdmm25_Initiate(vi), VI_SUCCESS);
  tStatus2 status;
  const uint32_t expected = getDefaultFetchTimeout(vi, 2, status);
  ASSERT_EQ(status.code, 0);
  ASSERT_GE(expected, 1000u);
  qxmrl_test::clearEvents();
  scriptFIFO({wordOf(32), wordOf(64)});
  std::vector<ViReal64> values(2, -999.0);
  ViInt32 actual = 0;
  EXPECT_EQ(fetch(kMaximumTimeAutomatic, values, actual), VI_SUCCESS);
  EXPECT_EQ(fifoRequests(), (std::vector<std::vector<uint32_t>>{{3, expected}}));
}

// ---- software auto-ranging on the device

// DC-volts ranges of the V22A with their constants: reading = range x x.
class RealAutoRange : public RealRoad {
 protected:
  void SetUp() override {
    RealRoad::SetUp();
    open(qxtest::kModelPxiV22A, 0, 1);
    tStatus2 status;
    buildSortedRangeList(vi, "", ranges, status);
    ASSERT_EQ(status.code, 0);
    for (size_t i = 0; i < ranges.size(); ++i) {
      setReal(QXDMM_ATTR_RANGE, ranges[i]);
      seed(constantsOf(ranges[i]));
    }
    setReal(QXDMM_ATTR_RANGE, kAutoRangeOn);
  }
  static tConstants constantsOf(double range) { return {0.0f, 1.0f, static_cast<float>(range), 0.0f, 0.0f}; }
  // The word that reads `value` on `range`, and what it reads exactly.
  static uint32_t wordFor(double value, double range) { return wordNear(value / range); }
  static double readingOf(uint32_t word, double range) { return dcReading(constantsOf(range), normalised(word)); }
  double largest() const { return ranges[ranges.size() - 1]; }

  tRangeList ranges;
};

// Initiate commits on the largest range without starting; each point of a
// -1 fetch searches from the largest range and is measured on the range
// found, which the device sees range by range. The range stays automatic,
// the settle time too; the range found is reported.
TEST_F(RealAutoRange, EachPointOfAnAutoRangeFetchIsMeasuredOnTheRangeFound) {
  readSettleTimeThroughTheTimingRead();
  ASSERT_GE(ranges.size(), 3u);
  ASSERT_EQ(ranges[2], 10.0);
  setInt(QXDMM_ATTR_SAMPLE_COUNT, 2);
  qxmrl_test::clearEvents();
  ASSERT_EQ(qxdmm25_Initiate(vi), VI_SUCCESS);
  EXPECT_EQ(getInt32(vi, QXDMM_ATTR_SESSION_STATE), 3);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_RANGE), kAutoRangeOn);
  EXPECT_EQ(deployedRangeCodes(), (std::vector<uint32_t>{rangeCode(largest())}));
  EXPECT_TRUE(fifoRequests().empty()) << "nothing measured yet";

  // Point 1: 5 V on the largest range sends the search to 10 V, where it
  // stays; the point is measured there. Point 2: 0.05 V goes to 0.1 V.
  qxmrl_test::clearEvents();
  const uint32_t point1 = wordFor(5.0, 10.0);
  const uint32_t point2 = wordFor(0.05, 0.1);
  for (uint32_t w : {wordFor(5.0, largest()), wordFor(5.0, 10.0), point1, wordFor(0.05, largest()),
                     wordFor(0.05, 0.1), point2}) {
    scriptFIFO({w});
  }
  std::vector<ViReal64> values(2, -999.0);
  ViInt32 actual = 0;
  EXPECT_EQ(fetch(1000, values, actual), VI_SUCCESS);
  EXPECT_EQ(actual, 2);
  EXPECT_EQ(values, (std::vector<ViReal64>{readingOf(point1, 10.0), readingOf(point2, 0.1)}));
  EXPECT_EQ(deployedRangeCodes(),
            (std::vector<uint32_t>{rangeCode(largest()), rangeCode(10.0), rangeCode(10.0), rangeCode(largest()),
                                   rangeCode(0.1), rangeCode(0.1)}));
  EXPECT_EQ(fifoRequests().size(), 6u);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_ACTUAL_AUTO_RANGE_VAL), 0.1);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_RANGE), kAutoRangeOn);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_SETTLE_TIME_USED), -1.0) << "the settle time is still automatic";
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_RESOLUTION_DIGITS), 5.5);
  // Both points fetched: the acquisition is over.
  EXPECT_EQ(getInt32(vi, QXDMM_ATTR_SAMPLES_FETCHED_THIS_ACQ), 2);
  EXPECT_NE(getInt32(vi, QXDMM_ATTR_SESSION_STATE), 3);
}

// Auto range once: one search, then every point in one acquisition on the
// range found, which stays configured.
TEST_F(RealAutoRange, AnAutoRangeOnceFetchKeepsTheRangeFound) {
  readSettleTimeThroughTheTimingRead();
  setReal(QXDMM_ATTR_RANGE, kAutoRangeOnce);
  setInt(QXDMM_ATTR_SAMPLE_COUNT, 3);
  ASSERT_EQ(qxdmm25_Initiate(vi), VI_SUCCESS);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_RANGE), kAutoRangeOnce);
  qxmrl_test::clearEvents();
  const std::vector<uint32_t> points = {wordFor(5.0, 10.0), wordFor(7.0, 10.0), wordFor(-2.0, 10.0)};
  scriptFIFO({wordFor(5.0, largest())});
  scriptFIFO({wordFor(5.0, 10.0)});
  scriptFIFO(points);
  std::vector<ViReal64> values(3, -999.0);
  ViInt32 actual = 0;
  EXPECT_EQ(fetch(1000, values, actual), VI_SUCCESS);
  EXPECT_EQ(actual, 3);
  EXPECT_EQ(values, (std::vector<ViReal64>{readingOf(points[0], 10.0), readingOf(points[1], 10.0),
                                           readingOf(points[2], 10.0)}));
  EXPECT_EQ(deployedRangeCodes(), (std::vector<uint32_t>{rangeCode(largest()), rangeCode(10.0), rangeCode(10.0)}));
  const auto requests = fifoRequests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[2][0], 4u) << "the three points in one read";
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_ACTUAL_AUTO_RANGE_VAL), 10.0);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_RANGE), 10.0);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_SETTLE_TIME_USED), -1.0) << "the settle time is still automatic";
}

// ---- device temperature

// A read that times out: the temperature measurement answers the maximum
// time error, writes no temperature, and the 4-wire configuration with its
// automatic settle time is back.
TEST_F(RealRoad, TheDeviceTemperatureAfterATimeOutLeavesTheConfiguration) {
  open();
  setInt(QXDMM_ATTR_FUNCTION, kFunctionFourWireResistance);
  setReal(QXDMM_ATTR_RANGE, 1000.0);
  setInt(QXDMM_ATTR_SAMPLE_COUNT, 4);
  const ViReal64 automatic = getReal64(vi, QXDMM_ATTR_SETTLE_TIME);
  qxmrl_test::scriptPrimitive(session->device(), kFIFO, kFIFORead, qxmrl_test::failureReply(kDeviceTimeout));
  ViReal64 temperature = -999.0;
  EXPECT_EQ(qxdmm25_GetDevTemp(vi, "", &temperature), kMaxTimeExceeded);
  EXPECT_EQ(temperature, -999.0);
  EXPECT_EQ(getInt32(vi, QXDMM_ATTR_FUNCTION), kFunctionFourWireResistance);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_RANGE), 1000.0);
  EXPECT_EQ(getInt32(vi, QXDMM_ATTR_SAMPLE_COUNT), 4);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_APERTURE_TIME_IN_SECONDS), v22a::kApertureConstants.t1);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_SETTLE_TIME), automatic);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_SETTLE_TIME_USED), -1.0);
  // The measurement ran on the temperature function.
  EXPECT_EQ(fifoRequests().size(), 1u);
}

// The settle time read through the timing read answers a number for the
// user's automatic time; the measurement still leaves it automatic, with
// and without a reading.
TEST_F(RealRoad, TheDeviceTemperatureLeavesAnAutomaticSettleTimeAutomatic) {
  open();
  setInt(QXDMM_ATTR_FUNCTION, kFunctionFourWireResistance);
  readSettleTimeThroughTheTimingRead();
  const ViReal64 automatic = getReal64(vi, QXDMM_ATTR_SETTLE_TIME);
  for (bool timesOut : {false, true}) {
    SCOPED_TRACE(timesOut ? "timed out" : "measured");
    if (timesOut) {
      qxmrl_test::scriptPrimitive(session->device(), kFIFO, kFIFORead, qxmrl_test::failureReply(kDeviceTimeout));
    } else {
      scriptFIFO({wordOf(32000)});
    }
    ViReal64 temperature = -999.0;
    EXPECT_EQ(qxdmm25_GetDevTemp(vi, "", &temperature), timesOut ? kMaxTimeExceeded : VI_SUCCESS);
    EXPECT_EQ(temperature == -999.0, timesOut);
    EXPECT_EQ(getInt32(vi, QXDMM_ATTR_FUNCTION), kFunctionFourWireResistance);
    EXPECT_EQ(getReal64(vi, QXDMM_ATTR_SETTLE_TIME_USED), -1.0) << "the settle time is still automatic";
    EXPECT_EQ(getReal64(vi, QXDMM_ATTR_SETTLE_TIME), automatic);
  }
}

// ---- the measurement period

// A measurement period of 0 or less (or none) gives no reading rate: the
// commit is refused before the engine is given any size, and the session
// stays idle. A rate of the user's own does not need the period.
TEST_F(RealRoad, AnAcquisitionWithoutAUsablePeriodIsRefused) {
  open();
  for (double period : {0.0, -0.001, std::nan("")}) {
    SCOPED_TRACE(period);
    session->engine().scriptNthPeriod(period);
    ViReal64 reported = 1.0;
    ASSERT_EQ(qxdmm25_GetMeasurementPeriod(vi, &reported), VI_SUCCESS);
    ASSERT_TRUE(std::isnan(period) ? std::isnan(reported) : reported == period);
    tStatus2 status;
    EXPECT_EQ(qxdmm25_ConfigureAcquisition(vi, &session->engine(), status), kInvalidValue);
    EXPECT_EQ(session->engine().acqSize(), 0u);
    EXPECT_EQ(session->engine().streamBufferSize(), 0u);
    EXPECT_EQ(session->engine().effectiveRate(), 0.0);
    EXPECT_EQ(qxdmm25_Initiate(vi), kInvalidValue);
    EXPECT_EQ(getInt32(vi, QXDMM_ATTR_SESSION_STATE), 0);
    EXPECT_EQ(session->engine().acqSize(), 0u);
  }
  setInt(QXDMM_ATTR_READING_RATE, 1000);
  tStatus2 status;
  EXPECT_EQ(qxdmm25_ConfigureAcquisition(vi, &session->engine(), status), VI_SUCCESS);
  EXPECT_EQ(session->engine().effectiveRate(), 1000.0);
}

// ---- external trigger terminals

// The V22A's trigger tables have the "External" input. It is refused only
// when the session's signal-conditioning path says so (bit 0), as on every
// family; the path is the front end's attribute of every session.
TEST_F(RealRoad, AnExternalTriggerTerminalFollowsTheSignalConditioningPath) {
  open();
  struct tCase {
    const char* source;
    const char* sampleTrigger;
    ViInt32 sampleCount;
    ViInt32 path;
    ViStatus expected;
  };
  const tCase cases[] = {
      {"External", "", 1, 0, VI_SUCCESS},
      {"External", "", 1, 2, VI_SUCCESS},
      {"External", "", 1, 1, kExternalTerminalUnavailable},
      {"/Dev1/external", "", 1, 3, kExternalTerminalUnavailable},
      {"", "External", 5, 1, kExternalTerminalUnavailable},
      {"", "External", 1, 1, VI_SUCCESS},
      {"PXI_Trig0", "", 1, 1, VI_SUCCESS},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.source << "|" << c.sampleTrigger << " path " << c.path);
    setInt(QXDMM_ATTR_TRIGGER_TYPE, *c.source == '\0' ? -1 : 1005);
    setInt(QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, *c.sampleTrigger == '\0' ? -1 : 1005);
    ASSERT_EQ(Ivi_SetAttributeViString(vi, "", QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, 0, c.source), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViString(vi, "", QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER, 0, c.sampleTrigger), VI_SUCCESS);
    setInt(QXDMM_ATTR_SAMPLE_COUNT, c.sampleCount);
    setInt(QXDMM_ATTR_KVEL_COMM_PATH, c.path);
    tStatus2 status;
    qxdmm25_ConfigureTriggerRouting(vi, status);
    EXPECT_EQ(status.code, c.expected);
  }
  // Set through the trigger source value 2, as a user does.
  setInt(QXDMM_ATTR_KVEL_COMM_PATH, 0);
  setInt(QXDMM_ATTR_SAMPLE_COUNT, 1);
  setInt(QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, -1);
  setInt(QXDMM_ATTR_TRIGGER_SOURCE, 2);
  EXPECT_EQ(v22atest::getString(vi, QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE), "External");
  EXPECT_EQ(qxdmm25_Initiate(vi), VI_SUCCESS);
}

}  // namespace
}  // namespace v22arealroad
