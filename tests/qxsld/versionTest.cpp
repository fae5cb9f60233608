// Library versions and the package hook of the loaded library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qxsld/libraryVersion.h"
#include "qxmdbg/testing.h"
#include "qxorb/testing.h"
#include "qxpalu/testing.h"

namespace {

using nQXMDBG100::testing::tCheckCapture;

// The packed number and its text spell the same version: in 0x1650C039 the byte 0x16 is 22, the
// digits 5 and 0 follow it, C prints as f and 0x39 is 57, giving 22.5.0f57. A new library version
// changes both expectations, and also the installed range quoted in the messages further down.
TEST(Version, CurrentAndOldestCompatible) {
  int32_t current = 0, oldest = 0;
  nQXSLD110::getCurrentVersion(current);
  nQXSLD110::getOldestCompatibleVersion(oldest);
  EXPECT_EQ(static_cast<uint32_t>(current), 0x1650C039u);
  EXPECT_EQ(static_cast<uint32_t>(oldest), 0x01100000u);
  EXPECT_STREQ(tSSVersion(static_cast<uint32_t>(current)).toString().c_str(), "22.5.0f57");
}

// The installed range runs from 0x01100000 to 0x1650C039. A caller whose current version is below
// 0x01100000 gets -50253, and one whose oldest version is above 0x1650C039, such as 0x1650C03A,
// gets -50252. A desired range with current below oldest gives -50000 without regard to the
// installed one.
TEST(Version, CompareVersionChecksTheOverlapOfTheRanges) {
  struct tCase {
    uint32_t desiredCurrent, desiredOldest;
    int32_t statusBefore, statusAfter;
  };
  const tCase cases[] = {
      {0x1650C039, 0x01100000, 0, 0},      {0x01000000, 0x02000000, 0, -50000},  // empty range, whatever the library's
      {0x01000000, 0x01000000, 0, -50253}, {0x1650C03A, 0x1650C03A, 0, -50252},
      {0x1650C039, 0x01100000, 5, 5},       // a warning stays when the ranges overlap
      {0x01000000, 0x01000000, 5, -50253},  // and gives way to an error
      {0x01000000, 0x01000000, -9, -9},     // an error is kept, nothing traced
  };
  for (const tCase& c : cases) {
    tCheckCapture checks;
    int32_t status = c.statusBefore;
    nQXSLD110::compareVersion(tSSVersion(c.desiredCurrent), tSSVersion(c.desiredOldest), status, "caller");
    EXPECT_EQ(status, c.statusAfter) << std::hex << c.desiredCurrent;
    // One trace is expected exactly when the call itself turns a non-negative status into an
    // error. A status of -9 on entry therefore expects none, while 5 replaced by -50253 expects
    // one.
    EXPECT_EQ(checks.checks().size(), c.statusAfter < 0 && c.statusBefore >= 0 ? 1u : 0u);
  }
}

TEST(Version, AFailedCompareIsTracedWithOrWithoutTheCallersName) {
  tCheckCapture checks;
  int32_t status = 0;
  nQXSLD110::compareVersion(tSSVersion(0x1650C03A), tSSVersion(0x1650C03A), status, "qxdmm20");
  // compareVersion leaves a negative status alone and traces nothing, so without this reset the
  // second call would add no entry.
  status = 0;
  nQXSLD110::compareVersion(tSSVersion(0x01000000), tSSVersion(0x01000000), status, nullptr);
  const auto captured = checks.checks();
  // This is fatal because both elements are indexed below.
  ASSERT_EQ(captured.size(), 2u);
  EXPECT_EQ(captured[0].level, nQXMDBG100::kCheckWarning);
  EXPECT_EQ(captured[0].check, "CHECK(palStatusIsNonfatal(status))");
  EXPECT_EQ(captured[0].message,
            "version check failed with status = -50252. Component 'qxdmm20' desires the range 22.5.0f58 - 22.5.0f58 "
            "however the installed range is 1.1.0 - 22.5.0f57");
  EXPECT_EQ(captured[0].line, 119);
  EXPECT_EQ(captured[0].component, "qxsldu");
  EXPECT_EQ(captured[1].message,
            "version check failed with status = -50253. The calling component desires the range 1.0.0 - 1.0.0 "
            "however the installed range is 1.1.0 - 22.5.0f57");
  EXPECT_EQ(captured[1].line, 107);
}

// The event log is shared by the libraries that report to it, so entries are selected by file name
// and keep their logged order.
std::vector<qxpalu_test::tPackageEvent> eventsOfThisLibrary() {
  std::vector<qxpalu_test::tPackageEvent> mine;
  for (const auto& e : qxpalu_test::packageEvents()) {
    if (e.libraryName == QXSLDU_FILE_NAME) mine.push_back(e);
  }
  return mine;
}

// No call here triggers the events; they must already be in the log from loading the library.
TEST(PackageHook, TheLoadLoggedEventsZeroAndTwo) {
  const auto events = eventsOfThisLibrary();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].event, 0);
  EXPECT_EQ(events[1].event, 2);
  for (const auto& e : events) {
    EXPECT_EQ(e.libraryName, "libqxsldu.so.22.5.0");
    // A result of 0 from rfind with start position 0 means the text begins with the version. The
    // trailing space keeps a longer number such as 22.5.0f570 from matching.
    EXPECT_EQ(e.buildText.rfind("22.5.0f57 ", 0), 0u) << e.buildText;
    EXPECT_EQ(e.hookName, "ssMain");
    EXPECT_NE(e.handler, nullptr);
  }
  EXPECT_TRUE(qxpalu_test::packageLoadStatuses().empty());
}

// The handler comes from the log and is called directly with event 0, which repeats the dependency
// checks: first against the normal ranges, then against ranges that are too old.
TEST(PackageHook, FailingDependencyChecksOnlyWarn) {
  const auto events = eventsOfThisLibrary();
  ASSERT_FALSE(events.empty());
  const tPkgEventHandler handler = events[0].handler;
  {
    tCheckCapture checks;
    EXPECT_EQ(handler(0), 0);
    EXPECT_TRUE(checks.checks().empty());
  }
  // Both dependencies now claim to support 1.0.0 only. The oldest version desired of QX-PAL is
  // 2.0.0d3, above that, hence -50252 rather than -50253.
  qxpalu_test::setPalVersionRange(0x01000000, 0x01000000);
  qxorb_test::setVersionRange(0x01000000, 0x01000000);
  tCheckCapture checks;
  EXPECT_EQ(handler(0), 0);
  // The ranges are restored before the fatal assertion below, since a failed ASSERT leaves the
  // function and later tests would otherwise run with the altered ranges.
  qxpalu_test::resetPalVersionRange();
  qxorb_test::resetVersionRange();
  const auto captured = checks.checks();
  ASSERT_EQ(captured.size(), 2u);
  EXPECT_EQ(captured[0].check, "CHECK(palStatusIsNonfatal(versionCheckStatus))");
  EXPECT_EQ(captured[0].message,
            "version check against dependency 'QX-PAL' failed with status = -50252. This component desires the "
            "range 2.0.0d3 - 22.5.0f43 however the installed QX-PAL supports the range 1.0.0 - 1.0.0");
  EXPECT_EQ(captured[0].line, 167);
  EXPECT_EQ(captured[1].message, "version check against dependency 'qxorb' failed with status = -50252");
  EXPECT_EQ(captured[1].line, 182);
  // Only the return values are examined here, as captured was copied before these calls.
  for (int32_t event : {1, 2, 3, 7}) EXPECT_EQ(handler(event), 0);
}

}  // namespace
