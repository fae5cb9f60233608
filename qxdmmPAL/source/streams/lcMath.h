#pragma once
// The arithmetic of the inductance/capacitance filters, apart from the
// attributes they read and write: cable compensation of one point and the
// range classification of a reading.

#include <cstdint>

namespace nQXDMM220 {

// These literal values, not the full precision of pi, are what the
// compensation uses.
inline constexpr double kCompensationPi = 3.14159265359;
inline constexpr double kCompensationTwoPi = 6.28318530718;

struct tComplex {
  double re;
  double im;
};

// Quotient by Smith's method, which avoids overflow in the denominator's
// squared magnitude.
tComplex complexDivide(tComplex numerator, tComplex denominator) noexcept;

enum class tLCFunction { capacitance, inductance, other };

enum class tCableCompensation {
  none,          // the reading passes unchanged
  shortSeries,   // short-circuit impedance, series model: reads R and X
  openParallel,  // open-circuit admittance, parallel model: reads G and B
  bothSeries,    // both, series model
  bothParallel,  // both, parallel model
};

// The stored cable values: open-circuit susceptance B0 and conductance G0,
// short-circuit reactance Xs and resistance Rs.
struct tCableCompensationValues {
  double openSusceptance;
  double openConductance;
  double shortReactance;
  double shortResistance;
};

// A point's value m with its resistive and reactive parts: R and X in the
// series model, G and B in the parallel model.
struct tLCReading {
  double value;
  double real;
  double imaginary;
};

// The compensated reading; functions other than capacitance and inductance,
// and the kind none, pass unchanged.
tLCReading compensateCable(tCableCompensation kind, tLCFunction function, tLCReading measured,
                           const tCableCompensationValues& cable) noexcept;

enum class tRangeReplacement { none, notANumber, negativeInfinity, zero };

struct tRangeVerdict {
  tRangeReplacement replacement;
  int32_t warning;        // 0, or the warning to record for the point
  bool clearsStatus;      // a non-finite reading the hardware status explains
};

// Classifies an LC reading against the range value that measured it.
tRangeVerdict classifyLCReading(tLCFunction function, double value, double rangeValue, int32_t hardwareStatus) noexcept;

}  // namespace nQXDMM220
