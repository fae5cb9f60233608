#pragma once
// UTC calendar fields of a time and the time of UTC calendar fields, by
// arithmetic on the proleptic Gregorian calendar, without leap seconds (as
// the system clock counts). The C library's gmtime_r and timegm take its
// time-zone lock, which a fork does not renew: a child forked while another
// thread was inside one would wait for that lock for ever at its own first
// conversion. These take no lock.

#include <climits>
#include <cstdint>
#include <ctime>

namespace qxneutral {

namespace calendarDetail {

inline constexpr int64_t kSecondsPerDay = 86400;
// Days from 0000-03-01 to 1970-01-01; 400 years are 146097 days.
inline constexpr int64_t kEpochDay = 719468;
inline constexpr int64_t kDaysPer400Years = 146097;

constexpr int64_t floorDiv(int64_t a, int64_t b) noexcept { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a date; month 1-12, any day (days past the
// month's end run on into the next).
constexpr int64_t daysFromCivil(int64_t year, int64_t month, int64_t day) noexcept {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = floorDiv(year, 400);
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * kDaysPer400Years + dayOfEra - kEpochDay;
}

}  // namespace calendarDetail

// The UTC fields of `seconds` since 1970-01-01T00:00:00Z, as gmtime_r gives
// them. False, with `fields` unchanged, when the year does not fit tm_year.
inline bool utcCalendar(int64_t seconds, std::tm& fields) noexcept {
  using namespace calendarDetail;
  const int64_t days = floorDiv(seconds, kSecondsPerDay);
  const int64_t remainder = seconds % kSecondsPerDay;
  const int64_t secondOfDay = remainder < 0 ? remainder + kSecondsPerDay : remainder;
  const int64_t shifted = days + kEpochDay;
  const int64_t era = floorDiv(shifted, kDaysPer400Years);
  const int64_t dayOfEra = shifted - era * kDaysPer400Years;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  const int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  if (year - 1900 < INT_MIN || year - 1900 > INT_MAX) return false;
  std::tm result{};
  result.tm_year = static_cast<int>(year - 1900);
  result.tm_mon = static_cast<int>(month - 1);
  result.tm_mday = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  result.tm_hour = static_cast<int>(secondOfDay / 3600);
  result.tm_min = static_cast<int>(secondOfDay / 60 % 60);
  result.tm_sec = static_cast<int>(secondOfDay % 60);
  // 1970-01-01 was a Thursday.
  result.tm_wday = static_cast<int>(days + 4 - floorDiv(days + 4, 7) * 7);
  result.tm_yday = static_cast<int>(days - daysFromCivil(year, 1, 1));
  result.tm_isdst = 0;
  result.tm_gmtoff = 0;
  result.tm_zone = "UTC";
  fields = result;
  return true;
}

// The seconds since 1970-01-01T00:00:00Z of UTC fields, as timegm gives
// them: fields beyond their range run on into the next (a 31st of February
// is the 3rd of March, or the 2nd in a leap year); the weekday, the day of the
// year and the daylight flag are not read.
inline int64_t utcSeconds(const std::tm& fields) noexcept {
  using namespace calendarDetail;
  const int64_t months = fields.tm_mon;
  const int64_t year = int64_t{fields.tm_year} + 1900 + floorDiv(months, 12);
  const int64_t month = months - floorDiv(months, 12) * 12 + 1;
  const int64_t days = daysFromCivil(year, month, 1) + fields.tm_mday - 1;
  return days * kSecondsPerDay + int64_t{fields.tm_hour} * 3600 + int64_t{fields.tm_min} * 60 + fields.tm_sec;
}

}  // namespace qxneutral
