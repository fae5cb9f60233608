// The calibration slots beside self-calibration, the engineering exports and
// the cached EEPROM image of an external calibration, on initialized
// sessions whose engines reach the framework stand-in's EEPROM.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "driverCommon/engineeringExports.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/utility.h"
#include "allocationSweep.h"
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

// Exercises calibration exports on initialized sessions and compares their results with the
// simulated EEPROM and with the cached image that an external calibration keeps. The ExtCal
// fixture reaches the device in two ways: its write helpers go through the session's engine inside
// a reservation, while bytes() reads the simulated device directly and so shows what really
// arrived there. openExtCal fakes a running calibration by holding a reservation, attaching an
// image and setting the attribute, and closeExtCal takes all that back before the session closes.
// Verify builds on this: it lists the plan's constants, seeds plausible values in the
// self-calibration area and checks the verification text and codes against its own limits.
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
  // The calibration is undone first, because that needs the session's attributes and its engine.
  // The call does nothing for tests that opened none.
  void TearDown() override {
    closeExtCal();
    EXPECT_EQ(qxdmm20_IviClose(vi()), VI_SUCCESS);
  }
  ViSession vi() const { return session.vi(); }

  // Yields the EEPROM address of a field within an area; i, j and k pick the element of an indexed
  // field. It makes its own reservation, so it works with or without one held by the test. The
  // areas used here end at 0x8000, so 16 bits are enough for the result.
  uint16_t address(uint32_t area, uint32_t field, uint32_t i = 0, uint32_t j = 0, uint32_t k = 0) {
    tStatus2 status;
    engine->reserveEEPROM(status);
    const auto a = static_cast<uint16_t>(
        engine->calculateEEPROMAddr(caps->eepromLayout[area], caps->eepromLayout[field], i, j, k, status));
    engine->releaseEEPROM(status);
    EXPECT_EQ(status.code, 0);
    return a;
  }
  // Goes to the device's EEPROM through the engine and not to the cached image. Tests that need a
  // value in the image use the changed map functions instead.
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

  // The reservation is taken first and held until closeExtCal. The image is complete before the
  // attribute announces the calibration, so no export can find the attribute set without an image
  // behind it. The session then refers to head and head to the vector's storage, so image must not
  // be resized while the calibration is open.
  void openExtCal() {
    tStatus2 status;
    engine->reserveEEPROM(status);
    ASSERT_EQ(status.code, 0);
    image.assign(kChangedMapImageSize, 0);
    head.image = image.data();
    ASSERT_EQ(Ivi_SetAttributeViAddr(vi(), "", QXDMM_ATTR_CHANGED_MAP, 0, &head), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViBoolean(vi(), "", QXDMM_ATTR_EXTCAL_VALID, 0, VI_TRUE), VI_SUCCESS);
    // Set last, so closeExtCal acts only on a calibration that was opened completely.
    _extCalOpen = true;
  }
  void closeExtCal() {
    if (!_extCalOpen) return;
    // Cleared at once, so a second call, such as the one in TearDown after an explicit close,
    // releases nothing twice.
    _extCalOpen = false;
    EXPECT_EQ(Ivi_SetAttributeViBoolean(vi(), "", QXDMM_ATTR_EXTCAL_VALID, 0, VI_FALSE), VI_SUCCESS);
    EXPECT_EQ(Ivi_SetAttributeViAddr(vi(), "", QXDMM_ATTR_CHANGED_MAP, 0, nullptr), VI_SUCCESS);
    tStatus2 status;
    // Balances the reservation made in openExtCal, which used a different status object; the
    // reservation belongs to the engine, not to the status.
    engine->releaseEEPROM(status);
  }
  // The storage primitive's operations since the last clearEvents.
  static size_t storageOperations() {
    size_t n = 0;
    // Each recorded entry whose text contains "NVS" adds one, since the comparison result converts
    // to 0 or 1.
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
  // A copy of the first 0x8000 bytes, which take in both calibration areas. It is taken after
  // clearEvents, and the operation count below must still be zero, so this direct read does not
  // count as a storage operation.
  const std::vector<uint8_t> before = bytes(0, 0x8000);
  ViSession calSession = 7;
  ViInt32 pot = 3;
  ViReal64 cancel = 1.5;
  ViInt32 version = 9;
  // The calls run in the order listed, and a failing one does not stop the next. The index printed
  // on failure is therefore the position in this list.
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
  // The two values of 24 are unrelated: this one is a number of months, the other the size of the
  // user text field, which is also where longer texts are cut.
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
  // If both addresses were the same, checking the two areas below would look at a single copy
  // twice.
  ASSERT_NE(working, external);

  std::vector<uint8_t> abc = {'a', 'b', 'c'};
  abc.resize(24, 0);
  // Old text fills the field first, so the zeros expected after "abc" must have been written and
  // cannot be left over from an empty EEPROM.
  qxmrl_test::seedEEPROM(session.device(), working, std::vector<uint8_t>(24, 'x'));
  EXPECT_EQ(qxdmm20_SetCalUserDefinedInfo(vi(), "abc"), VI_SUCCESS);
  EXPECT_EQ(bytes(working, 24), abc);
  EXPECT_EQ(bytes(external, 24), abc);

  const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
  // The status reports the cut, but the first 24 characters are stored all the same. They fill the
  // field, so no terminator is kept in the EEPROM.
  EXPECT_EQ(qxdmm20_SetCalUserDefinedInfo(vi(), thirty.c_str()), kUserInfoTruncated);
  const std::vector<uint8_t> first24(thirty.begin(), thirty.begin() + 24);
  EXPECT_EQ(bytes(working, 24), first24);
  EXPECT_EQ(bytes(external, 24), first24);
  EXPECT_EQ(qxdmm20_SetCalUserDefinedInfo(vi(), nullptr), kNullPointer);

  ASSERT_EQ(qxdmm20_SetCalUserDefinedInfo(vi(), "0123456789"), VI_SUCCESS);
  // One read of the stored ten-character text; buffer says whether a destination is passed or a
  // null pointer.
  struct tCase {
    ViInt32 size;
    bool buffer;
    ViStatus result;
    const char* text;  // what the buffer holds afterwards
  };
  // A buffer that is too small, or a null one, returns the size needed: 10 characters and a
  // terminator make 11. Size 5 still delivers "0123" with its terminator, size 1 an empty string,
  // and size 0 leaves the buffer untouched. A size of -1 lifts the limit and copies the whole
  // text.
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
  // Size 32 leaves room for the 24 characters and a terminator.
  char buffer[32] = {};
  EXPECT_EQ(qxdmm20_GetCalUserDefinedInfo(vi(), 32, buffer), VI_SUCCESS);
  EXPECT_EQ(std::string(buffer), thirty.substr(0, 24));
}

