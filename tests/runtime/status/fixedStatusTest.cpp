/*
 * Exercises the fixed-size status record: filling it, converting it to and from the growable
 * status with a JSON detail, and merging one record into another. The record's size field decides
 * how much of it takes part, and a size of 16 limits every operation here to the code. Text that
 * does not fit is cut, by different rules depending on whether it arrives through setCode or
 * through a detail. The merge tests also look at the ten 8-byte words that begin at the extra
 * field, reading and writing them as raw bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qxerr/Status.h"
#include "qxerr/tFixedStatus.h"

namespace {

// Cycles through the alphabet so that a cut at the wrong position changes the text and fails the
// comparison.
std::string pathOf(size_t length) {
  std::string path;
  for (size_t i = 0; i < length; ++i) path += static_cast<char>('a' + i % 26);
  return path;
}

// Up to 100 characters are kept whole. Longer paths become the first 49, two dots and the last 49,
// again 100 in total: of 150 characters, 0 to 48 and 101 to 149 survive.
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
  // The size has to shrink before setCode, which consults it. The code is still taken and the call
  // still returns true, but nothing behind the code is written.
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
  // Coming from a detail, only the end of the path is kept, without dots: 120 characters lose
  // their first 20. This differs from the cut that setCode makes.
  EXPECT_EQ(std::string(s.file), file.substr(20));
  EXPECT_EQ(s.line, 88u);

  qxerr::Status clean;
  EXPECT_EQ(statusToFixedStatus(clean).code, 0);
}

TEST(FixedStatus, AFileCutNeverStartsInsideAnEscape) {
  // Raw text: 5 characters, the escape \" and 99 characters. The last 100 raw
  // characters would start on the escaped quote; the cut moves past it.
  std::string tail = pathOf(99);
  // Escaped, this is 5 + 2 + 99 = 106 raw characters with the backslash at index 5 and the quote
  // at 6. Keeping 100 would start at index 6, in the middle of the escape.
  std::string file = pathOf(5) + "\"" + tail;
  qxerr::Status status;
  status.setError(-1, {file.c_str(), 1, "c", "e"}, nullptr);
  tFixedStatus s = statusToFixedStatus(status);
  EXPECT_EQ(std::string(s.file), tail);
}

// The code comes from the status itself, not from the detail. A line that is not a number counts
// as 0, like a missing one.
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

// A held error (-9) refuses the record and keeps its detail, while 0 and a warning (3) give way.
// Empty texts leave out their keys, and the line goes with the file: without a file there is no
// line either.
TEST(FixedStatus, CarriesItsCodeAndSourceIntoAStatus) {
  const struct {
    int64_t held;
    const char* component;
    const char* file;
    bool taken;
    const char* detail;
  } cases[] = {
      {0, "qxdmmPAL", "nString", true, R"({"file":"nString","line":41,"component":"qxdmmPAL"})"},
      {0, "", "nString", true, R"({"file":"nString","line":41})"},
      {0, "qxdmmPAL", "", true, R"({"component":"qxdmmPAL"})"},
      {3, "qxdmmPAL", "nString", true, R"({"file":"nString","line":41,"component":"qxdmmPAL"})"},
      {-9, "qxdmmPAL", "nString", false, R"({"kept":1})"},
  };
  for (const auto& c : cases) {
    qxerr::Status status;
    if (c.held != 0) {
      // The code goes in first, because a code taken later would reset an existing detail to an
      // empty object.
      status.mergeCode(static_cast<int32_t>(c.held));
      status.resetDetail(R"({"kept":1})");
    }
    tFixedStatus fixed = tFixedStatus::make();
    fixed.setCode(-52019, c.component, c.file, 41);
    EXPECT_EQ(fixedStatusToStatus(fixed, status), c.taken) << c.held;
    EXPECT_EQ(status.code, c.taken ? -52019 : c.held);
    EXPECT_STREQ(status.detail, c.detail);
  }
}

TEST(FixedStatus, RoundTripsThroughAStatus) {
  tFixedStatus fixed = tFixedStatus::make();
  fixed.setCode(-200811, "qxdmmPAL", "nString", 77);
  qxerr::Status status;
  ASSERT_TRUE(fixedStatusToStatus(fixed, status));
  tFixedStatus back = statusToFixedStatus(status);
  EXPECT_EQ(back.code, fixed.code);
  EXPECT_STREQ(back.component, fixed.component);
  EXPECT_STREQ(back.file, fixed.file);
  EXPECT_EQ(back.line, fixed.line);

  // A short record carries the code alone; a clean one changes nothing.
  tFixedStatus shortRecord = tFixedStatus::make();
  shortRecord.size = 16;
  shortRecord.setCode(-5, "c", "f", 1);
  qxerr::Status bare;
  EXPECT_TRUE(fixedStatusToStatus(shortRecord, bare));
  EXPECT_EQ(bare.code, -5);
  // With only a code to carry over, no detail is created at all.
  EXPECT_EQ(bare.detail, nullptr);
  EXPECT_FALSE(fixedStatusToStatus(tFixedStatus::make(), bare));
}

// Words from `extra` to the end of a record.
void setWords(tFixedStatus& s, std::initializer_list<uint64_t> words) {
  // Goes through bytes and memcpy so the words can cross field boundaries whatever the field types
  // are. There is no bounds check: more than ten words would run past the end of the record.
  auto* at = reinterpret_cast<unsigned char*>(&s) + offsetof(tFixedStatus, extra);
  size_t i = 0;
  for (uint64_t w : words) std::memcpy(at + 8 * i++, &w, 8);
}

std::vector<uint64_t> wordsOf(const tFixedStatus& s) {
  std::vector<uint64_t> out(10);
  std::memcpy(out.data(), reinterpret_cast<const unsigned char*>(&s) + offsetof(tFixedStatus, extra), 80);
  return out;
}

// Words are copied from extra onward until the source has a zero, and the zero itself is not
// copied. From {1, 2, 0, 4, ...} only 1 and 2 arrive, so the target's third word stays 8 and its
// last stays 9. Nothing is copied if the code is refused or either record is short.
TEST(FixedStatus, MergeTakesCodeSourceAndTheWordsUpToTheFirstZero) {
  const struct {
    const char* what;
    int64_t held;
    int64_t incoming;
    uint64_t fromSize;
    uint64_t intoSize;
    bool taken;
    std::vector<uint64_t> words;  // of `into` afterwards
  } cases[] = {
      {"an error into a clean record", 0, -5, 216, 216, true, {1, 2, 8, 8, 8, 8, 8, 8, 8, 9}},
      {"an error over a warning", 7, -5, 216, 216, true, {1, 2, 8, 8, 8, 8, 8, 8, 8, 9}},
      {"the first error stays", -1, -5, 216, 216, false, {0, 8, 8, 8, 8, 8, 8, 8, 8, 9}},
      {"a warning into a clean record", 0, 3, 216, 216, true, {1, 2, 8, 8, 8, 8, 8, 8, 8, 9}},
      {"0 is never taken", 0, 0, 216, 216, false, {0, 8, 8, 8, 8, 8, 8, 8, 8, 9}},
      {"a short source gives its code only", 0, -5, 16, 216, true, {0, 8, 8, 8, 8, 8, 8, 8, 8, 9}},
      {"a short target takes the code only", 0, -5, 216, 16, true, {0, 8, 8, 8, 8, 8, 8, 8, 8, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tFixedStatus from = tFixedStatus::make();
    // setCode must run while the record still has its full size, so that a source shortened
    // afterwards really holds texts that the merge has to ignore. The words come last because
    // setCode clears extra.
    from.setCode(c.incoming, "qxdmmPAL_aux", "includes/tSemaphore", 33);
    from.size = c.fromSize;
    setWords(from, {1, 2, 0, 4, 5, 6, 7, 8, 9, 10});
    tFixedStatus into = tFixedStatus::make();
    if (c.held != 0) into.setCode(c.held, "held", "held", 1);
    into.size = c.intoSize;
    setWords(into, {0, 8, 8, 8, 8, 8, 8, 8, 8, 9});
    EXPECT_EQ(into.merge(from), c.taken);
    EXPECT_EQ(into.code, c.taken ? c.incoming : c.held);
    EXPECT_EQ(wordsOf(into), c.words);
    if (c.taken && c.intoSize == 216) {
      EXPECT_STREQ(into.component, c.fromSize == 216 ? "qxdmmPAL_" : "");
      EXPECT_STREQ(into.file, c.fromSize == 216 ? "includes/tSemaphore" : "");
      EXPECT_EQ(into.line, c.fromSize == 216 ? 33u : 0u);
    }
  }
}

// Without a zero to stop at, the copy ends after the tenth word.
TEST(FixedStatus, MergeCopiesAllTenWordsWithoutAZero) {
  tFixedStatus from = tFixedStatus::make();
  from.setCode(-1, "c", "f", 1);
  setWords(from, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  tFixedStatus into = tFixedStatus::make();
  ASSERT_TRUE(into.merge(from));
  EXPECT_EQ(wordsOf(into), (std::vector<uint64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

}  // namespace
