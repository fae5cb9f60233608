#include "streams/V22A/v22aFilters.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "driverCommon/qxdmmCodes.h"
#include "qxrt/codes.h"
#include "qxrt/unitStatus.h"
#include "streams/streamSupport.h"
#include "streams/tOverRangeFilter.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus rawCodeStatus{"source/streams/V22A/tV22ARawCodeFilter"};
constexpr qxrt::tUnitStatus linearizeStatus{"source/streams/V22A/tV22ALinearizeScaleFilter"};
constexpr int32_t kLineOverRange = 60;
constexpr int32_t kLineCoefficients = 90;
constexpr int32_t kLineCoefficientStore = 120;

// The code bits of a raw word, and the converter's span around mid-scale.
constexpr uint32_t kInvalidBit = 0x40000000u;
constexpr uint32_t kCodeMask = (1u << 30) - (1u << 5);  // bits 5 to 29
constexpr int32_t kMidScale = 0x20000000;
constexpr int32_t kLowestCode = -0x10000000;
constexpr int32_t kHighestCode = 0x0FFFFFFF;

// A count of 0 or all ones stands for one.
uint32_t countOrOne(uint32_t n) noexcept { return n == 0 || n == UINT32_MAX ? 1u : n; }

// A stage's upstream value: the stage the builder puts there by a direct call
// (inlined into this stage), any other filter through the interface. The
// direct calls only go inwards, so a whole chain inlines into its outermost
// V22A stage.
// Each stage's arithmetic, shared by its process and the run loop.
inline double rawCodeValue(uint32_t w, int32_t mode, nQXMDBG100::tStatus2& status) {
  if (mode == tV22ARawCodeFilter::kPassThrough) return static_cast<double>(w);
  if (mode != tV22ARawCodeFilter::kDecode || (w & kInvalidBit) != 0) return notANumberReading();
  const int32_t v = static_cast<int32_t>(w & kCodeMask) - kMidScale;
  if (v >= kLowestCode && v <= kHighestCode) return v * std::bit_cast<double>(kV22ARawCodeScaleBits);
  if (status.code == 0) rawCodeStatus(status, kOverRangeWarning, kLineOverRange);
  return notANumberReading();
}

inline double polynomialValue(double x, const double* coefficients, size_t n, double gain, double offset) {
  double y = 0.0;
  double power = 1.0;
  for (size_t i = 0; i < n; ++i) {
    y += coefficients[i] * power;
    power *= x;
  }
  return withSystemNotANumber(gain * y + offset);
}

// The same value for a list of 2 to 4 coefficients padded with zeros to 4,
// unrolled. The padding changes no bit: y starts at +0.0 and so is never
// -0.0, and a zero term is +-0.0 for a finite power, which leaves y as it is;
// a NaN x already made y NaN at the second term. So it holds for any x that
// is finite or NaN, which is all a raw code gives.
inline double fourTermValue(double x, const double (&c)[4], double gain, double offset) {
  double y = 0.0;
  double power = 1.0;
  y += c[0] * power;
  power *= x;
  y += c[1] * power;
  power *= x;
  y += c[2] * power;
  power *= x;
  y += c[3] * power;
  return withSystemNotANumber(gain * y + offset);
}

inline double rmsValue(double x, double gain, double offset, double offsetRms) {
  const double d = x - offset;
  return withSystemNotANumber(gain * std::sqrt(std::fabs(d * d - offsetRms)));
}

inline double resistanceValue(double x, double reference, double gain, double offset) {
  if (reference > 0.0) return withSystemNotANumber(reference / (gain * reference / (x - offset) - 1.0));
  return withSystemNotANumber((x - offset) / gain);
}

struct tAveragingSums {
  uint32_t counter;
  double weightedSum;
  double weightSum;
};

