#pragma once
// The three modes a session measures in, how a test puts a session into
// one, and what a read of the mode gives, for tests that a call left the
// session measuring as it did.

#include <cstdio>
#include <string>
#include <vector>

#include "qxdmmPAL.h"

namespace fronttest {

enum tMode { kScalar, kMultiPoint, kWaveform };

// Each mode's read asks for exactly the points its acquisition gives.
inline constexpr ViInt32 kMultiPointValues = 2 * 3;
inline constexpr ViInt32 kWaveformPoints = 50;
inline const char* modeName(tMode mode) {
  return mode == kScalar ? "scalar" : mode == kMultiPoint ? "multi-point" : "waveform";
}

// The mode a session measures in before the call.
inline ViStatus enterMode(ViSession vi, tMode mode) {
  ViStatus status = qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 10.0, 5.5);
  if (status >= 0 && mode == kMultiPoint) status = qxdmmPAL_ConfigureMultiPoint(vi, 2, 3, 1, 0.0);
  if (status >= 0 && mode == kWaveform) {
    status = qxdmmPAL_ConfigureWaveformAcquisition(vi, QXDMM_VAL_WAVEFORM_VOLTAGE, 10.0, 1e5, kWaveformPoints);
  }
  return status;
}

// The first two significant digits of `value`, cut off, with its power of
// ten. A simulated value is half the range plus a noise of up to nine steps
// of the resolution, which differs from read to read: below 2 % of the value
// at 3 digits, so the two digits cut off never change with it (rounded to
// three, 501.3 and 501.6 read apart), and they tell the function and range
// the value was measured with.
inline std::string leadingDigits(double value) {
  char text[32] = "";
  std::snprintf(text, sizeof text, "%.6e", value);
  const std::string full = text;
  const size_t point = full.find('.');
  const size_t exponent = full.find('e');
  if (point == std::string::npos || exponent == std::string::npos) return full;  // NaN, infinity
  return full.substr(0, point + 2) + full.substr(exponent);
}

// What a read of the mode gives: its status, its measurement period and its
// values' leading digits. A waveform read asks for `points` (at most 64).
struct tReadResult {
  ViStatus status = 0;
  ViReal64 period = 0.0;
  // The period's query, when it fails.
  ViStatus periodStatus = 0;
  std::vector<double> values;
};

inline tReadResult readOf(ViSession vi, tMode mode, ViInt32 points = kWaveformPoints) {
  tReadResult result;
  ViReal64 values[64] = {};
  ViInt32 read = 0;
  if (mode == kScalar) {
    result.status = qxdmmPAL_Read(vi, -1, values);
    read = 1;
  } else if (mode == kMultiPoint) {
    result.status = qxdmmPAL_ReadMultiPoint(vi, -1, kMultiPointValues, values, &read);
  } else {
    result.status = qxdmmPAL_ReadWaveform(vi, -1, points, values, &read);
  }
  if (result.status >= 0) result.values.assign(values, values + read);
  result.periodStatus = qxdmmPAL_GetMeasurementPeriod(vi, &result.period);
  if (result.periodStatus < 0) result.period = -1.0;
  return result;
}

inline std::string describe(const tReadResult& read) {
  char text[64];
  std::snprintf(text, sizeof text, "status %d, period %a:", static_cast<int>(read.status), read.period);
  std::string described = text;
  if (read.periodStatus < 0) described += " (the period's query fails with " + std::to_string(read.periodStatus) + ")";
  for (double v : read.values) described += " " + leadingDigits(v);
  return described;
}

}  // namespace fronttest
