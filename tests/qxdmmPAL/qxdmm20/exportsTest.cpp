// The V31x library's exports beside its driver table, and its utilities.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/resolution.h"
#include "driverSession.h"
#include "gel/tQXGEL.h"
#include "orbTestSupport.h"
#include "qxdmm20/calibrationServices.h"
#include "qxdmm20/eepromExports.h"
#include "qxdmm20/entryPoints.h"
#include "qxdmm20/exports.h"
#include "qxdmm20/moduleHooks.h"
#include "qxdmm20/v31xUtility.h"
#include "qxerr/Status.h"
#include "qxmhwcf/testing.h"
#include "qxmrl/testing.h"
#include "qxsysapi/testing.h"

namespace exportstest {

using namespace nQXDMM220;

constexpr ViStatus kNullPointer = IVI_ERROR_NULL_POINTER;

class V31xExports : public ::testing::Test {
 protected:
  void SetUp() override {
    qxmrl_test::reset();
    ASSERT_TRUE(session.ready());
    ASSERT_EQ(qxdmm20_IviInit("Dev", VI_FALSE, VI_FALSE, vi()), VI_SUCCESS);
  }
  void TearDown() override { EXPECT_EQ(qxdmm20_IviClose(vi()), VI_SUCCESS); }
  ViSession vi() const { return session.vi(); }

  qxtest::tDriverSession session{0x70D6};
};

TEST_F(V31xExports, ErrorSleAndLcByProductsReadTheirAttributes) {
  // The getter is expected to return the attribute as it stands, so setting 42 directly is enough
  // and no measurement is needed.
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi(), "", QXDMM_ATTR_ERROR_SLE, 0, 42), VI_SUCCESS);
  ViInt32 sle = 0;
  EXPECT_EQ(qxDMM_GetErrorSLE(vi(), &sle), VI_SUCCESS);
  EXPECT_EQ(sle, 42);
  EXPECT_EQ(qxDMM_GetErrorSLE(vi(), nullptr), kNullPointer);

  const ViAttr lc[] = {QXDMM_ATTR_DISSIPATION_FACTOR, QXDMM_ATTR_QUALITY_FACTOR, QXDMM_ATTR_LC_RESISTANCE,
                       QXDMM_ATTR_LC_X_OR_B,          QXDMM_ATTR_LC_VOLTAGE1,     QXDMM_ATTR_LC_VOLTAGE3};
  // The six attributes get 1.0 to 6.0, all different, so two outputs exchanged in the export would
  // fail the comparison below.
  for (size_t i = 0; i < std::size(lc); ++i) {
    ASSERT_EQ(Ivi_SetAttributeViReal64(vi(), "", lc[i], 0, 1.0 + static_cast<double>(i)), VI_SUCCESS);
  }
  ViReal64 out[6] = {};
  EXPECT_EQ(qxDMM_GetLCStuff(vi(), &out[0], &out[1], &out[2], &out[3], &out[4], &out[5]), VI_SUCCESS);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(out[i], 1.0 + static_cast<double>(i)) << i;
  EXPECT_EQ(qxDMM_GetLCStuff(vi(), &out[0], &out[1], &out[2], nullptr, &out[4], &out[5]), kNullPointer);
}

TEST_F(V31xExports, LcByProductsAreMissingOffTheV31C) {
  qxtest::tDriverSession v31a(0x2DD0, 0x55);
  ASSERT_TRUE(v31a.ready());
  // The fixture's own session stays open meanwhile, so two initialized sessions of different
  // products exist side by side here.
  ASSERT_EQ(qxdmm20_IviInit("Dev", VI_FALSE, VI_FALSE, v31a.vi()), VI_SUCCESS);
  ViReal64 out[6] = {7, 7, 7, 7, 7, 7};
  EXPECT_EQ(qxDMM_GetLCStuff(v31a.vi(), &out[0], &out[1], &out[2], &out[3], &out[4], &out[5]),
            IVI_ERROR_INVALID_ATTRIBUTE);
  EXPECT_EQ(qxdmm20_IviClose(v31a.vi()), VI_SUCCESS);
}

