// The utilities the family drivers share.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/utility.h"
#include "gel/familySeam.h"
#include "qxdmmcaps/lookups.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxmsg/messageLookup.h"
#include "shareTree.h"

namespace {

// The id starts at -1, so a lookup that writes nothing shows up as a mismatch against the expected
// 3019 to 3050.
int32_t usageMessage(int32_t usageType) {
  int32_t id = -1;
  nQXDMM220::getSelfTestUsageMessageId(usageType, id);
  return id;
}

// The self-test usage types the device reports, in their order.
const std::vector<int32_t> kUsageTypes = {101, 102, 103, 104, 105, 201, 211, 212, 213, 222, 301,
                                          302, 303, 304, 305, 306, 307, 308, 309, 310, 311, 401,
                                          402, 403, 411, 412, 413, 414, 501, 601, 701, 702};

// Message ids run without gaps in the order of kUsageTypes: 101 gives 3019, 201 (the sixth) gives
// 3024, 702 gives 3050. Inserting or moving a type shifts the expected id of each one after it.
TEST(SelfTestUsage, EachReportedTypeHasItsOwnMessageWithAText) {
  qxtest::tShareTree share(qxtest::committedShareTree().c_str());
  // A changed list stops the test here, before the running id can drift and fail row after row.
  ASSERT_EQ(kUsageTypes.size(), 32u);
  int32_t expected = 3019;
  for (int32_t type : kUsageTypes) {
    EXPECT_EQ(usageMessage(type), expected) << type;
    // A new string per pass, so text left by the previous id cannot satisfy the check for a
    // non-empty one.
    qxstd::string text;
    EXPECT_EQ(getMessageText(expected, 0, "qxDMM", text), 0) << expected;
    EXPECT_FALSE(text.empty()) << expected;
    ++expected;
  }
  // One past the last id: 3019 plus 32 types.
  EXPECT_EQ(expected, 3051);
}

TEST(SelfTestUsage, AnyOtherTypeGivesTheGeneralMessage) {
  // Most of these sit right beside a reported type: 100 and 106 around 101 to 105, 214 after 213,
  // 221 before 222, 312 after 311, 703 after 702. A lookup by range instead of exact value would
  // fail here.
  for (int32_t type : {900, 0, -1, 100, 106, 200, 214, 221, 312, 404, 415, 703, 901}) {
    EXPECT_EQ(usageMessage(type), nQXDMM220::kMessageSelfTestFailed) << type;
  }
}

}  // namespace

