// The calibration records both family drivers read from the EEPROM: the BCD
// temperature and the UTC date shown in local time.

#include <gtest/gtest.h>

#include "driverCommon/calibrationRecord.h"
#include "timeZone.h"

namespace calibrationrecordtest {

using namespace nQXDMM220;

// ---- calibration records

TEST(CalibrationRecord, TemperatureFromSevenBcdDigits) {
  const uint8_t positive[4] = {0x00, 0x25, 0x34, 0x50};
  const uint8_t negative[4] = {0x80, 0x25, 0x34, 0x50};
  const uint8_t large[4] = {0x01, 0x23, 0x45, 0x67};
  EXPECT_DOUBLE_EQ(calibrationTemperature(positive), 25.345);
  EXPECT_DOUBLE_EQ(calibrationTemperature(negative), -25.345);
  EXPECT_DOUBLE_EQ(calibrationTemperature(large), 123.4567);
}

TEST(CalibrationRecord, DateFromUtcToLocalTime) {
  const uint8_t bytes[6] = {0x15, 0x07, 0x20, 0x22, 0x13, 0x30};
  {
    qxtest::tTimeZoneScope zone("XXX-1");  // UTC+1, no daylight saving
    const tLocalDateTime t = calibrationDateToLocal(bytes);
    EXPECT_EQ(t.month, 7);
    EXPECT_EQ(t.day, 15);
    EXPECT_EQ(t.year, 2022);
    EXPECT_EQ(t.hour, 14);
    EXPECT_EQ(t.minute, 30);
  }
  {
    qxtest::tTimeZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");  // daylight saving in July
    EXPECT_EQ(calibrationDateToLocal(bytes).hour, 15);
  }
  {
    qxtest::tTimeZoneScope zone("XXX+5");  // UTC-5: the day before
    const uint8_t early[6] = {0x01, 0x01, 0x20, 0x23, 0x02, 0x00};
    const tLocalDateTime t = calibrationDateToLocal(early);
    EXPECT_EQ(t.year, 2022);
    EXPECT_EQ(t.month, 12);
    EXPECT_EQ(t.day, 31);
    EXPECT_EQ(t.hour, 21);
  }
}

}  // namespace calibrationrecordtest
