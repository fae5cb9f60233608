// Self-calibration through the driver table's slot on devices the framework
// stand-in runs: the readings of every fetch are scripted as buffer-stream
// words, the EEPROM is the stand-in's image, and every wait runs on the test
// clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <ctime>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "allocationSweep.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "eepromSeed.h"
#include "gel/tChangedMap.h"
#include "gel/tQXGEL.h"
#include "log/tCalibrationReport.h"
#include "qxdmm20/changedMapImage.h"
#include "qxdmm20/entryPoints.h"
#include "qxdmm20/selfCalTracker.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxmrl/testing.h"
#include "qxmsrl/bufferInputStream.h"
#include "qxmsrl/testing.h"
#include "qxpalu/testing.h"
#include "qxpalu/timer.h"
#include "v31xDeviceSession.h"

namespace selfcal {

using nQXMDBG100::tStatus2;
using qxtest::tInitialized;
using namespace nQXDMMCAPS000::layoutPosition;

constexpr uint64_t kSecond = 1000000000ull;
constexpr const char* kStorage = "nQXSLD110::tNonVolatileStoragePrimitiveSupervisor";

// The storage primitive's operations since the last clearEvents.
std::vector<uint32_t> storageOperations() {
  std::vector<uint32_t> operations;
  for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
    if (e.kind == qxmrl_test::tEventKind::primitiveControl && e.supervisor == kStorage) operations.push_back(e.code);
  }
  return operations;
}

// The proxy controls of the board-revision step a device received.
std::vector<uint32_t> boardControls(const nQXORB100::tGUID& device) {
  std::vector<uint32_t> codes;
  for (uint32_t code : qxmrl_test::proxyCodes(device)) {
    if (code == 11 || code == 12) codes.push_back(code);
  }
  return codes;
}

class SelfCal : public qxtest::V31xDeviceTest {};

// ---- the simulated sequence

// A simulated session only waits 55 s on the platform clock and resets: the
// configuration is back to its defaults and nothing reached the EEPROM. A
// clock that steps back during the wait gives its warning, after the reset.
TEST_F(SelfCal, ASimulatedSessionWaits55SecondsAndResets) {
  struct tCase {
    const char* name;
    std::vector<uint64_t> readings;
    ViStatus result;
  };
  const tCase cases[] = {
      {"steady clock", {}, VI_SUCCESS},
      {"clock stepping back", {100 * kSecond, 1 * kSecond}, 50202},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tInitialized s;
    ASSERT_TRUE(s.open());
    ASSERT_EQ(Ivi_SetAttributeViInt32(s.vi(), "", QXDMM_ATTR_SAMPLE_COUNT, 0, 5), VI_SUCCESS);
    qxmrl_test::clearEvents();
    qxpalu_test::tTestClock clock;
    clock.readings = c.readings;
    qxpalu_test::installTestClock(clock);
    const ViStatus result = qxdmm20_SelfCal(s.vi());
    const std::vector<qxpalu_test::tSleep> sleeps = qxpalu_test::sleeps();
    qxpalu_test::removeTestClock();
    EXPECT_EQ(result, c.result);
    uint64_t slept = 0;
    for (const auto& pause : sleeps) slept += pause.nanoseconds;
    EXPECT_GE(slept, 55 * kSecond);
    EXPECT_LT(slept, 56 * kSecond);
    EXPECT_EQ(s.int32(QXDMM_ATTR_SAMPLE_COUNT), 1) << "reset";
    EXPECT_TRUE(storageOperations().empty());
  }
}

// A simulated self-calibration writes no date: a fresh session's records
// answer zeros for both calibration types before it and after it.
TEST_F(SelfCal, ASimulatedSelfCalibrationLeavesTheRecordsWithoutADate) {
  tInitialized s;
  ASSERT_TRUE(s.open());
  const auto expectNoDate = [&s](const char* when) {
    for (ViInt32 type : {0, 1}) {
      SCOPED_TRACE(std::string(when) + ", type " + std::to_string(type));
      ViInt32 fields[5] = {-7, -7, -7, -7, -7};
      EXPECT_EQ(qxdmm20_GetCalDateAndTime(s.vi(), type, &fields[0], &fields[1], &fields[2], &fields[3], &fields[4]),
                VI_SUCCESS);
      EXPECT_EQ(std::vector<ViInt32>(fields, fields + 5), std::vector<ViInt32>(5, 0));
    }
  };
  expectNoDate("fresh");
  qxpalu_test::installTestClock(qxpalu_test::tTestClock{});
  const ViStatus result = qxdmm20_SelfCal(s.vi());
  qxpalu_test::removeTestClock();
  EXPECT_EQ(result, VI_SUCCESS);
  expectNoDate("after self-calibration");
}

// ---- the board-revision step

