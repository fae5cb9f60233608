#pragma once
// Coefficient tables of the thermocouple conversions: the NIST ITS-90
// reference functions (temperature to voltage) and their approximate inverses
// (voltage to temperature) for the eight letter types.
//
// The records come from the NIST data file, generated into
// thermocoupleRecords.inc at build time with every number as printed there
// (millivolts). The tables below convert them to the microvolt form the
// conversions use: forward coefficients times 1000, inverse coefficients of
// the i-th power divided by 1000^i. A segment's breakpoint is its upper limit;
// the last segment of a direction has none.

#include <array>
#include <cstdint>

namespace nQXDMM220::nist {

enum class tRawDirection { forward, inverse };

inline constexpr uint32_t kRawCoefficientCapacity = 16;

struct tRawSegment {
  char type;
  tRawDirection direction;
  double low;   // degC (forward) or mV (inverse)
  double high;  // the segment's upper limit, the same units
  uint32_t count;
  double coefficients[kRawCoefficientCapacity];
};

// Type K above 0 degC adds a0 * exp(a1 * (t - a2)^2) mV.
struct tRawExponential {
  char type;
  double a0;
  double a1;
  double a2;
};

// An inverse segment's EMF range (mV), temperature range (degC) and
// published error range (degC).
struct tRawInverseRange {
  char type;
  double lowMillivolts;
  double highMillivolts;
  double lowCelsius;
  double highCelsius;
  double errorLow;
  double errorHigh;
};

#include "thermocoupleRecords.inc"

static_assert(kRawMaxCoefficients <= kRawCoefficientCapacity, "a segment has more coefficients than the table holds");

inline constexpr uint32_t kMaxSegments = 4;

struct tSegmentTable {
  uint32_t segments = 0;
  // breakpoints[j] ends segment j (j < segments - 1).
  std::array<double, kMaxSegments> breakpoints{};
  std::array<uint32_t, kMaxSegments> counts{};
  std::array<std::array<double, kRawCoefficientCapacity>, kMaxSegments> coefficients{};
};

struct tThermocoupleTable {
  char type = 0;
  tSegmentTable forward;  // degC -> uV
  tSegmentTable inverse;  // uV -> degC
  bool exponential = false;
  double exponentialMicrovolts = 0.0;  // a0 in uV
  double exponentialFactor = 0.0;      // a1
  double exponentialCenter = 0.0;      // a2
};

// Not constexpr: reaching it while the tables are built stops the compilation.
void tableBuildFailure(const char* reason);

constexpr double powerOfThousand(uint32_t i) {
  double p = 1.0;
  for (uint32_t k = 0; k < i; ++k) p *= 1000.0;
  return p;
}

constexpr tThermocoupleTable makeTable(char type) {
  tThermocoupleTable table;
  table.type = type;
  for (const tRawSegment& raw : kRawSegments) {
    if (raw.type != type) continue;
    const bool forward = raw.direction == tRawDirection::forward;
    tSegmentTable& target = forward ? table.forward : table.inverse;
    if (target.segments == kMaxSegments) tableBuildFailure("more segments than the table holds");
    const uint32_t s = target.segments++;
    // Millivolt limits of the inverse segments become microvolt breakpoints.
    target.breakpoints[s] = forward ? raw.high : raw.high * 1000.0;
    target.counts[s] = raw.count;
    for (uint32_t i = 0; i < raw.count; ++i) {
      target.coefficients[s][i] = forward ? raw.coefficients[i] * 1000.0 : raw.coefficients[i] / powerOfThousand(i);
    }
  }
  for (const tRawExponential& raw : kRawExponentials) {
    if (raw.type != type) continue;
    table.exponential = true;
    table.exponentialMicrovolts = raw.a0 * 1000.0;
    table.exponentialFactor = raw.a1;
    table.exponentialCenter = raw.a2;
  }
  if (table.forward.segments == 0 || table.inverse.segments == 0) tableBuildFailure("a type without segments");
  return table;
}

inline constexpr std::array<tThermocoupleTable, 8> kThermocoupleTables = {
    makeTable('B'), makeTable('E'), makeTable('J'), makeTable('K'),
    makeTable('N'), makeTable('R'), makeTable('S'), makeTable('T'),
};

constexpr uint32_t totalSegments(bool forward) {
  uint32_t n = 0;
  for (const tThermocoupleTable& t : kThermocoupleTables) n += forward ? t.forward.segments : t.inverse.segments;
  return n;
}
static_assert(totalSegments(true) == 18, "the eight types have 18 forward segments");
static_assert(totalSegments(false) == 23, "the eight types have 23 inverse segments");

}  // namespace nQXDMM220::nist