namespace {

using namespace nQXDMM220;

struct ModeCase {
  int32_t product;
  int32_t mode;
  int32_t function;
};

// Device modes and the functions that measure in them.
TEST(FunctionFromDeviceMode, FindsTheFunctionOfEveryNamedMode) {
  const ModeCase cases[] = {
      {0x2DD0, 0, kFunctionDCVolts},
      {0x2DD0, 1, kFunctionACVolts},
      {0x2DD0, 2, kFunctionACVoltsDCCoupled},
      {0x2DD0, 6, kFunctionDCCurrent},
      {0x2DD0, 7, kFunctionACCurrent},
      {0x2DD0, 4, kFunctionTwoWireResistance},
      {0x2DD0, 5, kFunctionFourWireResistance},
      {0x2DD0, 9, kFunctionDiode},
      {0x2DD0, 10, kFunctionFrequency},
      {0x2DD0, 11, kFunctionPeriod},
      {0x2DD0, 12, kFunctionDeviceTemperature},
      {0x2DD0, 37, kFunctionWaveformVoltage},
      {0x2DD0, 39, kFunctionWaveformCurrent},
      {0x710A, 0, kFunctionDCVolts},
      {0x710A, 37, kFunctionWaveformVoltage},
      {0x70D6, 44, kFunctionCapacitance},
      {0x70D6, 43, kFunctionInductance},
      {0x70D6, 1, kFunctionACVolts},
  };
  for (const ModeCase& c : cases) {
    // Each case needs a clean status, because the lookup answers -1 when it is handed one that
    // already failed.
    nQXMDBG100::tStatus2 status;
    // The stream goes back to decimal after the product, so mode 37 prints as 37 and not as 25.
    EXPECT_EQ(functionFromDeviceMode(nQXDMMCAPS000::findDMMCaps(c.product), c.mode, status), c.function)
        << std::hex << c.product << std::dec << " mode " << c.mode;
    EXPECT_EQ(status.code, 0);
  }
}

TEST(FunctionFromDeviceMode, AnswersMinusOneWithTheReason) {
  struct Case {
    int32_t product;
    int32_t mode;
    int32_t code;
  };
  const Case cases[] = {
      {0x2DD0, 44, kInternalDriverError},  // capacitance only on the V31C
      {0x2DD0, -1, kInternalDriverError},  // the mark of a mode a record lacks
      {0x2DD0, 100000, kInternalDriverError},
      {0, 0, kMissingObject},
  };
  for (const Case& c : cases) {
    nQXMDBG100::tStatus2 status;
    EXPECT_EQ(functionFromDeviceMode(nQXDMMCAPS000::findDMMCaps(c.product), c.mode, status), -1) << c.mode;
    EXPECT_EQ(status.code, c.code) << c.mode;
  }
  // Mode 0 of this product resolves when the status is clean, so the -1 here comes from the
  // earlier error alone. The code must stay -9, which keeps the first failure visible.
  nQXMDBG100::tStatus2 failed;
  failed.setCode(-9, "test", "test", 1);
  EXPECT_EQ(functionFromDeviceMode(nQXDMMCAPS000::findDMMCaps(0x2DD0), 0, failed), -1);
  EXPECT_EQ(failed.code, -9);
}

TEST(CompareAtDigits, AgreesWithinTheToleranceOfTheDigits) {
  struct Case {
    int32_t digits;
    double a;
    double b;
    int32_t order;
  };
  // At 5 digits 1.0 and 1.00001 count as equal, while 1.001 is 1e-3 away and gives -1, or 1 with
  // the operands swapped. At 3 digits even a gap of 0.9 near 100 is still equal.
  const Case cases[] = {
      {5, 1.0, 1.00001, 0}, {5, 1.0, 1.001, -1}, {5, 1.001, 1.0, 1}, {5, 0.0, 0.0, 0},
      {5, 0.0, 1e-5, 0},    {5, 0.0, 1e-3, -1},  {5, -1.0, -1.0, 0}, {3, 100.0, 100.9, 0},
      {5, 6.5, 6.5000001, 0}, {5, -1.0, 6.5, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compareAtDigits(c.digits, c.a, c.b).order, c.order) << c.digits << " " << c.a << " " << c.b;
  }
  EXPECT_DOUBLE_EQ(compareAtDigits(5, 1.0, 2.0).tolerance, 1e-4);
}

TEST(GetExtCalModeSettings, TakesTheRowOfTheCalibrationPlan) {
  const nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCaps(0x2DD0);
  ASSERT_NE(caps, nullptr);
  // The first word is the number of rows, so the last index tried is the count minus one; the next
  // test passes the count itself and expects a refusal.
  for (uint32_t index : {0u, 1u, 17u, static_cast<uint32_t>(caps->deviceInfo->infoWordsG[0]) - 1}) {
    int32_t mode = -9, range = -9, third = -9, function = -9;
    double rangeValue = -9;
    nQXMDBG100::tStatus2 status;
    getExtCalModeSettings(caps, index, mode, range, third, function, rangeValue, status);
    int32_t wantMode = 0, wantRange = 0, wantThird = 0, bits = 0;
    caps->getRowSettings(index, &wantMode, &wantRange, &wantThird, &bits);
    EXPECT_EQ(mode, wantMode) << index;
    EXPECT_EQ(range, wantRange) << index;
    EXPECT_EQ(third, wantThird) << index;
    // The fourth setting holds the bit pattern of a float, not an integer value: 0x41200000 stands
    // for 10.0. Widening a float to double is exact, so plain equality is enough.
    EXPECT_EQ(rangeValue, static_cast<double>(std::bit_cast<float>(bits))) << index;
    // A separate status, so an error left by the call under test cannot turn the expected function
    // into -1.
    nQXMDBG100::tStatus2 functionStatus;
    EXPECT_EQ(function, functionFromDeviceMode(caps, wantMode, functionStatus)) << index;
  }
}

TEST(GetExtCalModeSettings, RefusesAnIndexBeyondTheModesAndAMissingRecord) {
  const nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCaps(0x710A);
  // The sevens show whether a refused call wrote to its outputs.
  int32_t mode = 7, range = 7, third = 7, function = 7;
  double rangeValue = 7;
  nQXMDBG100::tStatus2 status;
  getExtCalModeSettings(caps, static_cast<uint32_t>(caps->deviceInfo->infoWordsG[0]), mode, range, third, function,
                        rangeValue, status);
  EXPECT_EQ(status.code, kInternalDriverError);
  EXPECT_EQ(mode, 7);
  nQXMDBG100::tStatus2 none;
  getExtCalModeSettings(nullptr, 0, mode, range, third, function, rangeValue, none);
  EXPECT_EQ(none.code, kMissingObject);
}

}  // namespace