TEST_F(ExtCal, UserTextDuringAnExternalCalibrationAlsoGoesIntoTheImage) {
  openExtCal();
  // Turned off beforehand, so finding it on afterwards shows that storing the text marks the
  // calibration as started.
  ASSERT_EQ(Ivi_SetAttributeViBoolean(vi(), "", QXDMM_ATTR_EXTCAL_STARTED, 0, VI_FALSE), VI_SUCCESS);
  const uint16_t working = address(layoutPosition::kWorkingArea, layoutPosition::kUserInfoField);
  EXPECT_EQ(qxdmm20_SetCalUserDefinedInfo(vi(), "Cal"), VI_SUCCESS);
  ViBoolean started = VI_FALSE;
  EXPECT_EQ(Ivi_GetAttributeViBoolean(vi(), "", QXDMM_ATTR_EXTCAL_STARTED, 0, &started), VI_SUCCESS);
  EXPECT_EQ(started, VI_TRUE);
  // The image covers a single area, so the device address is folded before it serves as an index
  // into the image.
  const uint32_t at = foldChangedMapAddress(working);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[at]), 3), "Cal");
  EXPECT_EQ(image[at + 3], 0);
  char buffer[32] = {};
  EXPECT_EQ(qxdmm20_GetCalUserDefinedInfo(vi(), 32, buffer), VI_SUCCESS);
  EXPECT_STREQ(buffer, "Cal");
}

TEST_F(ExtCal, RestoreCopiesTheWholeExternalArea) {
  std::vector<uint8_t> pattern(kAreaLength);
  // Because 7 is odd, the pattern runs through all 256 byte values before it repeats, so a copy
  // shifted by less than 256 bytes would not match.
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i * 7 + 3);
  ASSERT_TRUE(qxmrl_test::seedEEPROM(session.device(), kExtCalBase, pattern));
  // Success has its own status here, kExtCalRestored, so a caller that compares with VI_SUCCESS
  // would mistake a completed restore for something else.
  EXPECT_EQ(qxdmm20_RestoreLastExtCalConstants(vi()), kExtCalRestored);
  EXPECT_EQ(bytes(kSelfCalBase, kAreaLength), pattern);

  // Refused inside an external calibration; nothing copied.
  ASSERT_TRUE(qxmrl_test::seedEEPROM(session.device(), kExtCalBase, std::vector<uint8_t>(kAreaLength, 0x5A)));
  openExtCal();
  EXPECT_EQ(qxdmm20_RestoreLastExtCalConstants(vi()), kRestoreInExtCal);
  // The external area now holds 0x5A throughout. Finding the earlier pattern here proves that the
  // refused call copied nothing.
  EXPECT_EQ(bytes(kSelfCalBase, kAreaLength), pattern);
}