// Only a PXI-V31A of board revision 'J' or earlier gets the two driver
// controls, at most two rounds, ending when control 11 answers non-zero.
TEST_F(SelfCal, EarlyPxiV31ABoardsGetTheBoardControls) {
  struct tCase {
    const char* name;
    qxtest::tV31xModel model;
    uint8_t revision;
    std::vector<uint32_t> replies;  // of control 11
    std::vector<uint32_t> controls;
  };
  const tCase cases[] = {
      {"PXI-V31A 'J', 11 answers 0 twice", qxtest::kModelPxiV31A, 'J', {0, 0}, {11, 12, 11, 12}},
      {"PXI-V31A 'A', 11 answers 0 then 3", qxtest::kModelPxiV31A, 'A', {0, 3}, {11, 12, 11}},
      {"PXI-V31A 'J', 11 answers 5", qxtest::kModelPxiV31A, 'J', {5}, {11}},
      {"PXI-V31A 'K'", qxtest::kModelPxiV31A, 'K', {}, {}},
      {"PCI-V31A 'A'", qxtest::kModelPciV31A, 'A', {}, {}},
      {"V31B 'A'", qxtest::kModelV31B, 'A', {}, {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    qxmrl_test::reset();
    qxmsrl_test::resetStreams();
    tInitialized s({.model = c.model, .simulated = false});
    ASSERT_TRUE(s.open());
    const auto product = static_cast<uint32_t>(qxtest::kV31xModels[c.model].productNumber);
    qxtest::seedEEPROMField(product, s.device(), kExtCalArea, kBoardRevisionField, {c.revision});
    for (uint32_t reply : c.replies) {
      qxmrl_test::scriptControl(s.device(), 11, qxmrl_test::tReply{0, qxmrl_test::tReplyBytes().u32(reply).bytes()});
    }
    qxmrl_test::clearEvents();
    qxtest::tTestClockScope clock;
    // Nothing is scripted for the input check, so the sequence ends there.
    EXPECT_NE(qxdmm20_SelfCal(s.vi()), VI_SUCCESS);
    EXPECT_EQ(boardControls(s.device()), c.controls);
  }
}

}  // namespace selfcal

#include "gel/familySeam.h"
#include "selfCalGolden.h"

namespace selfcal {

// The range code a function's readings carry on the session's device (the
// status word's low bits): the code of the range the sequence asks for.
uint32_t rangeCode(ViSession vi, ViInt32 function, ViAttr rangeAttribute, ViReal64 range) {
  EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, function), VI_SUCCESS);
  EXPECT_EQ(Ivi_SetAttributeViReal64(vi, "", rangeAttribute, 0, range), VI_SUCCESS);
  ViInt32 code = 0;
  tStatus2 status;
  nQXDMM220::getViReal64AttrCmdValue(vi, "", rangeAttribute, &code, nullptr, status);
  EXPECT_EQ(status.code, 0);
  return static_cast<uint32_t>(code) & 0x1Fu;
}

// What a device of the stand-in delivers to one self-calibration and what
// its EEPROM holds before it: the golden vectors' inputs, readings exact in
// single precision, over the buffer stream in the order the sequence reads.
struct tDeviceScript {
  float dc = 0.0f;
  float ac = 0.0f;
  float frequency = 1000.0f;
  int16_t positive = 3898;  // the reference waveform: alternating samples
  int16_t negative = -3898;
  int32_t dcCode = 0;           // the stream's code for the DC check's read
  bool dcEnded = false;         // that read delivers nothing
  int32_t waveformCode = 0;     // the stream's code for the waveform's read
  int32_t temperatureCode = 0;  // and for the temperature's
  bool equalEntries68And69 = false;
  bool notANumberReading = false;
  // The eight readings of measurement entry 63 at 3.4e38: every new value is
  // a finite double, but the offsets of DC-voltage entry 4 are beyond the
  // float range the EEPROM keeps them in.
  bool entry63AtFloatLimit = false;
};

constexpr int32_t kSeededWorkingMagic = 3950;
constexpr uint32_t kSeededCount = 7;

class SelfCalDevice : public SelfCal {
 protected:
  // The model's plan groups in the order of a constant set.
  static std::vector<std::pair<uint32_t, const nQXDMMCAPS000::tDMMCapsTriple*>> groups(
      const nQXDMMCAPS000::tDMMCaps& caps) {
    const nQXDMMCAPS000::tDMMCapsSelfCalPlan& p = *caps.selfCalPlan;
    return {{p.dcVoltageCount, p.dcVoltage},
            {p.acVoltageCount, p.acVoltage},
            {p.dcCurrentCount, p.dcCurrent},
            {p.acCurrentCount, p.acCurrent},
            {p.resistance2WireCount, p.resistance2Wire},
            {p.resistance4WireCount, p.resistance4Wire},
            {p.acVoltageCount, p.acVoltageDcCoupled}};
  }

