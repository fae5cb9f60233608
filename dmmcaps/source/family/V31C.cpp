// The V31C function set and the PXI-V31C record: the V31A set with the
// inductance and capacitance modes and their per-row L/C entries.
#include <algorithm>
#include <array>

#include "data/V31A.h"
#include "data/V31C.h"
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

namespace d = data::v31c;
namespace a = data::v31a;

using tTables = tFamilyTables<d::kRowCount, d::kPlanes, d::kRanges, d::kThirds, d::kConfigCount>;

constexpr auto kRows = build::expandRows<d::kRowCount>(d::kRowLines, a::kRows);
constexpr auto kConfigs = build::expandConfigs<d::kConfigCount>(d::kConfigLines, a::kConfigs);
// Each pair puts the V31C names next to the V31A names, because the rows expanded above draw on
// both models.
constexpr tVocabulary kVocabulary{d::kModeNames,  a::kV31xModeNames, d::kRangeNames,
                                  a::kRangeNames, d::kThirdNames,    a::kThirdNames};
constexpr tTables kT = buildFamily<d::kRowCount, d::kPlanes, d::kRanges, d::kThirds, d::kConfigCount>(
    data::tFamily::kV31C, kRows, kVocabulary, build::buildSharedPositions<d::kRowCount>(d::kSharedLines, d::kSelfPairs),
    kConfigs, d::kModeConfigIndexes, d::kModeConfigIndexes142, d::kModeWithoutRows);
constexpr auto kAC = buildACTable<d::kRowCount>(d::kACIndexRuns, a::kACCount);

static_assert(blocksAgree(kT, d::kRangeConstants, d::kImpedanceConstants, d::kCalConfigConstants));
static_assert(rowNamesAgreeWithBlocks(kT, d::kRangeConstants, d::kImpedanceConstants));
static_assert(configurationsMeasureRows(kT));
// Configurations 65 to 70 are 59 to 64 measured on the digitizer (mode 49).
constexpr bool digitizerConfigurationsFollow() {
  // Each pair must agree in range and third, and the name must be the same plus "_Digitizer". That
  // suffix has 10 characters, so checking the length first keeps the comparison at g.name + n
  // inside the string.
  for (size_t i = 0; i < 6; ++i) {
    const build::tCalConfig& c = kConfigs[59 + i];
    const build::tCalConfig& g = kConfigs[65 + i];
    if (g.mode != 49 || c.mode != 48 || g.range != c.range || g.third != c.third) return false;
    const size_t n = build::textLength(c.name);
    if (build::textLength(g.name) != n + 10 || !build::textEqual(g.name + n, "_Digitizer")) return false;
    for (size_t k = 0; k < n; ++k)
      if (g.name[k] != c.name[k]) return false;
  }
  return true;
}
static_assert(digitizerConfigurationsFollow());

// rangeConstants positions 59 to 67 name the L/C calibration ranges.
constexpr bool calibrationRangePositionsAgree() {
  constexpr const char* kNames[] = {"kRangeCal_100u_1K", "kRangeCal_10u_1K",  "kRangeCal_1m_10K",
                                    "kRangeCal_1m_1K",   "kRangeCal_1m_91",   "kRangeCal_500n_10K",
                                    "kRangeCal_500n_1K", "kRangeCal_500n_91", "kRangeCal_50u_1K"};
  // The order of kNames is the order of the constants: entry k belongs to position 59 + k. Each
  // row bearing the name must carry that number, and found makes sure that a name occurring in no
  // row fails instead of passing unnoticed.
  for (size_t k = 0; k < std::size(kNames); ++k) {
    bool found = false;
    for (size_t r = 0; r < d::kRowCount; ++r)
      if (build::textEqual(kT.names[r].range, kNames[k])) {
        if (kT.rows[r].range != d::kRangeConstants[59 + k]) return false;
        found = true;
      }
    if (!found) return false;
  }
  return true;
}
static_assert(calibrationRangePositionsAgree());

