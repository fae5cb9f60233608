// The over-range filter: comparisons, replacements and warnings of one limit,
// the order of a list, its refused growth, and the limits a configuration
// gets, each checked through the filter on readings either side of them.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "allocationSweep.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "qxrt/codes.h"
#include "scriptedWordReader.h"
#include "streams/V22A/v22aFilters.h"
#include "streams/streamSupport.h"
#include "streams/tMeasurementReader.h"
#include "streams/tOverRangeFilter.h"

namespace {

using namespace nQXDMM220;
using nQXMDBG100::tStatus2;
using tLimit = tOverRangeLimit;

constexpr double kInf = std::numeric_limits<double>::infinity();
// The pattern the filter writes for kNotANumber; the tests compare it by its bits with
// kNotANumberBits.
const double kNanReading = notANumberReading();
// A NaN of another pattern than the system's.
const double kOtherNan = std::numeric_limits<double>::quiet_NaN();

// NaN compares unequal even to itself, so readings that may be NaN are compared by their bits.
// This also tells the two NaN patterns apart, and 0.0 from -0.0.
uint64_t readingBits(double v) { return std::bit_cast<uint64_t>(v); }

// Answers one value for every word and counts the calls that reach it.
class tFixedValue final : public iStreamFilter {
 public:
  // The counter is optional and belongs to the caller, who must keep it alive as long as the
  // filter can be processed.
  explicit tFixedValue(double value, int* calls = nullptr) : _value(value), _calls(calls) {}
  void reset(tStatus2&) override {}
  // Leaves the word and the status alone, so whatever a test finds in the status afterwards was
  // there before or came from the over-range filter.
  double process(uint32_t*, tStatus2&) override {
    if (_calls != nullptr) ++*_calls;
    return _value;
  }
  void setScaling(tStatus2&, double, double) override {}

