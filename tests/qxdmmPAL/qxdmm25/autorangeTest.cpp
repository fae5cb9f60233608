// Software auto-ranging: when a session ranges in software, the ranges it
// searches, the route guard, the search over a scripted step, the budget,
// and the auto-range step and fetch over a fake measuring road.
#include <gtest/gtest.h>

#include <bit>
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
#include "gel/familySeam.h"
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
using v22atest::getInt32;
using v22atest::tClockScope;
using v22atest::getReal64;
using v22atest::tV22ASession;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The border between ordinary functions and calibration configurations: in the table below 99999
// still ranges in software, 100000 no longer does.
constexpr uint32_t kFirstCalConfigId = 100000;

// A status that already carries an error, for showing that a function does nothing on it and
// leaves the code at -1.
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

// ---- when a session ranges in software

TEST(SoftwareAutoRangeMode, OrdinaryFunctionsOnAnAutomaticRange) {
  struct tRow {
    const char* what;
    ViInt32 function;
    ViReal64 range;
    // The expected answer is the automatic range as an integer, -1 for on and -3 for once, or 0
    // when the session does not range in software. A range that is only close to -1 counts as
    // fixed.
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

class AutoRangeSession : public v22atest::V22ASessionTest {
 protected:
  // The ASSERT leaves this helper only, not the test that called it; the id in the message tells
  // which write failed.
  void setReal(ViAttr id, ViReal64 value) {
    ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", id, 0, value), VI_SUCCESS) << id;
  }
  void setInt(ViAttr id, ViInt32 value) { ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", id, 0, value), VI_SUCCESS) << id; }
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
  ASSERT_EQ(Ivi_SetAttributeViAddr(vi, "", QXDMM_ATTR_CAPS_PTR, IVI_VAL_DONT_MARK_AS_SET_BY_USER, nullptr), VI_SUCCESS);
  // The status was 0 up to here, so the missing-object code must come from this call. The file
  // name checked below shows that the query itself recorded it.
  EXPECT_EQ(nQXDMM220::isSoftwareAutoRangeActive(vi, "", status), 0);
  EXPECT_EQ(status.code, kMissingObject);
  EXPECT_STREQ(status.getFile(), "source/qxdmm25/autorange");
}

// ---- the sorted range list

#define END_ROW IVI_RANGE_TABLE_LAST_ENTRY
// The coerced value in the third field is what ends up in the list. The entries are deliberately
// out of order, with negative codes and a NaN between the real ranges.
const IviRangeTableEntry kUnsorted[] = {{-1.0, 0, -1.0, "", 0}, {10, 0, 10, "", 3},     {-3.0, 0, -3.0, "", 0},
                                        {0.1, 0, 0.1, "", 1},   {kNaN, 0, kNaN, "", 9}, {300, 0, 300, "", 5},
                                        {0.0, 0, 0.0, "", 8},   {1, 0, 1, "", 2},       END_ROW};
const IviRangeTableEntry kOnlyAutomatic[] = {{-1.0, 0, -1.0, "", 0}, {-2.0, 0, -2.0, "", 0}, END_ROW};
const IviRangeTableEntry kNoEntries[] = {END_ROW};
const IviRangeTableEntry kSingle[] = {{-1.0, 0, -1.0, "", 0}, {10, 0, 10, "", 3}, END_ROW};

// The returned table only points to the entries, so the array behind it must outlive the table.
IviRangeTable table(const IviRangeTableEntry* entries) { return {IVI_VAL_COERCED, VI_TRUE, VI_TRUE, entries}; }

TEST(SortedRangeList, NonNegativeCoercedValuesAscending) {
  struct tRow {
    const char* what;
    const IviRangeTableEntry* entries;
    std::vector<double> list;
    ViStatus code;
  } const rows[] = {
      {.what = "automatic codes and NaN skipped, 0 kept",
       .entries = kUnsorted,
       .list = {0.0, 0.1, 1, 10, 300},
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
  // The list is the one used with the null table, so its being empty shows that neither call added
  // a range.
  nQXDMM220::sortedRangesOf(&t, list, failed);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(failed.code, -1);
}

TEST(SortedRangeList, AListThatCannotGrowGivesTheStatusLibrarysMemoryCode) {
  // More ranges than the list's first two storages hold: three growths.
  std::vector<IviRangeTableEntry> entries;
  // The coerced values run from 20 down to 1, so the list has to be sorted as well as grown.
  for (int i = 0; i < 20; ++i) entries.push_back({i * 1.0, 0, 20.0 - i, "", i});
  entries.push_back(END_ROW);
  // The pointer is taken after the last push_back; growing the vector later would leave the table
  // pointing at freed entries.
  const IviRangeTable t = table(entries.data());
  const auto result = qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        tStatus2 status;
        {
          tRangeList list;
          fail.arm();
          nQXDMM220::sortedRangesOf(&t, list, status);
          fail.disarm();
          // Either all 20 ranges are there or none: a list that failed half way must not be left
          // for a search to use.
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
  // The descriptor is not writable by default, so that flag is removed for the test. The name Dev1
  // is needed because it becomes the first part of the route's destination, /Dev1/PXI_Trig3.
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
  // Leaving the block ran the guard's destructor, which adds the second call. The count is
  // asserted first because the next lines index that call.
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
  // The guard lives only inside the braces, so its disconnection is over when the status is read,
  // and the code must still be the one from the refused connection.
  tStatus2 status;
  { nQXDMM220::tAutoRangeRouteGuard guard(&session->engine(), status); }
  EXPECT_EQ(status.code, -89100);
}

// ---- the search

// A step that answers scripted readings per range (the last one repeats)
// and records the ranges it measured on; it may take time on the test
// clock and report a code with its reading.
class tScriptedStep final : public nQXDMM220::iAutoRangeStep {
 public:
  // Readings to give for each range, in order. A range without a script answers 0, so an
  // unexpected measurement does not crash the test but shows up in the measured list.
  std::map<double, std::vector<double>> readings;
  std::map<double, ViStatus> codes;
  uint64_t nanosecondsPerStep = 0;
  std::vector<double> measured;

  double measure(double range, tStatus2& status) override {
    // The range is recorded before the delay and the code, so a step that fails or runs out of
    // time still counts as measured.
    measured.push_back(range);
    // The delay goes through the thread utility, so with a tClockScope in the test it moves the
    // test clock instead of waiting.
    if (nanosecondsPerStep != 0) tThreadUtility::sleep(nanosecondsPerStep, kTimerUnitNanoseconds);
    auto code = codes.find(range);
    if (code != codes.end()) status.setCode(code->second, "step", "step", 1);
    std::vector<double>& script = readings[range];
    if (script.empty()) return 0.0;
    const double r = script.front();
    // The last reading stays in the script, so a single value serves any number of measurements on
    // that range.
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
  // Each row gives the reading per range, the range the search must end on, and the ranges it may
  // measure on the way. A reading fits a range up to 1.02 times its value.
  struct tRow {
    const char* what;
    std::map<double, std::vector<double>> readings;
    double found;
    std::vector<double> measured;
  } const rows[] = {
      {.what = "5 on 300: two down, measured again on 10",
       .readings = {{300, {5.0}}, {10, {5.0}}},
       .found = 10,
       .measured = {300, 10}},
      {.what = "0.05: four down to 0.1, which keeps it",
       .readings = {{300, {0.05}}, {0.1, {0.05}}},
       .found = 0.1,
       .measured = {300, 0.1}},
      {.what = "1.01 is below 1.02 x 1", .readings = {{300, {1.01}}, {1, {1.01}}}, .found = 1, .measured = {300, 1}},
      {.what = "1.03 is not", .readings = {{300, {1.03}}, {10, {1.03}}}, .found = 10, .measured = {300, 10}},
      {.what = "-5 counts as 5", .readings = {{300, {-5.0}}, {10, {-5.0}}}, .found = 10, .measured = {300, 10}},
      {.what = "150 fits no smaller range: one step", .readings = {{300, {150.0}}}, .found = 300, .measured = {300}},
      {.what = "over range on 10 moves to 100 unmeasured",
       .readings = {{300, {5.0}}, {10, {kNaN}}},
       .found = 100,
       .measured = {300, 10}},
      {.what = "over range on the largest stays", .readings = {{300, {kNaN}}}, .found = 300, .measured = {300}},
      {.what = "a move of one is not measured", .readings = {{300, {50.0}}}, .found = 100, .measured = {300}},
      {.what = "at most three measurements",
       .readings = {{300, {0.5}}, {1, {50.0}}, {100, {0.05}}},
       .found = 0.1,
       .measured = {300, 1, 100}},
  };
  // In the last row 0.5 on 300 leads to 1, 50 on 1 leads up to 100, and 0.05 on 100 leads to 0.1.
  // That was the third measurement, so 0.1 is the answer without being measured.
  for (const tRow& row : rows) {
    const tRangeList ranges = rangeList({0.1, 1, 10, 100, 300});
    // Measuring uses up the script, so every row gets its own step.
    tScriptedStep step;
    step.readings = row.readings;
    nQXDMM220::tDeadlineTimer deadline;
    tStatus2 status;
    // Ten seconds are far more than these steps need, so the deadline plays no part in the
    // expected results.
    deadline.start(10000, kTimerUnitMilliseconds, true, nullptr);
    // The search returns a position in the list, not a range, hence the indexing in the check
    // below.
    const size_t found = nQXDMM220::searchRange(ranges, step, deadline, status);
    EXPECT_EQ(ranges[found], row.found) << row.what;
    EXPECT_EQ(step.measured, row.measured) << row.what;
    EXPECT_EQ(status.code, 0) << row.what;
  }
}

TEST(AutoRangeSearch, ASingleRangeIsMeasuredOnce) {
  const tRangeList ranges = rangeList({10});
  // With one range there is nowhere to go: a tiny, a fitting, a too large and an over-range
  // reading all give position 0 after one measurement.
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
  // The step reports the over-range warning along with its NaN on 10. The search answers it by
  // moving up to 100, so the warning has done its work and must not reach the caller.
  step.codes = {{10, kOverRangeWarning}};
  nQXDMM220::tDeadlineTimer deadline;
  deadline.start(10000, kTimerUnitMilliseconds, true, nullptr);
  tStatus2 status;
  EXPECT_EQ(ranges[nQXDMM220::searchRange(ranges, step, deadline, status)], 100.0);
  EXPECT_EQ(status.code, 0);
  // An over-range warning held before the search stays.
  tStatus2 held;
  held.setCode(kOverRangeWarning, "point", "point", 1);
  tScriptedStep again;
  again.readings = {{300, {5.0}}, {10, {kNaN}}};
  again.codes = {{10, kOverRangeWarning}};
  // The status carries the warning with the file name of whoever set it. The search may clear only
  // what its own steps added, which the file name checked below proves.
  nQXDMM220::searchRange(ranges, again, deadline, held);
  EXPECT_EQ(held.code, kOverRangeWarning);
  EXPECT_STREQ(held.getFile(), "point");
  // Another warning stays.
  tScriptedStep warned;
  warned.readings = {{300, {150.0}}};
  warned.codes = {{300, kUnderRangeWarning}};
  nQXDMM220::searchRange(ranges, warned, deadline, status);
  EXPECT_EQ(status.code, kUnderRangeWarning);
  // A failing step is not measured again.
  tScriptedStep failing;
  // The reading 5 would send the search from 300 to 10, so the single measurement shows that the
  // error and not the reading ended it.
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
  // 150 fits no range below 300, so this search takes one step of 20 ms and stays inside the 30
  // ms.
  step.readings = {{300, {150.0}}};
  step.nanosecondsPerStep = 20'000'000;  // each measurement takes 20 ms
  nQXDMM220::tDeadlineTimer deadline;
  deadline.start(30, kTimerUnitMilliseconds, true, nullptr);
  tStatus2 status;
  nQXDMM220::searchRange(ranges, step, deadline, status);
  EXPECT_EQ(status.code, 0) << "20 ms of 30";
  // Now 5 sends the search from 300 to 10, and the second step brings the time to 40 ms. The 0.05
  // read there would ask for a third step, which the expired deadline prevents.
  step.readings = {{300, {5.0}}, {10, {0.05}}};
  step.measured.clear();
  // The deadline is started again, since the first search has already used 20 of its 30 ms.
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
    // The time the caller gave in milliseconds. With the automatic value the default in the next
    // field is used instead.
    ViInt32 maximumTime;
    uint32_t automatic;
    ViReal64 range;
    // Points fetched before this call. They matter only for range once, where a search is needed
    // on the first fetch alone; with range on, the budget is scaled however many were fetched.
    ViInt32 fetched;
    bool usb;
    // A scaled budget is (time + 120) x 4.5, times eight on USB: 1000 gives 5040 or 40320. The
    // fraction is dropped, so 1 gives 544 from 544.5, and the result is capped at the longest
    // maximum time.
    uint32_t budget;
  } const rows[] = {
      {.what = "USB, default 1000",
       .maximumTime = kAuto,
       .automatic = 1000,
       .range = kAutoRangeOn,
       .fetched = 0,
       .usb = true,
       .budget = 40320},
      {.what = "PXI, default 1000",
       .maximumTime = kAuto,
       .automatic = 1000,
       .range = kAutoRangeOn,
       .fetched = 7,
       .usb = false,
       .budget = 5040},
      {.what = "given, truncated",
       .maximumTime = 1,
       .automatic = 0,
       .range = kAutoRangeOn,
       .fetched = 0,
       .usb = false,
       .budget = 544},
      {.what = "no time given",
       .maximumTime = 0,
       .automatic = 0,
       .range = kAutoRangeOn,
       .fetched = 0,
       .usb = false,
       .budget = 540},
      {.what = "once, first fetch",
       .maximumTime = 1000,
       .automatic = 0,
       .range = kAutoRangeOnce,
       .fetched = 0,
       .usb = false,
       .budget = 5040},
      {.what = "once, later fetch: unscaled",
       .maximumTime = 1000,
       .automatic = 0,
       .range = kAutoRangeOnce,
       .fetched = 3,
       .usb = true,
       .budget = 1000},
      {.what = "once, later default",
       .maximumTime = kAuto,
       .automatic = 2400,
       .range = kAutoRangeOnce,
       .fetched = 3,
       .usb = false,
       .budget = 2400},
      {.what = "longest given on USB",
       .maximumTime = kLargest,
       .automatic = 0,
       .range = kAutoRangeOn,
       .fetched = 0,
       .usb = true,
       .budget = kLongestMaximumTime},
      {.what = "longest default on USB",
       .maximumTime = kAuto,
       .automatic = 86400000,
       .range = kAutoRangeOn,
       .fetched = 0,
       .usb = true,
       .budget = kLongestMaximumTime},
      {.what = "just below a day",
       .maximumTime = 19199879,
       .automatic = 0,
       .range = kAutoRangeOn,
       .fetched = 0,
       .usb = false,
       .budget = 86399995},
      {.what = "unscaled, longest",
       .maximumTime = kLargest,
       .automatic = 0,
       .range = kAutoRangeOnce,
       .fetched = 1,
       .usb = false,
       .budget = kLongestMaximumTime},
      {.what = "a negative time",
       .maximumTime = -2,
       .automatic = 0,
       .range = kAutoRangeOnce,
       .fetched = 1,
       .usb = false,
       .budget = 0},
  };
  for (const tRow& row : rows) {
    EXPECT_EQ(nQXDMM220::autoRangeBudget(row.maximumTime, row.automatic, row.range, row.fetched, row.usb), row.budget)
        << row.what;
  }
}

// ---- the auto-range step and fetch over a fake measuring road

// A device measuring a scripted signal: each point is the next signal value
// (the last one repeats), NaN with the over-range warning beyond 1.2 times
// the range it was started on. Each initiate records the attributes it saw;
// each fetch its maximum time and may take time on the test clock.
struct tSeen {
  // The initiate below fills this struct by position, so a new or moved field needs the same
  // change there. Several neighbours share a type, and the compiler would not notice a swap.
  double range;
  double resolution;
  double aperture;
  double settle;
  double inputResistance;
  int32_t sampleCount;
  int32_t triggerCount;
  int32_t scaling;
};

struct tFakeDevice {
  std::vector<double> signal;
  // Position of the next point. It keeps counting past the end of the signal, where the fetch
  // holds on to the last value.
  size_t point = 0;
  std::vector<tSeen> initiates;
  std::vector<ViInt32> fetchTimes;
  std::vector<ViInt32> controls;
  std::vector<ViInt32> timeoutCounts;
  uint64_t nanosecondsPerFetch = 0;
  uint64_t nanosecondsPerInitiate = 0;
  uint32_t defaultTimeout = 1000;
  // When set, the fetch reports success but delivers no point.
  bool dropPoint = false;
};
// The road consists of plain functions without a context argument, so they reach the device
// through this pointer. A test must set it before it uses the road and clear it before the device
// goes away.
tFakeDevice* gDevice = nullptr;

void fakeInitiate(ViSession vi, tStatus2& status) {
  // Nothing is recorded on a fatal status, so the list of initiates holds only those the device
  // would really have started.
  if (status.isFatal()) return;
  if (gDevice->nanosecondsPerInitiate != 0) {
    tThreadUtility::sleep(gDevice->nanosecondsPerInitiate, kTimerUnitNanoseconds);
  }
  // The attributes are read from the session at the moment of the start, so a test sees the
  // settings in force then, even though they are put back later.
  gDevice->initiates.push_back({getReal64(vi, QXDMM_ATTR_RANGE), getReal64(vi, QXDMM_ATTR_RESOLUTION_DIGITS),
                                getReal64(vi, QXDMM_ATTR_APERTURE_TIME_IN_SECONDS),
                                getReal64(vi, QXDMM_ATTR_SETTLE_TIME), getReal64(vi, QXDMM_ATTR_INPUT_RESISTANCE),
                                getInt32(vi, QXDMM_ATTR_SAMPLE_COUNT), getInt32(vi, QXDMM_ATTR_TRIGGER_COUNT),
                                getInt32(vi, QXDMM_ATTR_V22A_SCALING_TYPE)});
}

void fakeInternalControl(ViSession, ViInt32 kind, ViInt32, tStatus2& status) {
  if (status.isNotFatal()) gDevice->controls.push_back(kind);
}

ViStatus fakeFetch(ViSession, ViInt32 maximumTime, ViInt32 count, ViReal64* readings, ViInt32* actual) {
  // Recorded first, so a fetch that delivers nothing still shows the time it was given.
  gDevice->fetchTimes.push_back(maximumTime);
  if (gDevice->nanosecondsPerFetch != 0) tThreadUtility::sleep(gDevice->nanosecondsPerFetch, kTimerUnitNanoseconds);
  *actual = 0;
  if (gDevice->dropPoint) return 0;
  // The limit follows the range of the latest initiate, as the range attribute may have changed
  // since. Without an initiate it is 0, and any reading but 0 is over range.
  const double range = gDevice->initiates.empty() ? 0.0 : gDevice->initiates.back().range;
  ViStatus code = 0;
  for (ViInt32 i = 0; i < count; ++i) {
    // The signal needs at least one value, because the size minus one would wrap around on an
    // empty one. Only a device that drops its points can do without.
    const double v = gDevice->signal[std::min(gDevice->point, gDevice->signal.size() - 1)];
    ++gDevice->point;
    // The limit itself still counts as a reading: on range 10, 12 is returned and 13 becomes NaN
    // with the warning.
    if (std::fabs(v) > 1.2 * range) {
      readings[i] = nQXDMM220::notANumberReading();
      code = kOverRangeWarning;
    } else {
      readings[i] = v;
    }
    ++*actual;
  }
  return code;
}

// The count is noted so that tests can see how often the default time was asked for and for how
// many points.
uint32_t fakeDefaultTimeout(ViSession, ViInt32 count, tStatus2&) {
  gDevice->timeoutCounts.push_back(count);
  return gDevice->defaultTimeout;
}

constexpr nQXDMM220::tAutoRangeRoad kFakeRoad = {fakeInitiate, fakeInternalControl, fakeFetch, fakeDefaultTimeout};

std::vector<double> rangesOf(const std::vector<tSeen>& seen) {
  std::vector<double> out;
  for (const tSeen& s : seen) out.push_back(s.range);
  return out;
}

// A NaN never equals itself, so the bits are compared. That also rejects any other NaN pattern
// than the one the driver hands out.
bool isSystemNaN(double v) { return std::bit_cast<uint64_t>(v) == nQXDMM220::kNotANumberBits; }

class AutoRangeRoad : public AutoRangeSession {
 protected:
  void SetUp() override {
    // The base class comes first because it opens the session the settings below are written to.
    AutoRangeSession::SetUp();
    gDevice = &device;
    // The user's configuration, which every search and point puts back.
    setReal(QXDMM_ATTR_RANGE, kAutoRangeOn);
    setReal(QXDMM_ATTR_RESOLUTION_DIGITS, 6.5);
    setInt(QXDMM_ATTR_SAMPLE_COUNT, 7);
    setInt(QXDMM_ATTR_TRIGGER_COUNT, 2);
    setInt(QXDMM_ATTR_V22A_SCALING_TYPE, 3);
    // Kept as read rather than as a constant, so that the check afterwards compares with what this
    // session really had before the search.
    inputResistance = getReal64(vi, QXDMM_ATTR_INPUT_RESISTANCE);
  }
  void TearDown() override {
    gDevice = nullptr;
    AutoRangeSession::TearDown();
  }
  // The configuration is the user's again; the settle time still automatic
  // (stored as -1, read as the time it stands for).
  void expectUserConfiguration(double range) {
    EXPECT_EQ(getReal64(vi, QXDMM_ATTR_RANGE), range);
    EXPECT_EQ(getReal64(vi, QXDMM_ATTR_RESOLUTION_DIGITS), 6.5);
    EXPECT_EQ(getInt32(vi, QXDMM_ATTR_SAMPLE_COUNT), 7);
    EXPECT_EQ(getInt32(vi, QXDMM_ATTR_TRIGGER_COUNT), 2);
    EXPECT_EQ(getInt32(vi, QXDMM_ATTR_V22A_SCALING_TYPE), 3);
    EXPECT_EQ(getReal64(vi, QXDMM_ATTR_INPUT_RESISTANCE), inputResistance);
    EXPECT_GE(getReal64(vi, QXDMM_ATTR_SETTLE_TIME), 0.0);
    EXPECT_EQ(getReal64(vi, QXDMM_ATTR_SETTLE_TIME_USED), -1.0);
  }
  // The number of readings asked for is the size of the vector. The last argument is the number of
  // points in the whole acquisition; the tests that pass 0 are not limited by it.
  ViStatus fetch(ViInt32 maximumTime, std::vector<double>& readings, ViInt32& actual, int64_t points) {
    return nQXDMM220::fetchWithSoftwareAutoRange(vi, maximumTime, static_cast<ViInt32>(readings.size()),
                                                 readings.data(), &actual, points, kFakeRoad);
  }

  tClockScope clock;
  tFakeDevice device;
  ViReal64 inputResistance = 0.0;
};

TEST_F(AutoRangeRoad, TheSearchMeasuresWithTheFastSettingsAndPutsTheUsersBack) {
  // The first step reads 5 on 300 and moves to 10; the second reads 5 again and stays, which gives
  // the two initiates checked below.
  device.signal = {5.0};
  tStatus2 status;
  nQXDMM220::runSoftwareAutoRange(vi, "", 1000, kFakeRoad, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(rangesOf(device.initiates), (std::vector<double>{300, 10}));
  const nQXDMMCAPS000::tDMMCaps* caps = nQXDMM220::getCapsPtr(vi);
  ASSERT_NE(caps, nullptr);
  for (const tSeen& seen : device.initiates) {
    EXPECT_EQ(seen.resolution, 3.5);
    EXPECT_EQ(seen.aperture, caps->doubleConstants2[nQXDMMCAPS000::timingPosition::kFixedApertureTime]);
    EXPECT_GE(seen.settle, 0.0) << "a fixed settle time";
    EXPECT_EQ(seen.inputResistance, 1e7);
    EXPECT_EQ(seen.sampleCount, 1);
    EXPECT_EQ(seen.triggerCount, 1);
    EXPECT_EQ(seen.scaling, 5);
  }
  EXPECT_EQ(device.fetchTimes.size(), 2u);
  // The range found is published in an attribute of its own, while the range attribute itself
  // stays automatic.
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_ACTUAL_AUTO_RANGE_VAL), 10.0);
  expectUserConfiguration(kAutoRangeOn);
}

TEST_F(AutoRangeRoad, AnAutomaticSettleTimeStaysAutomatic) {
  // The settle time is read through the timing read, which answers the
  // automatic time as a number while the stored one is automatic.
  ASSERT_GE(getReal64(vi, QXDMM_ATTR_SETTLE_TIME), 0.0);
  device.signal = {5.0};
  tStatus2 status;
  nQXDMM220::runSoftwareAutoRange(vi, "", 1000, kFakeRoad, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_SETTLE_TIME_USED), -1.0);
  // The vector is filled with -1 in the fetch tests, a value the scripted signals never give, so
  // an element that was not written stands out.
  std::vector<double> readings(2, -1.0);
  ViInt32 actual = 0;
  EXPECT_EQ(fetch(kMaximumTimeAutomatic, readings, actual, 0), 0);
  EXPECT_EQ(actual, 2);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_SETTLE_TIME_USED), -1.0);
  // A fixed settle time stays as the user set it.
  setReal(QXDMM_ATTR_SETTLE_TIME, 0.25);
  nQXDMM220::runSoftwareAutoRange(vi, "", 1000, kFakeRoad, status);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_SETTLE_TIME), 0.25);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_SETTLE_TIME_USED), 0.25);
  // The last initiate belongs to the search, which ran with a settle time of its own; the two
  // checks above show that the user's 0.25 came back afterwards.
  EXPECT_NE(device.initiates.back().settle, 0.25) << "the search's own";
}