using v31aSet::afterSettleFlags;
using v31aSet::isAutoRange;
using v31aSet::keepsFrontEnd;
constexpr uint32_t kNoChange = v31aSet::kNoChange<true>;
static_assert(kT.autoRangeCodes.autoRange == v31aSet::kAutoRange<true> && kT.autoRangeCodes.noChange == kNoChange &&
              kT.autoRangeCodes.autoRangeOnce == v31aSet::kAutoRangeOnce<true>);

// The size follows both source tables, but the elements are listed by hand. A line added to either
// table must be added here too, or the array grows and ends in zeroed elements.
constexpr std::array<build::tRangeValueLine, std::size(a::kRangeValues) + std::size(d::kRangeValues)> allRangeValues() {
  return {a::kRangeValues[0], a::kRangeValues[1], a::kRangeValues[2], d::kRangeValues[0], d::kRangeValues[1]};
}
constexpr auto kRangeValues = allRangeValues();

double getRangeValue(uint32_t mode, uint32_t range) noexcept { return build::rangeValueIn(kRangeValues, mode, range); }

// ---- L/C entries

struct tLCEntry {
  // This field, c and f come from the reference that e selects; b, d and e come from the rule for
  // the row's mode and range name.
  int32_t a;
  int32_t b;
  float c;
  int32_t d;
  int32_t e;
  // Also read by settle, where the value 2048 selects the longer settling time.
  int32_t f;
};

constexpr std::array<tLCEntry, d::kLCEntryCount> buildLCEntries() {
  std::array<tLCEntry, d::kLCEntryCount> out{};
  for (size_t n = 0; n < d::kLCEntryCount; ++n) {
    const size_t row = d::kLCEntryFirstRow + n;
    const int32_t mode = kT.rows[row].mode;
    const char* range = kT.names[row].range;
    d::tLCRule rule{};
    bool found = false;
    // A rule line serves up to two modes, and rules with a null range name are skipped. The search
    // does not stop at a hit, so if two rules fit, the later one counts.
    for (const d::tLCRuleLine& line : d::kLCRules)
      if (line.modes[0] == mode || line.modes[1] == mode)
        for (const d::tLCRule& r : line.rules)
          if (r.range != nullptr && build::textEqual(r.range, range)) {
            rule = r;
            found = true;
          }
    // Without this test a row that no rule fits would carry on with the zeroed rule and pick up
    // reference 0.
    if (!found) build::noNameForThisCoordinate();
    const d::tLCReference& ref = d::kLCReferences[rule.e];
    // The rule's e is used as an index, so the reference at that position must carry the same
    // number; this catches a reordered reference table.
    if (ref.e != rule.e) build::derivedValueDisagrees();
    out[n] = {ref.a, rule.b, ref.c, rule.d, rule.e, ref.f};
  }
  return out;
}
constexpr auto kLCEntries = buildLCEntries();
// Gives the entry index for each row; a negative value means that the row has no entry.
constexpr auto kLCEntryOfRow = build::expandIndexRuns<d::kRowCount>(d::kLCEntryRuns);

constexpr bool entriesBelongToTheirRows() {
  // The rows from kLCEntryFirstRow on must map to entries 0, 1, 2 and so on, since buildLCEntries
  // made entry n from exactly that row. The second loop lets other rows share an entry or have
  // none, but not point past the end.
  for (size_t n = 0; n < d::kLCEntryCount; ++n)
    if (kLCEntryOfRow[d::kLCEntryFirstRow + n] != static_cast<int32_t>(n)) return false;
  for (int32_t e : kLCEntryOfRow)
    if (e >= static_cast<int32_t>(d::kLCEntryCount)) return false;
  return true;
}
static_assert(entriesBelongToTheirRows());