// Counts are checked before anything is reserved or allocated; so are the
// arrays and the engine.
TEST_F(V31xExports, CountsArraysAndTheEngineAreCheckedFirst) {
  std::vector<ViReal64> values(400, 1.0);
  ViInt32 month = 0, day = 0, year = 0;
  const int32_t filterCount = 12;
  // One count with the status expected from the filter exports and from the compensation exports.
  // VI_SUCCESS in the last field marks a count that the compensation calls are not tried with.
  struct tCount {
    ViInt32 count;
    ViStatus filter;
    ViStatus compensation;
  };
  // 13 is one more than the 12 filter coefficients but an acceptable compensation count, hence its
  // mixed row. The two extreme rows matter because multiplying such a count by a value's 8 bytes
  // would overflow 32 bits, so the limit has to apply to the count itself.
  const tCount counts[] = {
      {0, kInvalidValue, kInvalidValue},
      {-1, kInvalidValue, kInvalidValue},
      {filterCount + 1, kInvalidValue, VI_SUCCESS},
      {kCompensationDataMaxCount + 1, kInvalidValue, kInvalidValue},
      {INT32_MAX, kInvalidValue, kInvalidValue},
      {INT32_MIN, kInvalidValue, kInvalidValue},
  };
  // Writing filter data needs this attribute. With it set, kExtCalNotOpen cannot stand in for the
  // refusal of the count.
  ASSERT_EQ(Ivi_SetAttributeViBoolean(vi(), "", QXDMM_ATTR_EXTCAL_VALID, 0, VI_TRUE), VI_SUCCESS);
  for (const tCount& c : counts) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(qxDMM_ReadFilterData(vi(), 1, 10.0, c.count, values.data()), c.filter);
    EXPECT_EQ(qxDMM_WriteFilterData(vi(), 1, 10.0, c.count, values.data()), c.filter);
    // A count of 13 would really write compensation data to the EEPROM, so that row stops after
    // the filter calls.
    if (c.compensation != VI_SUCCESS) {
      EXPECT_EQ(qxDMM_ReadCompData(vi(), c.count, values.data(), &month, &day, &year), c.compensation);
      EXPECT_EQ(qxDMM_WriteCompData(vi(), c.count, values.data()), c.compensation);
    }
  }
  ASSERT_EQ(Ivi_SetAttributeViBoolean(vi(), "", QXDMM_ATTR_EXTCAL_VALID, 0, VI_FALSE), VI_SUCCESS);
  EXPECT_EQ(qxDMM_ReadFilterData(vi(), 1, 10.0, 1, nullptr), kNullPointer);
  // The calibration attribute is off again, yet the answer is kNullPointer and not kExtCalNotOpen:
  // the array is checked before the calibration state.
  EXPECT_EQ(qxDMM_WriteFilterData(vi(), 1, 10.0, 1, nullptr), kNullPointer);
  EXPECT_EQ(qxDMM_ReadCompData(vi(), 1, nullptr, &month, &day, &year), kNullPointer);
  EXPECT_EQ(qxDMM_ReadCompData(vi(), 1, values.data(), &month, nullptr, &year), kNullPointer);
  EXPECT_EQ(qxDMM_WriteCompData(vi(), 1, nullptr), kNullPointer);
  EXPECT_EQ(qxDMM_CustomLoader(vi(), nullptr), kNullPointer);

  // No engine: a session the driver never initialized.
  qxtest::tDriverSession bare(0x70D6, 0x66);
  ASSERT_TRUE(bare.ready());
  // Count and arrays are valid in these calls, which leaves the session's missing engine as the
  // reason for the refusal.
  EXPECT_EQ(qxDMM_ReadFilterData(bare.vi(), 1, 10.0, 1, values.data()), kMissingObject);
  EXPECT_EQ(qxDMM_ReadCompData(bare.vi(), 1, values.data(), &month, &day, &year), kMissingObject);
  EXPECT_EQ(qxDMM_WriteCompData(bare.vi(), 1, values.data()), kMissingObject);
  EXPECT_EQ(qxDMM_CustomLoader(bare.vi(), "/nonexistent"), kMissingObject);
}

