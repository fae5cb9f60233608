// Software auto-ranging: when a session ranges in software, the ranges it
// searches, the route guard, the search over a scripted step, the budget,
// and the auto-range step and fetch over a fake measuring road.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "allocationSweep.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "qxdmm25/autorange.h"
#include "qxivi/valueTables.h"
#include "qxpalu/testing.h"
#include "qxpalu/timer.h"
#include "streams/streamSupport.h"
#include "streams/tDeadlineTimer.h"
#include "v22aSession.h"

namespace v22aautorange {
namespace {

using namespace qxdmm;
using nQXDMM220::tRangeList;
using nQXMDBG100::tStatus2;
using v22atest::getReal64;
using v22atest::getInt32;
using v22atest::tV22ASession;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr uint32_t kFirstCalConfigId = 100000;

tStatus2 failedStatus() {
  tStatus2 status;
  status.setCode(-1, "test", "test", 1);
  return status;
}

std::vector<double> values(const tRangeList& list) {
  std::vector<double> out;
  for (size_t i = 0; i < list.size(); ++i) out.push_back(list[i]);
  return out;
}

// The platform's test clock for a scope: time moves only when the code under
// test reads it or sleeps.
class tClockScope {
 public:
  explicit tClockScope(uint64_t stepNanoseconds = 0) {
    qxpalu_test::tTestClock clock;
    clock.stepNanoseconds = stepNanoseconds;
    qxpalu_test::installTestClock(clock);
  }
  ~tClockScope() { qxpalu_test::removeTestClock(); }
  tClockScope(const tClockScope&) = delete;
  tClockScope& operator=(const tClockScope&) = delete;
};

// ---- when a session ranges in software

TEST(SoftwareAutoRangeMode, OrdinaryFunctionsOnAnAutomaticRange) {
  struct tRow {
    const char* what;
    ViInt32 function;
    ViReal64 range;
    int32_t mode;
  } const rows[] = {
      {.what = "DC volts, on", .function = kFunctionDCVolts, .range = kAutoRangeOn, .mode = -1},
      {.what = "DC volts, once", .function = kFunctionDCVolts, .range = kAutoRangeOnce, .mode = -3},
      {.what = "4-wire, once", .function = kFunctionFourWireResistance, .range = kAutoRangeOnce, .mode = -3},
      {.what = "off at the automatic value", .function = kFunctionDCVolts, .range = kAutoRangeOff, .mode = 0},
      {.what = "a fixed range", .function = kFunctionDCVolts, .range = 10.0, .mode = 0},
      {.what = "not exactly -1", .function = kFunctionDCVolts, .range = -1.0000001, .mode = 0},
      {.what = "temperature", .function = kFunctionTemperature, .range = kAutoRangeOn, .mode = 0},
      {.what = "device temperature", .function = kFunctionDeviceTemperature, .range = kAutoRangeOn, .mode = 0},
      {.what = "last ordinary function", .function = 99999, .range = kAutoRangeOn, .mode = -1},
      {.what = "calibration configuration", .function = 100000, .range = kAutoRangeOn, .mode = 0},
      {.what = "NaN range", .function = kFunctionDCVolts, .range = kNaN, .mode = 0},
  };
  for (const tRow& row : rows) {
    EXPECT_EQ(nQXDMM220::softwareAutoRangeMode(kFirstCalConfigId, row.function, row.range), row.mode) << row.what;
  }
}

class AutoRangeSession : public v22atest::V22ATest {
 protected:
  void SetUp() override {
    V22ATest::SetUp();
    session = std::make_unique<tV22ASession>(qxtest::kV22AModels[qxtest::kModelPxiV22A]);
    ASSERT_TRUE(session->ready());
    vi = session->vi();
  }
  void TearDown() override {
    session.reset();
    V22ATest::TearDown();
  }
  void setReal(ViAttr id, ViReal64 value) { ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", id, 0, value), VI_SUCCESS) << id; }
  void setInt(ViAttr id, ViInt32 value) { ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", id, 0, value), VI_SUCCESS) << id; }

  std::unique_ptr<tV22ASession> session;
  ViSession vi = 0;
};

TEST_F(AutoRangeSession, TheQueryReadsFunctionAndRangeOfTheSession) {
  tStatus2 status;
  setReal(QXDMM_ATTR_RANGE, kAutoRangeOnce);
  EXPECT_EQ(nQXDMM220::isSoftwareAutoRangeActive(vi, "", status), -3);
  setReal(QXDMM_ATTR_RANGE, 10.0);
  EXPECT_EQ(nQXDMM220::isSoftwareAutoRangeActive(vi, "", status), 0);
  setReal(QXDMM_ATTR_RANGE, kAutoRangeOn);
  EXPECT_EQ(nQXDMM220::isSoftwareAutoRangeActive(vi, "", status), -1);
  EXPECT_EQ(status.code, 0);
  // An error on entry answers 0 and stays.
  tStatus2 failed = failedStatus();
  EXPECT_EQ(nQXDMM220::isSoftwareAutoRangeActive(vi, "", failed), 0);
  EXPECT_EQ(failed.code, -1);
  // Without a capability record.
  ASSERT_EQ(Ivi_SetAttributeViAddr(vi, "", QXDMM_ATTR_CAPS_PTR, IVI_VAL_DONT_MARK_AS_SET_BY_USER, nullptr),
            VI_SUCCESS);
  EXPECT_EQ(nQXDMM220::isSoftwareAutoRangeActive(vi, "", status), 0);
  EXPECT_EQ(status.code, kMissingObject);
  EXPECT_STREQ(status.getFile(), "source/qxdmm25/autorange");
}

// ---- the sorted range list

#define END_ROW IVI_RANGE_TABLE_LAST_ENTRY
const IviRangeTableEntry kUnsorted[] = {{-1.0, 0, -1.0, "", 0}, {10, 0, 10, "", 3},  {-3.0, 0, -3.0, "", 0},
                                        {0.1, 0, 0.1, "", 1},   {kNaN, 0, kNaN, "", 9}, {300, 0, 300, "", 5},
                                        {0.0, 0, 0.0, "", 8},   {1, 0, 1, "", 2},    END_ROW};
const IviRangeTableEntry kOnlyAutomatic[] = {{-1.0, 0, -1.0, "", 0}, {-2.0, 0, -2.0, "", 0}, END_ROW};
const IviRangeTableEntry kNoEntries[] = {END_ROW};
const IviRangeTableEntry kSingle[] = {{-1.0, 0, -1.0, "", 0}, {10, 0, 10, "", 3}, END_ROW};

IviRangeTable table(const IviRangeTableEntry* entries) { return {IVI_VAL_COERCED, VI_TRUE, VI_TRUE, entries}; }

TEST(SortedRangeList, NonNegativeCoercedValuesAscending) {
  struct tRow {
    const char* what;
    const IviRangeTableEntry* entries;
    std::vector<double> list;
    ViStatus code;
  } const rows[] = {
      {.what = "automatic codes and NaN skipped, 0 kept", .entries = kUnsorted, .list = {0.0, 0.1, 1, 10, 300},
       .code = 0},
      {.what = "a single range", .entries = kSingle, .list = {10}, .code = 0},
      {.what = "only automatic codes", .entries = kOnlyAutomatic, .list = {}, .code = kInternalDriverError},
      {.what = "no entries", .entries = kNoEntries, .list = {}, .code = kInternalDriverError},
  };
  for (const tRow& row : rows) {
    tRangeList list;
    ASSERT_TRUE(list.append(42.0));  // emptied first
    tStatus2 status;
    const IviRangeTable t = table(row.entries);
    nQXDMM220::sortedRangesOf(&t, list, status);
    EXPECT_EQ(values(list), row.list) << row.what;
    EXPECT_EQ(status.code, row.code) << row.what;
  }
  tRangeList list;
  tStatus2 status;
  nQXDMM220::sortedRangesOf(nullptr, list, status);
  EXPECT_EQ(status.code, kMissingObject);
  // An error on entry reads nothing.
  tStatus2 failed = failedStatus();
  const IviRangeTable t = table(kUnsorted);
  nQXDMM220::sortedRangesOf(&t, list, failed);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(failed.code, -1);
}

TEST(SortedRangeList, AListThatCannotGrowGivesTheStatusLibrarysMemoryCode) {
  // More ranges than the list's first two storages hold: three growths.
  std::vector<IviRangeTableEntry> entries;
  for (int i = 0; i < 20; ++i) entries.push_back({i * 1.0, 0, 20.0 - i, "", i});
  entries.push_back(END_ROW);
  const IviRangeTable t = table(entries.data());
  const auto result = qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        tStatus2 status;
        {
          tRangeList list;
          fail.arm();
          nQXDMM220::sortedRangesOf(&t, list, status);
          fail.disarm();
          EXPECT_EQ(list.size(), status.code == 0 ? 20u : 0u);
        }
        return status.code;
      },
      {kStatus2MemoryFull});
  EXPECT_EQ(result.failedRuns, 3u);
}

TEST_F(AutoRangeSession, TheListHoldsTheRangesOfTheCurrentFunction) {
  struct tRow {
    ViInt32 function;
    std::vector<double> list;
  } const rows[] = {
      {.function = kFunctionDCVolts, .list = {0.1, 1, 10, 100, 300}},
      {.function = kFunctionACVolts, .list = {0.2, 2, 20, 300}},
      {.function = kFunctionACCurrent, .list = {0.01, 0.1, 0.5, 3}},
  };
  for (const tRow& row : rows) {
    setInt(QXDMM_ATTR_FUNCTION, row.function);
    tRangeList list;
    tStatus2 status;
    nQXDMM220::buildSortedRangeList(vi, "", list, status);
    EXPECT_EQ(status.code, 0) << row.function;
    EXPECT_EQ(values(list), row.list) << row.function;
  }
}

// ---- the route guard

TEST_F(AutoRangeSession, TheGuardConnectsTheRoutesAndDisconnectsThemAtItsEnd) {
  ViInt32 flags = 0;
  ASSERT_EQ(Ivi_GetAttributeFlags(vi, IVI_ATTR_IO_RESOURCE_DESCRIPTOR, &flags), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeFlags(vi, IVI_ATTR_IO_RESOURCE_DESCRIPTOR, flags & ~IVI_VAL_NOT_WRITABLE), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViString(vi, "", IVI_ATTR_IO_RESOURCE_DESCRIPTOR, 0, "Dev1"), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViString(vi, "", QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST, 0, "PXI_Trig3"), VI_SUCCESS);
  {
    tStatus2 status;
    nQXDMM220::tAutoRangeRouteGuard guard(&session->engine(), status);
    EXPECT_EQ(status.code, 0);
    ASSERT_EQ(qxmru_test::facadeCalls().size(), 1u);
    EXPECT_TRUE(qxmru_test::facadeCalls()[0].connect);
  }
  ASSERT_EQ(qxmru_test::facadeCalls().size(), 2u);
  EXPECT_FALSE(qxmru_test::facadeCalls()[1].connect);
  EXPECT_EQ(qxmru_test::facadeCalls()[1].destination, L"/Dev1/PXI_Trig3");
  // On an error status nothing is connected, so nothing is disconnected.
  {
    tStatus2 failed = failedStatus();
    nQXDMM220::tAutoRangeRouteGuard guard(&session->engine(), failed);
  }
  EXPECT_EQ(qxmru_test::facadeCalls().size(), 2u);
  // A refused connection reaches the status; the disconnection at the end
  // still runs and its outcome is not reported.
  qxmru_test::failConnect(-89100);
  tStatus2 status;
  {
    nQXDMM220::tAutoRangeRouteGuard guard(&session->engine(), status);
  }
  EXPECT_EQ(status.code, -89100);
}

// ---- the search

// A step that answers scripted readings per range (the last one repeats)
// and records the ranges it measured on; it may take time on the test
// clock and report a code with its reading.
class tScriptedStep final : public nQXDMM220::iAutoRangeStep {
 public:
  std::map<double, std::vector<double>> readings;
  std::map<double, ViStatus> codes;
  uint64_t nanosecondsPerStep = 0;
  std::vector<double> measured;

