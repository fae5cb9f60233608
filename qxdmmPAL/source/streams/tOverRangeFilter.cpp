/*
 * Supplies the V22A chain's limit check in two halves: choosing the limits for a configuration and
 * applying them to readings. The choice turns the selection into a bit mask of cases and walks a
 * constant table, keeping the rows whose case bit is set. At run time a reading comes from the
 * owned upstream filter and is then tested against the stored list, in the order the limits were
 * appended. That order matters, since the first violated limit ends the search.
 */
#include "streams/tOverRangeFilter.h"

#include <cmath>
#include <limits>

#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "qxrt/unitStatus.h"
#include "streams/V22A/v22aFilters.h"
#include "streams/streamSupport.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"source/streams/tOverRangeFilter"};
constexpr int32_t kLineUnknownComparison = 70;
constexpr int32_t kLineWarning = 80;

using tLimit = tOverRangeLimit;

// An unlisted code gives 0, the code of a clean status.
ViStatus warningCode(int32_t warning) noexcept {
  switch (warning) {
    case tLimit::kOverRange: return kOverRangeWarning;
    case tLimit::kUnderRange: return kUnderRangeWarning;
    default: return 0;
  }
}

// ---- Limit selection -------------------------------------------------------

// Ranges of a resistance function from which readings up to ten times the
// limit are kept and only flagged.
constexpr double kHighResistanceRange = 1e8;
// L = 1.05 x R; the diode's own limit is 1.05 x its threshold.
constexpr double kLimitFactor = 1.05;
// The diode's limit is added only with the 1 mA current source.
constexpr double kDiodeLimitCurrentSource = 0.001;

// Which configurations a row applies to.
enum tLimitCase : uint32_t {
  kHighResistance = 1u << 0,  // resistance, R at least kHighResistanceRange
  kTopRange = 1u << 1,        // otherwise: voltage or current on its top range
  kWithinRange = 1u << 2,     // otherwise
  kDiodeOnHighRange = 1u << 3,
  kResistanceOrDiode = 1u << 4,
};

// What a row's limit is a multiple of.
enum class tLimitBase { kRangeLimit, kRange, kDiodeThreshold };

// The limit is factor times base. Row order is part of the rule: for high resistance the 10 L row
// must precede the L row, or a reading above 10 L would match the L row first and be kept instead
// of becoming NaN.
struct tLimitRow {
  tLimitCase when;
  tLimit::tComparison comparison;
  tLimit::tReplacement replacement;
  tLimit::tWarning warning;
  // kRangeLimit already contains kLimitFactor: with R = 10, a factor of -0.01 gives -0.105.
  tLimitBase base;
  double factor;
};

// In the order the limits are added; the first that a reading violates wins.
constexpr tLimitRow kLimitRows[] = {
    {kHighResistance, tLimit::kMagnitudeAbove, tLimit::kNotANumber, tLimit::kOverRange, tLimitBase::kRangeLimit, 10.0},
    {kHighResistance, tLimit::kAbove, tLimit::kKeep, tLimit::kOverRange, tLimitBase::kRangeLimit, 1.0},
    {kTopRange, tLimit::kAbove, tLimit::kKeep, tLimit::kOverRange, tLimitBase::kRange, 1.0},
    {kWithinRange, tLimit::kMagnitudeAbove, tLimit::kNotANumber, tLimit::kOverRange, tLimitBase::kRangeLimit, 1.0},
    {kDiodeOnHighRange, tLimit::kAbove, tLimit::kNotANumber, tLimit::kOverRange, tLimitBase::kDiodeThreshold, kLimitFactor},
    {kResistanceOrDiode, tLimit::kBelow, tLimit::kNotANumber, tLimit::kOverRange, tLimitBase::kRangeLimit, -0.01},
};

bool isTemperature(const tOverRangeSelection& s) noexcept { return s.function == kFunctionTemperature; }

// Temperature counts as resistance or voltage by its transducer. The range tests here and in
// isVoltageOrCurrent rely on the numeric order of the constants.
bool isResistance(const tOverRangeSelection& s) noexcept {
  if (isTemperature(s)) return s.transducerType >= kTransducerThermistor && s.transducerType <= kTransducerFourWireRTD;
  return s.function == kFunctionTwoWireResistance || s.function == kFunctionFourWireResistance;
}

