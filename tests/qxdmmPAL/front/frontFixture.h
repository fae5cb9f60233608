#pragma once
// Sessions of the plug-in's front end over the fake family library, the
// import/export double, the host driver's remote-session functions and the
// system configuration stand-in. Every test program of this folder gets a
// private shared-state directory (QXDMM_SHARED_STATE_DIR) before the session
// table's first use and the share tree as QXDMM_SHARE_DIR.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "auxDouble.h"
#include "driverCommon/qxdmmAttributes.h"
#include "fakeFamily.h"
#include "processLeftovers.h"
#include "qxdmmPAL.h"
#include "qxdmm_32/processLanguage.h"
#include "qxhost/testing.h"
#include "qxivi/engine.h"
#include "qxivi/testing.h"
#include "qxmhwcf/testing.h"
#include "qxpalu/library.h"
#include "qxpalu/testing.h"
#include "qxsysapi/testing.h"
#include "sharedStateDir.h"

namespace fronttest {

inline const qxtest::tSharedStateDirectory& gFrontState = qxtest::sharedStateDirectory();
// The product's message catalogue, before the first lookup.
inline const bool gFrontShareDirectory = setenv("QXDMM_SHARE_DIR", QX_PRODUCT_SHARE_DIR, 1) == 0;
// Every open writes the process's message language; a test sets it back.
inline const bool gFrontLanguageWatched = qxtest::watchForLeftovers(
    "the process's message language", [] { return std::to_string(qxdmmPAL::processLanguageIndex()); });

// Status codes the tests expect.
inline constexpr ViStatus kNullPointer = static_cast<ViStatus>(0xBFFA000F);
inline constexpr ViStatus kInvalidValue = static_cast<ViStatus>(0xBFFA0010);
inline constexpr ViStatus kNotSupported = static_cast<ViStatus>(0xBFFA0011);
inline constexpr ViStatus kDriverLoadFailed = static_cast<ViStatus>(0xBFFA000A);
inline constexpr ViStatus kBadOption = static_cast<ViStatus>(0xBFFA004C);
inline constexpr ViStatus kInvalidSession = static_cast<ViStatus>(0xBFFA1190);
inline constexpr ViStatus kMaxTimeExceeded = static_cast<ViStatus>(0xBFFA2003);
inline constexpr ViStatus kDeviceNotFound = static_cast<ViStatus>(0xBFFA4000);
inline constexpr ViStatus kUnknownModel = static_cast<ViStatus>(0xBFFA4002);
inline constexpr ViStatus kInternalError = static_cast<ViStatus>(0xBFFA4006);
inline constexpr ViStatus kReserved = static_cast<ViStatus>(0xBFFA4011);
inline constexpr ViStatus kWrongMode = static_cast<ViStatus>(0xBFFA4016);

struct tErrorInfo {
  ViStatus primary = 0;
  ViStatus secondary = 0;
  std::string elaboration;
};

// Takes the error information of a session (0: the thread's).
inline tErrorInfo takeError(ViSession vi) {
  tErrorInfo info;
  char elaboration[2048] = "";
  Ivi_GetAttributeViString(vi, nullptr, IVI_ATTR_ERROR_ELABORATION, 0, sizeof elaboration, elaboration);
  char ignored[256];
  Ivi_GetErrorInfo(vi, &info.primary, &info.secondary, ignored);
  info.elaboration = elaboration;
  return info;
}

// The fakes on the loader's search list and every stand-in in its start state.
class FrontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_fake20.loaded());
    ASSERT_TRUE(_fake25.loaded());
    qxpalu_test::setLibrarySearchPath({qxtest::tFakeFamily::directory()});
    _fake20.reset();
    _fake25.reset();
    qxtest::resetAuxDouble();
    qxhost_test::reset();
    qxsysapi_test::reset();
    Ivi_ClearErrorInfo(0);
    _languageBefore = qxdmmPAL::processLanguageIndex();
    _sessionsBefore = qxivi_testLiveSessionCount();
    _objectsBefore = qxmhwcf_test::liveCreatedObjects();
  }
  void TearDown() override {
    EXPECT_EQ(qxivi_testLiveSessionCount(), _sessionsBefore) << "a session was left open";
    EXPECT_EQ(qxmhwcf_test::liveCreatedObjects(), _objectsBefore) << "a simulated device was left in the store";
    qxpalu_test::resetLibrarySearchPath();
    qxpalu_test::removeTestClock();
    qxdmmPAL::setProcessLanguageIndex(_languageBefore);
  }

  // A simulated session with the driver setup given.
  ViSession openSimulated(const std::string& driverSetup = "", ViStatus expected = VI_SUCCESS) {
    std::string options = "Simulate=1";
    if (!driverSetup.empty()) options += ",DriverSetup=" + driverSetup;
    ViSession vi = 77;
    EXPECT_EQ(qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, options.c_str(), &vi), expected) << options;
    if (expected < 0) {
      EXPECT_EQ(vi, 0u);
    }
    return vi;
  }

  qxtest::tFakeFamily _fake20{"qxdmm20"};
  qxtest::tFakeFamily _fake25{"qxdmm25"};
  int32_t _languageBefore = 0;
  ViUInt32 _sessionsBefore = 0;
  int _objectsBefore = 0;
};

}  // namespace fronttest