TEST_F(AutoRangeRoad, AnOverRangeStepIsNoWarningOfTheSearch) {
  // 50 fits 100 but is over range on 10, where 5 sent it.
  device.signal = {5.0, 50.0};
  tStatus2 status;
  nQXDMM220::runSoftwareAutoRange(vi, "", 1000, kFakeRoad, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(rangesOf(device.initiates), (std::vector<double>{300, 10}));
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_ACTUAL_AUTO_RANGE_VAL), 100.0);
  expectUserConfiguration(kAutoRangeOn);
  // Nothing on an error status.
  tStatus2 failed = failedStatus();
  nQXDMM220::runSoftwareAutoRange(vi, "", 1000, kFakeRoad, failed);
  EXPECT_EQ(failed.code, -1);
  // Still the two initiates of the first search: the call with the error status started nothing.
  EXPECT_EQ(device.initiates.size(), 2u);
}

TEST_F(AutoRangeRoad, RangeOnMeasuresEveryPointAfterItsOwnSearch) {
  // Each point uses up its search values first: 5, 5 and then 5 as the reading, the same with
  // 0.05, and for 150 one search value and one reading.
  device.signal = {5.0, 5.0, 5.0, 0.05, 0.05, 0.05, 150.0, 150.0};
  std::vector<double> readings(3, -1.0);
  ViInt32 actual = -1;
  EXPECT_EQ(fetch(kMaximumTimeAutomatic, readings, actual, 14), 0);
  EXPECT_EQ(actual, 3);
  EXPECT_EQ(readings, (std::vector<double>{5.0, 0.05, 150.0}));
  // Search 300, 10 and the point on 10; search 300, 0.1 and the point;
  // search 300 and the point.
  EXPECT_EQ(rangesOf(device.initiates), (std::vector<double>{300, 10, 10, 300, 0.1, 0.1, 300, 300}));
  // These are the initiates of the three points, the others being search steps. The points run at
  // 5.5 digits although the user asked for 6.5.
  for (size_t point : {2u, 5u, 7u}) {
    EXPECT_EQ(device.initiates[point].resolution, 5.5);
    EXPECT_EQ(device.initiates[point].sampleCount, 1);
    EXPECT_EQ(device.initiates[point].triggerCount, 1);
    // The point runs on the user's other settings.
    EXPECT_EQ(device.initiates[point].scaling, 3);
  }
  // The default time is asked for once, with all three points, so the points share one budget
  // instead of getting one each.
  EXPECT_EQ(device.timeoutCounts, (std::vector<ViInt32>{3}));
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_ACTUAL_AUTO_RANGE_VAL), 300.0);
  expectUserConfiguration(kAutoRangeOn);
  // Points are left: committed again and running.
  EXPECT_EQ(device.controls, (std::vector<ViInt32>{0}));
  EXPECT_EQ(getInt32(vi, QXDMM_ATTR_SESSION_STATE), 3);
}