 private:
  double _value;
  int* _calls;
};

// Sends one reading through a new filter holding the given limits in their order. The caller's
// status goes in as it is, so a test can start with an earlier warning or error.
double filtered(const std::vector<tLimit>& limits, double reading, tStatus2& status) {
  tOverRangeFilter filter(new tFixedValue(reading));
  for (const tLimit& l : limits) filter.addLimit(l);
  uint32_t word = 0;
  return filter.process(&word, status);
}

TEST(OverRangeFilter, OneLimitTable) {
  // Each row puts one reading against one limit. The kBeyond rows show that the sign of the limit
  // picks the direction: 2.0 is beyond 1.0 and -2.0 is not, while -2.0 is beyond -1.0 and 2.0 is
  // not. The sign of a replacing infinity follows the comparison and not the reading: kBelow gives
  // minus infinity, yet kBeyond turns -2.0 at the limit -1.0 into plus infinity.
  struct tCase {
    const char* what;
    tLimit limit;
    double reading;
    double expected;  // compared bit for bit
    int32_t code;
  };
  const int32_t over = tLimit::kOverRange;
  const tCase cases[] = {
      {.what = "equal", .limit = {5.0, tLimit::kEquals, tLimit::kKeep, over}, .reading = 5.0, .expected = 5.0,
       .code = kOverRangeWarning},
      {.what = "not equal", .limit = {5.0, tLimit::kEquals, tLimit::kNotANumber, over}, .reading = 5.5,
       .expected = 5.5, .code = 0},
      {.what = "above", .limit = {10.5, tLimit::kAbove, tLimit::kNotANumber, over}, .reading = 10.6,
       .expected = kNanReading, .code = kOverRangeWarning},
      {.what = "at the limit is not above", .limit = {10.5, tLimit::kAbove, tLimit::kNotANumber, over},
       .reading = 10.5, .expected = 10.5, .code = 0},
      {.what = "above gives plus infinity", .limit = {1.0, tLimit::kAbove, tLimit::kInfinity, over}, .reading = 2.0,
       .expected = kInf, .code = kOverRangeWarning},
      {.what = "below gives minus infinity",
       .limit = {-1.0, tLimit::kBelow, tLimit::kInfinity, tLimit::kUnderRange},
       .reading = -2.0,
       .expected = -kInf,
       .code = kUnderRangeWarning},
      {.what = "magnitude, negative reading", .limit = {10.5, tLimit::kMagnitudeAbove, tLimit::kNotANumber, over},
       .reading = -10.6, .expected = kNanReading, .code = kOverRangeWarning},
      {.what = "magnitude of a negative limit", .limit = {-10.5, tLimit::kMagnitudeAbove, tLimit::kInfinity, over},
       .reading = 11.0, .expected = kInf, .code = kOverRangeWarning},
      {.what = "magnitude inside", .limit = {10.5, tLimit::kMagnitudeAbove, tLimit::kNotANumber, over},
       .reading = -10.4, .expected = -10.4, .code = 0},
      {.what = "beyond a positive limit", .limit = {1.0, tLimit::kBeyond, tLimit::kNotANumber, over},
       .reading = 2.0, .expected = kNanReading, .code = kOverRangeWarning},
      {.what = "not beyond a positive limit", .limit = {1.0, tLimit::kBeyond, tLimit::kNotANumber, over},
       .reading = -2.0, .expected = -2.0, .code = 0},
      {.what = "beyond a negative limit", .limit = {-1.0, tLimit::kBeyond, tLimit::kInfinity, over},
       .reading = -2.0, .expected = kInf, .code = kOverRangeWarning},
      {.what = "not beyond a negative limit", .limit = {-1.0, tLimit::kBeyond, tLimit::kNotANumber, over},
       .reading = 2.0, .expected = 2.0, .code = 0},
      {.what = "beyond a zero limit", .limit = {0.0, tLimit::kBeyond, tLimit::kNotANumber, over},
       .reading = 1e-300, .expected = kNanReading, .code = kOverRangeWarning},
      // A NaN limit counts upwards, and nothing is above NaN.
      {.what = "beyond a NaN limit", .limit = {kOtherNan, tLimit::kBeyond, tLimit::kNotANumber, over},
       .reading = 1e308, .expected = 1e308, .code = 0},
      {.what = "beyond a NaN limit, infinity", .limit = {kOtherNan, tLimit::kBeyond, tLimit::kNotANumber, over},
       .reading = kInf, .expected = kInf, .code = 0},
      {.what = "beyond a NaN limit, minus infinity", .limit = {kOtherNan, tLimit::kBeyond, tLimit::kNotANumber, over},
       .reading = -kInf, .expected = -kInf, .code = 0},
      // A NaN reading matches nothing and passes with its own pattern.
      {.what = "NaN reading, equal", .limit = {kNanReading, tLimit::kEquals, tLimit::kInfinity, over}, .reading = kNanReading,
       .expected = kNanReading, .code = 0},
      {.what = "NaN reading, below", .limit = {kInf, tLimit::kBelow, tLimit::kKeep, over}, .reading = kOtherNan,
       .expected = kOtherNan, .code = 0},
      {.what = "NaN reading, magnitude", .limit = {0.0, tLimit::kMagnitudeAbove, tLimit::kInfinity, over},
       .reading = kNanReading, .expected = kNanReading, .code = 0},
      // Unknown replacement and warning codes keep the reading and warn of nothing.
      {.what = "unknown replacement", .limit = {0.0, tLimit::kAbove, 7, over}, .reading = 1.0, .expected = 1.0,
       .code = kOverRangeWarning},
      {.what = "unknown warning", .limit = {0.0, tLimit::kAbove, tLimit::kNotANumber, 9}, .reading = 1.0,
       .expected = kNanReading, .code = 0},
      {.what = "no warning", .limit = {0.0, tLimit::kAbove, tLimit::kInfinity, tLimit::kNoWarning}, .reading = 1.0,
       .expected = kInf, .code = 0},
      {.what = "unknown comparison", .limit = {0.0, 5, tLimit::kNotANumber, over}, .reading = 1.0, .expected = 1.0,
       .code = kInternalDriverError},
      {.what = "negative comparison", .limit = {0.0, -1, tLimit::kNotANumber, over}, .reading = 1.0,
       .expected = 1.0, .code = kInternalDriverError},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tStatus2 status;
    // A list of one limit, so no other limit can hide or replace its result.
    const double v = filtered({c.limit}, c.reading, status);
    EXPECT_EQ(readingBits(v), readingBits(c.expected));
    EXPECT_EQ(status.code, c.code);
    // The file name is checked just for rows that expect a code, as the other rows leave the
    // status unset. It shows that the filter itself raised the code.
    if (c.code != 0) {
      EXPECT_STREQ(status.getFile(), "source/streams/tOverRangeFilter");
    }
  }
}

TEST(OverRangeFilter, FirstViolatedLimitDecides) {
  // The first limit carries an under-range warning although it looks upwards, so the status code
  // tells which of the two limits decided.
  const std::vector<tLimit> limits = {
      {10.0, tLimit::kAbove, tLimit::kKeep, tLimit::kUnderRange},
      {1.0, tLimit::kAbove, tLimit::kNotANumber, tLimit::kOverRange},
  };
  tStatus2 status;
  // Both are violated: the first keeps the reading with its warning.
  EXPECT_EQ(filtered(limits, 20.0, status), 20.0);
  EXPECT_EQ(status.code, kUnderRangeWarning);
  // Only the second.
  tStatus2 second;
  // 5.0 is not above 10.0 but is above 1.0, so the reading passes the first limit and the second
  // replaces it.
  EXPECT_EQ(readingBits(filtered(limits, 5.0, second)), kNotANumberBits);
  EXPECT_EQ(second.code, kOverRangeWarning);
  // An unknown comparison is skipped with its error, and the next limit
  // still replaces the reading; its warning cannot replace the error.
  tStatus2 skipped;
  // The status starts with a warning to show the ranking: the internal error of the unknown
  // comparison replaces a warning, while the over-range warning that follows cannot replace the
  // error.
  skipped.setCode(kUnderRangeWarning, "test", "earlier", 1);
  // Comparison 17 is not a known one. Its limit would keep the reading, so the NaN must come from
  // the second limit.
  const double v = filtered({{0.0, 17, tLimit::kKeep, tLimit::kOverRange}, limits[1]}, 5.0, skipped);
  EXPECT_EQ(readingBits(v), kNotANumberBits);
  EXPECT_EQ(skipped.code, kInternalDriverError);
}

TEST(OverRangeFilter, EarlierStatusStays) {
  const std::vector<tLimit> limits = {{1.0, tLimit::kAbove, tLimit::kNotANumber, tLimit::kOverRange}};
  // An earlier warning stays; the reading is still replaced.
  tStatus2 warned;
  // The file name "earlier" marks this entry; finding it again below proves that the filter did
  // not write over the status.
  warned.setCode(kUnderRangeWarning, "test", "earlier", 1);
  EXPECT_EQ(readingBits(filtered(limits, 5.0, warned)), kNotANumberBits);
  EXPECT_EQ(warned.code, kUnderRangeWarning);
  EXPECT_STREQ(warned.getFile(), "earlier");
  // An earlier error: 0.0, the upstream filter is not asked, and an unknown
  // comparison adds nothing.
  int calls = 0;
  // The counter shows whether the filter asks its source at all.
  tOverRangeFilter filter(new tFixedValue(5.0, &calls));
  filter.addLimit(limits[0]);
  // Comparison 8 is unknown and would raise an internal error if the list were still walked after
  // the earlier failure.
  filter.addLimit({0.0, 8, tLimit::kKeep, tLimit::kOverRange});
  tStatus2 failed;
  failed.setCode(kMaxTimeExceeded, "test", "earlier", 1);
  uint32_t word = 0;
  // Compared by bits, so the result must be plain 0.0 and neither -0.0 nor the source's 5.0.
  EXPECT_EQ(readingBits(filter.process(&word, failed)), readingBits(0.0));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(failed.code, kMaxTimeExceeded);
  EXPECT_STREQ(failed.getFile(), "earlier");
}

TEST(OverRangeFilter, OneWarningPerFetch) {
  // Pass-through codes, so each word is its reading: 200 is over range, 300
  // would warn of under range, but the fetch already has its warning.
  auto filter = std::make_unique<tOverRangeFilter>(new tV22ARawCodeFilter(tV22ARawCodeFilter::kPassThrough));
  // The order matters: 300 is above both limits, and the 250 limit, being first, keeps it. With
  // the 100 limit first it would become NaN.
  filter->addLimit({250.0, tLimit::kAbove, tLimit::kKeep, tLimit::kUnderRange});
  filter->addLimit({100.0, tLimit::kAbove, tLimit::kNotANumber, tLimit::kOverRange});
  auto log = std::make_shared<qxtest::tWordReaderLog>();
  // Each reply serves one fetch. The words 200, 300 and 150 all violate a limit, but just the
  // first of them, 200, may set the warning.
  log->replies.push_back({{5, 200, 7, 300, 150}, 0});
  log->replies.push_back({{1, 300}, 0});
  // The reader takes the filter over through release(), so the limits have to be added before this
  // line.
  tMeasurementReader head(1, 1, new qxtest::tScriptedWordReader(log), filter.release());
  double values[5] = {};
  tStatus2 status;
  ASSERT_EQ(head.read(values, 5, 0, status), 5u);
  EXPECT_EQ(values[0], 5.0);
  EXPECT_EQ(readingBits(values[1]), kNotANumberBits);
  EXPECT_EQ(values[2], 7.0);
  EXPECT_EQ(values[3], 300.0);
  EXPECT_EQ(readingBits(values[4]), kNotANumberBits);
  EXPECT_EQ(status.code, kOverRangeWarning);
  // The next fetch reports its own first warning.
  tStatus2 next;
  // The second reply is 1 and 300. With a fresh status, 300 now gives the under-range warning that
  // the first fetch held back.
  ASSERT_EQ(head.read(values, 2, 0, next), 2u);
  EXPECT_EQ(next.code, kUnderRangeWarning);
}

TEST(OverRangeFilter, RefusedLimitIsFlaggedAndNotStored) {
  // Nine limits make the list grow twice; a refusal drops a limit without a
  // status, so the flag is the only trace and it stays.
  const qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
      [](qxtest::tFailPoint& fail) {
        // The source's value plays no part, since no word is processed; the test looks at the
        // stored list alone.
        tOverRangeFilter filter(new tFixedValue(1.0));
        // Armed after the filter and its source exist, so the failing allocation can only be one
        // made by addLimit.
        fail.arm();
        for (int i = 0; i < 9; ++i) filter.addLimit({double(i), tLimit::kAbove, tLimit::kKeep, tLimit::kNoWarning});
        fail.disarm();
        const bool refused = filter.limitsRefused();
        // Works both ways: a missing limit must set the flag, and a full list of nine must leave
        // it clear.
        EXPECT_EQ(filter.limitCount() < 9, refused);
        if (!refused) {
          // Limit i was added with the value i, so this also checks that growing the list keeps
          // the order and loses nothing.
          for (size_t i = 0; i < 9; ++i) EXPECT_EQ(filter.limit(i).limit, double(i));
        }
        // With allocations working again, one more limit must neither clear a flag that is set nor
        // set one that is clear.
        filter.addLimit({100.0, tLimit::kAbove, tLimit::kKeep, tLimit::kNoWarning});
        EXPECT_EQ(filter.limitsRefused(), refused);
        // addLimit reports no status, so the flag is turned into the code that the sweep expects
        // from a failed run.
        return refused ? qxrt::kStatus2MemoryFull : 0;
      },
      {qxrt::kStatus2MemoryFull});
  // One failed run for each of the two times the list grows.
  EXPECT_EQ(result.failedRuns, 2u);
}

