// Two calibration managers on two simulated PXI-V31A devices, each driven by
// a thread of its own through the real V31x library: neither waits for the
// other for ever, and each reads its own device's calibration date. The
// thread sanitizer runs this program's threads test, without the test
// environment's library path (so no device reset, which loads firmware); it
// leaves the time zone and the locale alone.
#include <dlfcn.h>

#include <atomic>
#include <thread>

#include "dataRoot.h"
#include "eepromSeed.h"
#include "managerFixture.h"
#include "qxdmmcaps/positions.h"

namespace calibrationtest {
namespace {

using ManagerThreads = CalibrationTest;

// Seconds since 1904 of a UTC minute.
int64_t utcSince1904(int year, int month, int day, int hour, int minute) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  return static_cast<int64_t>(timegm(&t)) + 2082844800LL;
}

TEST_F(ManagerThreads, TwoManagersOnTwoDevicesRunSideBySide) {
  qxpalu_test::resetLibrarySearchPath();
  qxtest::installAllFirmware();
  struct tDevice {
    const char* name;
    uint8_t identity;
    std::vector<uint8_t> date;  // BCD: day, month, century, year, hour, minute
    int64_t expected;
  };
  const tDevice devices[2] = {
      {"CalThreadA", 0xE0, {0x04, 0x03, 0x20, 0x21, 0x05, 0x06}, utcSince1904(2021, 3, 4, 5, 6)},
      {"CalThreadB", 0xF0, {0x15, 0x07, 0x20, 0x22, 0x13, 0x30}, utcSince1904(2022, 7, 15, 13, 30)},
  };
  std::vector<std::unique_ptr<qxtest::tSimulatedDevice>> registered;
  std::vector<std::unique_ptr<tManager>> managers;
  for (const tDevice& d : devices) {
    registered.push_back(std::make_unique<qxtest::tSimulatedDevice>(d.name, kPxiV31A, d.identity));
    using namespace nQXDMMCAPS000::layoutPosition;
    qxtest::seedEEPROMField(kPxiV31A, registered.back()->guid(), kSelfCalArea, kCalDateField, d.date);
    tStatus2 status;
    managers.push_back(initializedManager(registered.back()->guid(), d.name, 1, status));
    ASSERT_EQ(status.code, 0);
  }

  // The C library reads the time zone on its first use and keeps it behind
  // a lock of its own, which the thread sanitizer cannot see: it is read
  // here, before the threads, as a program would have read it long before.
  tzset();
  constexpr int kRounds = 3;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (size_t i = 0; i < 2; ++i) {
    threads.emplace_back([&, i] {
      nQXSLD110::iDMMCalibrationManager& m = *managers[i]->get();
      for (int round = 0; round < kRounds; ++round) {
        tStatus2 status;
        const nQXCAL100::tAbsoluteTime date = m.getLastCalibrationDateAndTime(nQXCAL100::kCalibrationAreaSelf, status);
        tStatus2 temperature;
        m.getLastCalibrationTemperature(nQXCAL100::kCalibrationAreaSelf, temperature);
        if (status.code != 0 || temperature.code != 0 || date.seconds != devices[i].expected) {
          std::fprintf(stderr, "%s round %d: status %d %d, seconds %lld\n", devices[i].name, round, status.code,
                       temperature.code, static_cast<long long>(date.seconds));
          failures.fetch_add(1);
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  managers.clear();
  registered.clear();
  expectNothingLive();
}

}  // namespace
}  // namespace calibrationtest