// The compensation data field runs to the end of its area: the
// self-calibration area spans 0x6000 to 0x8000 and the field starts 0x1704
// into it. The last allowed count ends at the area's end.
TEST_F(V31xExports, TheCompensationBoundEndsAtItsArea) {
  tQXGEL* engine = getSessionQXGEL(vi());
  ASSERT_NE(engine, nullptr);
  const nQXDMMCAPS000::tDMMCaps* caps = getCapsPtr(vi());
  nQXMDBG100::tStatus2 status;
  // calculateEEPROMAddr answers with an error outside a reservation, so the address is worked out
  // between reserve and release.
  engine->reserveEEPROM(status);
  const uint32_t data = engine->calculateEEPROMAddr(caps->eepromLayout[42], caps->eepromLayout[7], 0, 0, 0, status);
  engine->releaseEEPROM(status);
  ASSERT_EQ(status.code, 0);
  EXPECT_EQ(data, 0x6000u + 0x1704u);
  // From 0x7704 to 0x8000 there are 0x8FC = 2300 bytes. 287 values of 8 bytes take 2296 and fit,
  // 288 take 2304 and do not, so this check and the next together hold for a limit of 287 alone.
  EXPECT_LE(data + 8u * kCompensationDataMaxCount, 0x8000u);
  EXPECT_GT(data + 8u * (kCompensationDataMaxCount + 1), 0x8000u);
}

TEST_F(V31xExports, CompensationDataRoundTripsWithTodaysDate) {
  // The comparison below is exact, and -2.5e-9 has no exact float form, so the values must be kept
  // as full doubles.
  std::vector<ViReal64> written = {1.25, -2.5e-9, 3.0e7, 0.0};
  ASSERT_EQ(qxDMM_WriteCompData(vi(), static_cast<ViInt32>(written.size()), written.data()), VI_SUCCESS);
  std::vector<ViReal64> read(written.size(), -1.0);
  ViInt32 month = 0, day = 0, year = 0;
  ASSERT_EQ(qxDMM_ReadCompData(vi(), static_cast<ViInt32>(read.size()), read.data(), &month, &day, &year),
            VI_SUCCESS);
  EXPECT_EQ(read, written);
  // The export reports a calendar year and a month from 1 to 12, while tm counts years from 1900
  // and months from 0, hence the two corrections below.
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ASSERT_NE(localtime_r(&now, &local), nullptr);
  EXPECT_EQ(year, local.tm_year + 1900);
  EXPECT_EQ(month, local.tm_mon + 1);
  EXPECT_EQ(day, local.tm_mday);
}

TEST(CompensationDate, IsPackedBcdWithTenKeptAsItIs) {
  struct tDate {
    int year, month, day;
    uint8_t bytes[4];
  };
  // The bytes run day, month, century, year within the century, two decimal digits to a byte: 14
  // March 2026 becomes 14 03 20 26 in hex. A part equal to 10 is stored as 0x0A instead of 0x10,
  // as the 2010 row shows in three places.
  const tDate dates[] = {
      {2026, 3, 14, {0x14, 0x03, 0x20, 0x26}},
      {2010, 10, 10, {0x0A, 0x0A, 0x20, 0x0A}},
      {1999, 12, 31, {0x31, 0x12, 0x19, 0x99}},
      {2000, 1, 1, {0x01, 0x01, 0x20, 0x00}},
  };
  for (const tDate& d : dates) {
    std::tm tm{};
    tm.tm_year = d.year - 1900;
    tm.tm_mon = d.month - 1;
    tm.tm_mday = d.day;
    uint8_t bytes[4] = {};
    compensationDateBytes(&tm, bytes);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bytes[i], d.bytes[i]) << d.year << "-" << d.month << "-" << d.day << " " << i;
    // Read back as the export decodes them: 0x0A is still 10.
    EXPECT_EQ((bytes[1] & 0x0F) + (bytes[1] >> 4) * 10, d.month);
    // Low digit plus ten times the high digit: 0x31 gives 1 + 3 * 10 = 31, and 0x0A gives 10 + 0 =
    // 10, so the same formula handles the odd form of ten.
    EXPECT_EQ((bytes[0] & 0x0F) + (bytes[0] >> 4) * 10, d.day);
  }
  // A null time must clear all four bytes. They start as 9, and the OR below is zero only if each
  // of them was overwritten with zero.
  uint8_t none[4] = {9, 9, 9, 9};
  compensationDateBytes(nullptr, none);
  EXPECT_EQ(none[0] | none[1] | none[2] | none[3], 0);
}