TEST_F(AutoRangeRoad, APointsOverRangeWarningOutlivesTheNextPointsSearch) {
  // Point 1: 5 finds 10, where the point reads 13, beyond the device's 12;
  // point 2 finds 10 again and reads 5.
  device.signal = {5.0, 5.0, 13.0, 5.0};
  std::vector<double> readings(2, -1.0);
  ViInt32 actual = 0;
  EXPECT_EQ(fetch(1000, readings, actual, 0), kOverRangeWarning);
  EXPECT_EQ(actual, 2);
  EXPECT_TRUE(isSystemNaN(readings[0]));
  EXPECT_EQ(readings[1], 5.0);
}

TEST_F(AutoRangeRoad, RangeOnceSearchesOnceAndKeepsTheRangeFound) {
  device.signal = {5.0};
  std::vector<double> readings(4, -1.0);
  ViInt32 actual = -1;
  setReal(QXDMM_ATTR_RANGE, kAutoRangeOnce);
  EXPECT_EQ(fetch(1000, readings, actual, 14), 0);
  EXPECT_EQ(actual, 4);
  EXPECT_EQ(readings, (std::vector<double>(4, 5.0)));
  // Two search steps, then a single start on the range found that delivers all four readings.
  EXPECT_EQ(rangesOf(device.initiates), (std::vector<double>{300, 10, 10}));
  EXPECT_EQ(device.initiates[2].resolution, 5.5);
  EXPECT_EQ(device.initiates[2].sampleCount, 7) << "all points in one acquisition";
  // The found range has replaced the once code in the range attribute, so the session is now on a
  // fixed range of 10.
  expectUserConfiguration(10.0);
  EXPECT_TRUE(device.controls.empty());
  EXPECT_TRUE(device.timeoutCounts.empty());
  // A warning of the points reaches the caller: 5 finds 10, on which the
  // device's limit is 12.
  device.signal = {5.0, 5.0, 13.0};
  device.point = 0;
  // The fetch before left the range fixed at 10, which this fetch would refuse; once has to be
  // written again to get another search.
  setReal(QXDMM_ATTR_RANGE, kAutoRangeOnce);
  readings.assign(1, 0.0);
  EXPECT_EQ(fetch(1000, readings, actual, 14), kOverRangeWarning);
  EXPECT_TRUE(isSystemNaN(readings[0]));
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_RANGE), 10.0);
}

