// A program without the host driver's library: the remote-session manager
// cannot bind its functions, and every open fails and unwinds.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fakeFamily.h"
#include "qxdmmPAL.h"
#include "qxivi/engine.h"
#include "qxivi/testing.h"
#include "qxpalu/testing.h"
#include "sharedStateDir.h"

namespace {

// Both constants are initialized before main, in the order they stand here, so the two directories
// are set before a test opens a session.
const qxtest::tSharedStateDirectory& gNoHostState = qxtest::sharedStateDirectory();
const bool gNoHostShare = setenv("QXDMM_SHARE_DIR", QX_PRODUCT_SHARE_DIR, 1) == 0;

// Entry 10 is the driver's initialization and entry 12 its close. Each runs once, so the family
// library did load: the failure comes after the driver was opened, and the unwinding closes it.
TEST(NoHostLibrary, AnOpenFailsWithTheLoadFailureAsSecondaryError) {
  qxtest::tFakeFamily fake("qxdmm20");
  ASSERT_TRUE(fake.loaded());
  fake.reset();
  qxpalu_test::setLibrarySearchPath({qxtest::tFakeFamily::directory()});
  ViUInt32 sessions = qxivi_testLiveSessionCount();
  // A start value other than 0 shows that the failed open wrote the handle.
  ViSession vi = 5;
  EXPECT_EQ(qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, "Simulate=1,DriverSetup=Model:V31A", &vi),
            static_cast<ViStatus>(0xBFFA4006));
  EXPECT_EQ(vi, 0u);
  ViStatus primary = 0;
  ViStatus secondary = 0;
  char elaboration[256];
  ASSERT_GE(Ivi_GetErrorInfo(0, &primary, &secondary, elaboration), 0);
  EXPECT_EQ(primary, static_cast<ViStatus>(0xBFFA4006));
  EXPECT_EQ(secondary, -52005);
  EXPECT_EQ(fake.calls(10), 1u);
  EXPECT_EQ(fake.calls(12), 1u);
  EXPECT_EQ(qxivi_testLiveSessionCount(), sessions);
  qxpalu_test::resetLibrarySearchPath();
}

}  // namespace