TEST_F(V31xExports, FilterDataNeedsAnOpenExternalCalibrationToBeWritten) {
  std::vector<ViReal64> values(12, 0.5);
  // Without an open external calibration the write is refused, while the read below succeeds on
  // the same session with the same arguments.
  EXPECT_EQ(qxDMM_WriteFilterData(vi(), 2, 1.0, 12, values.data()), kExtCalNotOpen);
  std::vector<ViReal64> read(12, -1.0);
  EXPECT_EQ(qxDMM_ReadFilterData(vi(), 2, 1.0, 12, read.data()), VI_SUCCESS);
}

TEST_F(V31xExports, ResolutionConversionsAnswerOrRefuse) {
  ViReal64 digits = -9;
  // DC volts (mode 0) on the 10 V range (code 4).
  EXPECT_EQ(qxDMM_GetResolutionInDigits(vi(), 0, 4, 1e-5, &digits), VI_SUCCESS);
  EXPECT_EQ(digits, 6.5);
  digits = -9;
  // 1e-9 V has no matching digit count here. The error must leave the output alone, so it is set
  // back to -9 first.
  EXPECT_EQ(qxDMM_GetResolutionInDigits(vi(), 0, 4, 1e-9, &digits), kResolutionNotConvertible);
  EXPECT_EQ(digits, -9);
  EXPECT_EQ(qxDMM_GetResolutionInDigits(vi(), 0, 4, 1e-5, nullptr), kNullPointer);
  ViReal64 absolute = -9;
  EXPECT_EQ(qxDMM_GetResolutionInAbsoluteUnits(vi(), 0, 4, 5.5, &absolute), VI_SUCCESS);
  EXPECT_DOUBLE_EQ(absolute, 1e-4);
  EXPECT_EQ(qxDMM_GetResolutionInAbsoluteUnits(vi(), 0, 4, 5.5, nullptr), kNullPointer);
}

TEST_F(V31xExports, TheCustomLoaderTurnsTheOverRangeCheckOffWhateverTheLoadGave) {
  // The path does not exist, so the load fails; the attribute read below must be off all the same.
  EXPECT_NE(qxDMM_CustomLoader(vi(), "/nonexistent/program.ldr"), VI_SUCCESS);
  ViBoolean check = VI_TRUE;
  ASSERT_EQ(Ivi_GetAttributeViBoolean(vi(), "", QXDMM_ATTR_WAVEFORM_OVERRANGE_CHECK, 0, &check), VI_SUCCESS);
  EXPECT_EQ(check, VI_FALSE);
}

