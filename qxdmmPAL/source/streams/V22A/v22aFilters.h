#pragma once
// The V22A filter chain, innermost first: the raw-code decoder, the
// linearization, one of the RMS and resistance scalings and the averaging.
// Each filter owns its upstream filter. Every process answers 0.0 without
// work once the status holds an error, and every NaN it writes has the
// pattern kNotANumberBits, also a NaN its arithmetic makes from a NaN or
// infinite reading or constant.

#include <cstdint>

#include "qxslgen/tGrowableArray.h"
#include "streams/iStreamFilter.h"

namespace nQXDMM220 {

// Which V22A filter a filter is. A V22A filter calls an upstream filter of a
// known kind directly, so a chain of them runs without the interface's
// indirect calls between its stages.
enum class tV22AFilterKind : uint8_t { kOther, kRawCode, kLinearize, kRms, kResistance, kAveraging };
tV22AFilterKind v22aFilterKindOf(const iStreamFilter* filter) noexcept;

class tOverRangeFilter;
// The run of a chain whose outermost V22A stage is `stage`, under
// `overRange` when that is not null: one loop through the concrete stages,
// their constants and the averaging sums held in locals, with the values,
// statuses and NaN pattern of process point by point. Answers false, having
// done nothing, for a chain it does not know down to the raw-code filter or
// one whose process could record an error.
bool runV22APoints(iStreamFilter* stage, const tOverRangeFilter* overRange, tPointRun& run,
                   nQXMDBG100::tStatus2& merged);

// Weight of one step of a raw code: 2.5 V over 2^28 steps, as the exact
// double 0x3E44000000A00000.
inline constexpr uint64_t kV22ARawCodeScaleBits = 0x3E44000000A00000ull;

// Turns the point's single word into the normalised reading in [-2.5, 2.5),
// or in pass-through mode into the word as an unsigned number.
class tV22ARawCodeFilter final : public iStreamFilter {
 public:
  enum tMode : int32_t { kDecode = 0, kPassThrough = 1 };

  explicit tV22ARawCodeFilter(int32_t mode) noexcept : _mode(mode) {}

  void reset(nQXMDBG100::tStatus2&) override {}
  double process(uint32_t* words, nQXMDBG100::tStatus2& status) override;
  // process without the indirect call, for the stage after this one.
  double value(uint32_t* words, nQXMDBG100::tStatus2& status);
  void setScaling(nQXMDBG100::tStatus2&, double, double) override {}

  int32_t mode() const noexcept { return _mode; }

 private:
  friend bool runV22APoints(iStreamFilter*, const tOverRangeFilter*, tPointRun&, nQXMDBG100::tStatus2&);

  int32_t _mode;
};

// gain x p(x) + offset, p the stored polynomial (lowest power first).
class tV22ALinearizeScaleFilter final : public iStreamFilter {
 public:
  tV22ALinearizeScaleFilter(iStreamFilter* upstream, uint32_t count, const float* coefficients, float gain,
                            float offset) noexcept;
  ~tV22ALinearizeScaleFilter() override;
  tV22ALinearizeScaleFilter(const tV22ALinearizeScaleFilter&) = delete;
  tV22ALinearizeScaleFilter& operator=(const tV22ALinearizeScaleFilter&) = delete;

  void reset(nQXMDBG100::tStatus2& status) override;
  double process(uint32_t* words, nQXMDBG100::tStatus2& status) override;
  // process without the indirect call, for the stage after this one.
  double value(uint32_t* words, nQXMDBG100::tStatus2& status);
  void setScaling(nQXMDBG100::tStatus2& status, double gain, double offset) override;
  bool processRun(tPointRun& run, nQXMDBG100::tStatus2& merged) override {
    return runV22APoints(this, nullptr, run, merged);
  }
  // Stores the coefficients without their trailing exact zeros (the first
  // one is always kept); no values or a count of 0 empties the list. A
  // refused allocation records -50352, and so does every later process.
  virtual void setCoefficients(uint32_t count, const float* values, nQXMDBG100::tStatus2& status);

  iStreamFilter* upstream() const noexcept { return _upstream; }
  double gain() const noexcept { return _gain; }
  double offset() const noexcept { return _offset; }
  const nQXSLGEN300::tGrowableArray<double>& coefficients() const noexcept { return _coefficients; }

 private:
  friend bool runV22APoints(iStreamFilter*, const tOverRangeFilter*, tPointRun&, nQXMDBG100::tStatus2&);

  iStreamFilter* _upstream;
  tV22AFilterKind _upstreamKind;
  double _gain;
  double _offset;
  nQXSLGEN300::tGrowableArray<double> _coefficients;
};

// AC readings: gain x sqrt(|(x - offset)^2 - offsetRMS|).
class tV22ARmsScaleFilter final : public iStreamFilter {
 public:
  tV22ARmsScaleFilter(iStreamFilter* upstream, double gain, double offset, double offsetRms) noexcept
      : _upstream(upstream), _upstreamKind(v22aFilterKindOf(upstream)), _gain(gain), _offset(offset), _offsetRms(offsetRms) {}
  ~tV22ARmsScaleFilter() override;
  tV22ARmsScaleFilter(const tV22ARmsScaleFilter&) = delete;
  tV22ARmsScaleFilter& operator=(const tV22ARmsScaleFilter&) = delete;

