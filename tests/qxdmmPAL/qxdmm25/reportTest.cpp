// The calibration report, its sections and lines, written into temporary
// files through the test builds' seam (no product code opens a report's
// file).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "driverCommon/qxdmmCodes.h"
#include "log/tCalibrationReport.h"
#include "log/tCalibrationReportScope.h"

namespace reporttest {
namespace {

using nQXDMM220::tCalibrationReport;
using nQXDMM220::tCalibrationReportScope;
using nQXMDBG100::tStatus2;

tStatus2 statusOf(int32_t code) {
  tStatus2 status;
  status.setCode(code, "test", "test", 1);
  return status;
}

// A report writing into a temporary file of its own.
class Report : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qxreport-XXXXXX";
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    close(fd);
    _path = pattern;
    report.attachFile(std::fopen(_path.c_str(), "w"));
  }
  void TearDown() override { std::remove(_path.c_str()); }

  // What the file holds once the report closed it.
  std::string written() {
    tStatus2 status;
    EXPECT_EQ(report.closeFile(status), 0);
    std::ifstream in(_path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  tStatus2 creation;
  tCalibrationReport report{creation};

 private:
  std::string _path;
};

TEST_F(Report, SectionsIndentTheirLinesAndCloseWithTheReturnedStatus) {
  tStatus2 status;
  int32_t result = 0;
  {
    tCalibrationReportScope outer(&report, "Function: outer", status);
    {
      tCalibrationReportScope middle(&report, "middle", status, &result);
      {
        tCalibrationReportScope inner(&report, "inner", status);
        EXPECT_EQ(report.print("value = %d\n", 7), 10);
      }
      result = -1074135023;
    }
  }
  EXPECT_EQ(report.level(), 0);
  EXPECT_EQ(written(),
            "Function: outer\n"
            "  middle\n"
            "    inner\n"
            "      value = 7\n"
            "      Returned = 0x00000000 (0)\n"
            "    Returned = 0xBFFA0011 (-1074135023)\n"
            "  Returned = 0x00000000 (0)\n");
}

// How a section closes: the caller's status, or the result code when no
// error comes before it.
TEST_F(Report, TheClosingLineTakesTheResultOnlyWhenNoErrorComesBeforeIt) {
  struct tCase {
    int32_t status;
    int32_t result;
    const char* line;
  };
  // A negative result or an error opens no section: the closing line stands
  // alone.
  const tCase cases[] = {
      {0, -1074135023, "Returned = 0xBFFA0011 (-1074135023)\n"},
      {0x3FFA0001, -1074135023, "Returned = 0xBFFA0011 (-1074135023)\n"},  // a warning gives way to the error
      {-50352, -1074135023, "Returned = 0xFFFF3B50 (-50352)\n"},        // the first error stays
      {0x3FFA0001, 2, "title\n  Returned = 0x3FFA0001 (1073348609)\n"},  // a warning stays before a warning
  };
  std::string want;
  for (const tCase& c : cases) {
    tStatus2 status = statusOf(c.status);
    int32_t result = c.result;
    { tCalibrationReportScope scope(&report, "title", status, &result); }
    want += c.line;
    EXPECT_EQ(status.code, c.status) << "the caller's status is left alone";
  }
  EXPECT_EQ(written(), want);
}

// With an error in the caller's status (or a negative result) a section
// prints no title and does not indent, yet closes with its line; the level
// never goes below 0.
TEST_F(Report, ASectionOpenedOnAnErrorPrintsOnlyItsClosingLine) {
  tStatus2 failed = statusOf(-50352);
  { tCalibrationReportScope scope(&report, "title", failed); }
  tStatus2 clean;
  int32_t negative = -1;
  { tCalibrationReportScope scope(&report, "other", clean, &negative); }
  EXPECT_EQ(report.level(), 0);
  EXPECT_EQ(written(), "Returned = 0xFFFF3B50 (-50352)\nReturned = 0xFFFFFFFF (-1)\n");
}

TEST(ReportWithoutFile, FormatsAndWritesNothingAndANullReportIsAllowed) {
  tStatus2 creation;
  tCalibrationReport report(creation);
  EXPECT_EQ(creation.code, 0);
  EXPECT_EQ(report.print("%s = %d\n", "count", 12), 11);
  EXPECT_EQ(report.status().code, 0);
  tStatus2 status;
  EXPECT_EQ(report.closeFile(status), 0);

  int32_t result = -1074135023;
  {
    tCalibrationReportScope scope(nullptr, "title", status, &result);
    scope.release();
  }
  EXPECT_EQ(status.code, 0);
}

TEST_F(Report, AdjustmentInputsNameTheFunctionWhenItHasAName) {
  tStatus2 status;
  report.printAdjustmentInputs(1, status, 10.0, 1e7, 9.87654321);
  report.printAdjustmentInputs(108, status, 0.1, 1e10, -1.0);
  EXPECT_EQ(status.code, 0);
  std::string text = written();
  // The time lines differ from run to run.
  std::string lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Time = ", 0) == 0) {
      EXPECT_EQ(line.size(), std::string("Time = 2026/01/31:12:34:56.789").size()) << line;
      continue;
    }
    lines += line + "\n";
  }
  EXPECT_EQ(lines,
            "Function = 1 (DC_VOLTS)\nRange = 1.0e+01\nInputZ = 1.0e+07\nExpected = 9.876543210e+00\n"
            "Function = 108\nRange = 1.0e-01\nInputZ = 1.0e+10\nExpected = -1.000000000e+00\n");
  EXPECT_STREQ(nQXDMM220::calibrationFunctionName(101), "4_WIRE_RES");
  EXPECT_STREQ(nQXDMM220::calibrationFunctionName(1050), nullptr);
}