// Adds a sample; true with the mean when it completes a group of perOutput.
// kWeighted: the triangular window is on and longer than one sample.
template <bool kWeighted>
inline bool averagedSample(tAveragingSums& sums, double x, uint32_t window, uint32_t perOutput, double& mean) {
  double w = 1.0;
  if constexpr (kWeighted) {
    const double k = static_cast<double>(sums.counter % window);
    const double length = static_cast<double>(window);
    w = 1.0 - std::fabs(2.0 * k - length) / length;
  }
  sums.weightSum += w;
  sums.weightedSum += w * x;
  if (++sums.counter < perOutput) return false;
  mean = withSystemNotANumber(sums.weightedSum / sums.weightSum);
  sums = {0, 0.0, 0.0};
  return true;
}

inline bool averaged(tAveragingSums& sums, double x, uint32_t window, uint32_t perOutput, int32_t triangular,
                     double& mean) {
  if (triangular != 0 && window > 1) return averagedSample<true>(sums, x, window, perOutput, mean);
  return averagedSample<false>(sums, x, window, perOutput, mean);
}

template <class tStage>
double valueOf(iStreamFilter* upstream, bool known, uint32_t* words, nQXMDBG100::tStatus2& status) {
  return known ? static_cast<tStage*>(upstream)->value(words, status) : upstream->process(words, status);
}

}  // namespace

tV22AFilterKind v22aFilterKindOf(const iStreamFilter* filter) noexcept {
  if (dynamic_cast<const tV22ARawCodeFilter*>(filter) != nullptr) return tV22AFilterKind::kRawCode;
  if (dynamic_cast<const tV22ALinearizeScaleFilter*>(filter) != nullptr) return tV22AFilterKind::kLinearize;
  if (dynamic_cast<const tV22ARmsScaleFilter*>(filter) != nullptr) return tV22AFilterKind::kRms;
  if (dynamic_cast<const tV22AResistanceScaleFilter*>(filter) != nullptr) return tV22AFilterKind::kResistance;
  if (dynamic_cast<const tV22AAveragingFilter*>(filter) != nullptr) return tV22AFilterKind::kAveraging;
  return tV22AFilterKind::kOther;
}

double tV22ARawCodeFilter::process(uint32_t* words, nQXMDBG100::tStatus2& status) { return value(words, status); }

[[gnu::flatten]] double tV22ARawCodeFilter::value(uint32_t* words, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0.0;
  return rawCodeValue(words[0], _mode, status);
}

tV22ALinearizeScaleFilter::tV22ALinearizeScaleFilter(iStreamFilter* upstream, uint32_t count,
                                                     const float* coefficients, float gain, float offset) noexcept
    : _upstream(upstream), _upstreamKind(v22aFilterKindOf(upstream)), _gain(gain), _offset(offset) {
  // A refused allocation stays in the array's flag; process reports it.
  nQXMDBG100::tStatus2 local;
  setCoefficients(count, coefficients, local);
}

tV22ALinearizeScaleFilter::~tV22ALinearizeScaleFilter() { delete _upstream; }

void tV22ALinearizeScaleFilter::reset(nQXMDBG100::tStatus2& status) {
  if (_upstream != nullptr) _upstream->reset(status);
}

void tV22ALinearizeScaleFilter::setScaling(nQXMDBG100::tStatus2&, double gain, double offset) {
  _gain = gain;
  _offset = offset;
}

void tV22ALinearizeScaleFilter::setCoefficients(uint32_t count, const float* values, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  _coefficients.clear();
  if (values == nullptr || count == 0) return;
  uint32_t kept = count;
  while (kept > 1 && values[kept - 1] == 0.0f) --kept;
  for (uint32_t i = 0; i < kept; ++i) {
    if (!_coefficients.append(values[i])) {
      linearizeStatus(status, qxrt::kStatus2MemoryFull, kLineCoefficientStore);
      return;
    }
  }
}

double tV22ALinearizeScaleFilter::process(uint32_t* words, nQXMDBG100::tStatus2& status) { return value(words, status); }

