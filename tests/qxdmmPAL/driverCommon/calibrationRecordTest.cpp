// The calibration records both family drivers read from the EEPROM: the BCD
// temperature and the UTC date shown in local time.

#include <gtest/gtest.h>

#include <vector>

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

// Bytes that form no date give all five outputs 0, as a failed conversion
// does; the edges of each field and the 0x0A form of 10 are dates.
TEST(CalibrationRecord, BytesThatFormNoDateGiveZeros) {
  struct tRow {
    const char* what;
    uint8_t bytes[6];  // day, month, century, year, hour, minute (UTC)
    tLocalDateTime local;
  };
  constexpr tLocalDateTime kNone{0, 0, 0, 0, 0};
  const tRow rows[] = {
      {"a record never written", {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, kNone},
      {"15 July 2022 13:30", {0x15, 0x07, 0x20, 0x22, 0x13, 0x30}, {7, 15, 2022, 14, 30}},
      {"day 0", {0x00, 0x07, 0x20, 0x22, 0x13, 0x30}, kNone},
      {"day 32", {0x32, 0x07, 0x20, 0x22, 0x13, 0x30}, kNone},
      {"month 0", {0x15, 0x00, 0x20, 0x22, 0x13, 0x30}, kNone},
      {"month 13", {0x15, 0x13, 0x20, 0x22, 0x13, 0x30}, kNone},
      {"hour 24", {0x15, 0x07, 0x20, 0x22, 0x24, 0x30}, kNone},
      {"minute 60", {0x15, 0x07, 0x20, 0x22, 0x13, 0x60}, kNone},
      {"day 0xFF (165)", {0xFF, 0x07, 0x20, 0x22, 0x13, 0x30}, kNone},
      {"minute 0x5A (60)", {0x15, 0x07, 0x20, 0x22, 0x13, 0x5A}, kNone},
      {"31 December 2031 23:59", {0x31, 0x12, 0x20, 0x31, 0x23, 0x59}, {1, 1, 2032, 0, 59}},
      {"1 January 2023 00:00", {0x01, 0x01, 0x20, 0x23, 0x00, 0x00}, {1, 1, 2023, 1, 0}},
      {"10 October 2030 10:10 as written", {0x0A, 0x0A, 0x20, 0x30, 0x0A, 0x0A}, {10, 10, 2030, 11, 10}},
  };
  qxtest::tTimeZoneScope zone("XXX-1");  // UTC+1, no daylight saving
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.what);
    const tLocalDateTime t = calibrationDateToLocal(row.bytes);
    EXPECT_EQ((std::vector<int32_t>{t.month, t.day, t.year, t.hour, t.minute}),
              (std::vector<int32_t>{row.local.month, row.local.day, row.local.year, row.local.hour, row.local.minute}));
  }
}

}  // namespace calibrationrecordtest
