// The calibration slots beside self-calibration, the engineering exports and
// the cached EEPROM image of an external calibration, on initialized
// sessions whose engines reach the framework stand-in's EEPROM.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driverCommon/engineeringExports.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/utility.h"
#include "dataRoot.h"
#include "driverSession.h"
#include "gel/tChangedMap.h"
#include "gel/tQXGEL.h"
#include "qxdmm20/calibrationServices.h"
#include "qxdmm20/eepromExports.h"
#include "qxdmm20/entryPoints.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxmrl/testing.h"

namespace extcaltest {

using namespace nQXDMM220;
using namespace nQXDMMCAPS000;
using nQXMDBG100::tStatus2;

constexpr uint32_t kExtCalBase = 0x4000;
constexpr uint32_t kSelfCalBase = 0x6000;
constexpr uint32_t kAreaLength = 0x2000;

// An initialized session (PXI-V31A unless given) with EEPROM helpers that
// work through its engine, and a faked external calibration: the attribute,
// a bracket the test holds and an image.
class ExtCal : public ::testing::Test {
 protected:
  void SetUp() override {
    qxmrl_test::reset();
    ASSERT_TRUE(session.ready());
    ASSERT_EQ(qxdmm20_IviInit("Dev", VI_FALSE, VI_FALSE, vi()), VI_SUCCESS);
    engine = getSessionQXGEL(vi());
    caps = getCapsPtr(vi());
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(caps, nullptr);
  }
  void TearDown() override {
    closeExtCal();
    EXPECT_EQ(qxdmm20_IviClose(vi()), VI_SUCCESS);
  }
  ViSession vi() const { return session.vi(); }

  uint16_t address(uint32_t area, uint32_t field, uint32_t i = 0, uint32_t j = 0, uint32_t k = 0) {
    tStatus2 status;
    engine->reserveEEPROM(status);
    const auto a = static_cast<uint16_t>(
        engine->calculateEEPROMAddr(caps->eepromLayout[area], caps->eepromLayout[field], i, j, k, status));
    engine->releaseEEPROM(status);
    EXPECT_EQ(status.code, 0);
    return a;
  }
  void writeF32(uint16_t at, float value) {
    tStatus2 status;
    engine->reserveEEPROM(status);
    engine->writeEEPROMF32(at, value, status);
    engine->releaseEEPROM(status);
    EXPECT_EQ(status.code, 0);
  }
  void writeI32(uint16_t at, int32_t value) {
    tStatus2 status;
    engine->reserveEEPROM(status);
    engine->writeEEPROMI32(at, value, status);
    engine->releaseEEPROM(status);
    EXPECT_EQ(status.code, 0);
  }
  std::vector<uint8_t> bytes(uint32_t at, uint32_t length) { return qxmrl_test::readEEPROM(session.device(), at, length); }

  void openExtCal() {
    tStatus2 status;
    engine->reserveEEPROM(status);
    ASSERT_EQ(status.code, 0);
    image.assign(kChangedMapImageSize, 0);
    head.image = image.data();
    ASSERT_EQ(Ivi_SetAttributeViAddr(vi(), "", QXDMM_ATTR_CHANGED_MAP, 0, &head), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViBoolean(vi(), "", QXDMM_ATTR_EXTCAL_VALID, 0, VI_TRUE), VI_SUCCESS);
    _extCalOpen = true;
  }
  void closeExtCal() {
    if (!_extCalOpen) return;
    _extCalOpen = false;
    EXPECT_EQ(Ivi_SetAttributeViBoolean(vi(), "", QXDMM_ATTR_EXTCAL_VALID, 0, VI_FALSE), VI_SUCCESS);
    EXPECT_EQ(Ivi_SetAttributeViAddr(vi(), "", QXDMM_ATTR_CHANGED_MAP, 0, nullptr), VI_SUCCESS);
    tStatus2 status;
    engine->releaseEEPROM(status);
  }
  // The storage primitive's operations since the last clearEvents.
  static size_t storageOperations() {
    size_t n = 0;
    for (const std::string& e : qxmrl_test::controlEntries()) n += e.find("NVS") != std::string::npos;
    return n;
  }