TEST_F(AutoRangeRoad, PointsPastTheAcquisitionAreNotANumber) {
  device.signal = {5.0};
  std::vector<double> readings(3, -1.0);
  ViInt32 actual = -1;
  // 4 of 5 points fetched: one more is measured.
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLES_FETCHED_THIS_ACQ, IVI_VAL_DONT_MARK_AS_SET_BY_USER, 4),
            VI_SUCCESS);
  // Five points less four already fetched leaves one. It is measured and counted, the two elements
  // behind it become NaN, and the code tells the caller that the acquisition had no more.
  EXPECT_EQ(fetch(1000, readings, actual, 5), kNotInitiated);
  EXPECT_EQ(actual, 1);
  EXPECT_EQ(readings[0], 5.0);
  EXPECT_TRUE(isSystemNaN(readings[1]) && isSystemNaN(readings[2]));
  EXPECT_TRUE(device.controls.empty()) << "the acquisition is complete";
  // All fetched: nothing is measured.
  device.initiates.clear();
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLES_FETCHED_THIS_ACQ, IVI_VAL_DONT_MARK_AS_SET_BY_USER, 5),
            VI_SUCCESS);
  readings.assign(2, -1.0);
  EXPECT_EQ(fetch(1000, readings, actual, 5), kNotInitiated);
  EXPECT_EQ(actual, 0);
  EXPECT_TRUE(isSystemNaN(readings[0]) && isSystemNaN(readings[1]));
  EXPECT_TRUE(device.initiates.empty());
  // The acquisition's points in 64 bits: 2^32 + 2 points are not 2.
  readings.assign(1, -1.0);
  // Cut to 32 bits this total would be 2, which is below the 5 points already fetched, and nothing
  // would be measured.
  EXPECT_EQ(fetch(1000, readings, actual, (int64_t{1} << 32) + 2), 0);
  EXPECT_EQ(actual, 1);
  EXPECT_EQ(readings[0], 5.0);
  expectUserConfiguration(kAutoRangeOn);
}