// A line that cannot reach the file is an error of the report, which then
// prints nothing more: a refused write, and a refused flush of a line the
// write only put into the stream's buffer.
TEST(ReportFailures, AFailedWriteOrFlushIsRecordedAndSilencesTheReport) {
  struct tCase {
    const char* path;
    const char* mode;
  };
  const tCase cases[] = {{"/dev/null", "r"}, {"/dev/full", "w"}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.path);
    tStatus2 creation;
    tCalibrationReport report(creation);
    std::FILE* file = std::fopen(c.path, c.mode);
    ASSERT_NE(file, nullptr);
    report.attachFile(file);
    report.print("line %d\n", 1);
    EXPECT_EQ(report.status().code, nQXDMM220::kWritingFileFailed);
    EXPECT_EQ(report.print("line %d\n", 2), 0);
    tStatus2 caller = statusOf(0x3FFA0001);
    report.mergeStatusInto(caller);
    EXPECT_EQ(caller.code, nQXDMM220::kWritingFileFailed);
    tStatus2 failed = statusOf(-1);
    EXPECT_EQ(report.closeFile(failed), -1) << "the caller's error comes first";
  }
}

// The milliseconds belong to the printed second: they come from the same
// wall-clock reading, which lies between two readings around the call.
TEST(ReportTimestamp, TheMillisecondsAreThoseOfTheWallClock) {
  auto milliseconds = [](const timespec& t) { return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000; };
  for (int run = 0; run < 3; ++run) {
    timespec before{};
    timespec after{};
    clock_gettime(CLOCK_REALTIME, &before);
    const nQXDMM220::tCalibrationTimestamp stamp = nQXDMM220::formatCalibrationTimestamp();
    clock_gettime(CLOCK_REALTIME, &after);
    std::tm local{};
    int millisecond = -1;
    ASSERT_EQ(std::sscanf(stamp.text, "%4d/%2d/%2d:%2d:%2d:%2d.%3d", &local.tm_year, &local.tm_mon, &local.tm_mday,
                          &local.tm_hour, &local.tm_min, &local.tm_sec, &millisecond),
              7)
        << stamp.text;
    local.tm_year -= 1900;
    local.tm_mon -= 1;
    local.tm_isdst = -1;
    const long long printed = static_cast<long long>(mktime(&local)) * 1000 + millisecond;
    EXPECT_LE(milliseconds(before), printed) << stamp.text;
    EXPECT_LE(printed, milliseconds(after)) << stamp.text;
  }
}

}  // namespace
}  // namespace reporttest