// The cached image: folding, byte order and its bounds.
TEST_F(ExtCal, TheImageFoldsAddressesAndStoresWordsMostSignificantFirst) {
  // The rows fit three steps: keep the low 16 bits, take off 0x4000 if the address is at least
  // that, then 0x2000 likewise. So 0x6004 becomes 0x2004 and then 4, and 0x10004 becomes 4 at
  // once. 0xFFFF becomes 0xBFFF and then 0x9FFF, still past the image, which is why writers need a
  // bounds check after folding.
  const std::pair<uint32_t, uint32_t> folds[] = {
      {0x6004, 4}, {0x2004, 4}, {0x1004, 0x1004}, {0x4000, 0}, {0x5FFF, 0x1FFF}, {0x10004, 4},
      // Beyond both folds: outside the image.
      {0xFFFF, 0x9FFF},
  };
  for (const auto& [from, to] : folds) EXPECT_EQ(foldChangedMapAddress(from), to) << std::hex << from;

  tStatus2 status;
  // No calibration is open yet, so there is no image to write to, and the call reports that
  // instead of going ahead.
  writeChangedMapF32(vi(), 0x6000, 1.0f, status);
  EXPECT_EQ(status.code, kMissingObject);

  openExtCal();
  // The refused write left its error in this object, and the assertion after the five writes below
  // checks the same one.
  status.clear();
  // The writes use addresses from different areas on purpose. After folding they land at 0x10,
  // 0x14, 0x1000, 0x20 and 0x100.
  writeChangedMapF32(vi(), 0x6010, 1.0f, status);
  writeChangedMapI32(vi(), 0x2014, 0x01020304, status);
  writeChangedMapU8(vi(), 0x1000, 0xAB, status);
  const uint8_t block[] = {9, 8, 7};
  writeChangedMapBlock(vi(), 0x4020, 3, block, status);
  const float filter[] = {2.0f, -0.5f};
  writeChangedMapF32Array(vi(), 0x6100, 2, filter, status);
  ASSERT_EQ(status.code, 0);
  // 1.0f has the bit pattern 0x3F800000, stored from its top byte down; the integer 0x01020304
  // follows directly after it.
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 0x10, image.begin() + 0x18),
            (std::vector<uint8_t>{0x3F, 0x80, 0, 0, 1, 2, 3, 4}));
  EXPECT_EQ(image[0x1000], 0xAB);
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 0x20, image.begin() + 0x23), (std::vector<uint8_t>{9, 8, 7}));
  // 2.0f is 0x40000000 and -0.5f is 0xBF000000, so the array elements lie 4 bytes apart in the
  // same byte order.
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 0x100, image.begin() + 0x108),
            (std::vector<uint8_t>{0x40, 0, 0, 0, 0xBF, 0, 0, 0}));
  float f = 0;
  uint32_t u = 0;
  // Written through 0x6010 and read through 0x2010: both fold to 0x10. The integer is likewise
  // read through the plain offset 0x14.
  readChangedMapF32(vi(), 0x2010, f, status);
  readChangedMapU32(vi(), 0x14, u, status);
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(u, 0x01020304u);

  // Accesses that would reach past the last byte touch nothing.
  const std::vector<uint8_t> before = image;
  // A named access that must be refused. The entries are plain function pointers, so the lambdas
  // capture nothing and receive the session and the status as arguments.
  struct tEdge {
    const char* name;
    void (*access)(ViSession vi, tStatus2& status);
  };
  // The image is 0x2000 bytes long. 0xE000 folds to 0x8000, far outside, while 0x7FFE folds to
  // 8190 and 0x3FFD to 8189, where four bytes run past the end. For the huge array, 0x40000001
  // elements of 4 bytes are 0x100000004 bytes, which 32 bits would shorten to 4; its source is
  // null, so the refusal has to come before any element is read.
  const tEdge edges[] = {
      {"beyond both folds", [](ViSession v, tStatus2& s) { writeChangedMapU8(v, 0xE000, 1, s); }},
      {"word at 8190", [](ViSession v, tStatus2& s) { writeChangedMapF32(v, 0x7FFE, 1.0f, s); }},
      {"int at 8189", [](ViSession v, tStatus2& s) { writeChangedMapI32(v, 0x3FFD, 1, s); }},
      {"block over the end",
       [](ViSession v, tStatus2& s) {
         // The first byte would fit at 0x1FFF and the second would not; the block must be refused
         // as a whole.
         const uint8_t two[] = {1, 2};
         writeChangedMapBlock(v, 0x1FFF, 2, two, s);
       }},
      {"array tail",
       [](ViSession v, tStatus2& s) {
         // Two of the three floats would fit, since 0x1FF8 + 8 = 0x2000. The image comparison
         // after the loop shows that not even those are written.
         const float three[] = {1, 2, 3};
         writeChangedMapF32Array(v, 0x1FF8, 3, three, s);
       }},
      {"huge array", [](ViSession v, tStatus2& s) { writeChangedMapF32Array(v, 0, 0x40000001u, nullptr, s); }},
      {"read at 8189",
       [](ViSession v, tStatus2& s) {
         // A refused read must leave its output as it was, here 5.
         float x = 5;
         readChangedMapF32(v, 0x1FFD, x, s);
         EXPECT_EQ(x, 5);
       }},
  };
  for (const tEdge& e : edges) {
    // A fresh status for each access, so one refusal cannot be mistaken for the next.
    tStatus2 s;
    e.access(vi(), s);
    EXPECT_EQ(s.code, kInternalDriverError) << e.name;
  }
  EXPECT_EQ(image, before);
  // The last byte and the last word fit.
  tStatus2 fits;
  writeChangedMapU8(vi(), 0x1FFF, 1, fits);
  // 0x1FFC + 4 is exactly 0x2000, so a bounds check has to allow an access that ends right at the
  // end of the image.
  writeChangedMapF32(vi(), 0x1FFC, 1.0f, fits);
  EXPECT_EQ(fits.code, 0);
}

