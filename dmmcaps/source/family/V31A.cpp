// The V31A function set and the PCI-V31A and PXI-V31A records, which differ
// only in identity and in the source their timing traces name.
#include <algorithm>
#include <cmath>

#include "data/V31A.h"
#include "data/deviceInfo.h"
#include "data/sharedBlocks.h"
#include "family/V31AFunctions.h"
#include "family/digits.h"
#include "family/familyTables.h"
#include "family/loadTime.h"
#include "family/namedPositions.h"
#include "family/records.h"
#include "family/tableSlots.h"
#include "family/trace.h"
#include "family/v31xRecord.h"
#include "family/v31xSlots.h"

namespace nQXDMMCAPS000::family {
namespace {

namespace d = data::v31a;

using tTables = tFamilyTables<d::kRowCount, d::kPlanes, d::kRanges, d::kThirds, d::kConfigCount>;

constexpr tVocabulary kVocabulary{{}, d::kV31xModeNames, {}, d::kRangeNames, {}, d::kThirdNames};
constexpr tTables kT = buildFamily<d::kRowCount, d::kPlanes, d::kRanges, d::kThirds, d::kConfigCount>(
    data::tFamily::kV31A, d::kRows, kVocabulary,
    build::buildSharedPositions<d::kRowCount>(d::kSharedLines, d::kSelfPairs), d::kConfigs, d::kModeConfigIndexes,
    d::kModeConfigIndexes142, -1);
constexpr auto kAC = buildACTable<d::kRowCount>(d::kACIndexRuns, d::kACCount);

static_assert(blocksAgree(kT, d::kRangeConstants, d::kImpedanceConstants, d::kCalConfigConstants));
static_assert(rowNamesAgreeWithBlocks(kT, d::kRangeConstants, d::kImpedanceConstants));
static_assert(configurationsMeasureRows(kT));
using v31aSet::afterSettleFlags;
using v31aSet::isAutoRange;
using v31aSet::keepsFrontEnd;
constexpr uint32_t kNoChange = v31aSet::kNoChange<false>;
// The build stops if the codes 12, 13 and 14 that settle tests drift from the shared table, since
// a stale code would be looked up as a real range.
static_assert(kT.autoRangeCodes.autoRange == v31aSet::kAutoRange<false> && kT.autoRangeCodes.noChange == kNoChange &&
              kT.autoRangeCodes.autoRangeOnce == v31aSet::kAutoRangeOnce<false>);

double getRangeValue(uint32_t mode, uint32_t range) noexcept {
  return build::rangeValueIn(d::kRangeValues, mode, range);
}

// ---- settling between two triples, in seconds or in device-clock ticks

struct tTransition {
  // Callers fill this by position and six neighbours share one type, so reordering the fields
  // would swap new and previous without a compile error.
  uint32_t newMode, newRange, newThird, previousMode, previousRange, previousThird;
  int32_t ohmsOffset;
};

// The seconds version answers a missing row with 0.004 s; the ticks version
// traces it under `source` and answers 0.
template <bool kTicks>
double settle(const tTransition& a, const char* source) {
  // Each pair holds one time in two units and must change together: 0.004 s at 28,800,000 ticks
  // per second is 115200, and 0.0007 s is 20160.
  auto at = [](double seconds, double ticks) { return kTicks ? ticks : seconds; };
  const double kSwitch = at(0.004, 115200);
  const double kSameMode = at(0.0007, 20160);
  // An auto range doesn't name a row, so only the modes are compared. A previous auto range
  // followed by "no change" goes on to the no-change test below.
  if (isAutoRange<false>(a.newRange) || (isAutoRange<false>(a.previousRange) && a.newRange != kNoChange))
    return a.newMode == a.previousMode ? kSameMode : kSwitch;
  double f = at(0.000133333, 3840);
  if (inList(a.newMode, {1, 2, 3, 7, 8, 10, 11}) || inList(a.previousMode, {1, 2, 3, 7, 8, 10, 11}))
    f = at(0.000284444, 8192);
  // Order decides here: the offset time replaces the mode-dependent one, and the flags come last.
  // With ohmsOffset 1, a new mode 37 ends at 0.0004 s, while a previous mode 37 before an
  // unflagged mode leaves 0.0007 s.
  if (a.ohmsOffset == 1) f = at(0.0007, 20160);
  f = afterSettleFlags(f, at(0.0004, 11520), a.newMode, a.previousMode);
  // Both no-change tests must precede the row look-ups, because the no-change code isn't a real
  // range index.
  if (a.newRange == kNoChange) return a.newMode == a.previousMode ? f : kSwitch;
  if (a.previousRange == kNoChange) return keepsFrontEnd(a.newMode, a.previousMode) ? kSameMode : kSwitch;
  const int32_t newRow = kT.rowOf(a.newMode, a.newRange, a.newThird);
  if (newRow < 0) {
    if (!kTicks) return kSwitch;
    traceLine(source, 1254, kNewRowMissing);
    return 0;
  }
  const int32_t previousRow = kT.rowOf(a.previousMode, a.previousRange, a.previousThird);
  if (previousRow < 0) {
    if (!kTicks) return kSwitch;
    traceLine(source, 1263, kPreviousRowMissing);
    return 0;
  }
  const tRowWords& n = kT.words[newRow];
  const tRowWords& p = kT.words[previousRow];
  // A different first word costs the full switch time, a different second word alone 0.0007 s, and
  // equal words leave the f worked out above, such as 0.000133333 s between two rows of mode 0
  // without ohms offset.
  if (n.first != p.first) return kSwitch;
  if (n.second != p.second) return kSameMode;
  return f;
}

double getSettleTime(uint32_t newMode, uint32_t newRange, uint32_t newThird, uint32_t previousMode,
                     uint32_t previousRange, uint32_t previousThird, double, double, int32_t, int32_t,
                     int32_t ohmsOffset) noexcept {
  // The null source is never read, as the seconds version returns before either trace call.
  return settle<false>({newMode, newRange, newThird, previousMode, previousRange, previousThird, ohmsOffset}, nullptr);
}

constexpr char kPXISource[] = "PXIV31ATimingInfoInit";
constexpr char kPCISource[] = "PCIV31ATimingInfoInit";

// Makes one function per source name, so each record traces under its own name while the slot's
// signature stays the same. The name must be a namespace-scope array, as a string literal can't be
// a template argument.
template <const auto& kSource>
uint32_t getTimingInfo(uint32_t newMode, uint32_t newRange, uint32_t newThird, uint32_t previousMode,
                       uint32_t previousRange, uint32_t previousThird, int32_t, int32_t, int32_t ohmsOffset,
                       int32_t) noexcept {
  // The tick values are whole numbers up to 115200, so the cast loses nothing.
  return static_cast<uint32_t>(
      settle<true>({newMode, newRange, newThird, previousMode, previousRange, previousThird, ohmsOffset}, kSource));
}

// ---- data the records point to

constexpr tDMMCapsSelfCalPlan kPlan =
    makeSelfCalPlan(d::kPlanDCVoltage, d::kPlanDCCurrent, d::kPlanDiode, d::kPlanACVoltage, d::kPlanACVoltageDCCoupled,
                    d::kPlanACCurrent, d::kPlanResistance2Wire, d::kPlanResistance4Wire);
static_assert(planTriplesAreRows(kT, kPlan));

constinit tDMMCapsDoubleConstants gDoubleConstants = makeDoubleConstants(0, d::kDoubleConstants);
constinit tDMMCapsDeviceInfo gPCIInfo = data::deviceInfoOf(data::kPCIV31A);
constinit tDMMCapsDeviceInfo gPXIInfo = data::deviceInfoOf(data::kPXIV31A);

using tModel = tV31xModel<kT, kAC, gV31ASelfCalTiming, &getRangeValue, &getSettleTime>;

}  // namespace

constinit tSelfCalTimingTable gV31ASelfCalTiming =
    buildSelfCalTiming(d::kSelfCalIdsFlag0, d::kSelfCalIdsFlag1, data::kClockHz, kSelfCalFirstTicks);

// Both records share the plan, the double constants and the functions of tModel, so a write to
// gDoubleConstants shows in both.
constinit tDMMCaps gPCIV31ACaps =
    makeV31xRecord<tModel>(&gPCIInfo, &gDoubleConstants, &kPlan, &getTimingInfo<kPCISource>);
constinit tDMMCaps gPXIV31ACaps =
    makeV31xRecord<tModel>(&gPXIInfo, &gDoubleConstants, &kPlan, &getTimingInfo<kPXISource>);

}  // namespace nQXDMMCAPS000::family