  // The external-calibration area holds the golden current constants and
  // references, the working magic number and the self-calibration count
  // their seeds; the board needs no controls.
  void seed(const tInitialized& s, uint32_t constantsArea = kExtCalArea) {
    qxtest::tEEPROMImage image(product(), s.device());
    const auto all = groups(image.caps());
    for (size_t g = 0; g < all.size(); ++g) {
      ASSERT_EQ(all[g].first, golden.cur[g].size());
      for (uint32_t e = 0; e < all[g].first; ++e) {
        const nQXDMMCAPS000::tDMMCapsTriple& t = all[g].second[e];
        const nQXDMM220::tSelfCalConstant& k = golden.cur[g][e];
        image.writeF32(image.address(constantsArea, kSlopeField, t.mode, t.range, t.third),
                       static_cast<float>(k.slope * golden.magic));
        image.writeF32(image.address(constantsArea, kOffsetField, t.mode, t.range, t.third),
                       static_cast<float>(k.offset));
        image.writeF32(image.address(constantsArea, kAZOffsetField, t.mode, t.range, t.third),
                       static_cast<float>(k.azOffset));
      }
    }
    image.writeF32(image.address(constantsArea, kVRefField), static_cast<float>(golden.vRef));
    image.writeF32(image.address(constantsArea, kRRef100uAField), static_cast<float>(golden.rRef100uA));
    image.writeF32(image.address(constantsArea, kRRef10uAField), static_cast<float>(golden.rRef10uA));
    image.writeBytes(image.address(kExtCalArea, kBoardRevisionField), {'K'});
    // The section copy brings the layout version along.
    image.writeF32(image.address(kExtCalArea, kLayoutVersionField),
                   static_cast<float>(image.caps().deviceInfo->defaultEepromMajorVersion));
    image.writeU32(image.address(kWorkingArea, kMagicNumberField), static_cast<uint32_t>(kSeededWorkingMagic));
    image.writeU32(image.address(kSelfCalArea, kCalCountField), kSeededCount);
  }

  void script(const tInitialized& s, const tDeviceScript& d) {
    const ViSession vi = s.vi();
    const uint32_t dc = rangeCode(vi, 1, QXDMM_ATTR_RANGE, 30.0);
    const uint32_t ac = rangeCode(vi, 2, QXDMM_ATTR_RANGE, 30.0);
    const uint32_t frequency = rangeCode(vi, 104, QXDMM_ATTR_FREQ_VOLTAGE_RANGE, 30.0);
    // The V31B delivers its voltage readings as doubles, high half first.
    const bool v31b = model == qxtest::kModelV31B;
    const auto point = [](float v, uint32_t code, bool doubles = false) {
      if (!doubles) return std::vector<uint32_t>{qxtest::floatWord(v), 0xFFFF0000u | code};
      const auto bits = std::bit_cast<uint64_t>(static_cast<double>(v));
      return std::vector<uint32_t>{static_cast<uint32_t>(bits >> 32), static_cast<uint32_t>(bits), 0xFFFF0000u | code};
    };
    if (d.dcEnded) {
      qxmsrl_test::scriptStreamRead({{}, nQXMSRL100::kStreamEnded});
    } else {
      qxmsrl_test::scriptStreamRead({point(d.dc, dc, v31b), d.dcCode});
    }
    qxmsrl_test::scriptStreamRead({point(d.ac, ac, v31b), 0});
    qxmsrl_test::scriptStreamRead({point(d.frequency, frequency), 0});
    // Gain 1, offset 0, two samples a word (high half first), the status.
    std::vector<uint32_t> wave = {qxtest::floatWord(1.0f), qxtest::floatWord(0.0f)};
    const uint32_t pair = uint32_t{static_cast<uint16_t>(d.positive)} << 16 | static_cast<uint16_t>(d.negative);
    wave.insert(wave.end(), 150000, pair);
    wave.push_back(0xFFFF0000u);
    qxmsrl_test::scriptStreamRead({wave, d.waveformCode});
    for (int k = 0; k < nQXDMM220::kSelfCalConfigurations; ++k) {
      std::vector<uint32_t> words;
      for (size_t i = 0; i < 8; ++i) {
        for (int half = 0; half < 2; ++half) {
          const int entry = 2 * k + half;
          float v = static_cast<float>(golden.meas[entry == 69 && d.equalEntries68And69 ? 68 : entry][i]);
          if (d.notANumberReading && entry == 3) v = std::nanf("");
          if (d.entry63AtFloatLimit && entry == 63) v = 3.4e38f;
          const auto w = point(v, 0);
          words.insert(words.end(), w.begin(), w.end());
        }
      }
      qxmsrl_test::scriptStreamRead({words, 0});
    }
    qxmsrl_test::scriptStreamRead({point(31.25f, 0), d.temperatureCode});
  }

  void runAndCheckGolden();
  uint32_t product() const { return static_cast<uint32_t>(qxtest::kV31xModels[model].productNumber); }
  void use(qxtest::tV31xModel m) {
    model = m;
    golden = qxtest::loadSelfCalGolden(m == qxtest::kModelV31B ? "V31B" : "V31A");
  }

  qxtest::tV31xModel model = qxtest::kModelPxiV31A;
  qxtest::tSelfCalGolden golden = qxtest::loadSelfCalGolden("V31A");
};

