// IVI attribute calls folded into a status.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driverCommon/tIVIStatusWrapper.h"
#include "qxivi/engine.h"

namespace {

using nQXDMM220::tIVIStatusWrapper;
using nQXMDBG100::tStatus2;

// Checks that the static calls of tIVIStatusWrapper pass typed reads and writes to the engine and
// fold its answer into a tStatus2. The fixture opens a session with attributes of six value types,
// a read callback that counts its calls and a write callback that answers a warning, so a skipped
// call can be told from one that ran. Calls are chained on one status: an error stops those that
// follow, a first warning stays, and an error replaces a warning.
constexpr ViAttr kInt = 1200001;
constexpr ViAttr kReal = 1200002;
constexpr ViAttr kBool = 1200003;
constexpr ViAttr kText = 1200004;
constexpr ViAttr kAddr = 1200005;
constexpr ViAttr kSession = 1200006;
constexpr ViAttr kWarned = 1200007;
// Differs from the code warningWrite answers, so a test can see which of two warnings survived.
constexpr ViStatus kWarning = 0x3FFA4F80;

// Set to 0 in SetUp; still 0 at the end of a test if no read of kInt reached the callback.
int gReads = 0;

// Answers 17 where kInt was created with 5, so a result of 17 shows that the callback ran.
ViStatus countingRead(ViSession, ViSession, ViConstString, ViAttr, ViInt32* value) {
  ++gReads;
  *value = 17;
  return 0;
}

ViStatus warningWrite(ViSession, ViSession, ViConstString, ViAttr, ViInt32) { return 0x3FFA2001; }

class StatusWrapper : public ::testing::Test {
 protected:
  void SetUp() override {
    gReads = 0;
    ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", "", &vi), VI_SUCCESS);
    ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kInt, "INT", 5, 0, countingRead, nullptr, nullptr), VI_SUCCESS);
    ASSERT_EQ(Ivi_AddAttributeViReal64(vi, kReal, "REAL", 1.5, 0, nullptr, nullptr, nullptr, 0), VI_SUCCESS);
    ASSERT_EQ(Ivi_AddAttributeViBoolean(vi, kBool, "BOOL", VI_FALSE, 0, nullptr, nullptr), VI_SUCCESS);
    ASSERT_EQ(Ivi_AddAttributeViString(vi, kText, "TEXT", "", 0, nullptr, nullptr), VI_SUCCESS);
    ASSERT_EQ(Ivi_AddAttributeViAddr(vi, kAddr, "ADDR", nullptr, 0, nullptr, nullptr), VI_SUCCESS);
    ASSERT_EQ(Ivi_AddAttributeViSession(vi, kSession, "SESSION", 0, 0, nullptr, nullptr), VI_SUCCESS);
    ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kWarned, "WARNED", 0, 0, nullptr, warningWrite, nullptr), VI_SUCCESS);
  }
  void TearDown() override { Ivi_Dispose(vi); }

  ViSession vi = 0;
};

// All typed calls share one status that is checked once after the last. As an error would stop the
// rest and stay, a single 0 covers them all.
TEST_F(StatusWrapper, TypedCallsReachTheEngineAndRecordWhereTheyCameFrom) {
  tStatus2 status;
  int anchor = 0;
  tIVIStatusWrapper::setAttributeViReal64(vi, "", kReal, 0, 2.25, status);
  tIVIStatusWrapper::setAttribute(vi, "", kText, 0, "terminal", status);
  tIVIStatusWrapper::setAttributeViAddr(vi, "", kAddr, 0, &anchor, status);
  tIVIStatusWrapper::setAttributeViSession(vi, "", kSession, 0, 42, status);
  // Only the low 16 bits count.
  tIVIStatusWrapper::setAttributeViBoolean(vi, "", kBool, 0, 0x10000, status);
  ViInt32 i = 0;
  ViReal64 r = 0;
  // Starts at 1 so that VI_FALSE must come from the read. The 0x10000 written above has only zeros
  // in its low 16 bits and therefore counts as false.
  ViBoolean b = 1;
  ViAddr a = nullptr;
  ViSession s = 0;
  qxstd::string text;
  tIVIStatusWrapper::getAttribute(vi, "", kInt, 0, &i, status);
  tIVIStatusWrapper::getAttribute(vi, "", kReal, 0, &r, status);
  tIVIStatusWrapper::getAttributeViBoolean(vi, "", kBool, 0, &b, status);
  tIVIStatusWrapper::getAttributeViAddr(vi, "", kAddr, 0, &a, status);
  tIVIStatusWrapper::getAttributeViSession(vi, "", kSession, 0, &s, status);
  tIVIStatusWrapper::getAttributeViString(vi, "", kText, 0, text, status);
  ASSERT_EQ(status.code, 0);
  EXPECT_EQ(i, 17);
  EXPECT_EQ(r, 2.25);
  EXPECT_EQ(b, VI_FALSE);
  EXPECT_EQ(a, &anchor);
  EXPECT_EQ(s, 42u);
  EXPECT_STREQ(text.c_str(), "terminal");

  // No attribute with this id was added, so the engine refuses the call, and the status must then
  // name the wrapper as the place of the error.
  tIVIStatusWrapper::setAttribute(vi, "", 1209999, 0, ViInt32{1}, status);
  EXPECT_EQ(status.code, IVI_ERROR_INVALID_ATTRIBUTE);
  EXPECT_STREQ(status.getComponent(), "qxdmmPAL");
  EXPECT_STREQ(status.getFile(), "source/tIVIStatusWrapper");
  EXPECT_GT(status.getLine(), 0);
}

