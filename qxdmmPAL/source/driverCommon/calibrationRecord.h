#pragma once
// Encoding and decoding of the calibration records the device keeps in its
// EEPROM.

#include <cstdint>
#include <ctime>
#include <limits>

namespace nQXDMM220 {

// True when a value is kept as a finite float, as the EEPROM keeps its
// constants: false beyond the float range, for an infinity and for NaN. The
// conversion of a finite double beyond the float range is undefined, so a
// value goes through here before it is narrowed.
constexpr bool fitsFloat(double value) noexcept {
  return value >= -std::numeric_limits<float>::max() && value <= std::numeric_limits<float>::max();
}

// A packed-BCD byte: high nibble x 10 + low nibble.
constexpr int32_t fromPackedBcd(uint8_t byte) noexcept { return (byte >> 4) * 10 + (byte & 0x0F); }

// Values up to 10 unchanged (10 stays 0x0A); larger ones as packed BCD.
uint8_t toPackedBcd(uint8_t value) noexcept;

// Seven BCD digits: the low nibble of byte 0, then both nibbles of bytes 1 to
// 3, read as N; the temperature is N / 10000 degC, negative when the high
// nibble of byte 0 is 8.
double calibrationTemperature(const uint8_t bytes[4]) noexcept;

// The same four bytes of a temperature, each digit truncated, not rounded.
// A temperature that is not finite or has four integer digits cannot be
// written in them and is encoded as 0.0, the value of one that could not be
// measured.
void encodeCalibrationTemperature(double celsius, uint8_t (&bytes)[4]) noexcept;

struct tLocalDateTime {
  int32_t month;
  int32_t day;
  int32_t year;
  int32_t hour;
  int32_t minute;
};

// Whether the fields of a calibration date name a time: day 1 to 31, month 1
// to 12, hour 0 to 23, minute 0 to 59. A record never written holds zeros,
// which the C library would otherwise turn into a plausible date.
constexpr bool isCalibrationDate(int32_t month, int32_t day, int32_t hour, int32_t minute) noexcept {
  return day >= 1 && day <= 31 && month >= 1 && month <= 12 && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59;
}

// Six packed-BCD bytes of a calibration date in UTC (day, month, century,
// year, hour, minute) as local time; all zero when the bytes form no date
// (isCalibrationDate of their values; a nibble above 9 is read as it comes,
// since toPackedBcd writes 10 as 0x0A) or the conversion fails.
tLocalDateTime calibrationDateToLocal(const uint8_t bytes[6]) noexcept;

// The six date bytes of a UTC time, each through toPackedBcd; all zero
// without a time (its conversion to UTC failed).
void encodeCalibrationDate(const std::tm* utc, uint8_t (&bytes)[6]) noexcept;

}  // namespace nQXDMM220
