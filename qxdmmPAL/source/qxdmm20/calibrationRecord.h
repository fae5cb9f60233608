#pragma once
// Decoding of the calibration records the device keeps in its EEPROM.

#include <cstdint>

namespace nQXDMM220 {

// A packed-BCD byte: high nibble x 10 + low nibble.
constexpr int32_t fromPackedBcd(uint8_t byte) noexcept { return (byte >> 4) * 10 + (byte & 0x0F); }

// Seven BCD digits: the low nibble of byte 0, then both nibbles of bytes 1 to
// 3, read as N; the temperature is N / 10000 degC, negative when the high
// nibble of byte 0 is 8.
double calibrationTemperature(const uint8_t bytes[4]) noexcept;

struct tLocalDateTime {
  int32_t month;
  int32_t day;
  int32_t year;
  int32_t hour;
  int32_t minute;
};

// Six packed-BCD bytes of a calibration date in UTC (day, month, century,
// year, hour, minute) as local time; all zero when the conversion fails.
tLocalDateTime calibrationDateToLocal(const uint8_t bytes[6]) noexcept;

}  // namespace nQXDMM220