TEST(OverRangeLimitSelection, LimitsOfEachCase) {
  struct tCase {
    const char* what;
    // The values are, in order: function, transducer, range, whether it is the top range, test
    // current in amperes, and the diode threshold in volts.
    tOverRangeSelection selection;
    std::vector<tLimit> limits;
  };
  const int32_t over = tLimit::kOverRange;
  // Limits are compared below for exact equality, so the expected values are formed by the same
  // products: 1.05 times the range, and from that 10 times and -0.01 times. Rounded literals could
  // differ in the last bit.
  const double l8 = 1.05 * 1e8;
  const double l10 = 1.05 * 10.0;
  // The top voltage range is the exception among these rows: its limit is the bare range, 10.0 and
  // not 10.5, it looks upwards only, and it keeps the reading.
  const tCase cases[] = {
      {"high resistance range",
       {kFunctionFourWireResistance, 0, 1e8, true, 0.001, 3.5},
       {{10.0 * l8, tLimit::kMagnitudeAbove, tLimit::kNotANumber, over},
        {l8, tLimit::kAbove, tLimit::kKeep, over},
        {-0.01 * l8, tLimit::kBelow, tLimit::kNotANumber, over}}},
      {"voltage on the top range", {kFunctionACCurrent, 0, 10.0, true, 0.001, 3.5}, {{10.0, tLimit::kAbove, tLimit::kKeep, over}}},
      {"voltage within the range",
       {kFunctionDCVolts, 0, 10.0, false, 0.001, 3.5},
       {{l10, tLimit::kMagnitudeAbove, tLimit::kNotANumber, over}}},
      {"diode with 1 mA on a high range",
       {kFunctionDiode, 0, 10.0, true, 0.001, 3.5},
       {{l10, tLimit::kMagnitudeAbove, tLimit::kNotANumber, over},
        {1.05 * 3.5, tLimit::kAbove, tLimit::kNotANumber, over},
        {-0.01 * l10, tLimit::kBelow, tLimit::kNotANumber, over}}},
      {"diode at the threshold",
       {kFunctionDiode, 0, 3.5, false, 0.001, 3.5},
       {{1.05 * 3.5, tLimit::kMagnitudeAbove, tLimit::kNotANumber, over},
        {1.05 * 3.5, tLimit::kAbove, tLimit::kNotANumber, over},
        {-0.01 * (1.05 * 3.5), tLimit::kBelow, tLimit::kNotANumber, over}}},
      {"resistance below 1e8",
       {kFunctionTwoWireResistance, 0, 1e6, true, 0.001, 3.5},
       {{1.05 * 1e6, tLimit::kMagnitudeAbove, tLimit::kNotANumber, over},
        {-0.01 * (1.05 * 1e6), tLimit::kBelow, tLimit::kNotANumber, over}}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    const tOverRangeLimits got = selectOverRangeLimits(c.selection);
    // Stops the test on a wrong count, so the loop below does not compare entries that were not
    // selected.
    ASSERT_EQ(got.count, c.limits.size());
    // Compared place by place, because the filter lets the first violated limit decide. On 1e8 the
    // NaN limit at 1.05e9 has to stand before the one at 1.05e8 that keeps the reading, or it
    // would not be reached.
    for (size_t i = 0; i < c.limits.size(); ++i) {
      EXPECT_EQ(got.limits[i].limit, c.limits[i].limit) << i;
      EXPECT_EQ(got.limits[i].comparison, c.limits[i].comparison) << i;
      EXPECT_EQ(got.limits[i].replacement, c.limits[i].replacement) << i;
      EXPECT_EQ(got.limits[i].warning, c.limits[i].warning) << i;
    }
  }
}

TEST(OverRangeLimitSelection, ReadingsAgainstTheSelectedLimits) {
  // kPasses means reading and status are untouched, kFlagged that the reading is kept with a
  // warning, and kNotANumber that it is replaced with the same warning.
  enum tOutcome { kPasses, kFlagged, kNotANumber };
  struct tCase {
    const char* what;
    tOverRangeSelection selection;
    double reading;
    tOutcome outcome;
  };
  // The limit is 1.05 * 10 = 10.5 on the magnitude, so 10.4 passes and both 10.6 and -10.6 are
  // replaced.
  const tOverRangeSelection dcv10{kFunctionDCVolts, 0, 10.0, false, 0.001, 3.5};
  // On the top range a reading above 1000 is kept and flagged, and there is no limit downwards, so
  // -2000 passes without a warning.
  const tOverRangeSelection dcvTop{kFunctionDCVolts, 0, 1000.0, true, 0.001, 3.5};
  // Three zones: above 1.05e8 a reading is flagged, above 1.05e9 in magnitude it is replaced, and
  // below -1.05e6 it is replaced too. So -2e6 becomes NaN while -1e6 passes.
  const tOverRangeSelection ohm1e8{kFunctionTwoWireResistance, 0, 1e8, true, 0.001, 3.5};
  // The limits are 1.05e6 upwards and -10500 downwards, which puts -10000 just inside and -20000
  // outside.
  const tOverRangeSelection ohm1e6{kFunctionTwoWireResistance, 0, 1e6, false, 0.001, 3.5};
  // At 1 mA the threshold adds a limit of 1.05 * 3.5 = 3.675 V, far below the 10.5 V of the range:
  // 3.6 passes and 4.0 is replaced.
  const tOverRangeSelection diode{kFunctionDiode, 0, 10.0, true, 0.001, 3.5};
  // With a tenth of the current the 3.675 V limit is absent and 4.0 passes. The lower limit of
  // -0.01 * 10.5 = -0.105 V remains and catches -0.2.
  const tOverRangeSelection diode100uA{kFunctionDiode, 0, 10.0, true, 0.0001, 3.5};
  const tOverRangeSelection diodeLow{kFunctionDiode, 0, 1.0, false, 0.001, 3.5};
  // Temperature never counts as on its top range; RTDs and thermistors are
  // resistances, thermocouples voltages.
  const tOverRangeSelection thermocouple{kFunctionTemperature, kTransducerThermocouple, 0.1, true, 0.001, 3.5};
  // As a resistance the RTD gets a lower limit, here -0.01 * 10500 = -105, so -200 is replaced.
  const tOverRangeSelection rtd{kFunctionTemperature, kTransducerFourWireRTD, 1e4, false, 0.001, 3.5};
  // Flagged although it is not marked as on the top range: for resistances the range of 1e8 itself
  // selects the limit that keeps the reading.
  const tOverRangeSelection thermistorHigh{kFunctionTemperature, kTransducerThermistor, 1e8, false, 0.001, 3.5};
  // Being on the top range does not help a frequency: 1.1e5 is above 1.05e5 and is replaced, where
  // a voltage would be kept.
  const tOverRangeSelection frequencyTop{kFunctionFrequency, 0, 1e5, true, 0.001, 3.5};
  const tCase cases[] = {
      {"10.4 V on 10 V", dcv10, 10.4, kPasses},
      {"10.6 V on 10 V", dcv10, 10.6, kNotANumber},
      {"-10.6 V on 10 V", dcv10, -10.6, kNotANumber},
      {"twice the top range", dcvTop, 2000.0, kFlagged},
      {"minus twice the top range", dcvTop, -2000.0, kPasses},
      {"1.2e8 ohm on 1e8", ohm1e8, 1.2e8, kFlagged},
      {"1.1e9 ohm on 1e8", ohm1e8, 1.1e9, kNotANumber},
      {"-2e6 ohm on 1e8", ohm1e8, -2e6, kNotANumber},
      {"-1e6 ohm on 1e8", ohm1e8, -1e6, kPasses},
      {"-20000 ohm on 1e6", ohm1e6, -20000.0, kNotANumber},
      {"-10000 ohm on 1e6", ohm1e6, -10000.0, kPasses},
      {"1.1e6 ohm on 1e6", ohm1e6, 1.1e6, kNotANumber},
      {"4 V diode at 1 mA", diode, 4.0, kNotANumber},
      {"3.6 V diode at 1 mA", diode, 3.6, kPasses},
      {"4 V diode at 100 uA", diode100uA, 4.0, kPasses},
      {"-0.2 V diode", diode100uA, -0.2, kNotANumber},
      {"diode below the threshold range", diodeLow, 1.0, kPasses},
      {"thermocouple above its range", thermocouple, 0.2, kNotANumber},
      {"RTD below zero", rtd, -200.0, kNotANumber},
      {"RTD above its range", rtd, 1.1e4, kNotANumber},
      {"thermistor on 1e8", thermistorHigh, 1.2e8, kFlagged},
      {"frequency on its top range", frequencyTop, 1.1e5, kNotANumber},
      {"NaN reading", ohm1e8, kNanReading, kPasses},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    const tOverRangeLimits selected = selectOverRangeLimits(c.selection);
    tStatus2 status;
    // Only the first count entries of the array are selected limits, so the list is built from
    // exactly those.
    const double v = filtered({selected.limits, selected.limits + selected.count}, c.reading, status);
    switch (c.outcome) {
      case kPasses:
        // Compared by bits because one of the passing rows is a NaN reading, which must come out
        // with its own pattern.
        EXPECT_EQ(readingBits(v), readingBits(c.reading));
        EXPECT_EQ(status.code, 0);
        break;
      case kFlagged:
        // Plain equality is enough here, since no flagged row has a NaN reading.
        EXPECT_EQ(v, c.reading);
        EXPECT_EQ(status.code, kOverRangeWarning);
        break;
      case kNotANumber:
        EXPECT_EQ(readingBits(v), kNotANumberBits);
        EXPECT_EQ(status.code, kOverRangeWarning);
        break;
    }
  }
}

}  // namespace