// The filter-data export writes through the image too.
TEST_F(ExtCal, FilterDataReachesTheImage) {
  openExtCal();
  std::vector<ViReal64> values(12);
  // Multiples of 0.25 up to 3.0 are exact as floats, so the doubles come back equal although the
  // EEPROM holds floats.
  for (size_t i = 0; i < values.size(); ++i) values[i] = 0.25 * static_cast<double>(i + 1);
  ASSERT_EQ(qxDMM_WriteFilterData(vi(), 2, 1.0, 12, values.data()), VI_SUCCESS);
  std::vector<ViReal64> read(12);
  ASSERT_EQ(qxDMM_ReadFilterData(vi(), 2, 1.0, 12, read.data()), VI_SUCCESS);
  EXPECT_EQ(read, values);
  // Somewhere in the image: the twelve floats, most significant byte first.
  std::vector<uint8_t> want;
  // Builds the expected bytes from the bit pattern, top byte first, so the result does not depend
  // on the byte order of the machine running the test.
  for (double v : values) {
    const float fv = static_cast<float>(v);
    uint32_t bits;
    std::memcpy(&bits, &fv, 4);
    for (int b = 3; b >= 0; --b) want.push_back(static_cast<uint8_t>(bits >> (8 * b)));
  }
  EXPECT_NE(std::search(image.begin(), image.end(), want.begin(), want.end()), image.end());
}

// A value that is no finite float refuses the whole write before anything
// reaches the device or the image; the largest float is kept.
TEST_F(ExtCal, FilterDataThatIsNoFiniteFloatIsRefused) {
  openExtCal();
  const std::vector<ViReal64> stored(12, 0.5);
  // Known contents to compare with: after each refused write the device must still return these
  // values.
  ASSERT_EQ(qxDMM_WriteFilterData(vi(), 2, 1.0, 12, stored.data()), VI_SUCCESS);
  struct tCase {
    const char* name;
    ViReal64 last;
    ViStatus code;
  };
  const double largest = std::numeric_limits<float>::max();
  // The accepted row comes last because it replaces the stored values that the refused rows are
  // compared with. The largest float survives the trip through double exactly, so it can be
  // compared with equality.
  const tCase cases[] = {
      {"beyond the float range", 1e39, kInvalidValue},
      {"below the float range", -1e39, kInvalidValue},
      {"infinite", HUGE_VAL, kInvalidValue},
      {"not a number", std::nan(""), kInvalidValue},
      {"the largest float", largest, VI_SUCCESS},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> before = image;
    std::vector<ViReal64> values(12, 0.25);
    // The bad value is the last of twelve. A write that checked values one by one as it stored
    // them would already have changed eleven.
    values.back() = c.last;
    EXPECT_EQ(qxDMM_WriteFilterData(vi(), 2, 1.0, 12, values.data()), c.code);
    std::vector<ViReal64> read(12);
    ASSERT_EQ(qxDMM_ReadFilterData(vi(), 2, 1.0, 12, read.data()), VI_SUCCESS);
    if (c.code == VI_SUCCESS) {
      EXPECT_EQ(read, values);
    } else {
      EXPECT_EQ(read, stored);
      EXPECT_EQ(image, before);
    }
  }
}