// The storage primitive's writes (operation 257: U16 address and U32 length
// little-endian, then the bytes as the EEPROM holds them, most significant
// first) since the last clearEvents, named by the field they write; 4-byte
// writes of the mode word and the magic numbers with their value, and runs of
// constant writes as one "constants".
std::vector<std::string> storageWrites(qxtest::tEEPROMImage& image) {
  const uint16_t count = image.address(kSelfCalArea, kCalCountField);
  const uint16_t mode = image.address(kSelfCalArea, kCalModeWordField);
  const uint16_t working = image.address(kWorkingArea, kMagicNumberField);
  const uint16_t stored = image.address(kSelfCalArea, kMagicNumberField);
  const uint16_t temperature = image.address(kSelfCalArea, kCalTemperatureField);
  const uint16_t date = image.address(kSelfCalArea, kCalDateField);
  std::vector<std::string> writes;
  for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
    if (e.kind != qxmrl_test::tEventKind::primitiveControl || e.supervisor != kStorage || e.code != 257 ||
        e.input.size() < 6) {
      continue;
    }
    const uint32_t address = e.input[0] | uint32_t{e.input[1]} << 8;
    const uint32_t length =
        e.input[2] | uint32_t{e.input[3]} << 8 | uint32_t{e.input[4]} << 16 | uint32_t{e.input[5]} << 24;
    uint32_t value = 0;
    if (length == 4 && e.input.size() >= 10) {
      value = uint32_t{e.input[6]} << 24 | uint32_t{e.input[7]} << 16 | uint32_t{e.input[8]} << 8 | e.input[9];
    }
    std::string name;
    if (length > 1000) {
      name = "copy";
    } else if (address == count) {
      name = "count";
    } else if (address == mode) {
      name = "mode " + std::to_string(value);
    } else if (address == working) {
      name = "magic " + std::to_string(static_cast<int32_t>(value));
    } else if (address == stored) {
      name = "stored magic " + std::to_string(value);
    } else if (address == temperature) {
      name = "temperature";
    } else if (address == date) {
      name = "date";
    } else {
      name = "constants";
    }
    if (name == "constants" && !writes.empty() && writes.back() == name) continue;
    writes.push_back(name);
  }
  return writes;
}

// A run on a fresh PXI-V31A and V31B with the golden inputs: the new constants, magic
// number, count, temperature and date in the self-calibration area.
TEST_F(SelfCalDevice, ASuccessfulRunStoresTheGoldenConstants) {
  for (qxtest::tV31xModel m : {qxtest::kModelPxiV31A, qxtest::kModelV31B}) {
    SCOPED_TRACE(qxtest::kV31xModels[m].name);
    qxmrl_test::reset();
    use(m);
    runAndCheckGolden();
  }
}

void SelfCalDevice::runAndCheckGolden() {
  ASSERT_TRUE(golden.loaded);
  qxmsrl_test::resetStreams();
  tInitialized s({.model = model, .simulated = false});
  ASSERT_TRUE(s.open());
  seed(s);
  script(s, {});
  qxmrl_test::clearEvents();
  const std::time_t before = std::time(nullptr);
  {
    qxtest::tTestClockScope clock;
    EXPECT_EQ(qxdmm20_SelfCal(s.vi()), VI_SUCCESS);
  }
  EXPECT_EQ(qxmsrl_test::streamReads().size(), 4u + 38u + 1u) << "checks, waveform, configurations, temperature";
  {
    qxtest::tEEPROMImage image(product(), s.device());
    EXPECT_EQ(storageWrites(image),
              (std::vector<std::string>{"copy", "count", "mode 1", "magic 3900", "magic 1", "magic 3899",
                                        "stored magic 3899", "constants", "count", "temperature", "date", "mode 0"}));
    const auto all = groups(image.caps());
    const nQXDMMCAPS000::tDMMCapsSelfCalPlan& plan = *image.caps().selfCalPlan;
    const auto expectStored = [&](const nQXDMMCAPS000::tDMMCapsTriple& t, const nQXDMM220::tSelfCalConstant& k) {
      const float slope = image.readF32(image.address(kSelfCalArea, kSlopeField, t.mode, t.range, t.third));
      const float offset = image.readF32(image.address(kSelfCalArea, kOffsetField, t.mode, t.range, t.third));
      const float az = image.readF32(image.address(kSelfCalArea, kAZOffsetField, t.mode, t.range, t.third));
      // The current slopes went through their single-precision EEPROM form.
      EXPECT_NEAR(slope, golden.magic * k.slope, 1e-5 * std::fabs(golden.magic * k.slope));
      EXPECT_NEAR(offset, k.offset, 1e-5 * std::fabs(k.offset));
      EXPECT_NEAR(az, k.azOffset, 1e-5 * std::fabs(k.azOffset));
    };
    for (size_t g = 0; g < all.size(); ++g) {
      for (uint32_t e = 0; e < all[g].first; ++e) {
        SCOPED_TRACE(testing::Message() << "group " << g << " entry " << e);
        expectStored(all[g].second[e], golden.expected[g][e]);
      }
    }
    for (uint32_t m = 0; m < plan.mirrorCount; ++m) {
      SCOPED_TRACE(testing::Message() << "mirror " << m);
      expectStored(plan.mirror[m], golden.expected[0][7]);
    }
    EXPECT_EQ(image.readU32(image.address(kSelfCalArea, kMagicNumberField)), 3899u);
    EXPECT_EQ(image.readU32(image.address(kWorkingArea, kMagicNumberField)), 3899u);
    EXPECT_EQ(image.readU32(image.address(kSelfCalArea, kCalCountField)), kSeededCount + 1);
    EXPECT_EQ(image.readU32(image.address(kSelfCalArea, kCalModeWordField)), 0u);
    EXPECT_EQ(image.readBytes(image.address(kSelfCalArea, kCalTemperatureField), 4),
              (std::vector<uint8_t>{0x00, 0x31, 0x25, 0x00}));
  }
  // The date slot reads back the run's minute (UTC, read before or after).
  ViInt32 month = 0, day = 0, year = 0, hour = 0, minute = 0;
  ASSERT_EQ(qxdmm20_GetCalDateAndTime(s.vi(), 0, &month, &day, &year, &hour, &minute), VI_SUCCESS);
  const std::time_t after = std::time(nullptr);
  bool matches = false;
  for (std::time_t t : {before, after}) {
    std::tm local{};
    localtime_r(&t, &local);
    matches = matches || (local.tm_year + 1900 == year && local.tm_mon + 1 == month && local.tm_mday == day &&
                          local.tm_hour == hour && local.tm_min == minute);
  }
  EXPECT_TRUE(matches) << year << "-" << month << "-" << day << " " << hour << ":" << minute;
  ViInt32 count = 0;
  ASSERT_EQ(qxdmm20_GetCalCount(s.vi(), 0, &count), VI_SUCCESS);
  EXPECT_EQ(count, static_cast<ViInt32>(kSeededCount + 1));
  ViReal64 temperature = 0.0;
  ASSERT_EQ(qxdmm20_GetLastCalTemp(s.vi(), 0, &temperature), VI_SUCCESS);
  EXPECT_EQ(temperature, 31.25);
}

