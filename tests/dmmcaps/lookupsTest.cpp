// Finding records, the load-time constants and the resolution lookups.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "localeScope.h"
#include "models.h"
#include "qxdmmcaps/lookups.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxmdbg/tStatus2.h"

namespace {

using namespace dmmcapsTest;
using nQXDMMCAPS000::findDMMCaps;
using nQXDMMCAPS000::tDMMCaps;

// Checks how a device id or a product name leads to a capability record, what the records hold
// once the program has loaded, and how the free resolution functions work through them. Both
// lookups are compared by address with capsOf, so they have to return the one shared record or
// null. The load-time test reads the constants, runs the initializer again and compares the bytes.
// The resolution functions take a status as well, which can stop the conversion but is never
// written.
TEST(FindDMMCaps, AnswersProductNumbersInItsFixedOrder) {
  const struct {
    int32_t id;
    const char* model;  // null: no record
  } cases[] = {
      {0x2DD, "PXI-V31A"},   {0x2DD0, "PXI-V31A"}, {0x2DC, "PCI-V31A"},  {0x2DC0, "PCI-V31A"},
      {0x710A, "PXI-V31B"},  {0x70D6, "PXI-V31C"}, {0x7334, "USB-V22A"}, {0x24A0, "PCI-V22A"},
      {0x72A4, "PCIe-V22A"}, {0x7357, "PXI-V22A"}, {0x2DE0, nullptr},    {0x2DE, nullptr},
      {0, nullptr},          {-1, nullptr},        {282, nullptr},       {0x2DD1, nullptr},
  };
  for (const auto& c : cases) {
    tDMMCaps* caps = findDMMCaps(c.id);
    if (c.model == nullptr) {
      EXPECT_EQ(caps, nullptr) << std::hex << c.id;
      continue;
    }
    ASSERT_NE(caps, nullptr) << std::hex << c.id;
    EXPECT_EQ(caps, &capsOf(c.model)) << std::hex << c.id;
  }
}

// Product names are the system's own words: folded the same in the calling
// thread's locale, a Turkish one (whose "I" does not lower to "i") among them.
void expectNamesFoldOnlyAsciiLettersAndMatchWhole() {
  for (const tModel& m : kModels) {
    // The full name carries the QX prefix; the bare model name is one of the cases below that must
    // find nothing.
    const std::string name = std::string("QX ") + m.model;
    EXPECT_EQ(nQXDMMCAPS000::findDMMCapsByName(name.c_str()), &capsOf(m.model)) << name;
  }
  const struct {
    const char* name;
    const char* model;  // null: no record
  } cases[] = {
      {"qx pxi-v31a", "PXI-V31A"}, {"Qx PcIe-V22a", "PCIe-V22A"}, {"QX PXI-V31A ", nullptr},
      {"QX PXI-V31", nullptr},     {"QX PXI-V31AB", nullptr},     {"QX\tPXI-V31A", nullptr},
      {"", nullptr},               {"PXI-V31A", nullptr},         {nullptr, nullptr},
  };
  // The misses are near ones: a trailing space, one letter short, one letter extra and a tab in
  // place of the space. They would pass if the match were by prefix or trimmed its input. Null and
  // empty names answer null too.
  for (const auto& c : cases) {
    tDMMCaps* caps = nQXDMMCAPS000::findDMMCapsByName(c.name);
    EXPECT_EQ(caps, c.model != nullptr ? &capsOf(c.model) : nullptr) << (c.name != nullptr ? c.name : "(null)");
  }
}

TEST(FindDMMCapsByName, FoldsOnlyAsciiLettersAndMatchesWholeNames) {
  // Run once in the locale the test starts with, so a failure in the second run points to the
  // Turkish locale.
  expectNamesFoldOnlyAsciiLettersAndMatchWhole();
  qxtest::tThreadLocaleScope turkish(qxtest::kTurkishLocale);
  // If the locale could not be set, the second run would repeat the first and prove nothing, so
  // the test stops here.
  ASSERT_TRUE(turkish.active()) << qxtest::kTurkishLocale << " is not installed";
  expectNamesFoldOnlyAsciiLettersAndMatchWhole();
}

TEST(LoadTimeConstants, AreCompleteAfterLoadingAndARepeatedInitializerChangesNothing) {
  EXPECT_EQ(capsOf("PXI-V31A").deviceInfo->timingConstant1.seconds, 0.004);
  EXPECT_EQ(capsOf("PXI-V31A").deviceInfo->timingConstant1.ticks, 115200u);
  EXPECT_EQ(capsOf("PCI-V22A").deviceInfo->timingConstant1.seconds, 0.005);
  EXPECT_EQ(capsOf("PCI-V22A").deviceInfo->timingConstant1.ticks, 144000u);
  for (const tModel& m : kModels) {
    const tDMMCaps& caps = capsOf(m.deviceId);
    const nQXDMMCAPS000::tDMMCapsDeviceInfo& info = *caps.deviceInfo;
    const bool v22a = m.family == tFamily::kV22A;
    EXPECT_EQ(info.adcRateHz, 1.8e6) << m.model;
    EXPECT_EQ(caps.selfCalConfigCount, v22a ? 0u : 38u) << m.model;
    // The times are ticks of the 28.8 MHz clock turned into seconds, here 592 / 2.88e7, about 20.6
    // microseconds.
    EXPECT_EQ(info.shortestStep.seconds, 592 / 2.88e7) << m.model;
    EXPECT_EQ(info.timingConstant3, (v22a ? 2840 : 256) / 2.88e7) << m.model;
    EXPECT_EQ(info.timingConstant4, (v22a ? 10 : 32) / 2.88e7) << m.model;
    // The -1 marks a constant the family does not have and is stored as it is, not divided by the
    // clock rate.
    EXPECT_EQ(info.timingConstant5, v22a ? 10 / 2.88e7 : -1) << m.model;
    EXPECT_EQ(info.timingConstant14.seconds, info.timingConstant14.ticks / 2.88e7) << m.model;
    EXPECT_EQ(info.timingConstant13, 2e-6) << m.model;
    EXPECT_EQ(info.timingWordAfter7, v22a ? 10 : -1) << m.model;
    if (v22a) {
      EXPECT_EQ(caps.doubleConstants->entry(14), 0.04) << m.model;
    }
  }
  const nQXDMMCAPS000::tDMMCapsDeviceInfo& v31b = *capsOf("PXI-V31B").deviceInfo;
  EXPECT_EQ(v31b.timingConstant2.seconds, 0.0004);  // stored, not computed
  EXPECT_EQ(v31b.timingConstant2.ticks, 11520u);
  EXPECT_EQ(v31b.timingConstant15.seconds, 201600 / 2.88e7);
  EXPECT_EQ(capsOf("PXI-V31C").deviceInfo->timingConstant19.seconds, 0.1);
  EXPECT_EQ(capsOf("PXI-V31A").deviceInfo->timingConstant11.seconds, -1);
  // An absent constant has -1 in both halves, and in the unsigned tick field that reads
  // 0xFFFFFFFF.
  EXPECT_EQ(capsOf("PXI-V31A").deviceInfo->timingConstant11.ticks, 0xFFFFFFFFu);

  nQXDMMCAPS000::tDMMCapsDeviceInfo before[std::size(kModels)];
  // Copied before the second run, because the initializer works on the same objects that
  // deviceInfo points to.
  for (size_t i = 0; i < std::size(kModels); ++i) before[i] = *capsOf(kModels[i].deviceId).deviceInfo;
  // Running it twice must give the same bytes, so it has to compute from values it does not
  // overwrite; scaling a field in place would show up here.
  nQXDMMCAPS000::initTimingConstants();
  for (size_t i = 0; i < std::size(kModels); ++i)
    EXPECT_EQ(std::memcmp(&before[i], capsOf(kModels[i].deviceId).deviceInfo, sizeof before[i]), 0) << kModels[i].model;
}

TEST(SelfCalTiming, EntriesCarryTheirIdsFlagsAndClockTimes) {
  // Clock ticks per second. The table gives times as ticks over this rate, so 393216 ticks are
  // about 13.7 ms.
  const double c = 2.88e7;
  const struct {
    const char* model;
    uint32_t entry;
    int64_t id;
    double first;
    int32_t flag;
  } cases[] = {
      {"PXI-V31A", 0, 100019, 768 / c, 0},       {"PCI-V31A", 31, 100048, 768 / c, 0},
      {"PXI-V31A", 32, 100000, 393216 / c, 1},   {"PXI-V31A", 33, 100002, 786432 / c, 1},
      {"PXI-V31A", 34, 100003, 12582912 / c, 1}, {"PXI-V31A", 37, 100006, 393216 / c, 1},
      {"PXI-V31B", 0, 100018, 72000 / c, 0},     {"PXI-V31B", 35, 100004, 393216 / c, 1},
      {"PXI-V31C", 1, 100035, 768 / c, 0},
  };
  // An entry number is not an id and the two do not run in step: on PXI-V31A entry 0 is 100019,
  // entry 32 is 100000 and entry 33 is 100002.
  for (const auto& k : cases) {
    nQXDMMCAPS000::tDMMCapsSelfCalTiming t{};
    ASSERT_EQ(capsOf(k.model).getSelfCalTiming(k.entry, &t), 0) << k.model << " " << k.entry;
    EXPECT_EQ(t.id, k.id) << k.model << " " << k.entry;
    EXPECT_EQ(t.firstTime, k.first) << k.model << " " << k.entry;
    // The second time is the same for all the entries tried, 1920096 ticks or about 66.7 ms.
    EXPECT_EQ(t.secondTime, 1920096 / c) << k.model << " " << k.entry;
    EXPECT_EQ(t.flag, k.flag) << k.model << " " << k.entry;
  }
  nQXDMMCAPS000::tDMMCapsSelfCalTiming t{};
  // 38 is the number of entries, so it is the first one past the end. V22A has none, so there
  // entry 0 fails already.
  EXPECT_EQ(capsOf("PXI-V31A").getSelfCalTiming(38, &t), -1);
  EXPECT_EQ(capsOf("USB-V22A").getSelfCalTiming(0, &t), -1);
}

TEST(ResolutionLookups, ConvertThroughTheRecordAndNeverTouchTheStatus) {
  // The three statuses cover the cases the functions tell apart: zero is no error, a positive code
  // is a warning and lets the conversion go on, a negative code is an error and stops it.
  nQXMDBG100::tStatus2 clean;
  nQXMDBG100::tStatus2 warning;
  warning.setCode(5, "test", "file", 1);
  nQXMDBG100::tStatus2 error;
  error.setCode(-7, "test", "file", 1);

  // PXI-V31A DC voltage range 4 has the reference decade 10.
  EXPECT_EQ(nQXDMMCAPS000::getResolutionInDigits(0x2DD0, 0, 4, &clean, 1e-5), 6.5);
  EXPECT_EQ(nQXDMMCAPS000::getResolutionInDigits(0x2DD0, 0, 4, &warning, 1e-5), 6.5);
  EXPECT_DOUBLE_EQ(nQXDMMCAPS000::getResolutionInAbsoluteUnits(0x2DD0, 0, 4, &clean, 6.5), 1e-5);
  EXPECT_EQ(nQXDMMCAPS000::getResolutionInDigits(0x2DD0, 0, 4, nullptr, 1e-5), 6.5);
  // V31B DC voltage resolves one digit more through its IVI function.
  EXPECT_EQ(nQXDMMCAPS000::getResolutionInDigits(0x710A, 0, 8, &clean, 1e-6), 7.5);

  // An id without a record answers 0, not -1, and the status does not report it.
  for (uint32_t id : {0u, 282u, 365u, 366u, 0x2DE0u}) {
    EXPECT_EQ(nQXDMMCAPS000::getResolutionInDigits(id, 0, 4, &clean, 1e-5), 0) << id;
    EXPECT_EQ(nQXDMMCAPS000::getResolutionInAbsoluteUnits(id, 0, 4, &clean, 6.5), 0) << id;
  }
  // The id is valid here, so the 0 comes from the error already in the status.
  EXPECT_EQ(nQXDMMCAPS000::getResolutionInDigits(0x2DD0, 0, 4, &error, 1e-5), 0);
  EXPECT_EQ(nQXDMMCAPS000::getResolutionInAbsoluteUnits(0x2DD0, 0, 4, &error, 6.5), 0);

  // Checked after all the calls, so this covers the failed lookups as well as the successful ones.
  EXPECT_EQ(clean.code, 0);
  EXPECT_FALSE(clean.hasImplementationObject());
  EXPECT_EQ(warning.code, 5);
  EXPECT_EQ(error.code, -7);
}

}  // namespace