// A configuration id (from 100000 on) stands for its triple. Null when the id
// is unknown, the triple is no row or the row has no entry.
const tLCEntry* lcEntryOf(uint32_t modeOrId, uint32_t range, uint32_t third) noexcept {
  // Signed 64-bit copies hold both the unsigned arguments and the fields of a configuration
  // without wrapping.
  int64_t mode = modeOrId;
  int64_t r = range;
  int64_t t = third;
  // With a configuration id the caller's range and third are ignored and the configuration's own
  // are used.
  if (modeOrId >= kFirstCalConfigId) {
    const build::tCalConfig* c = configOf<kT>(modeOrId);
    if (c == nullptr) return nullptr;
    mode = c->mode;
    r = c->range;
    t = c->third;
  }
  const int32_t row = kT.rowOf(mode, r, t);
  if (row < 0) return nullptr;
  const int32_t entry = kLCEntryOfRow[row];
  // The index needs no upper check here because entriesBelongToTheirRows has proved it while
  // compiling. The pointer leads into a static table, so it stays valid and must not be freed.
  return entry < 0 ? nullptr : &kLCEntries[entry];
}

int32_t getRowFlagA(uint32_t modeOrId, uint32_t range, uint32_t third) noexcept {
  const tLCEntry* e = lcEntryOf(modeOrId, range, third);
  // The answers for a missing entry differ between these getters: 1 here, 0 for the default model
  // and for value C, and -1 for words D, E and F.
  return e == nullptr ? 1 : e->a;
}
int32_t getDefaultLCModel(uint32_t modeOrId, uint32_t range, uint32_t third) noexcept {
  const tLCEntry* e = lcEntryOf(modeOrId, range, third);
  return e == nullptr ? 0 : e->b;
}
float getRowValueC(uint32_t modeOrId, uint32_t range, uint32_t third) noexcept {
  const tLCEntry* e = lcEntryOf(modeOrId, range, third);
  return e == nullptr ? 0.0f : e->c;
}
int32_t getRowWordD(uint32_t modeOrId, uint32_t range, uint32_t third) noexcept {
  const tLCEntry* e = lcEntryOf(modeOrId, range, third);
  return e == nullptr ? -1 : e->d;
}
int32_t getRowWordE(uint32_t modeOrId, uint32_t range, uint32_t third) noexcept {
  const tLCEntry* e = lcEntryOf(modeOrId, range, third);
  return e == nullptr ? -1 : e->e;
}
int32_t getRowWordF(uint32_t modeOrId, uint32_t range, uint32_t third) noexcept {
  const tLCEntry* e = lcEntryOf(modeOrId, range, third);
  return e == nullptr ? -1 : e->f;
}

// Reads the mode only; an unknown configuration id has none.
int32_t usesCableCompensation(uint32_t modeOrId, uint32_t, uint32_t) noexcept {
  int64_t mode = modeOrId;
  if (modeOrId >= kFirstCalConfigId) {
    const build::tCalConfig* c = configOf<kT>(modeOrId);
    if (c == nullptr) return 0;
    mode = c->mode;
  }
  // Signed arithmetic lets a mode below the first one come out negative and be rejected, where
  // unsigned arithmetic would wrap to a large number.
  const int64_t k = mode - d::kCableCompensationFirstMode;
  if (k < 0 || k >= static_cast<int64_t>(std::size(d::kUsesCableCompensation))) return 0;
  return d::kUsesCableCompensation[k];
}

// ---- settling between two triples, in seconds or in device-clock ticks

struct tTransition {
  uint32_t newMode, newRange, newThird, previousMode, previousRange, previousThird;
  // Only the seconds version reads this; the ticks version uses the next field instead, and each
  // caller fills the other one with a placeholder.
  double measureTime;
  int32_t ticks;
  int32_t windowType;
  int32_t ohmsOffset;
};

constexpr char kSource[] = "PXIV31CTimingInfoInit";