// The settings of a session that tell a user's configuration from the
// driver's own calibration settings and from the session's reset.
struct tSessionState {
  ViInt32 function;
  ViInt32 operationMode;
  ViInt32 autoZero;
  ViInt32 latency;
  ViInt32 sampleCount;
  ViBoolean hostMode;
  ViBoolean overRangeCheck;
  bool operator==(const tSessionState&) const = default;
};

void PrintTo(const tSessionState& s, std::ostream* os) {
  *os << "{function " << s.function << ", operation mode " << s.operationMode << ", auto-zero " << s.autoZero
      << ", latency " << s.latency << ", sample count " << s.sampleCount << ", host mode " << int{s.hostMode}
      << ", over-range check " << int{s.overRangeCheck} << "}";
}

tSessionState sessionState(ViSession vi) {
  tSessionState s{};
  const auto int32 = [&](ViAttr id, ViInt32& value) {
    EXPECT_EQ(Ivi_GetAttributeViInt32(vi, "", id, 0, &value), VI_SUCCESS) << id;
  };
  const auto boolean = [&](ViAttr id, ViBoolean& value) {
    EXPECT_EQ(Ivi_GetAttributeViBoolean(vi, "", id, 0, &value), VI_SUCCESS) << id;
  };
  int32(QXDMM_ATTR_FUNCTION, s.function);
  int32(QXDMM_ATTR_OPERATION_MODE, s.operationMode);
  int32(QXDMM_ATTR_AUTO_ZERO, s.autoZero);
  int32(QXDMM_ATTR_LATENCY, s.latency);
  int32(QXDMM_ATTR_SAMPLE_COUNT, s.sampleCount);
  boolean(QXDMM_ATTR_HOST_MODE, s.hostMode);
  boolean(QXDMM_ATTR_WAVEFORM_OVERRANGE_CHECK, s.overRangeCheck);
  return s;
}

// The session after its reset: DC volts, auto-zero and latency automatic, one
// sample, host mode off, the waveform's over-range check on.
constexpr tSessionState kResetState = {1, 0, -1, -1, 1, VI_FALSE, VI_TRUE};

