/*
 * Checks the growth, self-insertion and failure rules of the qxhtl strings and Vector. Each
 * changing call takes a status: it does nothing for a string if an error is already held, and it
 * records kMemoryFull there if storage cannot be had, leaving the old text. The capacities are
 * compared exactly, so a changed growth formula shows here. Several tests pass a range of the
 * container itself, which must still be read correctly when the storage moves. The last test runs
 * strings and vectors together under failing allocations.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "allocationSweep.h"
#include "qxerr/Status.h"
#include "qxhtl/BasicString.h"
#include "qxhtl/Vector.h"
#include "qxrt/codes.h"
#include "runtimeCopy.h"

namespace {

// The new capacity is the largest of the request, 127 and one and a half times the old one: 200
// asked for 210 gives 300, asked for 400 gives 400. A request that already fits, 127 in 127,
// changes nothing.
TEST(BasicString, GrowsToAtLeast127OrByHalf) {
  const struct {
    size_t start;
    size_t request;
    size_t capacity;
  } cases[] = {{0, 10, 127}, {0, 200, 200}, {200, 210, 300}, {200, 400, 400}, {127, 127, 127}};
  for (const auto& c : cases) {
    qxerr::Status status;
    qxhtl::String s;
    if (c.start != 0) {
      ASSERT_TRUE(s.reserve(c.start, status));
    }
    ASSERT_TRUE(s.reserve(c.request, status));
    EXPECT_EQ(s.capacity(), c.capacity) << c.start << " -> " << c.request;
  }
}

std::string letters(size_t n) {
  std::string text;
  // The letters repeat only after 26 characters, so a piece copied from a slightly wrong offset is
  // noticed.
  for (size_t i = 0; i < n; ++i) text += static_cast<char>('A' + i % 26);
  return text;
}

// assign(first, last): reuse up to the capacity, else copy and swap into
// fresh storage of the larger of n and 127 (the old capacity plays no part).
TEST(BasicString, AssignRangeReusesOrMovesToFreshStorage) {
  const struct {
    const char* what;
    size_t before;  // characters held before; 0: never allocated
    size_t n;
    bool errorHeld;
    bool sameStorage;
    size_t capacity;  // afterwards
    size_t length;    // afterwards
  } cases[] = {
      {"an empty range over text keeps the storage", 10, 0, false, true, 127, 0},
      {"an empty range over nothing allocates nothing", 0, 0, false, true, 0, 0},
      {"a range within the capacity reuses it", 10, 127, false, true, 127, 127},
      {"a longer range moves to fresh storage", 10, 128, false, false, 128, 128},
      {"growth ignores the old capacity", 300, 301, false, false, 301, 301},
      {"into nothing at least 127", 0, 5, false, false, 127, 5},
      {"a held error changes nothing", 10, 200, true, true, 127, 10},
  };
  const std::string source = letters(400);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qxerr::Status status;
    qxhtl::String s;
    if (c.before != 0) {
      // Starting at 50 makes the old text begin with Y and the new one with A, so the two cannot
      // be confused.
      ASSERT_TRUE(s.assign(source.c_str() + 50, source.c_str() + 50 + c.before, status));
    }
    const char* storage = s.data();
    const std::string old = s.c_str();
    if (c.errorHeld) status.mergeCode(-1);
    bool done = s.assign(source.c_str(), source.c_str() + c.n, status);
    EXPECT_EQ(done, !c.errorHeld);
    EXPECT_EQ(s.data() == storage, c.sameStorage);
    EXPECT_EQ(s.capacity(), c.capacity);
    EXPECT_EQ(s.size(), c.length);
    EXPECT_EQ(std::string(s.c_str()), c.errorHeld ? old : source.substr(0, c.n));
    // data() is null for a string that never allocated, though c_str() still gives an empty text
    // there.
    if (s.data() != nullptr) {
      EXPECT_EQ(s.data()[s.size()], '\0');
    }
    EXPECT_EQ(status.code, c.errorHeld ? -1 : 0);
  }
}

// clear() of a string that never allocated answers a static empty text; its
// storage stays unallocated.
TEST(BasicString, ClearingAStringThatNeverAllocatedKeepsItUnallocated) {
  qxhtl::String s;
  EXPECT_STREQ(s.clear(), "");
  EXPECT_EQ(s.data(), nullptr);
  EXPECT_EQ(s.capacity(), 0u);
}

TEST(BasicString, AppendingItsOwnTailSurvivesTheGrowth) {
  qxerr::Status status;
  std::string text = letters(127);
  qxhtl::String s(text.c_str(), status);
  // The buffer is exactly full, so the append has to grow it: 127 + 27 = 154 are needed, half
  // again gives 127 + 63 = 190.
  ASSERT_EQ(s.capacity(), 127u);
  // The source lies in the buffer that the growth frees.
  ASSERT_TRUE(s.append(s.c_str() + 100, s.c_str() + 127, status));
  EXPECT_EQ(s.capacity(), 190u);
  EXPECT_EQ(std::string(s.c_str()), text + text.substr(100));
}

TEST(BasicString, InsertingItsOwnTailSurvivesTheGrowth) {
  qxerr::Status status;
  std::string text = letters(127);
  qxhtl::String s(text.c_str(), status);
  // Needs 134 characters and so moves to new storage, with the source at the very end of the old
  // one.
  ASSERT_TRUE(s.insert(3, s.c_str() + 120, s.c_str() + 127, status));
  EXPECT_EQ(std::string(s.c_str()), text.substr(0, 3) + text.substr(120) + text.substr(3));
  EXPECT_EQ(status.code, 0);
}

TEST(BasicString, InsertPlacesARangeInTheMiddle) {
  qxerr::Status status;
  qxhtl::String s("hello world", status);
  const char* word = "big ";
  EXPECT_TRUE(s.insert(6, word, word + 4, status));
  EXPECT_STREQ(s.c_str(), "hello big world");
  // Here the capacity of 127 suffices and the text is shifted in place. The source "big " itself
  // moves from 6 to 10 as room is made at the front, and the insert must still copy the right
  // characters.
  EXPECT_TRUE(s.insert(0, s.c_str() + 6, s.c_str() + 10, status));
  EXPECT_STREQ(s.c_str(), "big hello big world");
}

TEST(BasicString, OverflowGivesMemoryFullWithoutAllocating) {
  qxerr::Status status;
  qxhtl::String s("kept", status);
  auto before = qxtest::allocationCount();
  EXPECT_FALSE(s.reserve(SIZE_MAX, status));
  EXPECT_EQ(qxtest::allocationCount(), before);
  EXPECT_EQ(status.code, qxrt::kMemoryFull);
  EXPECT_STREQ(status.detail,
               R"({"error_constant":"qxapalerr_memoryFull","file":"includes/qxhtl/err/Allocator","line":32,)"
               R"("component":")" QX_TEST_COMPONENT R"("})");
  EXPECT_STREQ(s.c_str(), "kept");

  qxerr::Status wideStatus;
  qxhtl::WString w;
  // With 4-byte characters, 2^62 of them are 2^64 bytes, which wraps to 0 in a 64-bit size_t. The
  // size must be checked before it is multiplied, or a tiny block would be allocated.
  EXPECT_FALSE(w.reserve(size_t{1} << 62, wideStatus));
  EXPECT_EQ(wideStatus.code, qxrt::kMemoryFull);
}

TEST(BasicString, AFailedAssignKeepsTheOldText) {
  qxerr::Status status;
  qxhtl::String s("old", status);
  std::string big(500, 'n');
  // The big text is built first so that the refused allocation falls in assign, which needs fresh
  // storage for 500 characters. Disarming comes before the checks, which may allocate themselves.
  qxtest::failAllocation(1);
  EXPECT_FALSE(s.assign(big.c_str(), status));
  qxtest::disarmAllocationFailure();
  EXPECT_EQ(status.code, qxrt::kMemoryFull);
  EXPECT_STREQ(s.c_str(), "old");
}

TEST(BasicString, NothingHappensOnAnErrorStatus) {
  qxerr::Status status;
  status.code = -1;
  qxhtl::String s;
  EXPECT_FALSE(s.assign("x", status));
  EXPECT_FALSE(s.append("x", status));
  EXPECT_STREQ(s.c_str(), "");
}

TEST(BasicString, WideStringsFollowTheSameRules) {
  qxerr::Status status;
  qxhtl::WString w(L"\u00e9t\u00e9", status);
  EXPECT_TRUE(w.append(w.c_str(), w.c_str() + 1, status));
  EXPECT_EQ(std::wstring(w.c_str()), L"\u00e9t\u00e9\u00e9");
  // Capacity counts characters, not bytes, so the minimum is 127 here too.
  EXPECT_EQ(w.capacity(), 127u);
}

TEST(Vector, GrowsToEightHalfAgainOrTheNeededSize) {
  qxerr::Status status;
  qxhtl::Vector<char> v;
  // Three elements get the minimum of 8. Nine are then needed, and 8 + 4 = 12 covers them. For 39,
  // half again would give only 18, so the needed size is taken.
  ASSERT_TRUE(v.insert(0, 3, 'a', status));
  EXPECT_EQ(v.capacity(), 8u);
  ASSERT_TRUE(v.insert(3, 6, 'b', status));
  EXPECT_EQ(v.capacity(), 12u);
  ASSERT_TRUE(v.insert(0, 30, 'c', status));
  EXPECT_EQ(v.capacity(), 39u);
  EXPECT_EQ(v.size(), 39u);
}

TEST(Vector, InsertsItsOwnRangeAndMovesTheTail) {
  qxerr::Status status;
  qxhtl::Vector<char> v;
  const char text[] = "abcdefgh";
  ASSERT_TRUE(v.insert(0, text, text + 8, status));
  // Twelve elements do not fit into 8, so the storage moves while "efgh" is read from it; the tail
  // "cdefgh" ends up behind the inserted copy.
  ASSERT_TRUE(v.insert(2, v.data() + 4, v.data() + 8, status));
  EXPECT_EQ(std::string(v.data(), v.size()), "abefghcdefgh");
}

TEST(ContainerSweep, EveryRefusedAllocationEndsInMemoryFullWithoutLeaks) {
  qxtest::sweepAllocationFailures(
      [](qxtest::tFailPoint& fail) {
        qxerr::Status status;
        qxhtl::String s;
        qxhtl::Vector<char> v;
        std::string big(300, 'x');
        fail.arm();
        s.assign("first", status);
        s.append(big.c_str(), status);
        // After a refusal the status holds the error, so the string calls that follow do nothing
        // and the first code is the one returned.
        s.insert(1, s.c_str() + 2, s.c_str() + 200, status);
        v.insert(0, big.c_str(), big.c_str() + 100, status);
        v.insert(50, v.data(), v.data() + 60, status);
        fail.disarm();
        if (status.code == 0) {
          // 5 + 300 + 198 characters, and 100 + 60 elements in the vector.
          EXPECT_EQ(s.size(), 503u);
          EXPECT_EQ(v.size(), 160u);
        }
        return status.code;
      },
      {qxrt::kMemoryFull});
}

}  // namespace