  qxtest::tDriverSession session{0x2DD0, 0x50};
  tQXGEL* engine = nullptr;
  const tDMMCaps* caps = nullptr;
  std::vector<uint8_t> image;
  tChangedMapHead head{nullptr};

 private:
  bool _extCalOpen = false;
};

TEST_F(ExtCal, UnsupportedSlotsAndExportsChangeNothing) {
  qxmrl_test::clearEvents();
  const std::vector<uint8_t> before = bytes(0, 0x8000);
  ViSession calSession = 7;
  ViInt32 pot = 3;
  ViReal64 cancel = 1.5;
  ViInt32 version = 9;
  const ViStatus codes[] = {
      qxdmm20_InitExtCal(vi(), "pw", &calSession),
      qxdmm20_CloseExtCal(vi(), 0),
      qxdmm20_CalAdjustGain(vi(), 1, 10.0, 1e6, 5.0),
      qxdmm20_CalAdjustOffset(vi(), 1, 10.0, 1e6),
      qxdmm20_CalAdjustMisc(vi(), 0),
      qxdmm20_CalAdjustACFilter(vi(), 2, 1.0, 1000.0, 0.5),
      qxdmm20_SetCalPassword(vi(), "a", "b"),
      qxdmm20_CalAdjustLinearization(vi(), 1, 1.0, 1e10, 0.5),
      qxDMM_SetIncompleteExtCalAllowed(vi(), VI_TRUE),
      qxDMM_SetDigiPot(vi(), &pot),
      qxDMM_MeasureCMCancel(vi(), &cancel),
      qxDMM_CalCMCancel(vi(), &cancel),
      qxDMM_GetVersion(vi(), 3, &version),
  };
  for (size_t i = 0; i < std::size(codes); ++i) EXPECT_EQ(codes[i], kFunctionNotSupported) << i;
  EXPECT_EQ(calSession, 7u);
  EXPECT_EQ(pot, 3);
  EXPECT_EQ(cancel, 1.5);
  EXPECT_EQ(version, 9);
  EXPECT_EQ(storageOperations(), 0u);
  EXPECT_EQ(bytes(0, 0x8000), before);
}

TEST_F(ExtCal, QueriesAnswerTheRecord) {
  ViInt32 months = 0, size = 0;
  ViBoolean supported = VI_FALSE;
  EXPECT_EQ(qxdmm20_GetExtCalRecommendedInterval(vi(), &months), VI_SUCCESS);
  EXPECT_EQ(months, 24);
  EXPECT_EQ(qxdmm20_GetCalUserDefinedInfoMaxSize(vi(), &size), VI_SUCCESS);
  EXPECT_EQ(size, 24);
  EXPECT_EQ(qxdmm20_GetSelfCalSupported(vi(), &supported), VI_SUCCESS);
  EXPECT_EQ(supported, VI_TRUE);
  EXPECT_EQ(qxdmm20_GetExtCalRecommendedInterval(vi(), nullptr), kNullPointer);
  EXPECT_EQ(qxdmm20_GetCalUserDefinedInfoMaxSize(vi(), nullptr), kNullPointer);
  EXPECT_EQ(qxdmm20_GetSelfCalSupported(vi(), nullptr), kNullPointer);
}

TEST_F(ExtCal, UserTextGoesToBothAreasAndComesBackBySize) {
  const uint16_t working = address(layoutPosition::kWorkingArea, layoutPosition::kUserInfoField);
  const uint16_t external = address(layoutPosition::kExtCalArea, layoutPosition::kUserInfoField);
  ASSERT_NE(working, external);

  std::vector<uint8_t> abc = {'a', 'b', 'c'};
  abc.resize(24, 0);
  qxmrl_test::seedEEPROM(session.device(), working, std::vector<uint8_t>(24, 'x'));
  EXPECT_EQ(qxdmm20_SetCalUserDefinedInfo(vi(), "abc"), VI_SUCCESS);
  EXPECT_EQ(bytes(working, 24), abc);
  EXPECT_EQ(bytes(external, 24), abc);

  const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
  EXPECT_EQ(qxdmm20_SetCalUserDefinedInfo(vi(), thirty.c_str()), kUserInfoTruncated);
  const std::vector<uint8_t> first24(thirty.begin(), thirty.begin() + 24);
  EXPECT_EQ(bytes(working, 24), first24);
  EXPECT_EQ(bytes(external, 24), first24);
  EXPECT_EQ(qxdmm20_SetCalUserDefinedInfo(vi(), nullptr), kNullPointer);

  ASSERT_EQ(qxdmm20_SetCalUserDefinedInfo(vi(), "0123456789"), VI_SUCCESS);
  struct tCase {
    ViInt32 size;
    bool buffer;
    ViStatus result;
    const char* text;  // what the buffer holds afterwards
  };
  const tCase cases[] = {
      {0, true, 11, "untouched"}, {5, true, 11, "0123"},          {11, true, VI_SUCCESS, "0123456789"},
      {-1, true, VI_SUCCESS, "0123456789"}, {10, false, 11, nullptr}, {1, true, 11, ""},
  };
  for (const tCase& c : cases) {
    char buffer[32] = "untouched";
    EXPECT_EQ(qxdmm20_GetCalUserDefinedInfo(vi(), c.size, c.buffer ? buffer : nullptr), c.result) << c.size;
    if (c.text != nullptr) {
      EXPECT_STREQ(buffer, c.text) << c.size;
    }
  }

  // 24 characters without a terminator in the EEPROM.
  ASSERT_EQ(qxdmm20_SetCalUserDefinedInfo(vi(), thirty.c_str()), kUserInfoTruncated);
  char buffer[32] = {};
  EXPECT_EQ(qxdmm20_GetCalUserDefinedInfo(vi(), 32, buffer), VI_SUCCESS);
  EXPECT_EQ(std::string(buffer), thirty.substr(0, 24));
}

TEST_F(ExtCal, UserTextDuringAnExternalCalibrationAlsoGoesIntoTheImage) {
  openExtCal();
  ASSERT_EQ(Ivi_SetAttributeViBoolean(vi(), "", QXDMM_ATTR_EXTCAL_STARTED, 0, VI_FALSE), VI_SUCCESS);
  const uint16_t working = address(layoutPosition::kWorkingArea, layoutPosition::kUserInfoField);
  EXPECT_EQ(qxdmm20_SetCalUserDefinedInfo(vi(), "Cal"), VI_SUCCESS);
  ViBoolean started = VI_FALSE;
  EXPECT_EQ(Ivi_GetAttributeViBoolean(vi(), "", QXDMM_ATTR_EXTCAL_STARTED, 0, &started), VI_SUCCESS);
  EXPECT_EQ(started, VI_TRUE);
  const uint32_t at = foldChangedMapAddress(working);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[at]), 3), "Cal");
  EXPECT_EQ(image[at + 3], 0);
  char buffer[32] = {};
  EXPECT_EQ(qxdmm20_GetCalUserDefinedInfo(vi(), 32, buffer), VI_SUCCESS);
  EXPECT_STREQ(buffer, "Cal");
}

