#pragma once
// Software auto-ranging of a V22A session. The hardware measures on a fixed
// range; for QXDMM_ATTR_RANGE -1 (on) or -3 (once) the driver measures
// single points with fast settings, starting on the largest range and moving
// towards the range that fits the reading, and reports the range found in
// QXDMM_ATTR_ACTUAL_AUTO_RANGE_VAL. Statuses name "source/qxdmm25/autorange".
//
// The measuring entry points the search drives (Initiate, InternalControl,
// the plain fetch and its automatic budget) are handed in as a
// tAutoRangeRoad, so the search and the fetch are tested without a device.

#include <cstddef>
#include <cstdint>

#include "qxivi/types.h"
#include "qxivi/valueTables.h"
#include "qxmdbg/tStatus2.h"
#include "qxslgen/tGrowableArray.h"

namespace nQXDMM220 {

class tQXGEL;
class tDeadlineTimer;

// The fixed ranges of a function, ascending.
using tRangeList = nQXSLGEN300::tGrowableArray<double>;

// ---- whether a session ranges in software

// The decision alone: the range as an integer (-1 or -3) when it asks for
// automatic ranging and the function is an ordinary one (below the record's
// first calibration-configuration id, neither the device temperature nor
// temperature); 0 otherwise.
int32_t softwareAutoRangeMode(uint32_t firstCalConfigId, ViInt32 function, ViReal64 range) noexcept;

// softwareAutoRangeMode over the session's record, QXDMM_ATTR_FUNCTION and
// QXDMM_ATTR_RANGE. 0 with an error in the status (on entry or from a read);
// no capability record records 0xBFFA003C. Simulation is not looked at.
int32_t isSoftwareAutoRangeActive(ViSession vi, ViConstString channel, nQXMDBG100::tStatus2& status) noexcept;

// ---- the sorted range list

// Empties the list and fills it, ascending, with the coerced value of every
// entry of `table` up to its end row that is 0 or more (NaN and negative
// values, such as the automatic-range codes, are skipped). No table gives
// 0xBFFA003C, a table without entries or without such a value 0xBFFA4006, a
// list that cannot grow -50352.
void sortedRangesOf(const IviRangeTable* table, tRangeList& list, nQXMDBG100::tStatus2& status) noexcept;

// sortedRangesOf the range table of QXDMM_ATTR_RANGE (Ivi_GetAttrRangeTable,
// whose failure is recorded).
void buildSortedRangeList(ViSession vi, ViConstString channel, tRangeList& list, nQXMDBG100::tStatus2& status) noexcept;

// ---- the route guard

// Connects the engine's auto-range routes when the status holds no error and
// disconnects them when it goes, into a status of its own that is discarded.
class tAutoRangeRouteGuard {
 public:
  tAutoRangeRouteGuard(tQXGEL* engine, nQXMDBG100::tStatus2& status) noexcept;
  ~tAutoRangeRouteGuard();
  tAutoRangeRouteGuard(const tAutoRangeRouteGuard&) = delete;
  tAutoRangeRouteGuard& operator=(const tAutoRangeRouteGuard&) = delete;

 private:
  tQXGEL* _engine;
};

// ---- the search

// One measurement of the search: set the range, commit and start, fetch one
// point within the time left. Failures and warnings go to the status; the
// reading is 0 when none came.
class iAutoRangeStep {
 public:
  virtual double measure(double range, nQXMDBG100::tStatus2& status) = 0;

 protected:
  ~iAutoRangeStep() = default;
};

// Most measurements of one search.
inline constexpr uint32_t kMaxAutoRangeSteps = 3;
// A reading fits a range when its magnitude stays below this multiple of it.
inline constexpr double kRangeHeadroom = 1.02;

// Searches `ranges` (ascending, not empty) from the largest: a reading moves
// at once to the smallest range whose headroom exceeds it, an over-range NaN
// one range up. A move of one position is taken without measuring again, a
// move of two or more is measured again, at most kMaxAutoRangeSteps times.
// The over-range warning of a measurement is dropped (other codes join the
// status); after each measurement an expired `deadline` records 0xBFFA2003
// in a status without error. Returns the index of the range found; an error
// ends the search, and on entry keeps it from measuring.
size_t searchRange(const tRangeList& ranges, iAutoRangeStep& step, tDeadlineTimer& deadline,
                   nQXMDBG100::tStatus2& status) noexcept;

// ---- the time budget

// Multiplier and margin (ms) of an auto-ranging fetch's budget, and the
// multiplier on USB.
inline constexpr double kAutoRangeBudgetFactor = 4.5;
inline constexpr double kAutoRangeBudgetMargin = 120.0;
inline constexpr double kAutoRangeUsbFactor = 8.0;

// The budget (ms) of an auto-ranging fetch: `maximumTime`, or `automatic`
// for -1; for range -1, and for -3 before any point of the acquisition was
// fetched, trunc((t + 120) * 4.5), times 8 on USB. Always 0..86400000.
uint32_t autoRangeBudget(ViInt32 maximumTime, uint32_t automatic, ViReal64 range, ViInt32 fetched, bool usb) noexcept;

// ---- the measuring road

// The entry points the auto-ranging drives. The driver passes its own
// (qxdmm25_Initiate and qxdmm25_InternalControl folded into a status, the
// plain stream fetch, the default fetch time-out); tests pass fakes.
struct tAutoRangeRoad {
  void (*initiate)(ViSession vi, nQXMDBG100::tStatus2& status);
  void (*internalControl)(ViSession vi, ViInt32 kind, ViInt32 flag, nQXMDBG100::tStatus2& status);
  // Reads up to `count` values within `maximumTime` ms; the number read goes
  // to `actual`.
  ViStatus (*fetch)(ViSession vi, ViInt32 maximumTime, ViInt32 count, ViReal64* readings, ViInt32* actual);
  // The automatic budget (ms) of a fetch of `count` points.
  uint32_t (*defaultTimeout)(ViSession vi, ViInt32 count, nQXMDBG100::tStatus2& status);
};

// Finds the range within `timeout` ms with the fast settings and writes it
// to QXDMM_ATTR_ACTUAL_AUTO_RANGE_VAL; every attribute it changes, the
// range included, gets its previous value back.
void runSoftwareAutoRange(ViSession vi, ViConstString channel, uint32_t timeout, const tAutoRangeRoad& road,
                          nQXMDBG100::tStatus2& status) noexcept;

// The fetch of an auto-ranging session (`maximumTime` ms or -1, `count`
// readings): with range -1 each point after its own search, with -3 one
// search and then all points on the range found, which stays configured.
// `points` is trigger count x sample count of the acquisition (0:
// continuous); readings past it are NaN and give 0xBFFA400F.
ViStatus fetchWithSoftwareAutoRange(ViSession vi, ViInt32 maximumTime, ViInt32 count, ViReal64* readings,
                                    ViInt32* actual, int64_t points, const tAutoRangeRoad& road) noexcept;

}  // namespace nQXDMM220