TEST_F(AutoRangeRoad, ThePointsShareOneBudgetAndItsEndIsTheMaximumTimeError) {
  device.signal = {5.0};
  device.nanosecondsPerFetch = 2'000'000'000;  // each fetch takes 2 s
  std::vector<double> readings(3, -1.0);
  ViInt32 actual = -1;
  // (1000 + 120) x 4.5 = 5040 ms: two search steps and the first point,
  // then the second point's search runs out.
  EXPECT_EQ(fetch(1000, readings, actual, 0), kMaxTimeExceeded);
  EXPECT_EQ(actual, 1);
  EXPECT_EQ(readings[0], 5.0);
  // Two search steps, the first point and one step of the second search. The size is asserted
  // because the lines below index the list.
  ASSERT_EQ(device.fetchTimes.size(), 4u);
  // The fetch's deadline and the search's within it each lie one timebase
  // step past their time.
  EXPECT_GE(device.fetchTimes[0], 5040);
  EXPECT_LE(device.fetchTimes[0], 5042);
  EXPECT_LE(device.fetchTimes[3], 1) << "later steps get no time but a timebase step";
  expectUserConfiguration(kAutoRangeOn);
  // Once: the search ends in time (two steps of 2.5 s), the points' start
  // does not; the points still come.
  device.nanosecondsPerInitiate = 500'000'000;
  setReal(QXDMM_ATTR_RANGE, kAutoRangeOnce);
  device.initiates.clear();
  // Each search step now takes 2.5 s and the search ends at 5 s, within 5.04 s. The start of the
  // points adds half a second and passes the limit, so their fetch is given 0 ms.
  EXPECT_EQ(fetch(1000, readings, actual, 0), kMaxTimeExceeded);
  EXPECT_EQ(rangesOf(device.initiates), (std::vector<double>{300, 10, 10}));
  // The error and the readings come together: points the device already has are delivered even
  // though the time is over.
  EXPECT_EQ(actual, 3);
  EXPECT_EQ(device.fetchTimes.back(), 0);
}

