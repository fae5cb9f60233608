// The lock-free UTC conversions against the C library's own (this test has
// one thread, so its time-zone lock is of no concern here).
#include "qxneutral/utcCalendar.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ctime>
#include <random>
#include <string>

namespace {

std::string shown(const std::tm& t) {
  return std::to_string(t.tm_year + 1900) + "-" + std::to_string(t.tm_mon + 1) + "-" + std::to_string(t.tm_mday) +
         "T" + std::to_string(t.tm_hour) + ":" + std::to_string(t.tm_min) + ":" + std::to_string(t.tm_sec) +
         " wday " + std::to_string(t.tm_wday) + " yday " + std::to_string(t.tm_yday);
}

bool sameFields(const std::tm& a, const std::tm& b) {
  return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday && a.tm_hour == b.tm_hour &&
         a.tm_min == b.tm_min && a.tm_sec == b.tm_sec && a.tm_wday == b.tm_wday && a.tm_yday == b.tm_yday &&
         a.tm_isdst == b.tm_isdst;
}

// Compares one time with gmtime_r; an empty string when they agree.
std::string disagreement(int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  std::tm expected{};
  const bool expectedOk = gmtime_r(&t, &expected) != nullptr;
  std::tm got{};
  const bool gotOk = qxneutral::utcCalendar(seconds, got);
  if (expectedOk != gotOk) return std::to_string(seconds) + ": converted " + (gotOk ? "" : "not ") + "here";
  if (expectedOk && !sameFields(expected, got)) {
    return std::to_string(seconds) + ": " + shown(got) + ", expected " + shown(expected);
  }
  return {};
}

TEST(UtcCalendar, EveryDayOfFiveThousandYearsIsTheCLibrarysDay) {
  // Each day from 1000 BC to AD 4000 at a time that moves through the day;
  // the first disagreement is enough to tell.
  constexpr int64_t kFirst = -92000000000;  // -0946
  constexpr int64_t kLast = 64000000000;    // 3998
  int64_t step = 0;
  for (int64_t s = kFirst; s < kLast; s += 86400 + 7) {
    const std::string what = disagreement(s);
    ASSERT_EQ(what, "") << "after " << step << " days";
    ++step;
  }
}

TEST(UtcCalendar, TheEdgesOfTheCalendarAndOfTheYearField) {
  const int64_t rows[] = {
      0, -1, 1, 86399, 86400, -86400, -86401,
      951782400,   // 2000-02-29 (a 400-year leap day)
      951868800,   // 2000-03-01
      4107542400,  // 2100-03-01 (no leap day in 2100)
      -2203891200, // 1900-03-01 (none in 1900)
      253402300799,  // 9999-12-31T23:59:59
      -62135596800,  // 0001-01-01
      -62167219200,  // 0000-01-01
      // The last and the first second whose year tm_year holds, and the
      // seconds beyond them.
      INT64_C(67768036191676799), INT64_C(67768036191676800),
      INT64_C(-67768040609740800), INT64_C(-67768040609740801),
      INT64_MAX, INT64_MIN, INT64_MIN + 1,
  };
  for (const int64_t s : rows) EXPECT_EQ(disagreement(s), "");
  // A time whose year does not fit leaves the fields as they were.
  std::tm fields{};
  fields.tm_year = 77;
  EXPECT_FALSE(qxneutral::utcCalendar(INT64_MAX, fields));
  EXPECT_EQ(fields.tm_year, 77);
}

TEST(UtcCalendar, FieldsBeyondTheirRangeRunOnAsTimegmRunsThemOn) {
  struct tRow {
    int year, month, day, hour, minute, second;
  };
  const tRow rows[] = {
      {2023, 1, 31, 0, 0, 0},    {2024, 1, 31, 0, 0, 0},   // the 31st of February
      {2024, 11, 1, 0, 0, 0},    {2024, -1, 1, 0, 0, 0},   // month 13 and month 0
      {2024, -13, 15, 12, 0, 0}, {2024, 0, 0, 0, 0, 0},    // day 0
      {2024, 0, -1, 0, 0, 0},    {2024, 5, 10, 25, 61, 60},
      {1969, 11, 31, 23, 59, 60}, {2100, 1, 29, 0, 0, 0},
  };
  for (const tRow& r : rows) {
    std::tm fields{};
    fields.tm_year = r.year - 1900;
    fields.tm_mon = r.month;
    fields.tm_mday = r.day;
    fields.tm_hour = r.hour;
    fields.tm_min = r.minute;
    fields.tm_sec = r.second;
    std::tm copy = fields;
    EXPECT_EQ(qxneutral::utcSeconds(fields), static_cast<int64_t>(timegm(&copy))) << shown(fields);
  }
  // Fields drawn over wide ranges, each one beyond its own range now and then.
  std::mt19937 draw(20261217);
  std::uniform_int_distribution<int> year(-3000, 5000), month(-30, 30), day(-40, 70), hour(-30, 50), minute(-90, 90),
      second(-90, 90);
  for (int i = 0; i < 200000; ++i) {
    std::tm fields{};
    fields.tm_year = year(draw) - 1900;
    fields.tm_mon = month(draw);
    fields.tm_mday = day(draw);
    fields.tm_hour = hour(draw);
    fields.tm_min = minute(draw);
    fields.tm_sec = second(draw);
    std::tm copy = fields;
    ASSERT_EQ(qxneutral::utcSeconds(fields), static_cast<int64_t>(timegm(&copy))) << shown(fields);
  }
}

}  // namespace
