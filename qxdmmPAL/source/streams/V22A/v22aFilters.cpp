#include "streams/V22A/v22aFilters.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "driverCommon/qxdmmCodes.h"
#include "qxrt/codes.h"
#include "qxrt/unitStatus.h"
#include "streams/streamSupport.h"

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
  const uint32_t w = words[0];
  if (_mode == kPassThrough) return static_cast<double>(w);
  if (_mode != kDecode || (w & kInvalidBit) != 0) return notANumberReading();
  const int32_t v = static_cast<int32_t>(w & kCodeMask) - kMidScale;
  if (v >= kLowestCode && v <= kHighestCode) return v * std::bit_cast<double>(kV22ARawCodeScaleBits);
  if (status.code == 0) rawCodeStatus(status, kOverRangeWarning, kLineOverRange);
  return notANumberReading();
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
  double y = 0.0;
  double power = 1.0;
  const size_t n = _coefficients.size();
  for (size_t i = 0; i < n; ++i) {
    y += _coefficients[i] * power;
    power *= x;
  }
  if (_coefficients.failed()) linearizeStatus(status, qxrt::kStatus2MemoryFull, kLineCoefficients);
  return withSystemNotANumber(_gain * y + _offset);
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
  const double d = x - _offset;
  return withSystemNotANumber(_gain * std::sqrt(std::fabs(d * d - _offsetRms)));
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
  if (_reference > 0.0) return withSystemNotANumber(_reference / (_gain * _reference / (x - _offset) - 1.0));
  return withSystemNotANumber((x - _offset) / _gain);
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
  double w = 1.0;
  if (_triangular != 0 && _window > 1) {
    const double k = static_cast<double>(_counter % _window);
    const double length = static_cast<double>(_window);
    w = 1.0 - std::fabs(2.0 * k - length) / length;
  }
  _weightSum += w;
  _weightedSum += w * x;
  if (++_counter < _perOutput) return 0.0;
  const double mean = withSystemNotANumber(_weightedSum / _weightSum);
  _counter = 0;
  _weightedSum = 0.0;
  _weightSum = 0.0;
  return mean;
}

}  // namespace nQXDMM220
