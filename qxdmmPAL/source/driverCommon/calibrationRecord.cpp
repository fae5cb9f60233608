#include "driverCommon/calibrationRecord.h"

#include <cmath>
#include <cstring>

#include "qxneutral/utcCalendar.h"
#include "qxrt/cLibraryCalls.h"

namespace nQXDMM220 {

namespace {

// Temperatures from here on need a fourth integer digit.
constexpr double kTemperatureLimit = 1000.0;
constexpr uint8_t kNegativeTemperature = 0x80;
constexpr int kTemperatureDigits = 7;

}  // namespace

uint8_t toPackedBcd(uint8_t value) noexcept {
  if (value <= 10) return value;
  return static_cast<uint8_t>(((value / 10) << 4) | (value % 10));
}

double calibrationTemperature(const uint8_t bytes[4]) noexcept {
  int64_t n = bytes[0] & 0x0F;
  for (int i = 1; i < 4; ++i) n = n * 100 + (bytes[i] >> 4) * 10 + (bytes[i] & 0x0F);
  const double celsius = static_cast<double>(n) / 10000.0;
  return (bytes[0] >> 4) == 8 ? -celsius : celsius;
}

void encodeCalibrationTemperature(double celsius, uint8_t (&bytes)[4]) noexcept {
  std::memset(bytes, 0, sizeof bytes);
  if (!std::isfinite(celsius) || std::fabs(celsius) >= kTemperatureLimit) return;
  if (celsius < 0) bytes[0] = kNegativeTemperature;
  // Digit d sits in byte (d + 1) / 2, the high nibble for odd d: hundreds in
  // the low nibble of byte 0, then tens and units, and so on.
  double x = std::fabs(celsius) / 100.0;
  for (int d = 0; d < kTemperatureDigits && x > 0; ++d) {
    // (x - digit) x 10 may round up to 10.0; no digit is above 9.
    const auto digit = static_cast<uint8_t>(x < 9.0 ? x : 9.0);
    bytes[(d + 1) / 2] |= static_cast<uint8_t>(d % 2 == 1 ? digit << 4 : digit);
    x = (x - digit) * 10.0;
  }
}

tLocalDateTime calibrationDateToLocal(const uint8_t bytes[6]) noexcept {
  const int32_t day = fromPackedBcd(bytes[0]);
  const int32_t month = fromPackedBcd(bytes[1]);
  const int32_t hour = fromPackedBcd(bytes[4]);
  const int32_t minute = fromPackedBcd(bytes[5]);
  if (!isCalibrationDate(month, day, hour, minute)) return {0, 0, 0, 0, 0};
  std::tm utc{};
  utc.tm_mday = day;
  utc.tm_mon = month - 1;
  utc.tm_year = fromPackedBcd(bytes[2]) * 100 + fromPackedBcd(bytes[3]) - 1900;
  utc.tm_hour = hour;
  utc.tm_min = minute;
  utc.tm_sec = 0;
  // The stamp is UTC: converted as such, then shown in the local zone with
  // its daylight saving at that date.
  const time_t stamp = static_cast<time_t>(qxneutral::utcSeconds(utc));
  std::tm local{};
  if (!qxrt::localCalendar(stamp, local)) return {0, 0, 0, 0, 0};
  return {local.tm_mon + 1, local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min};
}

void encodeCalibrationDate(const std::tm* utc, uint8_t (&bytes)[6]) noexcept {
  std::memset(bytes, 0, sizeof bytes);
  if (utc == nullptr) return;
  const int year = utc->tm_year + 1900;
  const int fields[6] = {utc->tm_mday, utc->tm_mon + 1, year / 100, year % 100, utc->tm_hour, utc->tm_min};
  for (int i = 0; i < 6; ++i) bytes[i] = toPackedBcd(static_cast<uint8_t>(fields[i]));
}

}  // namespace nQXDMM220
