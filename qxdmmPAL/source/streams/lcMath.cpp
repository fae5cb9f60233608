#include "streams/lcMath.h"

#include <cmath>

#include "streams/streamCodes.h"
#include "streams/streamSupport.h"

namespace nQXDMM220 {

tComplex complexDivide(tComplex num, tComplex den) noexcept {
  if (std::fabs(den.re) <= std::fabs(den.im)) {
    const double r = den.re / den.im;
    const double d = (r * r + 1.0) * den.im;
    return {(num.re * r + num.im) / d, (r * num.im - num.re) / d};
  }
  const double r = den.im / den.re;
  const double d = (r * r + 1.0) * den.re;
  return {(num.im * r + num.re) / d, (num.im - r * num.re) / d};
}

namespace {

// The measuring frequency recovered from a capacitance or an inductance and
// the reactive part that produced it, in the model's form.
double frequencyFromReactance(tLCFunction function, double reactance, double value) noexcept {
  if (function == tLCFunction::capacitance) return -1.0 / (2.0 * reactance * kCompensationPi * value);
  return reactance / (value * kCompensationTwoPi);
}

double frequencyFromSusceptance(tLCFunction function, double susceptance, double value) noexcept {
  if (function == tLCFunction::capacitance) return susceptance / (value * kCompensationTwoPi);
  return -1.0 / (2.0 * susceptance * kCompensationPi * value);
}

double valueFromReactance(tLCFunction function, double reactance, double frequency) noexcept {
  if (function == tLCFunction::capacitance) return -1.0 / (2.0 * reactance * kCompensationPi * frequency);
  return reactance / (frequency * kCompensationTwoPi);
}

double valueFromSusceptance(tLCFunction function, double susceptance, double frequency) noexcept {
  if (function == tLCFunction::capacitance) return susceptance / (frequency * kCompensationTwoPi);
  return -1.0 / (2.0 * susceptance * kCompensationPi * frequency);
}

}  // namespace

tLCReading compensateCable(tCableCompensation kind, tLCFunction function, tLCReading m,
                           const tCableCompensationValues& cable) noexcept {
  if (function == tLCFunction::other) return m;
  const tComplex zs{cable.shortResistance, cable.shortReactance};
  const tComplex y0{cable.openConductance, cable.openSusceptance};
  switch (kind) {
    case tCableCompensation::shortSeries: {
      const double f = frequencyFromReactance(function, m.imaginary, m.value);
      const double x = m.imaginary - cable.shortReactance;
      const double r = m.real - cable.shortResistance;
      return {valueFromReactance(function, x, f), r, x};
    }
    case tCableCompensation::openParallel: {
      const double f = frequencyFromSusceptance(function, m.imaginary, m.value);
      const double b = m.imaginary - cable.openSusceptance;
      const double g = m.real - cable.openConductance;
      return {valueFromSusceptance(function, b, f), g, b};
    }
    case tCableCompensation::bothSeries: {
      const double f = frequencyFromReactance(function, m.imaginary, m.value);
      const tComplex z{m.real, m.imaginary};
      const tComplex zy0{z.re * y0.re - z.im * y0.im, z.re * y0.im + z.im * y0.re};
      const tComplex compensated = complexDivide({zs.re - z.re, zs.im - z.im}, {zy0.re - 1.0, zy0.im});
      return {valueFromReactance(function, compensated.im, f), compensated.re, compensated.im};
    }
    case tCableCompensation::bothParallel: {
      const double f = frequencyFromSusceptance(function, m.imaginary, m.value);
      const tComplex y{m.real, m.imaginary};
      const tComplex yzs{y.re * zs.re - y.im * zs.im, y.re * zs.im + y.im * zs.re};
      const tComplex compensated = complexDivide({y0.re - y.re, y0.im - y.im}, {yzs.re - 1.0, yzs.im});
      return {valueFromSusceptance(function, compensated.im, f), compensated.re, compensated.im};
    }
  }
  return m;
}

tRangeVerdict classifyLCReading(tLCFunction function, double v, double rangeValue, int32_t hardwareStatus) noexcept {
  const bool finite = isFiniteReading(v);
  if (function == tLCFunction::capacitance) {
    if (finite) {
      tRangeVerdict verdict{tRangeReplacement::none, 0, false};
      if (v > 1.1 * rangeValue) verdict.warning = kOverRangeWarning;
      // The smallest range measures small capacitances by design.
      if (v <= 0.05 * rangeValue && rangeValue != 3e-10) verdict = {tRangeReplacement::negativeInfinity, kUnderRangeWarning, false};
      return verdict;
    }
    if (hardwareStatus != 0) return {tRangeReplacement::negativeInfinity, kUnderRangeWarning, true};
    return {tRangeReplacement::notANumber, kOverRangeWarning, false};
  }
  if (finite) {
    // The largest inductance range has no headroom above it to report.
    if (v >= 1.1 * rangeValue && rangeValue != 5.0) return {tRangeReplacement::notANumber, kOverRangeWarning, false};
    return {tRangeReplacement::none, 0, false};
  }
  if (hardwareStatus != 0) return {tRangeReplacement::notANumber, kOverRangeWarning, true};
  return {tRangeReplacement::zero, kUnderRangeWarning, false};
}

}  // namespace nQXDMM220