[[gnu::flatten]] double tV22ALinearizeScaleFilter::value(uint32_t* words, nQXMDBG100::tStatus2& status) {
  if (status.isFatal() || _upstream == nullptr) return 0.0;
  const double x = valueOf<tV22ARawCodeFilter>(_upstream, _upstreamKind == tV22AFilterKind::kRawCode, words, status);
  if (status.isFatal()) return 0.0;
  const size_t n = _coefficients.size();
  if (_coefficients.failed()) linearizeStatus(status, qxrt::kStatus2MemoryFull, kLineCoefficients);
  return polynomialValue(x, n == 0 ? nullptr : &_coefficients[0], n, _gain, _offset);
}

tV22ARmsScaleFilter::~tV22ARmsScaleFilter() { delete _upstream; }

void tV22ARmsScaleFilter::reset(nQXMDBG100::tStatus2& status) {
  if (_upstream != nullptr) _upstream->reset(status);
}

void tV22ARmsScaleFilter::setScaling(nQXMDBG100::tStatus2& status, double gain, double offset) {
  if (status.isFatal() || _upstream == nullptr) return;
  _upstream->setScaling(status, gain, offset);
}

double tV22ARmsScaleFilter::process(uint32_t* words, nQXMDBG100::tStatus2& status) { return value(words, status); }

[[gnu::flatten]] double tV22ARmsScaleFilter::value(uint32_t* words, nQXMDBG100::tStatus2& status) {
  if (status.isFatal() || _upstream == nullptr) return 0.0;
  const double x = valueOf<tV22ALinearizeScaleFilter>(_upstream, _upstreamKind == tV22AFilterKind::kLinearize, words, status);
  if (status.isFatal()) return 0.0;
  return rmsValue(x, _gain, _offset, _offsetRms);
}

tV22AResistanceScaleFilter::~tV22AResistanceScaleFilter() { delete _upstream; }

void tV22AResistanceScaleFilter::reset(nQXMDBG100::tStatus2& status) {
  if (_upstream != nullptr) _upstream->reset(status);
}

void tV22AResistanceScaleFilter::setScaling(nQXMDBG100::tStatus2& status, double gain, double offset) {
  if (status.isFatal()) return;
  _gain = gain;
  _offset = offset;
}

double tV22AResistanceScaleFilter::process(uint32_t* words, nQXMDBG100::tStatus2& status) { return value(words, status); }

[[gnu::flatten]] double tV22AResistanceScaleFilter::value(uint32_t* words, nQXMDBG100::tStatus2& status) {
  if (status.isFatal() || _upstream == nullptr) return 0.0;
  const double x = valueOf<tV22ALinearizeScaleFilter>(_upstream, _upstreamKind == tV22AFilterKind::kLinearize, words, status);
  if (status.isFatal()) return 0.0;
  return resistanceValue(x, _reference, _gain, _offset);
}

tV22AAveragingFilter::tV22AAveragingFilter(iStreamFilter* upstream, uint32_t samplesPerReading, uint32_t averages,
                                           int32_t triangular) noexcept
    : _upstream(upstream),
      _upstreamKind(v22aFilterKindOf(upstream)),
      _averages(countOrOne(averages)),
      _window(countOrOne(samplesPerReading)),
      // A product beyond 32 bits would wrap to a group that never ends.
      _perOutput(static_cast<uint32_t>(std::min<uint64_t>(uint64_t{_window} * _averages, UINT32_MAX))),
      _triangular(triangular) {}

tV22AAveragingFilter::~tV22AAveragingFilter() { delete _upstream; }

void tV22AAveragingFilter::reset(nQXMDBG100::tStatus2& status) {
  _counter = 0;
  _weightedSum = 0.0;
  _weightSum = 0.0;
  if (_upstream != nullptr) _upstream->reset(status);
}

