// The plug-in's driver-setup options: the values an open hands on, what
// an error status leaves, and texts too long for the loader.
#include <gtest/gtest.h>

#include <string>

#include "driverSetupOptions.h"

namespace fronttest {
namespace {

using qxdmmPAL::qxdmmDriverSetupOptions;

constexpr int32_t kBadOption = static_cast<int32_t>(0xBFFA004C);

TEST(DriverSetupOptions, TheDriverSetupItemsOfAnOptionStringGiveTheValues) {
  qxdmmDriverSetupOptions options(0);
  nQXMDBG100::tStatus2 status;
  options.parseOptionString(
      "Simulate=1, DriverSetup=Model:V22A;BoardType:USB;Priority:3;Token0:7;Token3:4294967295;"
      "AutoCloseBehavior:Never,RangeCheck=1",
      status);
  ASSERT_EQ(status.code, 0);
  qxstd::string model;
  qxstd::string board;
  options.getModel(model, status);
  options.getBoardType(board, status);
  EXPECT_STREQ(model.c_str(), "V22A");
  EXPECT_STREQ(board.c_str(), "USB");
  EXPECT_EQ(options.getPriority(status), 3);
  uint32_t tokens[4];
  options.getTokens(tokens, status);
  EXPECT_EQ(tokens[0], 7u);
  EXPECT_EQ(tokens[1], 0u);
  EXPECT_EQ(tokens[3], 4294967295u);
  EXPECT_NE(options.getAutoCloseBehavior(status), 1);
  EXPECT_EQ(status.code, 0);
}

TEST(DriverSetupOptions, FailuresAreReportedAndAnErrorStatusGivesTheDefaults) {
  const char* failing[] = {
      "DriverSetup=Model",                          // no value
      "DriverSetup=Colour:red",                     // unknown tag
      "DriverSetup=Token1:18446744073709551617",    // beyond 64 bits
      "DriverSetup=Token1:4294967296",              // beyond the token's 32 bits
      "DriverSetup=Priority:high",
  };
  for (const char* text : failing) {
    qxdmmDriverSetupOptions options(0);
    nQXMDBG100::tStatus2 status;
    options.parseOptionString(text, status);
    EXPECT_LT(status.code, 0) << text;
    uint32_t tokens[4] = {9, 9, 9, 9};
    options.getTokens(tokens, status);
    EXPECT_EQ(tokens[1], 0u) << text;
    EXPECT_EQ(options.getPriority(status), 0) << text;
    EXPECT_EQ(options.getAutoCloseBehavior(status), 1) << text;
  }
  qxdmmDriverSetupOptions options(0);
  nQXMDBG100::tStatus2 status;
  options.parseOptionString("DriverSetup=Token1:18446744073709551617", status);
  EXPECT_EQ(status.code, kBadOption);
}

TEST(DriverSetupOptions, TextValuesOf256CharactersOrMoreFailAndNameTheTag) {
  for (const char* tag : {"Model", "BoardType", "Bus", "DebugSession"}) {
    for (size_t length : {size_t{255}, size_t{256}, size_t{600}}) {
      std::string text = std::string(tag) + ":" + std::string(length, 'x');
      // Bus counts only without a board type.
      if (std::string(tag) == "Bus") text = "Model:V22A;" + text;
      if (std::string(tag) == "Model" || std::string(tag) == "DebugSession") text = "BoardType:PXI;" + text;
      qxdmmDriverSetupOptions options(0);
      nQXMDBG100::tStatus2 status;
      options.parseDriverSetupText(text.c_str(), status);
      if (length <= qxdmmPAL::kMaximumTextValue) {
        EXPECT_EQ(status.code, 0) << tag << " " << length;
        continue;
      }
      EXPECT_EQ(status.code, kBadOption) << tag << " " << length;
      qxstd::string board;
      options.getBoardType(board, status);
      // Never another value's text.
      EXPECT_STREQ(board.c_str(), "") << tag;
    }
  }
}

}  // namespace
}  // namespace fronttest