  double measure(double range, tStatus2& status) override {
    measured.push_back(range);
    if (nanosecondsPerStep != 0) tThreadUtility::sleep(nanosecondsPerStep, kTimerUnitNanoseconds);
    auto code = codes.find(range);
    if (code != codes.end()) status.setCode(code->second, "step", "step", 1);
    std::vector<double>& script = readings[range];
    if (script.empty()) return 0.0;
    const double r = script.front();
    if (script.size() > 1) script.erase(script.begin());
    return r;
  }
};

tRangeList rangeList(std::initializer_list<double> ranges) {
  tRangeList list;
  for (double r : ranges) EXPECT_TRUE(list.append(r));
  return list;
}

TEST(AutoRangeSearch, MovesFromTheLargestRangeToTheOneThatFits) {
  struct tRow {
    const char* what;
    std::map<double, std::vector<double>> readings;
    double found;
    std::vector<double> measured;
  } const rows[] = {
      {.what = "5 on 300: two down, measured again on 10", .readings = {{300, {5.0}}, {10, {5.0}}}, .found = 10,
       .measured = {300, 10}},
      {.what = "0.05: four down to 0.1, which keeps it", .readings = {{300, {0.05}}, {0.1, {0.05}}}, .found = 0.1,
       .measured = {300, 0.1}},
      {.what = "1.01 is below 1.02 x 1", .readings = {{300, {1.01}}, {1, {1.01}}}, .found = 1, .measured = {300, 1}},
      {.what = "1.03 is not", .readings = {{300, {1.03}}, {10, {1.03}}}, .found = 10, .measured = {300, 10}},
      {.what = "-5 counts as 5", .readings = {{300, {-5.0}}, {10, {-5.0}}}, .found = 10, .measured = {300, 10}},
      {.what = "150 fits no smaller range: one step", .readings = {{300, {150.0}}}, .found = 300, .measured = {300}},
      {.what = "over range on 10 moves to 100 unmeasured", .readings = {{300, {5.0}}, {10, {kNaN}}}, .found = 100,
       .measured = {300, 10}},
      {.what = "over range on the largest stays", .readings = {{300, {kNaN}}}, .found = 300, .measured = {300}},
      {.what = "a move of one is not measured", .readings = {{300, {50.0}}}, .found = 100, .measured = {300}},
      {.what = "at most three measurements", .readings = {{300, {0.5}}, {1, {50.0}}, {100, {0.05}}}, .found = 0.1,
       .measured = {300, 1, 100}},
  };
  for (const tRow& row : rows) {
    const tRangeList ranges = rangeList({0.1, 1, 10, 100, 300});
    tScriptedStep step;
    step.readings = row.readings;
    nQXDMM220::tDeadlineTimer deadline;
    tStatus2 status;
    deadline.start(10000, kTimerUnitMilliseconds, true, nullptr);
    const size_t found = nQXDMM220::searchRange(ranges, step, deadline, status);
    EXPECT_EQ(ranges[found], row.found) << row.what;
    EXPECT_EQ(step.measured, row.measured) << row.what;
    EXPECT_EQ(status.code, 0) << row.what;
  }
}

TEST(AutoRangeSearch, ASingleRangeIsMeasuredOnce) {
  const tRangeList ranges = rangeList({10});
  for (double reading : {0.001, 5.0, 50.0, kNaN}) {
    tScriptedStep step;
    step.readings = {{10, {reading}}};
    nQXDMM220::tDeadlineTimer deadline;
    deadline.start(10000, kTimerUnitMilliseconds, true, nullptr);
    tStatus2 status;
    EXPECT_EQ(nQXDMM220::searchRange(ranges, step, deadline, status), 0u) << reading;
    EXPECT_EQ(step.measured.size(), 1u) << reading;
  }
}

TEST(AutoRangeSearch, TheStepsOverRangeWarningIsClearedAndAnErrorEndsTheSearch) {
  const tRangeList ranges = rangeList({0.1, 1, 10, 100, 300});
  tScriptedStep step;
  step.readings = {{300, {5.0}}, {10, {kNaN}}};
  step.codes = {{10, kOverRangeWarning}};
  nQXDMM220::tDeadlineTimer deadline;
  deadline.start(10000, kTimerUnitMilliseconds, true, nullptr);
  tStatus2 status;
  EXPECT_EQ(ranges[nQXDMM220::searchRange(ranges, step, deadline, status)], 100.0);
  EXPECT_EQ(status.code, 0);
  // Another warning stays.
  tScriptedStep warned;
  warned.readings = {{300, {150.0}}};
  warned.codes = {{300, kUnderRangeWarning}};
  nQXDMM220::searchRange(ranges, warned, deadline, status);
  EXPECT_EQ(status.code, kUnderRangeWarning);
  // A failing step is not measured again.
  tScriptedStep failing;
  failing.readings = {{300, {5.0}}};
  failing.codes = {{300, kMaxTimeExceeded}};
  tStatus2 failed;
  nQXDMM220::searchRange(ranges, failing, deadline, failed);
  EXPECT_EQ(failing.measured.size(), 1u);
  EXPECT_EQ(failed.code, kMaxTimeExceeded);
}

TEST(AutoRangeSearch, AnExpiredDeadlineEndsTheSearchWithTheMaximumTimeError) {
  tClockScope clock;
  const tRangeList ranges = rangeList({0.1, 1, 10, 100, 300});
  tScriptedStep step;
  step.readings = {{300, {150.0}}};
  step.nanosecondsPerStep = 20'000'000;  // each measurement takes 20 ms
  nQXDMM220::tDeadlineTimer deadline;
  deadline.start(30, kTimerUnitMilliseconds, true, nullptr);
  tStatus2 status;
  nQXDMM220::searchRange(ranges, step, deadline, status);
  EXPECT_EQ(status.code, 0) << "20 ms of 30";
  step.readings = {{300, {5.0}}, {10, {0.05}}};
  step.measured.clear();
  deadline.start(30, kTimerUnitMilliseconds, true, nullptr);
  nQXDMM220::searchRange(ranges, step, deadline, status);
  EXPECT_EQ(status.code, kMaxTimeExceeded) << "40 ms of 30";
  EXPECT_STREQ(status.getFile(), "source/qxdmm25/autorange");
  EXPECT_EQ(step.measured.size(), 2u);
}

// ---- the budget

TEST(AutoRangeBudget, ScaledForEverySearchAndAlwaysWithinADay) {
  constexpr ViInt32 kAuto = kMaximumTimeAutomatic;
  constexpr ViInt32 kLargest = std::numeric_limits<ViInt32>::max();
  struct tRow {
    const char* what;
    ViInt32 maximumTime;
    uint32_t automatic;
    ViReal64 range;
    ViInt32 fetched;
    bool usb;
    uint32_t budget;
  } const rows[] = {
      {.what = "USB, default 1000", .maximumTime = kAuto, .automatic = 1000, .range = kAutoRangeOn, .fetched = 0,
       .usb = true, .budget = 40320},
      {.what = "PXI, default 1000", .maximumTime = kAuto, .automatic = 1000, .range = kAutoRangeOn, .fetched = 7,
       .usb = false, .budget = 5040},
      {.what = "given, truncated", .maximumTime = 1, .automatic = 0, .range = kAutoRangeOn, .fetched = 0,
       .usb = false, .budget = 544},
      {.what = "no time given", .maximumTime = 0, .automatic = 0, .range = kAutoRangeOn, .fetched = 0, .usb = false,
       .budget = 540},
      {.what = "once, first fetch", .maximumTime = 1000, .automatic = 0, .range = kAutoRangeOnce, .fetched = 0,
       .usb = false, .budget = 5040},
      {.what = "once, later fetch: unscaled", .maximumTime = 1000, .automatic = 0, .range = kAutoRangeOnce,
       .fetched = 3, .usb = true, .budget = 1000},
      {.what = "once, later default", .maximumTime = kAuto, .automatic = 2400, .range = kAutoRangeOnce, .fetched = 3,
       .usb = false, .budget = 2400},
      {.what = "longest given on USB", .maximumTime = kLargest, .automatic = 0, .range = kAutoRangeOn, .fetched = 0,
       .usb = true, .budget = kLongestMaximumTime},
      {.what = "longest default on USB", .maximumTime = kAuto, .automatic = 86400000, .range = kAutoRangeOn,
       .fetched = 0, .usb = true, .budget = kLongestMaximumTime},
      {.what = "just below a day", .maximumTime = 19199879, .automatic = 0, .range = kAutoRangeOn, .fetched = 0,
       .usb = false, .budget = 86399995},
      {.what = "unscaled, longest", .maximumTime = kLargest, .automatic = 0, .range = kAutoRangeOnce, .fetched = 1,
       .usb = false, .budget = kLongestMaximumTime},
      {.what = "a negative time", .maximumTime = -2, .automatic = 0, .range = kAutoRangeOnce, .fetched = 1,
       .usb = false, .budget = 0},
  };
  for (const tRow& row : rows) {
    EXPECT_EQ(nQXDMM220::autoRangeBudget(row.maximumTime, row.automatic, row.range, row.fetched, row.usb), row.budget)
        << row.what;
  }
}

}  // namespace
}  // namespace v22aautorange