void tV22AAveragingFilter::setScaling(nQXMDBG100::tStatus2& status, double gain, double offset) {
  if (status.isFatal() || _upstream == nullptr) return;
  _upstream->setScaling(status, gain, offset);
}

void tV22AAveragingFilter::setTriangularWindow(int32_t triangular, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  _triangular = triangular;
}

double tV22AAveragingFilter::process(uint32_t* words, nQXMDBG100::tStatus2& status) { return value(words, status); }

[[gnu::flatten]] double tV22AAveragingFilter::value(uint32_t* words, nQXMDBG100::tStatus2& status) {
  if (status.isFatal() || _upstream == nullptr) return 0.0;
  double x = 0.0;
  switch (_upstreamKind) {
    case tV22AFilterKind::kLinearize: x = static_cast<tV22ALinearizeScaleFilter*>(_upstream)->value(words, status); break;
    case tV22AFilterKind::kRms: x = static_cast<tV22ARmsScaleFilter*>(_upstream)->value(words, status); break;
    case tV22AFilterKind::kResistance: x = static_cast<tV22AResistanceScaleFilter*>(_upstream)->value(words, status); break;
    default: x = _upstream->process(words, status); break;
  }
  if (status.isFatal()) return 0.0;
  tAveragingSums sums{_counter, _weightedSum, _weightSum};
  double mean = 0.0;
  const bool complete = averaged(sums, x, _window, _perOutput, _triangular, mean);
  _counter = sums.counter;
  _weightedSum = sums.weightedSum;
  _weightSum = sums.weightSum;
  return complete ? mean : 0.0;
}