class AutoRangeOnUsb : public v22atest::V22ATest {};

TEST_F(AutoRangeOnUsb, TheDefaultBudgetIsScaledEightFold) {
  tClockScope clock;
  tV22ASession usb(qxtest::kV22AModels[qxtest::kModelUsbV22A]);
  ASSERT_TRUE(usb.ready());
  tFakeDevice device;
  device.signal = {150.0};
  // This test has no AutoRangeRoad fixture to set the pointer. The device is a local variable, so
  // the pointer is cleared again at the end.
  gDevice = &device;
  ASSERT_EQ(Ivi_SetAttributeViReal64(usb.vi(), "", QXDMM_ATTR_RANGE, 0, kAutoRangeOn), VI_SUCCESS);
  ViReal64 reading = 0.0;
  ViInt32 actual = 0;
  EXPECT_EQ(nQXDMM220::fetchWithSoftwareAutoRange(usb.vi(), kMaximumTimeAutomatic, 1, &reading, &actual, 0, kFakeRoad),
            0);
  EXPECT_EQ(device.timeoutCounts, (std::vector<ViInt32>{1}));
  ASSERT_FALSE(device.fetchTimes.empty());
  // The default of 1000 ms becomes (1000 + 120) x 4.5 x 8 = 40320 ms. The upper bound leaves room
  // for the timebase steps by which the deadlines lie later.
  EXPECT_GE(device.fetchTimes[0], 40320);
  EXPECT_LE(device.fetchTimes[0], 40322);
  gDevice = nullptr;
}