TEST_F(ExtCal, EEPROMReadsNeedAnOpenExternalCalibration) {
  float f = 7.0f;
  ViUInt32 u = 7;
  EXPECT_EQ(qxDMM_ReadEEPROMF32(vi(), caps->eepromLayout[layoutPosition::kSlopeField], 0, 4, 1, &f), kExtCalNotOpen);
  EXPECT_EQ(qxDMM_ReadEEPROMU32(vi(), caps->eepromLayout[layoutPosition::kMagicNumberField], 0, 0, 0, &u),
            kExtCalNotOpen);
  EXPECT_EQ(f, 7.0f);
  EXPECT_EQ(u, 7u);
  // No calibration is open at this point, yet the answer is kNullPointer, so the output pointer is
  // checked before the calibration state.
  EXPECT_EQ(qxDMM_ReadEEPROMF32(vi(), 0, 0, 0, 0, nullptr), kNullPointer);

  openExtCal();
  // The exports take a field and its indices but no area. The values are placed at the working
  // area's addresses, and the exports are expected to find them there.
  const uint16_t slope = address(layoutPosition::kWorkingArea, layoutPosition::kSlopeField, 0, 4, 1);
  const uint16_t magic = address(layoutPosition::kWorkingArea, layoutPosition::kMagicNumberField);
  tStatus2 status;
  // Written to the image alone; the device's EEPROM is not touched. Getting -3.25 back therefore
  // shows that the export reads the image.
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
  // Indices 7 and -1 are answered with kNullPointer although the output is valid, whereas index 3
  // is a known one that this driver does not support.
  EXPECT_EQ(qxDMM_GetVersion(vi(), 7, &version), kNullPointer);
  EXPECT_EQ(qxDMM_GetVersion(vi(), -1, &version), kNullPointer);
  EXPECT_EQ(qxDMM_GetVersion(vi(), 0, nullptr), kNullPointer);
  EXPECT_EQ(version, 9);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi(), "", QXDMM_ATTR_ISO_FPGA_VERSION, 0, 42), VI_SUCCESS);
  EXPECT_EQ(qxDMM_GetVersion(vi(), 1, &version), VI_SUCCESS);
  EXPECT_EQ(version, 42);
  // Still -1: read from the device, with the other two.
  qxtest::installAllFirmware();
  // A stored -1 means the version has not been read yet; any other value is returned as it is,
  // like the 42 above.
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi(), "", QXDMM_ATTR_EEPROM_VERSION, 0, -1), VI_SUCCESS);
  EXPECT_EQ(qxDMM_GetVersion(vi(), 0, &version), VI_SUCCESS);
  EXPECT_NE(version, -1);
  ViInt32 iso = 0;
  // Asking for one version replaced the 42 stored for another, so a read from the device refreshes
  // more than the version asked for.
  EXPECT_EQ(Ivi_GetAttributeViInt32(vi(), "", QXDMM_ATTR_ISO_FPGA_VERSION, 0, &iso), VI_SUCCESS);
  EXPECT_NE(iso, 42);
}

// ---- verification

// The range a gain is read against, by function: voltage ranges from 300 up
// (AC: twice the range) against 1000, the 0.2 and 0.02 A ranges halved, 3 A
// as 10, resistance at most 1e7.
double gainReference(int32_t f, double r) {
  if (f == 1 || f == 1003) return r >= 300 ? 1000 : r;
  // The doubled value is what counts: a range of 150 gives 300 and is already read against 1000,
  // while 100 gives 200.
  if (f == 2 || f == 1001) return 2 * r >= 300 ? 1000 : 2 * r;
  if (f == 3 || f == 4) {
    // Compared with a tolerance because ranges kept as floats are not exactly 0.2 or 0.02. A range
    // of 0.2 is read against 0.1, and 3 against 10.
    if (std::fabs(r - 0.2) <= 1e-6 || std::fabs(r - 0.02) <= 1e-6) return r / 2;
    return std::fabs(r - 3) <= 1e-6 ? 10 : r;
  }
  if (f == 5 || f == 101) return r > 1e7 ? 1e7 : r;
  return r;
}

// {lower, upper} of gain / r'.
std::pair<double, double> gainBounds(int32_t f) {
  // Limits on gain divided by gainReference. On a 300 V DC range, for instance, the gain must lie
  // between 1100 and 1250. A function not named here gets {0, 0}.
  if (f == 1 || f == 1003 || f == 2 || f == 1001) return {1.1, 1.25};
  if (f == 3 || f == 4) return {2.0, 3.0};
  if (f == 5 || f == 101) return {1.2, 1.3};
  return {0, 0};
}

// One listed constant: its triple, mode index, function and range.
struct tListed {
  tDMMCapsTriple triple;
  int32_t mode;
  int32_t function;
  double range;
  bool filter;
};