namespace {

// A limit other than an equality as the interval it keeps: x violates it
// when x > high or x < low (never for a NaN x or bound, as with the limit).
struct tLimitBounds {
  double low;
  double high;
  double replacement;
  bool keep;
  int32_t warning;
};

// The most limits a run takes; the builder's lists have up to three.
constexpr size_t kMaxRunLimits = 8;

bool boundsOf(const tOverRangeLimit& l, tLimitBounds& b) noexcept {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  b = {-kInf, kInf, l.replacing(0.0), l.replacement != tOverRangeLimit::kNotANumber &&
                                          l.replacement != tOverRangeLimit::kInfinity, l.warning};
  switch (l.comparison) {
    case tOverRangeLimit::kAbove: b.high = l.limit; return true;
    case tOverRangeLimit::kBelow: b.low = l.limit; return true;
    case tOverRangeLimit::kMagnitudeAbove:
      b.high = std::fabs(l.limit);
      b.low = -b.high;
      return true;
    case tOverRangeLimit::kBeyond:
      if (l.limit < 0.0) {
        b.low = l.limit;
      } else {
        b.high = l.limit;
      }
      return true;
    default: return false;
  }
}

// A run's stages, their constants read once.
struct tRunStages {
  int32_t mode;
  const double* coefficients;
  size_t coefficientCount;
  double linearGain;
  double linearOffset;
  // Set when the list has 2 to 4 coefficients: them, padded with zeros.
  bool fourTerms;
  double fourCoefficients[4];
  // The RMS or resistance scaling.
  double gain;
  double offset;
  double offsetRms;
  double reference;
  uint32_t window;
  uint32_t perOutput;
  int32_t triangular;
  tLimitBounds limits[kMaxRunLimits];
  size_t limitCount;
  // A value inside [safeLow, safeHigh] violates no limit.
  double safeLow;
  double safeHigh;
};

// How a run averages: not at all, with equal weights, with the triangular
// window.
enum class tRunAveraging { kNone, kPlain, kWeighted };

// The head's loop with the stages inlined. An averaging stage's 0.0 for the
// samples before a group's last passes the limits unchanged and unreported
// (the caller has checked that), so they are not walked for it.
template <tV22AFilterKind kScaling, tRunAveraging kAveraging, bool kOverRange>
void runPoints(const tRunStages s, tAveragingSums& sums, tPointRun& run, nQXMDBG100::tStatus2& merged) {
  nQXMDBG100::tStatus2 pointStatus;
  const uint32_t* const words = run.words;
  const uint64_t wordsPerPoint = run.wordsPerPoint;
  const uint32_t readingsPerValue = run.readingsPerValue;
  double* const values = run.values;
  const uint32_t count = run.count;
  const uint32_t points = run.points;
  uint32_t counter = run.counter;
  uint32_t slot = run.slot;
  tAveragingSums group = sums;
  bool quiet = false;
  for (uint32_t i = 0; i < points; ++i) {
    double x = rawCodeValue(words[i * wordsPerPoint], s.mode, pointStatus);
    x = s.fourTerms ? fourTermValue(x, s.fourCoefficients, s.linearGain, s.linearOffset)
                    : polynomialValue(x, s.coefficients, s.coefficientCount, s.linearGain, s.linearOffset);
    if constexpr (kScaling == tV22AFilterKind::kRms) x = rmsValue(x, s.gain, s.offset, s.offsetRms);
    if constexpr (kScaling == tV22AFilterKind::kResistance) x = resistanceValue(x, s.reference, s.gain, s.offset);
    bool complete = true;
    if constexpr (kAveraging != tRunAveraging::kNone) {
      double mean = 0.0;
      complete = averagedSample<kAveraging == tRunAveraging::kWeighted>(group, x, s.window, s.perOutput, mean);
      x = complete ? mean : 0.0;
    }
    if constexpr (kOverRange) {
      if (complete && !(x >= s.safeLow && x <= s.safeHigh)) {
        for (size_t k = 0; k < s.limitCount; ++k) {
          const tLimitBounds& b = s.limits[k];
          if (!(x > b.high || x < b.low)) continue;
          if (pointStatus.code == 0) tOverRangeFilter::recordWarning(pointStatus, b.warning);
          if (!b.keep) x = b.replacement;
          break;
        }
      }
    }
    if (pointStatus.code != 0 && !quiet) {
      merged.merge(pointStatus);
      pointStatus.clear();
      // No stage here records an error, and `merged` keeps its first
      // warning: a point status that holds one records nothing more.
      quiet = merged.code > 0;
      if (quiet) pointStatus.code = merged.code;
    }
    if (slot < count) values[slot] = x;
    if (++counter >= readingsPerValue) {
      counter = 0;
      ++slot;
    }
  }
  pointStatus.code = 0;
  sums = group;
  run.counter = counter;
  run.slot = slot;
}

template <tV22AFilterKind kScaling, tRunAveraging kAveraging>
void runAveraged(const tRunStages& s, bool overRange, tAveragingSums& sums, tPointRun& run,
                 nQXMDBG100::tStatus2& merged) {
  if (overRange) return runPoints<kScaling, kAveraging, true>(s, sums, run, merged);
  runPoints<kScaling, kAveraging, false>(s, sums, run, merged);
}

template <tV22AFilterKind kScaling>
void runScaled(const tRunStages& s, bool averaging, bool overRange, tAveragingSums& sums, tPointRun& run,
               nQXMDBG100::tStatus2& merged) {
  if (!averaging) return runAveraged<kScaling, tRunAveraging::kNone>(s, overRange, sums, run, merged);
  if (s.triangular != 0 && s.window > 1) {
    return runAveraged<kScaling, tRunAveraging::kWeighted>(s, overRange, sums, run, merged);
  }
  runAveraged<kScaling, tRunAveraging::kPlain>(s, overRange, sums, run, merged);
}

}  // namespace

