#include "streams/lcMath.h"

#include <cmath>

#include "driverCommon/qxdmmCodes.h"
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

// Frequency f and value v (a capacitance C or an inductance L) enter the
// reactive part alike: X = -1/(2 pi f C) or 2 pi f L in the series model,
// B = 2 pi f C or -1/(2 pi f L) in the parallel model. So one expression
// gives f from the part and v, and v from the part and f: the reciprocal form
// for a series capacitance and a parallel inductance, the proportional form
// for the other two.
double solveReactivePart(bool reciprocal, double part, double known) noexcept {
  if (reciprocal) return -1.0 / (2.0 * part * kCompensationPi * known);
  return part / (known * kCompensationTwoPi);
}

// The compensated resistive and reactive parts (R and X, or G and B).
tComplex compensatedParts(tCableCompensation kind, tLCReading m, const tCableCompensationValues& cable) noexcept {
  const tComplex zs{cable.shortResistance, cable.shortReactance};
  const tComplex y0{cable.openConductance, cable.openSusceptance};
  switch (kind) {
    case tCableCompensation::shortSeries: return {m.real - cable.shortResistance, m.imaginary - cable.shortReactance};
    case tCableCompensation::openParallel: return {m.real - cable.openConductance, m.imaginary - cable.openSusceptance};
    case tCableCompensation::bothSeries: {
      const tComplex z{m.real, m.imaginary};
      const tComplex zy0{z.re * y0.re - z.im * y0.im, z.re * y0.im + z.im * y0.re};
      return complexDivide({zs.re - z.re, zs.im - z.im}, {zy0.re - 1.0, zy0.im});
    }
    case tCableCompensation::bothParallel: {
      const tComplex y{m.real, m.imaginary};
      const tComplex yzs{y.re * zs.re - y.im * zs.im, y.re * zs.im + y.im * zs.re};
      return complexDivide({y0.re - y.re, y0.im - y.im}, {yzs.re - 1.0, yzs.im});
    }
    case tCableCompensation::none: break;
  }
  return {m.real, m.imaginary};
}

}  // namespace

tLCReading compensateCable(tCableCompensation kind, tLCFunction function, tLCReading m,
                           const tCableCompensationValues& cable) noexcept {
  if (function == tLCFunction::other || kind == tCableCompensation::none) return m;
  const bool series = kind == tCableCompensation::shortSeries || kind == tCableCompensation::bothSeries;
  const bool reciprocal = series == (function == tLCFunction::capacitance);
  const double f = solveReactivePart(reciprocal, m.imaginary, m.value);
  const tComplex parts = compensatedParts(kind, m, cable);
  return {solveReactivePart(reciprocal, parts.im, f), parts.re, parts.im};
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