// The guard module: the steps after the device lookup.
TEST(G50AControl, ChecksTheValueAndTheProductThenSendsTheByte) {
  qxmrl_test::reset();
  const nQXORB100::tGUID guard = qxtest::guidOf(0x70);
  const nQXORB100::tGUID meter = qxtest::guidOf(0x71);
  qxmhwcf_test::addDevice({guard, "Guard", kGuardModuleProduct, false});
  qxmhwcf_test::addDevice({meter, "Meter", 0x2DD0, false});
  // The product number is passed separately from the device, so a row can claim a product that the
  // device does not have.
  struct tCase {
    nQXORB100::tGUID device;
    int32_t product;
    ViInt32 value;
    ViStatus status;
    bool sent;
  };
  // The values 1, 9 and -1 are refused, while 0 and 8 go out. The meter under its own product
  // number fails the product check. In the last row it claims the guard module's number, passes
  // both checks and then fails at the connection.
  const tCase cases[] = {
      {guard, kGuardModuleProduct, 1, kInvalidValue, false},  {guard, kGuardModuleProduct, 9, kInvalidValue, false},
      {guard, kGuardModuleProduct, -1, kInvalidValue, false}, {meter, 0x2DD0, 8, kDeviceNotFound, false},
      {guard, kGuardModuleProduct, 8, VI_SUCCESS, true},      {guard, kGuardModuleProduct, 0, VI_SUCCESS, true},
      {meter, kGuardModuleProduct, 3, kNoConnection, false},
  };
  for (const tCase& c : cases) {
    qxmrl_test::clearEvents();
    nQXMDBG100::tStatus2 status;
    controlG50A(c.device, c.product, c.value, status);
    EXPECT_EQ(status.code, c.status) << c.value;
    // Control code 0 in the device's recorded events marks the byte as sent. The events are
    // cleared for each row, so an earlier row cannot supply it.
    const std::vector<uint32_t> codes = qxmrl_test::proxyCodes(c.device);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0u) != 0, c.sent) << c.value;
  }
  // The same arguments succeeded in the table above. With an error already in the status, that
  // error must come out unchanged.
  nQXMDBG100::tStatus2 failed;
  failed.setCode(-5, "test", "test", 1);
  controlG50A(guard, kGuardModuleProduct, 8, failed);
  EXPECT_EQ(failed.code, -5);
  qxmhwcf_test::removeDevice(guard);
  qxmhwcf_test::removeDevice(meter);
}

// Builds a system configuration entry. The alias is the name the export is called with, and the
// identity must equal that of a device registered with qxmhwcf_test, because it links the name to
// the device.
qxsysapi_test::tDevice configuredDevice(const char* alias, const nQXORB100::tGUID& identity, uint32_t product) {
  qxsysapi_test::tDevice device;
  device.alias = alias;
  // The length comes from the destination array, so identity has to supply at least that many
  // bytes.
  std::memcpy(device.guid, identity.getBytes(), sizeof device.guid);
  device.productNumber = product;
  return device;
}

// The export finds the device by its name in the system configuration.
TEST(G50AControl, TheExportFindsTheDeviceByItsName) {
  qxmrl_test::reset();
  qxsysapi_test::reset();
  const nQXORB100::tGUID guard = qxtest::guidOf(0x72);
  const nQXORB100::tGUID meter = qxtest::guidOf(0x73);
  qxmhwcf_test::addDevice({guard, "G1", kGuardModuleProduct, false});
  qxmhwcf_test::addDevice({meter, "SimDMM", 0x2DD0, false});
  // The meter is listed first, so a lookup that simply took the first entry would not reach the
  // guard module for "G1".
  qxsysapi_test::setDevices(
      {configuredDevice("SimDMM", meter, 0x2DD0), configuredDevice("G1", guard, kGuardModuleProduct)});
  struct tCase {
    const char* name;
    ViInt32 value;
    ViStatus status;
    std::vector<std::vector<uint8_t>> sent;
  };
  // The name "SimDMM" belongs to the wrong product, yet value 1 gives kInvalidValue: the value is
  // checked before the product. A name missing from the configuration has a status of its own,
  // distinct from kDeviceNotFound.
  const tCase cases[] = {
      {"SimDMM", 1, kInvalidValue, {}},
      {"SimDMM", 8, kDeviceNotFound, {}},
      {"G1", 2, VI_SUCCESS, {{2}}},
      {"Nobody", 2, static_cast<ViStatus>(0xBFFA4000), {}},
  };
  for (const tCase& c : cases) {
    qxmrl_test::clearEvents();
    EXPECT_EQ(qxdmm20_G50AControl(c.name, c.value), c.status) << c.name << " " << c.value;
    std::vector<std::vector<uint8_t>> sent;
    for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
      // Collects each payload sent to the guard module, so the comparison covers both the number
      // of sends and their bytes: {{2}} means one send of the single byte 2.
      if (e.kind == qxmrl_test::tEventKind::proxyControl && e.device == guard && e.code == 0) sent.push_back(e.input);
    }
    EXPECT_EQ(sent, c.sent) << c.name << " " << c.value;
  }
  qxsysapi_test::reset();
  qxmhwcf_test::removeDevice(guard);
  qxmhwcf_test::removeDevice(meter);
}