bool isVoltageOrCurrent(const tOverRangeSelection& s) noexcept {
  if (isTemperature(s)) return s.transducerType == kTransducerThermocouple;
  return s.function >= kFunctionDCVolts && s.function <= kFunctionACCurrent;
}

// Sets exactly one of the first three bits, then adds the diode and below-zero bits independently.
uint32_t limitCases(const tOverRangeSelection& s) noexcept {
  const bool resistance = isResistance(s);
  const bool diode = s.function == kFunctionDiode;
  uint32_t cases = 0;
  if (resistance && s.range >= kHighResistanceRange) {
    cases |= kHighResistance;
  } else if (isVoltageOrCurrent(s) && s.onTopRange && !isTemperature(s)) {
    cases |= kTopRange;
  } else {
    cases |= kWithinRange;
  }
  // The current source is compared exactly, so a value merely close to 0.001 adds no diode limit.
  if (diode && s.currentSource == kDiodeLimitCurrentSource && s.range >= s.diodeThreshold) cases |= kDiodeOnHighRange;
  if (resistance || diode) cases |= kResistanceOrDiode;
  return cases;
}

}  // namespace

tOverRangeFilter::~tOverRangeFilter() { delete _upstream; }

// The limits survive a reset.
void tOverRangeFilter::reset(nQXMDBG100::tStatus2& status) {
  if (_upstream != nullptr) _upstream->reset(status);
}

void tOverRangeFilter::setScaling(nQXMDBG100::tStatus2& status, double gain, double offset) {
  if (_upstream != nullptr) _upstream->setScaling(status, gain, offset);
}

void tOverRangeFilter::addLimit(tOverRangeLimit limit) { (void)_limits.append(limit); }

void tOverRangeFilter::recordUnknownComparison(nQXMDBG100::tStatus2& status) {
  setCode(status, kInternalDriverError, kLineUnknownComparison);
}

void tOverRangeFilter::recordWarning(nQXMDBG100::tStatus2& status, int32_t warning) {
  setCode(status, warningCode(warning), kLineWarning);
}

double tOverRangeFilter::process(uint32_t* words, nQXMDBG100::tStatus2& status) {
  if (status.isFatal() || _upstream == nullptr) return 0.0;
  const double x = _upstream->process(words, status);
  // After a fatal upstream error the value is not compared.
  if (status.isFatal()) return 0.0;
  // An empty list has no element 0 to point at; with a count of 0 the reading passes unchanged, as
  // a NaN reading does through any known comparison.
  return limited(_limits.size() == 0 ? nullptr : &_limits[0], _limits.size(), x, status);
}

// On false, tMeasurementReader converts the points one by one through process.
bool tOverRangeFilter::processRun(tPointRun& run, nQXMDBG100::tStatus2& merged) {
  return _upstream != nullptr && runV22APoints(_upstream, this, run, merged);
}

// For a diode with R = 10, T = 4 and the 1 mA source, the limits are |x| > 10.5, x > 4.2 and x <
// -0.105; a reading of 5 passes the first and becomes NaN at the second.
tOverRangeLimits selectOverRangeLimits(const tOverRangeSelection& selection) noexcept {
  const uint32_t cases = limitCases(selection);
  const double rangeLimit = kLimitFactor * selection.range;
  // Entries past count stay zero, which would read as "equals 0", so only the first count entries
  // may be used.
  tOverRangeLimits out{};
  for (const tLimitRow& row : kLimitRows) {
    // Present cases yield at most three rows; a table change that yields more would silently lose
    // the last ones.
    if ((cases & row.when) == 0 || out.count == tOverRangeLimits::kMaxLimits) continue;
    double base = rangeLimit;
    if (row.base == tLimitBase::kRange) base = selection.range;
    if (row.base == tLimitBase::kDiodeThreshold) base = selection.diodeThreshold;
    out.limits[out.count++] = {row.factor * base, row.comparison, row.replacement, row.warning};
  }
  return out;
}

}  // namespace nQXDMM220