// Every way a run ends: the code, and what the EEPROM and the session hold
// afterwards. An ending before the constants are measured leaves the working
// magic number it found and mode word 0; a warning that ends a run early is
// no success; an ending without new constants leaves the self-calibration
// area the copy of the external-calibration area, nothing written into it;
// every ending after the run first reset the session leaves it reset, as a
// success does, and one before that leaves the user's configuration; the
// session's measurement configuration is rebuilt at the next measurement;
// the EEPROM reservation is given back.
TEST_F(SelfCalDevice, EveryOutcomeLeavesADefinedState) {
  ASSERT_TRUE(golden.loaded);
  enum tArea { kUnchanged, kCopied, kNew };
  struct tRow {
    const char* name;
    tDeviceScript device;
    bool reservationFails;
    ViStatus result;
    tArea area;
    int32_t workingMagic;
    bool sessionReset;  // else the user's configuration is left
  };
  const float nan = std::nanf("");
  const tRow rows[] = {
      {"reservation fails", {}, true, -50400, kUnchanged, kSeededWorkingMagic, false},
      {"DC 31 V", {.dc = 31.0f}, false, nQXDMM220::kSignalAtInput, kCopied, kSeededWorkingMagic, true},
      {"DC -31 V", {.dc = -31.0f}, false, nQXDMM220::kSignalAtInput, kCopied, kSeededWorkingMagic, true},
      {"AC 31 V", {.ac = 31.0f}, false, nQXDMM220::kSignalAtInput, kCopied, kSeededWorkingMagic, true},
      {"frequency 20001 Hz",
       {.frequency = 20001.0f},
       false,
       nQXDMM220::kSignalAtInput,
       kCopied,
       kSeededWorkingMagic,
       true},
      {"over-range word at 0 V",
       {.dcCode = 1},
       false,
       nQXDMM220::kSignalAtInput,
       kCopied,
       kSeededWorkingMagic,
       true},
      {"failed check", {.dcEnded = true}, false, nQXDMM220::kMaxTimeExceeded, kCopied, kSeededWorkingMagic, true},
      {"DC not a number", {.dc = nan}, false, nQXDMM220::kSignalAtInput, kCopied, kSeededWorkingMagic, true},
      {"magic of one sign",
       {.negative = 3898},
       false,
       nQXDMM220::kUnsupportedMode,
       kCopied,
       kSeededWorkingMagic,
       true},
      {"magic 1500",
       {.positive = 1499, .negative = -1499},
       false,
       static_cast<ViStatus>(0xBFFA420B),
       kCopied,
       kSeededWorkingMagic,
       true},
      {"acquisition warning",
       {.waveformCode = 128},
       false,
       nQXDMM220::kUnsupportedMode,
       kCopied,
       kSeededWorkingMagic,
       true},
      {"dm(69, 68) = 0", {.equalEntries68And69 = true}, false, nQXDMM220::kUnsupportedMode, kCopied, 3899, true},
      {"a reading not a number",
       {.notANumberReading = true},
       false,
       nQXDMM220::kConstantNotANumber,
       kCopied,
       3899,
       true},
      {"offsets beyond the float range",
       {.entry63AtFloatLimit = true},
       false,
       nQXDMM220::kConstantNotANumber,
       kCopied,
       3899,
       true},
      {"temperature warning", {.temperatureCode = 128}, false, nQXDMM220::kUnderRangeWarning, kNew, 3899, true},
      {"success", {}, false, VI_SUCCESS, kNew, 3899, true},
  };
  // The two calibration areas of the V31x and the count that the section
  // copy keeps.
  constexpr uint16_t kExtCalBase = 0x4000;
  constexpr uint16_t kSelfCalBase = 0x6000;
  constexpr uint32_t kAreaLength = 0x2000;
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    qxmrl_test::reset();
    qxmsrl_test::resetStreams();
    tInitialized s({.simulated = false});
    ASSERT_TRUE(s.open());
    seed(s);
    script(s, row.device);
    // The user's configuration: the frequency the script measured last, and
    // five samples.
    ASSERT_EQ(Ivi_SetAttributeViInt32(s.vi(), "", QXDMM_ATTR_SAMPLE_COUNT, 0, 5), VI_SUCCESS);
    const tSessionState user = sessionState(s.vi());
    ASSERT_EQ(user.function, 104);
    ASSERT_NE(user, kResetState);
    const nQXDMMCAPS000::tDMMCapsTriple& t = s.caps()->selfCalPlan->dcVoltage[7];
    float extCalSlope = 0.0f;
    {
      qxtest::tEEPROMImage image(product(), s.device());
      extCalSlope = image.readF32(image.address(kExtCalArea, kSlopeField, t.mode, t.range, t.third));
    }
    if (row.reservationFails) qxmrl_test::failCall(qxmrl_test::tCall::reserve, -50400);
    {
      qxtest::tTestClockScope clock;
      EXPECT_EQ(qxdmm20_SelfCal(s.vi()), row.result);
    }
    EXPECT_EQ(sessionState(s.vi()), row.sessionReset ? kResetState : user);
    qxtest::tEEPROMImage image(product(), s.device());
    const float slope = image.readF32(image.address(kSelfCalArea, kSlopeField, t.mode, t.range, t.third));
    switch (row.area) {
      case kUnchanged:
        EXPECT_EQ(slope, 0.0f);
        break;
      case kCopied: {
        EXPECT_EQ(slope, extCalSlope);
        std::vector<uint8_t> copied = image.readBytes(kSelfCalBase, kAreaLength);
        const uint32_t count = image.address(kSelfCalArea, kCalCountField) - kSelfCalBase;
        std::fill_n(copied.begin() + count, 4, 0);
        std::vector<uint8_t> extCal = image.readBytes(kExtCalBase, kAreaLength);
        std::fill_n(extCal.begin() + count, 4, 0);
        EXPECT_TRUE(copied == extCal) << "the self-calibration area was written after its copy";
        break;
      }
      case kNew:
        EXPECT_NE(slope, extCalSlope);
        break;
    }
    EXPECT_EQ(image.readU32(image.address(kSelfCalArea, kCalCountField)),
              row.area == kNew ? kSeededCount + 1 : kSeededCount);
    // New constants come with a date, whatever the temperature left.
    EXPECT_EQ(image.readBytes(image.address(kSelfCalArea, kCalDateField), 6) != std::vector<uint8_t>(6, 0),
              row.area == kNew);
    EXPECT_EQ(image.readU32(image.address(kSelfCalArea, kCalModeWordField)), 0u);
    EXPECT_EQ(static_cast<int32_t>(image.readU32(image.address(kWorkingArea, kMagicNumberField))), row.workingMagic);
    ViBoolean dirty = VI_FALSE;
    EXPECT_EQ(Ivi_GetAttributeViBoolean(s.vi(), "", QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY, 0, &dirty), VI_SUCCESS);
    EXPECT_EQ(dirty, VI_TRUE);
    // The reservation is given back: the engine holds no EEPROM controller.
    tStatus2 status;
    s.engine()->calculateEEPROMAddr(0, 0, 0, 0, 0, status);
    EXPECT_EQ(status.code, nQXDMM220::kEEPROMNotReserved);
  }
}

// A tracker that records what it is told.
class tRecordingTracker final : public nQXDMM220::iSelfCalDependencyTracker {
 public:
  void notify(int32_t code, int32_t mode, int32_t range, int32_t third, tStatus2&) override {
    calls.push_back({code, mode, range, third});
  }
  std::vector<std::vector<int32_t>> calls;
};