TEST_F(ExtCal, RestoreCopiesTheWholeExternalArea) {
  std::vector<uint8_t> pattern(kAreaLength);
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i * 7 + 3);
  ASSERT_TRUE(qxmrl_test::seedEEPROM(session.device(), kExtCalBase, pattern));
  EXPECT_EQ(qxdmm20_RestoreLastExtCalConstants(vi()), kExtCalRestored);
  EXPECT_EQ(bytes(kSelfCalBase, kAreaLength), pattern);

  // Refused inside an external calibration; nothing copied.
  ASSERT_TRUE(qxmrl_test::seedEEPROM(session.device(), kExtCalBase, std::vector<uint8_t>(kAreaLength, 0x5A)));
  openExtCal();
  EXPECT_EQ(qxdmm20_RestoreLastExtCalConstants(vi()), kRestoreInExtCal);
  EXPECT_EQ(bytes(kSelfCalBase, kAreaLength), pattern);
}

// The cached image: folding, byte order and its bounds.
TEST_F(ExtCal, TheImageFoldsAddressesAndStoresWordsMostSignificantFirst) {
  const std::pair<uint32_t, uint32_t> folds[] = {
      {0x6004, 4}, {0x2004, 4}, {0x1004, 0x1004}, {0x4000, 0}, {0x5FFF, 0x1FFF}, {0x10004, 4},
      // Beyond both folds: outside the image.
      {0xFFFF, 0x9FFF},
  };
  for (const auto& [from, to] : folds) EXPECT_EQ(foldChangedMapAddress(from), to) << std::hex << from;

  tStatus2 status;
  writeChangedMapF32(vi(), 0x6000, 1.0f, status);
  EXPECT_EQ(status.code, kMissingObject);

  openExtCal();
  status.clear();
  writeChangedMapF32(vi(), 0x6010, 1.0f, status);
  writeChangedMapI32(vi(), 0x2014, 0x01020304, status);
  writeChangedMapU8(vi(), 0x1000, 0xAB, status);
  const uint8_t block[] = {9, 8, 7};
  writeChangedMapBlock(vi(), 0x4020, 3, block, status);
  const float filter[] = {2.0f, -0.5f};
  writeChangedMapF32Array(vi(), 0x6100, 2, filter, status);
  ASSERT_EQ(status.code, 0);
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 0x10, image.begin() + 0x18),
            (std::vector<uint8_t>{0x3F, 0x80, 0, 0, 1, 2, 3, 4}));
  EXPECT_EQ(image[0x1000], 0xAB);
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 0x20, image.begin() + 0x23), (std::vector<uint8_t>{9, 8, 7}));
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 0x100, image.begin() + 0x108),
            (std::vector<uint8_t>{0x40, 0, 0, 0, 0xBF, 0, 0, 0}));
  float f = 0;
  uint32_t u = 0;
  readChangedMapF32(vi(), 0x2010, f, status);
  readChangedMapU32(vi(), 0x14, u, status);
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(u, 0x01020304u);

  // Accesses that would reach past the last byte touch nothing.
  const std::vector<uint8_t> before = image;
  struct tEdge {
    const char* name;
    void (*access)(ViSession vi, tStatus2& status);
  };
  const tEdge edges[] = {
      {"beyond both folds", [](ViSession v, tStatus2& s) { writeChangedMapU8(v, 0xE000, 1, s); }},
      {"word at 8190", [](ViSession v, tStatus2& s) { writeChangedMapF32(v, 0x7FFE, 1.0f, s); }},
      {"int at 8189", [](ViSession v, tStatus2& s) { writeChangedMapI32(v, 0x3FFD, 1, s); }},
      {"block over the end",
       [](ViSession v, tStatus2& s) {
         const uint8_t two[] = {1, 2};
         writeChangedMapBlock(v, 0x1FFF, 2, two, s);
       }},
      {"array tail",
       [](ViSession v, tStatus2& s) {
         const float three[] = {1, 2, 3};
         writeChangedMapF32Array(v, 0x1FF8, 3, three, s);
       }},
      {"huge array", [](ViSession v, tStatus2& s) { writeChangedMapF32Array(v, 0, 0x40000001u, nullptr, s); }},
      {"read at 8189",
       [](ViSession v, tStatus2& s) {
         float x = 5;
         readChangedMapF32(v, 0x1FFD, x, s);
         EXPECT_EQ(x, 5);
       }},
  };
  for (const tEdge& e : edges) {
    tStatus2 s;
    e.access(vi(), s);
    EXPECT_EQ(s.code, kInternalDriverError) << e.name;
  }
  EXPECT_EQ(image, before);
  // The last byte and the last word fit.
  tStatus2 fits;
  writeChangedMapU8(vi(), 0x1FFF, 1, fits);
  writeChangedMapF32(vi(), 0x1FFC, 1.0f, fits);
  EXPECT_EQ(fits.code, 0);
}