// A change of front end in the L/C modes takes 0.1 s; so does a missing row
// there in the seconds version.
template <bool kTicks>
double settle(const tTransition& x) {
  auto at = [](double seconds, double ticks) { return kTicks ? ticks : seconds; };
  const double kSwitch = at(0.004, 115200);
  const double kSameMode = at(0.0007, 20160);
  // This also holds for the L/C modes: on auto range they get 4 ms or 0.7 ms, because the 0.1 s
  // rule is reached only further down.
  if (isAutoRange<true>(x.newRange) || (isAutoRange<true>(x.previousRange) && x.newRange != kNoChange))
    return x.newMode == x.previousMode ? kSameMode : kSwitch;
  double f = at(8e-5, 2304);
  // Both limits are the same length: more than 591 means at least 592 ticks, which at 28.8 million
  // ticks per second is about 20.556 microseconds.
  const bool longMeasurement = kTicks ? x.ticks > 591 : x.measureTime >= 2.0556e-5;
  // The tests from here to afterSettleFlags run from weak to strong, each replacing the value
  // before it. Modes 4, 5, 6 and 9 count only as the mode being left.
  if (x.windowType != 0 || inList(x.previousMode, {4, 5, 6, 9}) || longMeasurement || x.newRange == kNoChange)
    f = at(0.000133333, 3840);
  if (inList(x.newMode, {1, 2, 3, 7, 8, 10, 11}) || inList(x.previousMode, {1, 2, 3, 7, 8, 10, 11}))
    f = at(0.000284444, 8192);
  if (x.ohmsOffset == 1) f = at(0.0007, 20160);
  f = afterSettleFlags(f, at(0.0004, 11520), x.newMode, x.previousMode);
  const bool lcMode = inList(x.newMode, {43, 44, 45, 46, 48, 49});
  const double kFrontEndChange = at(0.1, 2880000);
  // Both rows are looked up before the no-change tests below, so a no-change triple gets that far
  // only if rowOf finds it.
  const int32_t newRow = kT.rowOf(x.newMode, x.newRange, x.newThird);
  if (newRow < 0) {
    if (!kTicks) return lcMode ? kFrontEndChange : kSwitch;
    // The ticks version leaves a trace and returns 0; the numbers 1400 and 1409 tell a missing new
    // row from a missing previous one.
    traceLine(kSource, 1400, kNewRowMissing);
    return 0;
  }
  const int32_t previousRow = kT.rowOf(x.previousMode, x.previousRange, x.previousThird);
  if (previousRow < 0) {
    if (!kTicks) return lcMode ? kFrontEndChange : kSwitch;
    traceLine(kSource, 1409, kPreviousRowMissing);
    return 0;
  }
  // Overrides all the adjustments above for these three modes, ohmsOffset included. A row without
  // an entry answers -1 and so gets 5 ms. The value counts only where f itself is returned, that
  // is, when the row words agree or the range is unchanged within one mode.
  if (inList(x.newMode, {43, 44, 48}))
    f = getRowWordF(x.newMode, x.newRange, x.newThird) == 2048 ? at(0.012, 345600) : at(0.005, 144000);
  if (x.newRange == kNoChange) return x.newMode == x.previousMode ? f : kSwitch;
  if (x.previousRange == kNoChange) return keepsFrontEnd(x.newMode, x.previousMode) ? kSameMode : kSwitch;
  const tRowWords& n = kT.words[newRow];
  const tRowWords& p = kT.words[previousRow];
  // Only the new mode makes a change slow: going from mode 0 to mode 43 with a different first
  // word takes 0.1 s, while the way back takes 4 ms.
  if (n.first != p.first) return lcMode ? kFrontEndChange : kSwitch;
  if (n.second != p.second) return lcMode ? kFrontEndChange : kSameMode;
  return f;
}

double getSettleTime(uint32_t newMode, uint32_t newRange, uint32_t newThird, uint32_t previousMode,
                     uint32_t previousRange, uint32_t previousThird, double measureTime, double, int32_t windowType,
                     int32_t, int32_t ohmsOffset) noexcept {
  return settle<false>({newMode, newRange, newThird, previousMode, previousRange, previousThird, measureTime, 0,
                        windowType, ohmsOffset});
}

// Uses the window type and tick count that the V31B version ignores, and ignores the interleave
// count that the V31B version uses.
uint32_t getTimingInfo(uint32_t newMode, uint32_t newRange, uint32_t newThird, uint32_t previousMode,
                       uint32_t previousRange, uint32_t previousThird, int32_t windowType, int32_t ticks,
                       int32_t ohmsOffset, int32_t) noexcept {
  return static_cast<uint32_t>(settle<true>(
      {newMode, newRange, newThird, previousMode, previousRange, previousThird, -1, ticks, windowType, ohmsOffset}));
}