// During an external calibration (its own reservation, the cached image and
// a tracker held by the session) the run reads and writes the working area,
// mirrors what it writes into the image, tells the tracker, writes no count,
// temperature or date, and loads the calibration program at the end.
TEST_F(SelfCalDevice, DuringAnExternalCalibrationTheWorkingAreaAndTheImageChange) {
  ASSERT_TRUE(golden.loaded);
  qxmsrl_test::resetStreams();
  tInitialized s({.simulated = false});
  ASSERT_TRUE(s.open());
  const ViSession vi = s.vi();
  seed(s, kWorkingArea);
  script(s, {});
  tStatus2 bracket;
  s.engine()->reserveEEPROM(bracket);
  ASSERT_EQ(bracket.code, 0);
  std::vector<uint8_t> cached(nQXDMM220::kChangedMapImageSize, 0);
  nQXDMM220::tChangedMapHead head{cached.data()};
  tRecordingTracker tracker;
  ASSERT_EQ(Ivi_SetAttributeViAddr(vi, "", QXDMM_ATTR_CHANGED_MAP, 0, &head), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViAddr(vi, "", QXDMM_ATTR_DEPENDENCY_TRACKER, 0,
                                   static_cast<nQXDMM220::iSelfCalDependencyTracker*>(&tracker)),
            VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViBoolean(vi, "", QXDMM_ATTR_EXTCAL_VALID, 0, VI_TRUE), VI_SUCCESS);
  qxmrl_test::clearEvents();
  {
    qxtest::tTestClockScope clock;
    EXPECT_EQ(qxdmm20_SelfCal(vi), VI_SUCCESS);
  }
  const std::vector<qxmrl_test::tDownload> loads = qxmrl_test::downloads(s.device());
  ASSERT_FALSE(loads.empty());
  const std::string last(loads.back().payload.begin(), loads.back().payload.end());
  EXPECT_EQ(last.substr(last.size() - 9), "/cal_code");
  // The bracket of the external calibration is still held, and only it.
  tStatus2 held;
  const nQXDMMCAPS000::tDMMCapsTriple& t = s.caps()->selfCalPlan->dcVoltage[7];
  const auto slopeAddress = static_cast<uint16_t>(s.engine()->calculateEEPROMAddr(
      s.caps()->eepromLayout[kWorkingArea], s.caps()->eepromLayout[kSlopeField], static_cast<uint32_t>(t.mode),
      static_cast<uint32_t>(t.range), static_cast<uint32_t>(t.third), held));
  EXPECT_EQ(held.code, 0);
  EXPECT_EQ(Ivi_SetAttributeViBoolean(vi, "", QXDMM_ATTR_EXTCAL_VALID, 0, VI_FALSE), VI_SUCCESS);
  EXPECT_EQ(Ivi_SetAttributeViAddr(vi, "", QXDMM_ATTR_CHANGED_MAP, 0, nullptr), VI_SUCCESS);
  EXPECT_EQ(Ivi_SetAttributeViAddr(vi, "", QXDMM_ATTR_DEPENDENCY_TRACKER, 0, nullptr), VI_SUCCESS);
  s.engine()->releaseEEPROM(bracket);
  tStatus2 released;
  s.engine()->calculateEEPROMAddr(0, 0, 0, 0, 0, released);
  EXPECT_EQ(released.code, nQXDMM220::kEEPROMNotReserved);

  // The new DC-voltage entry 7 in the working area and, bytes reversed, in
  // the image; the self-calibration area keeps its count and has no date.
  qxtest::tEEPROMImage image(product(), s.device());
  const float slope = image.readF32(slopeAddress);
  const double expected = golden.magic * golden.expected[0][7].slope;
  EXPECT_NEAR(slope, expected, 1e-5 * std::fabs(expected));
  uint32_t bits = 0;
  std::memcpy(&bits, &slope, sizeof bits);
  const uint32_t at = nQXDMM220::foldChangedMapAddress(slopeAddress);
  EXPECT_EQ(std::vector<uint8_t>(cached.begin() + at, cached.begin() + at + 4),
            (std::vector<uint8_t>{static_cast<uint8_t>(bits >> 24), static_cast<uint8_t>(bits >> 16),
                                  static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits)}));
  EXPECT_EQ(image.readU32(image.address(kSelfCalArea, kCalCountField)), kSeededCount);
  EXPECT_EQ(image.readBytes(image.address(kSelfCalArea, kCalDateField), 6), std::vector<uint8_t>(6, 0));

  // Codes 0 and 1 for every DC-voltage and mirror entry, then code 0 for
  // the 2-wire entries but the last and every 4-wire entry.
  const nQXDMMCAPS000::tDMMCapsSelfCalPlan& plan = *s.caps()->selfCalPlan;
  std::vector<std::vector<int32_t>> calls;
  const auto add = [&](const nQXDMMCAPS000::tDMMCapsTriple* triples, uint32_t count, std::vector<int32_t> codes) {
    for (uint32_t e = 0; e < count; ++e) {
      for (int32_t code : codes) calls.push_back({code, triples[e].mode, triples[e].range, triples[e].third});
    }
  };
  add(plan.dcVoltage, plan.dcVoltageCount, {0, 1});
  add(plan.mirror, plan.mirrorCount, {0, 1});
  add(plan.resistance2Wire, plan.resistance2WireCount - 1, {0});
  add(plan.resistance4Wire, plan.resistance4WireCount, {0});
  EXPECT_EQ(tracker.calls, calls);
}