// The filter-data export writes through the image too.
TEST_F(ExtCal, FilterDataReachesTheImage) {
  openExtCal();
  std::vector<ViReal64> values(12);
  for (size_t i = 0; i < values.size(); ++i) values[i] = 0.25 * static_cast<double>(i + 1);
  ASSERT_EQ(qxDMM_WriteFilterData(vi(), 2, 1.0, 12, values.data()), VI_SUCCESS);
  std::vector<ViReal64> read(12);
  ASSERT_EQ(qxDMM_ReadFilterData(vi(), 2, 1.0, 12, read.data()), VI_SUCCESS);
  EXPECT_EQ(read, values);
  // Somewhere in the image: the twelve floats, most significant byte first.
  std::vector<uint8_t> want;
  for (double v : values) {
    const float fv = static_cast<float>(v);
    uint32_t bits;
    std::memcpy(&bits, &fv, 4);
    for (int b = 3; b >= 0; --b) want.push_back(static_cast<uint8_t>(bits >> (8 * b)));
  }
  EXPECT_NE(std::search(image.begin(), image.end(), want.begin(), want.end()), image.end());
}

TEST_F(ExtCal, EEPROMReadsNeedAnOpenExternalCalibration) {
  float f = 7.0f;
  ViUInt32 u = 7;
  EXPECT_EQ(qxDMM_ReadEEPROMF32(vi(), caps->eepromLayout[layoutPosition::kSlopeField], 0, 4, 1, &f), kExtCalNotOpen);
  EXPECT_EQ(qxDMM_ReadEEPROMU32(vi(), caps->eepromLayout[layoutPosition::kMagicNumberField], 0, 0, 0, &u),
            kExtCalNotOpen);
  EXPECT_EQ(f, 7.0f);
  EXPECT_EQ(u, 7u);
  EXPECT_EQ(qxDMM_ReadEEPROMF32(vi(), 0, 0, 0, 0, nullptr), kNullPointer);

  openExtCal();
  const uint16_t slope = address(layoutPosition::kWorkingArea, layoutPosition::kSlopeField, 0, 4, 1);
  const uint16_t magic = address(layoutPosition::kWorkingArea, layoutPosition::kMagicNumberField);
  tStatus2 status;
  writeChangedMapF32(vi(), slope, -3.25f, status);
  writeChangedMapI32(vi(), magic, 3899, status);
  ASSERT_EQ(status.code, 0);
  EXPECT_EQ(qxDMM_ReadEEPROMF32(vi(), caps->eepromLayout[layoutPosition::kSlopeField], 0, 4, 1, &f), VI_SUCCESS);
  EXPECT_EQ(qxDMM_ReadEEPROMU32(vi(), caps->eepromLayout[layoutPosition::kMagicNumberField], 0, 0, 0, &u),
            VI_SUCCESS);
  EXPECT_EQ(f, -3.25f);
  EXPECT_EQ(u, 3899u);
}