  void reset(nQXMDBG100::tStatus2& status) override;
  double process(uint32_t* words, nQXMDBG100::tStatus2& status) override;
  // process without the indirect call, for the stage after this one.
  double value(uint32_t* words, nQXMDBG100::tStatus2& status);
  void setScaling(nQXMDBG100::tStatus2& status, double gain, double offset) override;
  bool processRun(tPointRun& run, nQXMDBG100::tStatus2& merged) override {
    return runV22APoints(this, nullptr, run, merged);
  }

  iStreamFilter* upstream() const noexcept { return _upstream; }

 private:
  friend bool runV22APoints(iStreamFilter*, const tOverRangeFilter*, tPointRun&, nQXMDBG100::tStatus2&);

  iStreamFilter* _upstream;
  tV22AFilterKind _upstreamKind;
  double _gain;
  double _offset;
  double _offsetRms;
};

// Resistance readings against the reference resistance R: R / (gain x R /
// (x - offset) - 1), or (x - offset) / gain when R is not positive.
class tV22AResistanceScaleFilter final : public iStreamFilter {
 public:
  tV22AResistanceScaleFilter(iStreamFilter* upstream, double referenceResistance, double gain, double offset) noexcept
      : _upstream(upstream),
        _upstreamKind(v22aFilterKindOf(upstream)),
        _gain(gain),
        _offset(offset),
        _reference(referenceResistance) {}
  ~tV22AResistanceScaleFilter() override;
  tV22AResistanceScaleFilter(const tV22AResistanceScaleFilter&) = delete;
  tV22AResistanceScaleFilter& operator=(const tV22AResistanceScaleFilter&) = delete;

  void reset(nQXMDBG100::tStatus2& status) override;
  double process(uint32_t* words, nQXMDBG100::tStatus2& status) override;
  // process without the indirect call, for the stage after this one.
  double value(uint32_t* words, nQXMDBG100::tStatus2& status);
  void setScaling(nQXMDBG100::tStatus2& status, double gain, double offset) override;
  bool processRun(tPointRun& run, nQXMDBG100::tStatus2& merged) override {
    return runV22APoints(this, nullptr, run, merged);
  }

  iStreamFilter* upstream() const noexcept { return _upstream; }

 private:
  friend bool runV22APoints(iStreamFilter*, const tOverRangeFilter*, tPointRun&, nQXMDBG100::tStatus2&);

  iStreamFilter* _upstream;
  tV22AFilterKind _upstreamKind;
  double _gain;
  double _offset;
  double _reference;
};

// Averages the L samples of each of B readings into one value: the last
// sample of each group of N = L x B gives the weighted mean, every other
// sample 0.0. The weight of sample k of a reading is 1, or with the
// triangular window (L > 1) 1 - |2k - L| / L.
class tV22AAveragingFilter final : public iStreamFilter {
 public:
  // An L or B of 0 or 0xFFFFFFFF counts as 1.
  tV22AAveragingFilter(iStreamFilter* upstream, uint32_t samplesPerReading, uint32_t averages,
                       int32_t triangular) noexcept;
  ~tV22AAveragingFilter() override;
  tV22AAveragingFilter(const tV22AAveragingFilter&) = delete;
  tV22AAveragingFilter& operator=(const tV22AAveragingFilter&) = delete;

  void reset(nQXMDBG100::tStatus2& status) override;
  double process(uint32_t* words, nQXMDBG100::tStatus2& status) override;
  // process without the indirect call, for the stage after this one.
  double value(uint32_t* words, nQXMDBG100::tStatus2& status);
  void setScaling(nQXMDBG100::tStatus2& status, double gain, double offset) override;
  bool processRun(tPointRun& run, nQXMDBG100::tStatus2& merged) override {
    return runV22APoints(this, nullptr, run, merged);
  }
  virtual void setTriangularWindow(int32_t triangular, nQXMDBG100::tStatus2& status);

  iStreamFilter* upstream() const noexcept { return _upstream; }
  uint32_t averages() const noexcept { return _averages; }
  uint32_t windowLength() const noexcept { return _window; }
  uint32_t samplesPerOutput() const noexcept { return _perOutput; }
  int32_t triangular() const noexcept { return _triangular; }

 private:
  friend bool runV22APoints(iStreamFilter*, const tOverRangeFilter*, tPointRun&, nQXMDBG100::tStatus2&);

  iStreamFilter* _upstream;
  tV22AFilterKind _upstreamKind;
  uint32_t _averages;
  uint32_t _window;
  uint32_t _perOutput;
  uint32_t _counter = 0;
  double _weightedSum = 0.0;
  double _weightSum = 0.0;
  int32_t _triangular;
};

}  // namespace nQXDMM220
