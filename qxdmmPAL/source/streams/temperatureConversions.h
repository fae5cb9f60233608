#pragma once
// Conversions of the temperature function: thermocouple voltages through the
// NIST ITS-90 tables, RTD resistances through the Callendar-Van Dusen
// equation, thermistor resistances through the Steinhart-Hart equation.
// Each does nothing (or returns 0.0) when the status already holds an error.

#include <cstddef>
#include <cstdint>

#include "qxmdbg/tStatus2.h"

namespace nQXDMM220 {

// Internal thermocouple codes, selected by the value of the thermocouple-type
// attribute.
enum tThermocoupleTypeCode : int32_t {
  kThermocoupleNone = 0,
  kThermocoupleB = 10047,
  kThermocoupleE = 10055,
  kThermocoupleJ = 10072,
  kThermocoupleK = 10073,
  kThermocoupleN = 10077,
  kThermocoupleR = 10082,
  kThermocoupleS = 10085,
  kThermocoupleT = 10086,
};

// The code of a thermocouple-type attribute value (1 B, 4 E, 6 J, 7 K, 8 N,
// 9 R, 10 S, 11 T; the value truncated to an integer); kThermocoupleNone for
// any other value.
tThermocoupleTypeCode thermocoupleTypeCode(double attributeValue) noexcept;

enum class tThermocoupleDirection {
  temperatureToVoltage,  // degC -> uV
  voltageToTemperature,  // uV -> degC
};

// Converts `count` values in place, each `strideBytes` after the previous.
// The segment of x is the first whose breakpoint is >= x (a value on a
// breakpoint belongs to the lower segment); values outside the published
// ranges use the outermost segments. An unknown code records 0xBFFA4006.
void evaluateThermocouplePolynomial(double* values, size_t strideBytes, size_t count, int32_t typeCode,
                                    tThermocoupleDirection direction, nQXMDBG100::tStatus2& status) noexcept;

double convertThermocoupleVoltageToTemperature(int32_t typeCode, nQXMDBG100::tStatus2& status, double volts) noexcept;
double convertTemperatureToThermocoupleVoltage(int32_t typeCode, nQXMDBG100::tStatus2& status,
                                               double celsius) noexcept;

// Resistances in ohms to degrees Celsius, in place; a negative resistance is
// taken as 0.
void convertRtdResistanceToTemperature(double* values, size_t strideBytes, size_t count,
                                       nQXMDBG100::tStatus2& status, double r0, double a, double b,
                                       double c) noexcept;

double convertThermistorResistanceToTemperature(nQXMDBG100::tStatus2& status, double resistance, double a, double b,
                                                double c) noexcept;

}  // namespace nQXDMM220