TEST_F(ExtCal, VersionsComeFromTheirAttributesOrTheDevice) {
  ViInt32 version = 9;
  EXPECT_EQ(qxDMM_GetVersion(vi(), 7, &version), kNullPointer);
  EXPECT_EQ(qxDMM_GetVersion(vi(), -1, &version), kNullPointer);
  EXPECT_EQ(qxDMM_GetVersion(vi(), 0, nullptr), kNullPointer);
  EXPECT_EQ(version, 9);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi(), "", QXDMM_ATTR_ISO_FPGA_VERSION, 0, 42), VI_SUCCESS);
  EXPECT_EQ(qxDMM_GetVersion(vi(), 1, &version), VI_SUCCESS);
  EXPECT_EQ(version, 42);
  // Still -1: read from the device, with the other two.
  qxtest::installAllFirmware();
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi(), "", QXDMM_ATTR_EEPROM_VERSION, 0, -1), VI_SUCCESS);
  EXPECT_EQ(qxDMM_GetVersion(vi(), 0, &version), VI_SUCCESS);
  EXPECT_NE(version, -1);
  ViInt32 iso = 0;
  EXPECT_EQ(Ivi_GetAttributeViInt32(vi(), "", QXDMM_ATTR_ISO_FPGA_VERSION, 0, &iso), VI_SUCCESS);
  EXPECT_NE(iso, 42);
}

}  // namespace extcaltest