bool runV22APoints(iStreamFilter* stage, const tOverRangeFilter* overRange, tPointRun& run,
                   nQXMDBG100::tStatus2& merged) {
  tRunStages s{};
  if (overRange != nullptr) {
    // An unknown comparison records an error in every point; equalities
    // and long lists take the general road.
    s.limitCount = overRange->limitCount();
    if (s.limitCount > kMaxRunLimits) return false;
    s.safeLow = -std::numeric_limits<double>::infinity();
    s.safeHigh = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < s.limitCount; ++i) {
      if (!boundsOf(overRange->limit(i), s.limits[i])) return false;
      s.safeLow = std::max(s.safeLow, s.limits[i].low);
      s.safeHigh = std::min(s.safeHigh, s.limits[i].high);
    }
  }
  tV22AFilterKind kind = v22aFilterKindOf(stage);
  tV22AAveragingFilter* averaging = nullptr;
  if (kind == tV22AFilterKind::kAveraging) {
    averaging = static_cast<tV22AAveragingFilter*>(stage);
    for (size_t i = 0; i < s.limitCount; ++i) {
      if (overRange->limit(i).violatedBy(0.0)) return false;
    }
    s.window = averaging->_window;
    s.perOutput = averaging->_perOutput;
    s.triangular = averaging->_triangular;
    stage = averaging->_upstream;
    kind = averaging->_upstreamKind;
  }
  const tV22AFilterKind scaling = kind;
  tV22ALinearizeScaleFilter* linear = nullptr;
  if (kind == tV22AFilterKind::kRms) {
    auto* rms = static_cast<tV22ARmsScaleFilter*>(stage);
    if (rms->_upstreamKind != tV22AFilterKind::kLinearize) return false;
    linear = static_cast<tV22ALinearizeScaleFilter*>(rms->_upstream);
    s.gain = rms->_gain;
    s.offset = rms->_offset;
    s.offsetRms = rms->_offsetRms;
  } else if (kind == tV22AFilterKind::kResistance) {
    auto* resistance = static_cast<tV22AResistanceScaleFilter*>(stage);
    if (resistance->_upstreamKind != tV22AFilterKind::kLinearize) return false;
    linear = static_cast<tV22ALinearizeScaleFilter*>(resistance->_upstream);
    s.gain = resistance->_gain;
    s.offset = resistance->_offset;
    s.reference = resistance->_reference;
  } else if (kind == tV22AFilterKind::kLinearize) {
    linear = static_cast<tV22ALinearizeScaleFilter*>(stage);
  } else {
    return false;
  }
  // A refused coefficient list records an error in every point.
  if (linear->_upstreamKind != tV22AFilterKind::kRawCode || linear->_coefficients.failed()) return false;
  s.mode = static_cast<tV22ARawCodeFilter*>(linear->_upstream)->_mode;
  s.coefficientCount = linear->_coefficients.size();
  s.coefficients = s.coefficientCount == 0 ? nullptr : &linear->_coefficients[0];
  s.linearGain = linear->_gain;
  s.linearOffset = linear->_offset;
  s.fourTerms = s.coefficientCount >= 2 && s.coefficientCount <= 4;
  for (size_t i = 0; i < s.coefficientCount && i < 4; ++i) s.fourCoefficients[i] = s.coefficients[i];

  tAveragingSums sums{};
  if (averaging != nullptr) sums = {averaging->_counter, averaging->_weightedSum, averaging->_weightSum};
  const bool limits = overRange != nullptr;
  switch (scaling) {
    case tV22AFilterKind::kRms: runScaled<tV22AFilterKind::kRms>(s, averaging != nullptr, limits, sums, run, merged); break;
    case tV22AFilterKind::kResistance:
      runScaled<tV22AFilterKind::kResistance>(s, averaging != nullptr, limits, sums, run, merged);
      break;
    default: runScaled<tV22AFilterKind::kLinearize>(s, averaging != nullptr, limits, sums, run, merged); break;
  }
  if (averaging != nullptr) {
    averaging->_counter = sums.counter;
    averaging->_weightedSum = sums.weightedSum;
    averaging->_weightSum = sums.weightSum;
  }
  return true;
}

}  // namespace nQXDMM220