// ---- data the record points to

constexpr std::array<tDMMCapsExtraEntry, 3> extraTableA() {
  std::array<tDMMCapsExtraEntry, 3> t{a::kExtraTableA[0], a::kExtraTableA[1], a::kExtraTableA[2]};
  // Exactly one id must be exchanged. A count of 0 or 2 means that the V31A table no longer holds
  // what this replacement relies on.
  int32_t replaced = 0;
  for (tDMMCapsExtraEntry& e : t)
    if (e.id == d::kExtraTableAIdReplaced) {
      e.id = d::kExtraTableAIdReplacement;
      ++replaced;
    }
  if (replaced != 1) build::derivedValueDisagrees();
  return t;
}
constexpr auto kExtraTableAArray = extraTableA();

constexpr tDMMCapsSelfCalPlan kPlan =
    makeSelfCalPlan(a::kPlanDCVoltage, a::kPlanDCCurrent, a::kPlanDiode, a::kPlanACVoltage, a::kPlanACVoltageDCCoupled,
                    a::kPlanACCurrent, a::kPlanResistance2Wire, a::kPlanResistance4Wire);
// The plan is the V31A's, so this confirms that its triples are rows of the V31C tables too.
static_assert(planTriplesAreRows(kT, kPlan));

constinit tDMMCapsDoubleConstants gDoubleConstants = makeDoubleConstants(0, d::kDoubleConstants);
constinit tDMMCapsDeviceInfo gInfo = data::deviceInfoOf(data::kPXIV31C);

struct tModel : tV31xModel<kT, kAC, gV31CSelfCalTiming, &getRangeValue, &getSettleTime> {
  // The member is a reference, so the adjusted table has to live in a namespace-scope constant
  // rather than in a temporary.
  static constexpr const auto& kExtraTableA = kExtraTableAArray;
  static constexpr const auto& kCalConfigConstants = d::kCalConfigConstants;
  static constexpr const auto& kRangeConstants = d::kRangeConstants;
  static constexpr const auto& kEepromAddressTable = d::kEepromAddressTable;
  static constexpr const auto& kImpedanceConstants = d::kImpedanceConstants;
  static constexpr const auto& kDimensions = d::kDimensions;
  static constexpr bool kLC = true;
  static constexpr const tTimeSettings& kTimeSettings = v31aSet::kTimeSettings<true>;
};

// The V31C adds its L/C calculation models, the per-row L/C entries and the
// cable-compensation configurations.
constexpr tDMMCaps makeV31CRecord() {
  // Must come before the assignments below, since it sets the whole record and would wipe out
  // slots filled earlier.
  tDMMCaps record = makeV31xRecord<tModel>(&gInfo, &gDoubleConstants, &kPlan, &family::getTimingInfo);
  record.constantsD = data::kConstantsDV31C.data();
  record.getRowFlagA = &family::getRowFlagA;
  record.getDefaultLCModel = &family::getDefaultLCModel;
  record.getRowValueC = &family::getRowValueC;
  record.getRowWordD = &family::getRowWordD;
  record.getRowWordE = &family::getRowWordE;
  record.usesCableCompensation = &family::usesCableCompensation;
  record.getRowWordF = &family::getRowWordF;
  for (size_t i = 0; i < 3; ++i) {
    record.cableCompOpenCodes[i] = data::kCableCompOpenV31C[i];
    record.cableCompShortCodes[i] = data::kCableCompShortV31C[i];
  }
  return record;
}

}  // namespace

// Takes the V31A's configuration ids unchanged, unlike the V31B, which has its own lists and first
// ticks.
constinit tSelfCalTimingTable gV31CSelfCalTiming =
    buildSelfCalTiming(a::kSelfCalIdsFlag0, a::kSelfCalIdsFlag1, data::kClockHz, kSelfCalFirstTicks);

constinit tDMMCaps gPXIV31CCaps = makeV31CRecord();

}  // namespace nQXDMMCAPS000::family
