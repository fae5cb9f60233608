#include <gtest/gtest.h>

#include <string>

#include "qxerr/Status.h"
#include "qxerr/tFixedStatus.h"

namespace {

std::string pathOf(size_t length) {
  std::string path;
  for (size_t i = 0; i < length; ++i) path += static_cast<char>('a' + i % 26);
  return path;
}

TEST(FixedStatus, LongPathsKeepBothEnds) {
  const struct {
    size_t length;
    bool cut;
  } cases[] = {{150, true}, {101, true}, {100, false}, {20, false}};
  for (const auto& c : cases) {
    std::string path = pathOf(c.length);
    tFixedStatus s = tFixedStatus::make();
    ASSERT_TRUE(s.setCode(-1, "qxdmmPAL", path.c_str(), 12));
    std::string expected = c.cut ? path.substr(0, 49) + ".." + path.substr(c.length - 49) : path;
    EXPECT_EQ(std::string(s.file), expected) << c.length;
    EXPECT_EQ(s.line, 12u);
  }
}

TEST(FixedStatus, ComponentKeepsNineCharactersAndExtraIsCleared) {
  tFixedStatus s = tFixedStatus::make();
  s.extra = 77;
  s.setCode(-1, "qxdmmPAL_aux", "f", 1);
  EXPECT_STREQ(s.component, "qxdmmPAL_");
  EXPECT_EQ(s.extra, 0u);
}

TEST(FixedStatus, AShortRecordGetsOnlyTheCode) {
  tFixedStatus s = tFixedStatus::make();
  s.size = 16;
  EXPECT_TRUE(s.setCode(-7, "comp", "file", 3));
  EXPECT_EQ(s.code, -7);
  EXPECT_STREQ(s.component, "");
  EXPECT_STREQ(s.file, "");
  EXPECT_EQ(s.line, 0u);
}

TEST(FixedStatus, ReadsTheSourceBackFromADetail) {
  qxerr::Status status;
  std::string file = pathOf(120);
  status.setError(-52006, {file.c_str(), 88, "qxdmmPAL_aux", "qxapalerr_resourceNotFound"}, nullptr);
  tFixedStatus s = statusToFixedStatus(status);
  EXPECT_EQ(s.code, -52006);
  EXPECT_STREQ(s.component, "qxdmmPAL_");
  EXPECT_EQ(std::string(s.file), file.substr(20));
  EXPECT_EQ(s.line, 88u);

  qxerr::Status clean;
  EXPECT_EQ(statusToFixedStatus(clean).code, 0);
}

TEST(FixedStatus, AFileCutNeverStartsInsideAnEscape) {
  // Raw text: 5 characters, the escape \" and 99 characters. The last 100 raw
  // characters would start on the escaped quote; the cut moves past it.
  std::string tail = pathOf(99);
  std::string file = pathOf(5) + "\"" + tail;
  qxerr::Status status;
  status.setError(-1, {file.c_str(), 1, "c", "e"}, nullptr);
  tFixedStatus s = statusToFixedStatus(status);
  EXPECT_EQ(std::string(s.file), tail);
}

TEST(FixedStatus, MissingKeysGiveEmptyTextsAndLineZero) {
  qxerr::Status status;
  status.mergeCode(-4);
  status.resetDetail(R"({"line":"x"})");
  tFixedStatus s = statusToFixedStatus(status);
  EXPECT_EQ(s.code, -4);
  EXPECT_STREQ(s.component, "");
  EXPECT_STREQ(s.file, "");
  EXPECT_EQ(s.line, 0u);
}

}  // namespace