// The engine's slot for the object it owns beside the device, which no
// product code fills.
struct tEngineAuxiliarySlot : nQXDMM220::tQXGEL {
  static nQXDMM220::iAuxiliaryStream*& of(nQXDMM220::tQXGEL& engine) {
    return engine.*(&tEngineAuxiliarySlot::_auxiliaryStream);
  }
};

// A report held by the engine, writing into a file (the report unit's test
// seam), traces the run: the sections of the steps, their lines and results,
// each section's lines two blanks further in.
TEST_F(SelfCalDevice, AnAttachedReportTracesTheSections) {
  ASSERT_TRUE(golden.loaded);
  qxmsrl_test::resetStreams();
  tInitialized s({.simulated = false});
  ASSERT_TRUE(s.open());
  seed(s);
  script(s, {});
  char* text = nullptr;
  size_t size = 0;
  std::FILE* file = open_memstream(&text, &size);
  ASSERT_NE(file, nullptr);
  tStatus2 made;
  auto* report = new nQXDMM220::tCalibrationReport(made);
  ASSERT_EQ(made.code, 0);
  report->attachFile(file);
  nQXDMM220::iAuxiliaryStream*& slot = tEngineAuxiliarySlot::of(*s.engine());
  ASSERT_EQ(slot, nullptr);
  slot = report;
  {
    qxtest::tTestClockScope clock;
    EXPECT_EQ(qxdmm20_SelfCal(s.vi()), VI_SUCCESS);
  }
  slot = nullptr;
  delete report;  // closes the file
  std::vector<std::string> lines;
  std::string all(text, size);
  std::free(text);
  for (size_t at = 0; at < all.size();) {
    const size_t end = all.find('\n', at);
    lines.push_back(all.substr(at, end - at));
    at = end == std::string::npos ? all.size() : end + 1;
  }
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[2].rfind("  Time = ", 0), 0u) << lines[2];
  lines.erase(lines.begin() + 2);
  char references[3][64];
  std::snprintf(references[0], sizeof references[0], "    rRef100uA = %1.9e",
                static_cast<double>(static_cast<float>(golden.rRef100uA)));
  std::snprintf(references[1], sizeof references[1], "    rRef10uA = %1.9e",
                static_cast<double>(static_cast<float>(golden.rRef10uA)));
  std::snprintf(references[2], sizeof references[2], "    vRef = %1.9e",
                static_cast<double>(static_cast<float>(golden.vRef)));
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "", "Function: qxdmm20_SelfCal()", "  Calibration_MagicNumber()", "    NewMagicNumber = 3899",
                "    Returned = 0x00000000 (0)", "  SelfCal_DoSelfCal()", references[0], references[1], references[2],
                "    Returned = 0x00000000 (0)", "  SelfCal_GetCurrentCalTemp()", "    Temperature = 3.125000000e+01",
                "    Returned = 0x00000000 (0)", "  Returned = 0x00000000 (0)"}));
}

// A refused allocation anywhere in a run (sampled across its some 6500
// allocations, the buffers of the waveform and of the section copy among
// them) ends it without a crash; it reports a failure unless the run still
// stored its new constants, and the EEPROM reservation is given back with
// mode word 0.
TEST_F(SelfCalDevice, ARefusedAllocationEndsARunInADefinedState) {
  ASSERT_TRUE(golden.loaded);
  for (uint64_t nth = 1; nth < 7000; nth += 467) {
    SCOPED_TRACE(testing::Message() << "allocation " << nth << " refused");
    qxmrl_test::reset();
    qxmsrl_test::resetStreams();
    tInitialized s({.simulated = false});
    ASSERT_TRUE(s.open());
    seed(s);
    script(s, {});
    ViStatus result = 0;
    bool refused = false;
    {
      qxtest::tTestClockScope clock;
      qxtest::tFailPoint fail(nth, false);
      fail.arm();
      result = qxdmm20_SelfCal(s.vi());
      fail.disarm();
      refused = fail.refused();
    }
    tStatus2 status;
    s.engine()->calculateEEPROMAddr(0, 0, 0, 0, 0, status);
    EXPECT_EQ(status.code, nQXDMM220::kEEPROMNotReserved);
    qxtest::tEEPROMImage image(product(), s.device());
    const uint32_t count = image.readU32(image.address(kSelfCalArea, kCalCountField));
    EXPECT_EQ(image.readU32(image.address(kSelfCalArea, kCalModeWordField)), 0u);
    if (result == VI_SUCCESS) {
      EXPECT_EQ(count, kSeededCount + 1) << "a success stored its constants";
    } else {
      EXPECT_TRUE(refused) << result;
      EXPECT_TRUE(result == nQXDMM220::kStatus2MemoryFull || result == -52000) << result;
      EXPECT_EQ(count, kSeededCount);
    }
    // The working magic number is the one found or the one measured.
    const auto magic = static_cast<int32_t>(image.readU32(image.address(kWorkingArea, kMagicNumberField)));
    EXPECT_TRUE(magic == kSeededWorkingMagic || magic == 3899) << magic;
  }
}

}  // namespace selfcal
