// The error path and the session lock over the engine stand-in.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "atat/translateException/Exception.h"
#include "atat/translateException/raise.h"
#include "atat/translateException/translateException.h"
#include "auxTestSupport.h"
#include "mwivi/iviwrapper/IviWrapper.h"
#include "mwivi/session/IviSessionLock.h"
#include "qxivi/engine.h"

namespace {

class Engine : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", "", &vi), VI_SUCCESS); }
  void TearDown() override { EXPECT_EQ(Ivi_Dispose(vi), VI_SUCCESS); }

  ViSession vi = 0;
};

// The engine keeps the long text whole; the 1022 rule shows in a 1024-byte read.
TEST_F(Engine, ALongTextIsStoredWholeAndMarkedBefore1024) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += static_cast<char>('a' + i % 26);
  qxtest::tScriptedMxl mxl(text);
  mwivi::IviWrapper wrapper(vi);
  qxerr::Status status;
  try {
    atat::raise(static_cast<int32_t>(0xBFFA4011u), "errors::x", {"includes/unit", 1});
  } catch (...) {
    reportExceptionToIvi(status, wrapper, mxl, 0, kExportReportFlags);
  }
  EXPECT_EQ(Ivi_GetAttributeViString(vi, "", IVI_ATTR_ERROR_ELABORATION, 0, 0, nullptr), 5001);
  char read[1024];
  EXPECT_EQ(Ivi_GetAttributeViString(vi, "", IVI_ATTR_ERROR_ELABORATION, 0, sizeof read, read), 5001);
  EXPECT_EQ(std::string(read), text.substr(0, 1020) + "...");
  ViStatus primary = 0;
  ASSERT_EQ(Ivi_GetErrorInfo(vi, &primary, nullptr, nullptr), VI_SUCCESS);
  EXPECT_EQ(primary, static_cast<ViStatus>(0xBFFA4011u));
}

// Whether another thread can take the session lock now.
bool freeForOthers(ViSession vi) {
  ViStatus locked = VI_SUCCESS;
  ViStatus unlocked = VI_SUCCESS;
  std::thread other([&] {
    locked = Ivi_LockSession(vi, nullptr);
    unlocked = Ivi_UnlockSession(vi, nullptr);
  });
  other.join();
  return locked == VI_SUCCESS && unlocked == VI_SUCCESS;
}

TEST_F(Engine, SessionLocksNestAndAreReleased) {
  mwivi::IviWrapper wrapper(vi);
  {
    mwivi::IviSessionLock outer(&wrapper);
    mwivi::IviSessionLock inner(&wrapper);
    // The holder may unlock what it took; the locks count.
    EXPECT_EQ(Ivi_LockSession(vi, nullptr), VI_SUCCESS);
    EXPECT_EQ(Ivi_UnlockSession(vi, nullptr), VI_SUCCESS);
  }
  EXPECT_EQ(Ivi_UnlockSession(vi, nullptr), static_cast<ViStatus>(0xBFFA0016u));
  EXPECT_TRUE(freeForOthers(vi));
}

TEST_F(Engine, TheCallerHasLockFlagFollowsTheLock) {
  mwivi::IviWrapper wrapper(vi);
  ViBoolean hasLock = VI_FALSE;
  {
    mwivi::IviSessionLock lock(&wrapper, &hasLock);
    EXPECT_EQ(hasLock, VI_TRUE);
  }
  EXPECT_EQ(hasLock, VI_FALSE);
  // A caller that claims the lock takes none; the release that then fails
  // is dropped.
  ViBoolean claimed = VI_TRUE;
  EXPECT_NO_THROW({ mwivi::IviSessionLock lock(&wrapper, &claimed); });
  EXPECT_TRUE(freeForOthers(vi));
}

TEST_F(Engine, AnUnknownSessionCannotBeLocked) {
  mwivi::IviWrapper unknown(vi + 1000);
  try {
    mwivi::IviSessionLock lock(&unknown);
    FAIL() << "nothing thrown";
  } catch (const qxerr::Exception& failure) {
    EXPECT_EQ(failure.status.code, static_cast<int32_t>(0xBFFA1190u));
    EXPECT_NE(std::string(failure.what()).find(R"("file":"includes/mwivi/iviwrapper/IviWrapper",)"), std::string::npos);
  }
}

}  // namespace