// The outputs start with values the engine would not deliver, -1 and "kept", so any write to them
// would show.
TEST_F(StatusWrapper, AnErrorOnEntryStopsEveryCallAndLeavesOutputsAlone) {
  tStatus2 status;
  status.setCode(-5, "test", "test", 1);
  ViInt32 i = -1;
  qxstd::string text;
  ASSERT_TRUE(text.assign("kept"));
  tIVIStatusWrapper::getAttributeViInt32(vi, "", kInt, 0, &i, status);
  tIVIStatusWrapper::getAttributeViString(vi, "", kText, 0, text, status);
  tIVIStatusWrapper::setAttributeViReal64(vi, "", kReal, 0, 9.0, status);
  tIVIStatusWrapper::resetAttribute(vi, "", kReal, status);
  EXPECT_EQ(gReads, 0);
  EXPECT_EQ(i, -1);
  EXPECT_STREQ(text.c_str(), "kept");
  EXPECT_EQ(status.code, -5);
  // Read directly from the engine, as the wrapper would do nothing while -5 is on the status. The
  // 1.5 shows that the write of 9.0 never arrived.
  ViReal64 r = 0;
  EXPECT_EQ(Ivi_GetAttributeViReal64(vi, "", kReal, 0, &r), VI_SUCCESS);
  EXPECT_EQ(r, 1.5);
}

TEST_F(StatusWrapper, AWarningStaysUntilAnErrorReplacesIt) {
  tStatus2 status;
  status.setCode(kWarning, "test", "test", 1);
  tIVIStatusWrapper::setAttributeViInt32(vi, "", kWarned, 0, 1, status);
  EXPECT_EQ(status.code, kWarning) << "a second warning never replaces the first";
  // The same write on a new status records its warning, which shows that the call above did answer
  // one and that the earlier code held it back.
  tStatus2 clean;
  tIVIStatusWrapper::setAttributeViInt32(vi, "", kWarned, 0, 1, clean);
  EXPECT_EQ(clean.code, 0x3FFA2001);
  ViInt32 unused = 0;
  tIVIStatusWrapper::getAttributeViInt32(vi, "", 1209999, 0, &unused, status);
  EXPECT_EQ(status.code, IVI_ERROR_INVALID_ATTRIBUTE);
  tIVIStatusWrapper::resetAttribute(vi, "", kReal, status);
  EXPECT_EQ(status.code, IVI_ERROR_INVALID_ATTRIBUTE);
}

TEST_F(StatusWrapper, AStringReadPasses256BytesAndKeepsWhatTheEngineWrote) {
  const std::string longText(300, 'x');
  ASSERT_EQ(Ivi_SetAttributeViString(vi, "", kText, 0, longText.c_str()), VI_SUCCESS);
  tStatus2 status;
  qxstd::string text;
  // 300 characters need 301 bytes with the terminator. A 256-byte buffer takes 255 of them and its
  // own terminator, and the positive answer 301 does not count as an error.
  tIVIStatusWrapper::getAttributeViString(vi, "", kText, 0, text, status);
  // The size protocol answers the size needed: folded in as a warning.
  EXPECT_EQ(status.code, 301);
  EXPECT_EQ(text.size(), 255u);
  EXPECT_EQ(std::string(text.c_str()), std::string(255, 'x'));
  // A string holding a warning still receives the text; an error keeps it out.
  tStatus2 failing;
  tIVIStatusWrapper::getAttributeViString(vi, "", 1209999, 0, text, failing);
  EXPECT_EQ(failing.code, IVI_ERROR_INVALID_ATTRIBUTE);
  EXPECT_EQ(text.size(), 255u);
}

}  // namespace
