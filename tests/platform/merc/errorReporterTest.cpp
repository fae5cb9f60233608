/*
 * Builds statuses with and without a description and compares the whole report text the reporter
 * makes of them, in the plain layout and in debug mode.
 */
#include <gtest/gtest.h>

#include <string>

#include "qxmdbg/tStatus2.h"
#include "qxmerc/tErrorReporter.h"

namespace {

TEST(ErrorReporter, ReportsTheStatusAndDebugModeShowsIt) {
  nQXMDBG100::tStatus2 status;
  status.setCode(-200000, "qxdmm20", "source/unit.cpp", 12);
  nQXMERC100::tErrorReporter reporter;
  std::wstring report = L"old";
  reporter.createErrorReport(status, nullptr, report);
  EXPECT_EQ(report, L"Code: -200000\nComponent: qxdmm20\nFile: source/unit.cpp\nLine: 12");

  auto* description = new nQXMDBG100::tJSONStatusDescription();
  ASSERT_TRUE(description->setJSON("{\"a\":1}"));
  status.setDescription(description);
  // Debug mode adds the code as 32-bit two's complement: 4294967296 - 200000 is 0xFFFCF2C0.
  reporter.setDebugMode(1);
  EXPECT_EQ(reporter.getDebugMode(), 1);
  // The string still holds the first report here, so a reporter that appended instead of replacing
  // would fail.
  reporter.createErrorReport(status, nullptr, report);
  EXPECT_EQ(report,
            L"Debug report\nCode: -200000 (0xFFFCF2C0)\nComponent: qxdmm20\nFile: source/unit.cpp\nLine: 12\n"
            L"Description: {\"a\":1}");
}

TEST(ErrorReporter, ReportItemsAreListed) {
  nQXMDBG100::tStatus2 status;
  auto* description = new nQXMDBG100::tStatus2Description();
  ASSERT_TRUE(description->addReportItem(3, L"text"));
  // The values of an array item are parted by commas and the items themselves by semicolons, so
  // items 3 and 7 give "3=text; 7=4,5".
  const int32_t values[] = {4, 5};
  ASSERT_TRUE(description->addReportItem(7, values, 2));
  status._allocateImplementationObject(1, "c", "f", 2, description);
  std::wstring report;
  nQXMERC100::tErrorReporter().createErrorReport(status, nullptr, report);
  EXPECT_EQ(report, L"Code: 1\nComponent: c\nFile: f\nLine: 2\nDescription: 3=text; 7=4,5");
}

}  // namespace