class Verify : public ExtCal {
 protected:
  // The plan's triples in listing order.
  std::vector<tListed> listed() {
    const tDMMCapsSelfCalPlan& p = *caps->selfCalPlan;
    // The group order fixes the order of the expected text, which is compared as a whole. The
    // DC-coupled AC group has no count of its own and uses that of the AC voltage group.
    const std::pair<uint32_t, const tDMMCapsTriple*> groups[] = {
        {p.dcVoltageCount, p.dcVoltage},         {p.acVoltageCount, p.acVoltage},
        {p.resistance2WireCount, p.resistance2Wire}, {p.resistance4WireCount, p.resistance4Wire},
        {p.acVoltageCount, p.acVoltageDcCoupled}, {p.dcCurrentCount, p.dcCurrent},
        {p.acCurrentCount, p.acCurrent},
    };
    std::vector<tListed> all;
    for (const auto& [count, triples] : groups) {
      for (uint32_t i = 0; i < count; ++i) {
        const tDMMCapsTriple& t = triples[i];
        // Function and range start as zero here and are filled in by getExtCalModeSettings, which
        // looks them up by the mode index found on this line.
        tListed l{t, caps->getRowIndex(t.mode, t.range, t.third), 0, 0, false};
        int32_t m = 0, r = 0, x = 0;
        tStatus2 status;
        getExtCalModeSettings(caps, static_cast<uint32_t>(l.mode), m, r, x, l.function, l.range, status);
        EXPECT_EQ(status.code, 0);
        // The two AC voltage modes carry twelve filter coefficients in addition to gain and
        // offsets, which adds a second line to their listing.
        l.filter = t.mode == caps->modeConstants[modePosition::kModeACVoltageACCouple] ||
                   t.mode == caps->modeConstants[modePosition::kModeACVoltageDCCoupleACRMS];
        all.push_back(l);
      }
    }
    return all;
  }
  uint16_t at(const tListed& l, uint32_t field) {
    return address(layoutPosition::kSelfCalArea, field, l.triple.mode, l.triple.range, l.triple.third);
  }
  // Gain in the middle of its bounds, offsets a tenth of the range, filter
  // coefficients that differ per mode.
  void seedInBounds(const std::vector<tListed>& all) {
    // 3899 lies within the accepted 2000 to 6000. It must be set as well, because an implausible
    // number fails the verification whatever the constants are.
    writeI32(address(layoutPosition::kSelfCalArea, layoutPosition::kMagicNumberField), 3899);
    for (const tListed& l : all) {
      const auto [lower, upper] = gainBounds(l.function);
      // For DC volts the middle is (1.1 + 1.25) / 2 = 1.175, so the 300 V range, read against
      // 1000, gets a gain of 1175.
      writeF32(at(l, layoutPosition::kSlopeField), static_cast<float>((lower + upper) / 2 * gainReference(l.function, l.range)));
      writeF32(at(l, layoutPosition::kOffsetField), static_cast<float>(0.1 * l.range));
      writeF32(at(l, layoutPosition::kAZOffsetField), static_cast<float>(-0.15 * l.range));
      if (!l.filter) continue;
      for (int c = 0; c < 12; ++c) {
        // Each coefficient is a 4-byte float after the previous one. Dividing whole numbers by 8
        // keeps them exact as floats, and the factor of 100 keeps the modes apart.
        writeF32(static_cast<uint16_t>(at(l, layoutPosition::kFilterField) + 4 * c),
                 static_cast<float>(l.mode * 100 + c) / 8.0f);
      }
    }
  }
  // Runs the verification with the expected status and returns its text. The buffer is filled with
  // 'x' rather than zeros, so the string ends where the driver put a terminator.
  std::string verify(ViStatus expected, size_t size = 20000) {
    std::vector<char> text(size, 'x');
    EXPECT_EQ(qxdmm20_VerifyCalibration(vi(), 1, text.data(), static_cast<ViInt32>(size)), expected);
    return std::string(text.data());
  }
};

TEST_F(Verify, ListsEveryConstantWithTheFilterDataOfItsACModes) {
  const std::vector<tListed> all = listed();
  ASSERT_EQ(all.size(), 42u);
  seedInBounds(all);
  std::string want = "Magic Number = 3899, Status = 0x00000000\n";
  char buffer[512];
  for (const tListed& l : all) {
    const auto [lower, upper] = gainBounds(l.function);
    // The expected numbers pass through float because the EEPROM stores floats; printing the
    // double directly could differ in the last digit shown.
    std::snprintf(buffer, sizeof buffer,
                  "Mode[%d] (func=%d, range=%1.1e): gain=%1.6e, offset=%1.6e, offset2=%1.6e : Status = 00000000\n",
                  l.mode, l.function, l.range,
                  static_cast<double>(static_cast<float>((lower + upper) / 2 * gainReference(l.function, l.range))),
                  static_cast<double>(static_cast<float>(0.1 * l.range)),
                  static_cast<double>(static_cast<float>(-0.15 * l.range)));
    want += buffer;
    if (!l.filter) continue;
    // The coefficients the filter-data export reads for the mode (asked a
    // hair below the range, which the record holds as a float).
    std::vector<ViReal64> filter(12);
    EXPECT_EQ(qxDMM_ReadFilterData(vi(), l.function, l.range * (1 - 1e-6), 12, filter.data()), VI_SUCCESS);
    want += "   Filter: [";
    for (ViReal64 v : filter) {
      std::snprintf(buffer, sizeof buffer, "%1.9e,", v);
      want += buffer;
    }
    want += "] : Status = 00000000\n";
    // The second coefficient depends on the mode index, so data read from another mode would be
    // noticed here.
    EXPECT_EQ(filter[1], static_cast<float>(l.mode * 100 + 1) / 8.0f);
  }
  // The whole text is compared, which pins the order, the number formats and the line ends as well
  // as the values.
  EXPECT_EQ(verify(VI_SUCCESS), want);
  // The second argument 2 is refused, while 1 is accepted even without a buffer, as the next line
  // shows.
  EXPECT_EQ(qxdmm20_VerifyCalibration(vi(), 2, nullptr, 0), kInternalDriverError);
  EXPECT_EQ(qxdmm20_VerifyCalibration(vi(), 1, nullptr, 0), VI_SUCCESS);

  // Cut to the buffer: size - 1 characters, the rest zero.
  std::vector<char> small(30, 'x');
  EXPECT_EQ(qxdmm20_VerifyCalibration(vi(), 1, small.data(), 25), VI_SUCCESS);
  EXPECT_EQ(std::string(small.data()), want.substr(0, 24));
  // The call was told 25 bytes, so indices 0 to 24 are its own and the byte right after them must
  // be untouched.
  EXPECT_EQ(small[25], 'x');
}

