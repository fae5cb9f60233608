#include "qxdmm20/calibrationRecord.h"

#include <ctime>

namespace nQXDMM220 {

double calibrationTemperature(const uint8_t bytes[4]) noexcept {
  int64_t n = bytes[0] & 0x0F;
  for (int i = 1; i < 4; ++i) n = n * 100 + (bytes[i] >> 4) * 10 + (bytes[i] & 0x0F);
  const double celsius = static_cast<double>(n) / 10000.0;
  return (bytes[0] >> 4) == 8 ? -celsius : celsius;
}

tLocalDateTime calibrationDateToLocal(const uint8_t bytes[6]) noexcept {
  std::tm utc{};
  utc.tm_mday = fromPackedBcd(bytes[0]);
  utc.tm_mon = fromPackedBcd(bytes[1]) - 1;
  utc.tm_year = fromPackedBcd(bytes[2]) * 100 + fromPackedBcd(bytes[3]) - 1900;
  utc.tm_hour = fromPackedBcd(bytes[4]);
  utc.tm_min = fromPackedBcd(bytes[5]);
  utc.tm_sec = 0;
  // The stamp is UTC: converted as such, then shown in the local zone with
  // its daylight saving at that date.
  const time_t stamp = timegm(&utc);
  std::tm local{};
  if (stamp == static_cast<time_t>(-1) || localtime_r(&stamp, &local) == nullptr) return {0, 0, 0, 0, 0};
  return {local.tm_mon + 1, local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min};
}

}  // namespace nQXDMM220