// The runtime's status reaches the status library with the place its detail
// names.
TEST(G50AControl, TheLookupsStatusKeepsItsPlace) {
  qxerr::Status found;
  // Gives the code together with file, line and component. All of them must survive the conversion
  // into the other status type.
  found.setCodeAt(-52006, {"source/lookup", 77, "qxdmmPAL", nullptr}, nullptr);
  nQXMDBG100::tStatus2 status;
  foldRuntimeStatus(found, status);
  EXPECT_EQ(status.code, -52006);
  EXPECT_STREQ(status.getComponent(), "qxdmmPAL");
  EXPECT_STREQ(status.getFile(), "source/lookup");
  EXPECT_EQ(status.getLine(), 77);

  qxerr::Status bare;
  bare.mergeCode(qxrt::kStatus2MemoryFull);
  nQXMDBG100::tStatus2 plain;
  foldRuntimeStatus(bare, plain);
  EXPECT_EQ(plain.code, qxrt::kStatus2MemoryFull);
  EXPECT_STREQ(plain.getFile(), "");
  EXPECT_EQ(plain.getLine(), 0);

  qxerr::Status clean;
  nQXMDBG100::tStatus2 untouched;
  foldRuntimeStatus(clean, untouched);
  EXPECT_EQ(untouched.code, 0);
}

TEST(V31xUtility, SelfTestPathsAndTheAnalogRoutines) {
  struct tPath {
    int32_t path;
    int32_t message;
  };
  // Up to 1011 the message is the path plus 2000. From 1012 the numbering skips one (3013), and
  // the 1100 group continues at 3015 for 1108 and 3018 for 1111. Paths not in the table, including
  // 0 and negative ones, get 3051.
  const tPath paths[] = {{1000, 3000}, {1011, 3011}, {1012, 3013}, {1013, 3014}, {1108, 3015},
                         {1111, 3018}, {1014, 3051}, {-1, 3051},   {0, 3051}};
  for (const tPath& p : paths) {
    int32_t id = 0;
    getSelfTestPathMessageId(p.path, id);
    EXPECT_EQ(id, p.message) << p.path;
  }
  EXPECT_EQ(initAnalogSelfTestTable(1), 0);
  EXPECT_EQ(initAnalogSelfTestTable(0), 0);
  // Index 2 is the one entry with the V31B routine; 0, 1 and 3 share the V31A routine.
  const tAnalogSelfTest routines[] = {runV31AAnalogSelfTest, runV31AAnalogSelfTest, runV31BAnalogSelfTest,
                                      runV31AAnalogSelfTest};
  for (ViInt32 i = 0; i < 4; ++i) EXPECT_EQ(analogSelfTestRoutine(i), routines[i]) << i;
  // An index outside 0 to 3 yields a null pointer, so a caller has to test the result before
  // calling through it.
  EXPECT_EQ(analogSelfTestRoutine(4), nullptr);
  EXPECT_EQ(analogSelfTestRoutine(-1), nullptr);
}

}  // namespace exportstest