TEST_F(Verify, GainsAndOffsetsOutsideTheirBoundsAreNamed) {
  const std::vector<tListed> all = listed();
  seedInBounds(all);
  struct tCase {
    const char* name;
    int32_t function;
    double range;     // 0: the first triple of the function
    double gainRatio; // gain / r'
    double offsetRatio;
    ViStatus code;
  };
  const double nan = std::nan("");
  // Factors of 1.001 and 0.999 step just past a limit. The accepted rows would fail against the
  // plain range: a 300 V gain of 1200 is 4 times 300, a 0.2 A gain of 0.25 is 1.25 times 0.2, and
  // 1.25e7 is an eighth of 100 MOhm. NaN compares false with everything, so the driver's checks
  // have to be phrased so that it fails them.
  const tCase cases[] = {
      {"DC volts, upper", 1, 0, 1.25 * 1.001, 0.1, kVerifyOutOfBounds},
      {"DC volts, lower", 1, 0, 1.1 * 0.999, 0.1, kVerifyOutOfBounds},
      {"DC volts 300 V read against 1000", 1, 300, 1.2, 0.1, VI_SUCCESS},
      {"DC volts (1003), upper", 1003, 0, 1.25 * 1.001, 0.1, kVerifyOutOfBounds},
      {"AC volts, upper", 2, 0, 1.25 * 1.001, 0.1, kVerifyOutOfBounds},
      {"AC volts 300 V read against 1000", 2, 300, 1.15, 0.1, VI_SUCCESS},
      {"AC volts (1001), lower", 1001, 0, 1.1 * 0.999, 0.1, kVerifyOutOfBounds},
      {"DC current 0.2 A halved", 3, 0.2, 2.5, 0.1, VI_SUCCESS},
      {"DC current, upper", 3, 0, 3.0 * 1.001, 0.1, kVerifyOutOfBounds},
      {"AC current, lower", 4, 0, 2.0 * 0.999, 0.1, kVerifyOutOfBounds},
      {"2-wire, upper", 5, 0, 1.3 * 1.001, 0.1, kVerifyOutOfBounds},
      {"2-wire 100 MOhm against 1e7", 5, 1e8, 1.25, 0.1, VI_SUCCESS},
      {"4-wire, lower", 101, 0, 1.2 * 0.999, 0.1, kVerifyOutOfBounds},
      {"NaN gain", 1, 0, nan, 0.1, kVerifyOutOfBounds},
      {"offset above 0.2 of the range", 1, 0, 1.2, 0.21, kVerifyOffsetTooLarge},
      {"offset below -0.2 of the range", 5, 0, 1.25, -0.21, kVerifyOffsetTooLarge},
      {"NaN offset", 3, 0, 2.5, nan, kVerifyOffsetTooLarge},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    const tListed* target = nullptr;
    for (const tListed& l : all) {
      // Zero takes the first constant of the function. Otherwise the tolerance grows with the
      // range, so it suits 0.2 A as well as 1e8 Ohm.
      if (l.function == c.function && (c.range == 0 || std::fabs(l.range - c.range) <= 1e-6 * c.range)) {
        target = &l;
        break;
      }
    }
    ASSERT_NE(target, nullptr);
    const double r = target->range;
    writeF32(at(*target, layoutPosition::kSlopeField), static_cast<float>(c.gainRatio * gainReference(c.function, r)));
    // The offset is measured against the plain range, the gain against the reference range; the
    // two differ on the 300 V and 0.2 A ranges, among others.
    writeF32(at(*target, layoutPosition::kOffsetField), static_cast<float>(c.offsetRatio * r));
    const std::string text = verify(c.code);
    char mark[64];
    // The closing bracket is part of the mark, so looking for mode 4 cannot stop at mode 40.
    std::snprintf(mark, sizeof mark, "Mode[%d] ", target->mode);
    const size_t from = text.find(mark);
    ASSERT_NE(from, std::string::npos);
    char status[32];
    std::snprintf(status, sizeof status, "Status = %08X\n", static_cast<unsigned>(c.code));
    // Finds the end of the line and steps back by the length of the expected status. For a mode
    // with filter data this is the gain line, which comes before the filter line.
    EXPECT_EQ(text.substr(text.find('\n', from) - std::strlen(status) + 1, std::strlen(status)), status);
    // Back in bounds for the next row.
    const auto [lower, upper] = gainBounds(c.function);
    writeF32(at(*target, layoutPosition::kSlopeField), static_cast<float>((lower + upper) / 2 * gainReference(c.function, r)));
    writeF32(at(*target, layoutPosition::kOffsetField), static_cast<float>(0.1 * r));
  }
}