TEST_F(AutoRangeRoad, ArgumentsAndRangesTheFetchRefuses) {
  std::vector<double> readings(1, -1.0);
  ViInt32 actual = -1;
  // Called directly because the fixture's helper always passes a valid pointer for the count.
  EXPECT_EQ(nQXDMM220::fetchWithSoftwareAutoRange(vi, 1000, 1, readings.data(), nullptr, 0, kFakeRoad), kNullPointer);
  EXPECT_EQ(nQXDMM220::fetchWithSoftwareAutoRange(vi, 1000, 1, nullptr, &actual, 0, kFakeRoad), kNullPointer);
  EXPECT_EQ(fetch(-2, readings, actual, 0), kInvalidValue);
  setReal(QXDMM_ATTR_RANGE, 10.0);
  // A fixed range needs no search, so this fetch is the wrong road for it. The count is 0 instead
  // of its initial -1, and the device was never started.
  EXPECT_EQ(fetch(1000, readings, actual, 0), kInternalDriverError);
  EXPECT_EQ(actual, 0);
  EXPECT_TRUE(device.initiates.empty());
  // A point the device does not give.
  setReal(QXDMM_ATTR_RANGE, kAutoRangeOn);
  device.dropPoint = true;
  // The fake returns success with a count of 0. That must become an error rather than a reading
  // nobody measured, and the user's settings must come back on this way out too.
  EXPECT_EQ(fetch(1000, readings, actual, 0), kInternalDriverError);
  EXPECT_EQ(actual, 0);
  expectUserConfiguration(kAutoRangeOn);
}

}  // namespace
}  // namespace v22aautorange
