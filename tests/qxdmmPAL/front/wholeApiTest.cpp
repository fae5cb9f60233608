// Every export that takes a session, called with session 0, the handle of a
// closed session and a handle that was never given out: a defined status, no
// driver call, no crash, and error information for the calling thread that
// says the session is not valid and names the export. One row per export;
// a check against the public header keeps the table complete.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "apiTable.h"
#include "exportSupport.h"

namespace fronttest::wholeapi {
namespace {

using frontapi::apiRows;
using frontapi::tAfterwards;
using frontapi::tApiRow;
using frontapi::tArguments;

constexpr ViSession kInventedHandle = 0x7fff1234;

// The exports of the public header that take a session handle.
std::set<std::string> headerSessionExports() {
  std::ifstream header(std::filesystem::path(QX_SOURCE_ROOT) / "qxdmmPAL/include/qxdmmPAL.h");
  std::stringstream text;
  text << header.rdbuf();
  const std::string all = text.str();
  std::set<std::string> names;
  const std::regex declaration(R"(QXDMMPAL_EXPORT\s+ViStatus\s+(\w+)\s*\(([^)]*)\))");
  for (auto it = std::sregex_iterator(all.begin(), all.end(), declaration); it != std::sregex_iterator(); ++it) {
    if (std::regex_search((*it)[2].str(), std::regex(R"(\bViSession\s+vi\b)"))) names.insert((*it)[1].str());
  }
  return names;
}

// The thread's error and its description, taken.
tErrorInfo takeThreadText() {
  tErrorInfo info;
  char text[1024] = "";
  EXPECT_EQ(qxdmmPAL_GetError(0, &info.primary, sizeof text, text), VI_SUCCESS);
  info.elaboration = text;
  return info;
}

uint32_t allSlotCalls(qxtest::tFakeFamily& fake) {
  uint32_t sum = 0;
  for (size_t slot = 0; slot < qxtest::kFakeSlots; ++slot) sum += fake.calls(slot);
  return sum;
}

using WholeApi = FrontTest;

TEST_F(WholeApi, EveryExportThatTakesASessionHasARow) {
  tArguments arguments;
  std::set<std::string> rows;
  for (const tApiRow& row : apiRows(arguments)) EXPECT_TRUE(rows.insert(row.name).second) << row.name;
  const std::set<std::string> exports = headerSessionExports();
  EXPECT_GT(exports.size(), 130u);
  EXPECT_EQ(rows, exports);
}

// The catalogue's text of 0xBFFA1190.
constexpr char kNotValidText[] = "session handle is not valid";

std::string hex(ViSession vi) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(vi));
  return text;
}

TEST_F(WholeApi, AHandleThatNamesNoSessionFailsWithoutTheDriverAndTellsTheThread) {
  ViSession closed = openSimulated("Model:V31A");
  ASSERT_NE(closed, 0u);
  ASSERT_EQ(qxdmmPAL_close(closed), VI_SUCCESS);
  const uint32_t before = allSlotCalls(_fake20) + allSlotCalls(_fake25);
  tArguments arguments;
  for (const tApiRow& row : apiRows(arguments)) {
    for (ViSession vi : {ViSession{0}, closed, kInventedHandle}) {
      if (vi == 0 && row.zeroIsTheThread) continue;
      SCOPED_TRACE(std::string(row.name) + " on " + std::to_string(vi));
      Ivi_ClearErrorInfo(0);
      arguments.text[0] = '\0';
      EXPECT_EQ(row.call(vi), row.expected);
      const tErrorInfo thread = takeThreadText();
      const std::string named = std::string(row.name) + ", session " + (vi == 0 ? "0" : hex(vi));
      switch (row.afterwards) {
        case tAfterwards::kThread:
          EXPECT_EQ(thread.primary, row.expected);
          if (row.expected == kInvalidSession) {
            EXPECT_NE(thread.elaboration.find(kNotValidText), std::string::npos) << thread.elaboration;
            EXPECT_NE(thread.elaboration.find(named), std::string::npos) << thread.elaboration;
          }
          break;
        case tAfterwards::kNothing:
          EXPECT_EQ(thread.primary, 0) << thread.elaboration;
          break;
        case tAfterwards::kDescribed:
          EXPECT_EQ(thread.primary, 0) << thread.elaboration;
          if (row.expected == kInvalidSession) {
            EXPECT_NE(std::string(arguments.text).find(named), std::string::npos) << arguments.text;
          } else {
            EXPECT_NE(arguments.text[0], '\0');
          }
          break;
      }
    }
  }
  EXPECT_EQ(allSlotCalls(_fake20) + allSlotCalls(_fake25), before);
}

// After a call on a handle that names no session, the error exports with
// that handle answer for the thread: the first failure is the one described,
// and it is taken.
TEST_F(WholeApi, TheErrorExportsGiveTheFailureOfAHandleThatNamesNoSession) {
  ViSession closed = openSimulated("Model:V31A");
  ASSERT_NE(closed, 0u);
  ASSERT_EQ(qxdmmPAL_close(closed), VI_SUCCESS);
  for (ViSession vi : {closed, kInventedHandle}) {
    SCOPED_TRACE(vi);
    ViReal64 reading = 0;
    ASSERT_EQ(qxdmmPAL_Read(vi, -1, &reading), kInvalidSession);
    ViStatus code = 0;
    char text[1024] = "";
    EXPECT_EQ(qxdmmPAL_GetError(vi, &code, sizeof text, text), VI_SUCCESS);
    EXPECT_EQ(code, kInvalidSession);
    EXPECT_NE(std::string(text).find(kNotValidText), std::string::npos) << text;
    EXPECT_NE(std::string(text).find("qxdmmPAL_Read, session " + hex(vi)), std::string::npos) << text;
    EXPECT_EQ(takeError(0).primary, 0);

    ASSERT_EQ(qxdmmPAL_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 1), kInvalidSession);
    ViStatus primary = 0;
    ViStatus secondary = -1;
    EXPECT_EQ(qxdmmPAL_GetErrorInfo(vi, &primary, &secondary, text), VI_SUCCESS);
    EXPECT_EQ(primary, kInvalidSession);
    EXPECT_EQ(secondary, 0);
    EXPECT_EQ(std::string(text), "qxdmmPAL_SetAttributeViInt32, session " + hex(vi));
    EXPECT_EQ(takeError(0).primary, 0);
  }
}

}  // namespace
}  // namespace fronttest::wholeapi
