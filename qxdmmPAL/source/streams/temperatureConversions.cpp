/*
 * Converts sensor readings to degrees Celsius and, for thermocouples, temperatures back to
 * voltage. The thermocouple path goes from attribute value to type code to letter to table, then
 * evaluates one polynomial segment in microvolts; the single-value functions wrap the in-place
 * array version and scale to and from volts. The RTD and thermistor functions use only the
 * coefficients passed in.
 */
#include "streams/temperatureConversions.h"

#include <cmath>
#include <cstring>

#include "driverCommon/qxdmmCodes.h"
#include "streams/streamSupport.h"
#include "streams/thermocoupleTables.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"source/streams/temperatureConversions"};
constexpr int32_t kLineUnknownType = 60;

// Joins the three names of a thermocouple type: the attribute's value, the internal code callers
// pass around, and the letter that keys the coefficient tables.
struct tTypeRow {
  int32_t attributeValue;
  tThermocoupleTypeCode code;
  char letter;
};

constexpr tTypeRow kTypeRows[] = {
    {1, kThermocoupleB, 'B'}, {4, kThermocoupleE, 'E'},  {6, kThermocoupleJ, 'J'},  {7, kThermocoupleK, 'K'},
    {8, kThermocoupleN, 'N'}, {9, kThermocoupleR, 'R'}, {10, kThermocoupleS, 'S'}, {11, kThermocoupleT, 'T'},
};

const nist::tThermocoupleTable* tableOf(int32_t code) noexcept {
  for (const tTypeRow& row : kTypeRows) {
    if (row.code != code) continue;
    for (const nist::tThermocoupleTable& table : nist::kThermocoupleTables) {
      if (table.type == row.letter) return &table;
    }
  }
  return nullptr;
}

// The loop stops at the last segment without reading its breakpoint, so larger inputs extrapolate
// from it. With a first breakpoint of 0, x = 0 uses segment 0 and x = 0.5 moves on to segment 1.
double evaluateSegments(const nist::tSegmentTable& table, double x) noexcept {
  uint32_t segment = 0;
  while (segment + 1 < table.segments && x > table.breakpoints[segment]) ++segment;
  const auto& c = table.coefficients[segment];
  double y = 0.0;
  // Horner's scheme from the highest power down: a count of 3 visits c[2], c[1], c[0] and gives
  // (c[2] * x + c[1]) * x + c[0].
  for (uint32_t i = table.counts[segment]; i-- > 0;) y = y * x + c[i];
  return y;
}

double evaluate(const nist::tThermocoupleTable& table, tThermocoupleDirection direction, double x) noexcept {
  if (direction == tThermocoupleDirection::voltageToTemperature) return evaluateSegments(table.inverse, x);
  double microvolts = evaluateSegments(table.forward, x);
  // Type K's reference function above 0 degC carries an exponential term.
  if (table.exponential && x > table.forward.breakpoints[0]) {
    const double d = x - table.exponentialCenter;
    microvolts += table.exponentialMicrovolts * std::exp(table.exponentialFactor * d * d);
  }
  return microvolts;
}

// The stride is in bytes, so values can sit inside larger records: with a stride of 16, element 3
// starts at byte 48.
double& at(double* values, size_t strideBytes, size_t i) noexcept {
  return *reinterpret_cast<double*>(reinterpret_cast<unsigned char*>(values) + i * strideBytes);
}

}  // namespace

tThermocoupleTypeCode thermocoupleTypeCode(double attributeValue) noexcept {
  // Written as a negated test so that NaN is rejected too; converting NaN or an out-of-range
  // double to int32_t is undefined. A value of 1.9 passes, truncates to 1 and selects type B.
  if (!(attributeValue > -2147483649.0 && attributeValue < 2147483648.0)) return kThermocoupleNone;
  const auto value = static_cast<int32_t>(attributeValue);
  for (const tTypeRow& row : kTypeRows) {
    if (row.attributeValue == value) return row.code;
  }
  return kThermocoupleNone;
}

void evaluateThermocouplePolynomial(double* values, size_t strideBytes, size_t count, int32_t typeCode,
                                    tThermocoupleDirection direction, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  const nist::tThermocoupleTable* table = tableOf(typeCode);
  if (table == nullptr) {
    setCode(status, kInternalDriverError, kLineUnknownType);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    double& x = at(values, strideBytes, i);
    x = evaluate(*table, direction, x);
  }
}

double convertThermocoupleVoltageToTemperature(int32_t typeCode, nQXMDBG100::tStatus2& status, double volts) noexcept {
  if (status.isFatal()) return 0.0;
  double x = volts * 1000000.0;
  evaluateThermocouplePolynomial(&x, sizeof x, 1, typeCode, tThermocoupleDirection::voltageToTemperature, status);
  return x;
}

double convertTemperatureToThermocoupleVoltage(int32_t typeCode, nQXMDBG100::tStatus2& status,
                                               double celsius) noexcept {
  if (status.isFatal()) return 0.0;
  double x = celsius;
  evaluateThermocouplePolynomial(&x, sizeof x, 1, typeCode, tThermocoupleDirection::temperatureToVoltage, status);
  return x / 1000000.0;
}

void convertRtdResistanceToTemperature(double* values, size_t strideBytes, size_t count,
                                       nQXMDBG100::tStatus2& status, double r0, double a, double b,
                                       double c) noexcept {
  if (status.isFatal()) return;
  constexpr int kMaxIterations = 500;
  for (size_t i = 0; i < count; ++i) {
    double& value = at(values, strideBytes, i);
    // NaN stays NaN: it fails the comparison and takes the quadratic branch.
    const double r = value < 0.0 ? 0.0 : value;
    if (r < r0) {
      // Below 0 degC the C term makes the equation a quartic: fixed-point
      // iteration from -100 degC.
      const double ca = c / a;
      const double ba = b / a;
      const double constant = (r / r0 - 1.0) / a;
      double t = -100.0;
      double next = t;
      for (int k = 0; k < kMaxIterations; ++k) {
        // The equation solved for its linear term. With r0 = 100, a = 0.0039083, b = -5.775e-7, c
        // = -4.183e-12 and r = 80, t runs from -100 to about -49.48, -50.79 and -50.77, where the
        // step falls below 0.1. After 500 rounds the last value is kept.
        next = ((-ca * t + 100.0 * ca) * t - ba) * t * t + constant;
        if (std::fabs(next - t) <= 0.1) break;
        t = next;
      }
      value = next;
      continue;
    }
    const double r0a = r0 * a;
    // Dividing by q instead of by b avoids subtracting nearly equal numbers and still works when b
    // is 0. With the usual platinum values r0 = 100, a = 0.0039083, b = -5.775e-7, r = 138.5055
    // gives q of about -0.38506 and 100 degC.
    const double q = -0.5 * (r0a + std::sqrt(r0a * r0a - 4.0 * r0 * b * (r0 - r)));
    value = (r0 - r) / q;
  }
}

double convertThermistorResistanceToTemperature(nQXMDBG100::tStatus2& status, double resistance, double a, double b,
                                                double c) noexcept {
  if (status.isFatal()) return 0.0;
  if (std::isnan(resistance)) return resistance;
  const double l = std::log(resistance < 0.0 ? 0.0 : resistance);
  // The equation yields the reciprocal of kelvins, hence the final subtraction. A resistance of 1
  // has logarithm 0, so a = 0.0035 alone gives 285.71 K, or 12.56 degC.
  return 1.0 / (a + b * l + c * l * l * l) - 273.15;
}

}  // namespace nQXDMM220