// A magic number outside 2000 to 6000 fails, and every mode is still listed;
// the verification's one release leaves a caller's bracket in place.
TEST_F(Verify, AnImplausibleMagicNumberStillListsEveryMode) {
  const std::vector<tListed> all = listed();
  seedInBounds(all);
  // 1999 and 6001 lie just outside the accepted limits, and 1 lies far below them.
  for (const int32_t magic : {1, 1999, 6001}) {
    writeI32(address(layoutPosition::kSelfCalArea, layoutPosition::kMagicNumberField), magic);
    const std::string text = verify(kVerifyOutOfBounds);
    EXPECT_EQ(text.substr(0, text.find('\n')), "Magic Number = " + std::to_string(magic) + ", Status = 0xBFFA420B");
    size_t modes = 0;
    // Restarts one character after each hit, so every mode line is counted once.
    for (size_t at = text.find("Mode["); at != std::string::npos; at = text.find("Mode[", at + 1)) ++modes;
    EXPECT_EQ(modes, all.size());
  }

  // With the caller's bracket the listing reads the constants, and the
  // bracket survives.
  tStatus2 outer;
  engine->reserveEEPROM(outer);
  // The number is still 6001 from the last round of the loop, so the result stays an error. The
  // status searched for next has no 0x prefix, so it can match lines of modes but not the first
  // line.
  const std::string text = verify(kVerifyOutOfBounds);
  EXPECT_NE(text.find("Status = 00000000"), std::string::npos);
  tStatus2 still;
  // Used purely as a probe: working out an address succeeds while a reservation is held, and after
  // the release below the same call reports kEEPROMNotReserved.
  engine->calculateEEPROMAddr(caps->eepromLayout[layoutPosition::kSelfCalArea],
                              caps->eepromLayout[layoutPosition::kMagicNumberField], 0, 0, 0, still);
  EXPECT_EQ(still.code, 0);
  engine->releaseEEPROM(outer);
  tStatus2 gone;
  engine->calculateEEPROMAddr(caps->eepromLayout[layoutPosition::kSelfCalArea],
                              caps->eepromLayout[layoutPosition::kMagicNumberField], 0, 0, 0, gone);
  EXPECT_EQ(gone.code, kEEPROMNotReserved);
}

// Refused memory in the slots that allocate (the verification text, the
// area copy, the user text) is reported and leaves no reservation behind.
TEST_F(Verify, RefusedMemoryIsReportedAndEveryBracketCloses) {
  seedInBounds(listed());
  // True when no reservation is left. A missing release in one of the error paths would let the
  // address calculation succeed and make this false.
  auto balanced = [&] {
    tStatus2 status;
    engine->calculateEEPROMAddr(caps->eepromLayout[layoutPosition::kSelfCalArea],
                                caps->eepromLayout[layoutPosition::kMagicNumberField], 0, 0, 0, status);
    return status.code == kEEPROMNotReserved;
  };
  const std::initializer_list<int32_t> refused = {kStatus2MemoryFull, -52000};
  // Allocated before the sweep, so the test's own buffer is not among the allocations that are
  // made to fail.
  std::vector<char> text(20000);
  const qxtest::tSweepResult verified = qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        // Failures are armed around the driver call alone. The balance check comes after
        // disarming, so its own work cannot be hit.
        fail.arm();
        const ViStatus code = qxdmm20_VerifyCalibration(vi(), 1, text.data(), 20000);
        fail.disarm();
        EXPECT_TRUE(balanced()) << fail.nth();
        return code;
      },
      // A filter read that memory refused is a filter read that failed.
      {kStatus2MemoryFull, -52000, kVerifyFilterUnreadable});
  // Without at least one failed run the sweep would have tested no error path at all.
  EXPECT_GT(verified.failedRuns, 0u);
  const qxtest::tSweepResult others = qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        char info[32] = {};
        fail.arm();
        ViStatus code = qxdmm20_RestoreLastExtCalConstants(vi());
        // Each slot runs only if the one before succeeded, so the code returned belongs to the
        // call that met the failure. The restore counts as successful with kExtCalRestored, the
        // other two with VI_SUCCESS.
        if (code == kExtCalRestored) code = qxdmm20_SetCalUserDefinedInfo(vi(), "text");
        if (code == VI_SUCCESS) code = qxdmm20_GetCalUserDefinedInfo(vi(), 32, info);
        fail.disarm();
        EXPECT_TRUE(balanced()) << fail.nth();
        return code;
      },
      refused);
  EXPECT_GT(others.failedRuns, 0u);
}

}  // namespace extcaltest
