// erase, insertRange and release of the status-reporting string and vector.

#include <gtest/gtest.h>

#include <array>
#include <list>
#include <string>

#include "allocationSweep.h"
#include "qxerr/Status.h"
#include "qxhtl/BasicString.h"
#include "qxhtl/Vector.h"
#include "qxrt/codes.h"

namespace {

TEST(BasicStringEdit, EraseKeepsTheTerminatorAndReturnsFirst) {
  const struct {
    size_t first;
    size_t last;
    const char* left;
  } cases[] = {{0, 0, "abcdef"}, {0, 2, "cdef"}, {2, 4, "abef"}, {4, 6, "abcd"}, {0, 6, ""}};
  for (const auto& c : cases) {
    qxerr::Status status;
    qxhtl::String s("abcdef", status);
    char* at = s.erase(s.data() + c.first, s.data() + c.last);
    // erase closes the gap and returns first, which now holds what followed last. For {2, 4} the
    // result is "abef" and the returned pointer stands on the 'e' at index 2.
    EXPECT_EQ(at, s.data() + c.first);
    EXPECT_STREQ(s.c_str(), c.left);
    EXPECT_EQ(s.size(), std::char_traits<char>::length(c.left));
  }
  qxerr::Status status;
  qxhtl::WString w(L"wide text", status);
  w.erase(w.data() + 4, w.data() + 9);
  EXPECT_EQ(std::wstring(w.c_str()), L"wide");
}

TEST(BasicStringEdit, InsertRangeTakesIteratorsAndItsOwnText) {
  qxerr::Status status;
  qxhtl::String s("held", status);
  std::list<char> letters{'x', 'y'};
  ASSERT_TRUE(s.insertRange(2, letters.begin(), letters.end(), status));
  EXPECT_STREQ(s.c_str(), "hexyld");
  // The source range lies inside s itself: positions 4 to 6 of "hexyld" are "ld". insertRange must
  // cope with shifting or replacing the very buffer it reads from.
  ASSERT_TRUE(s.insertRange(0, s.c_str() + 4, s.c_str() + 6, status));
  EXPECT_STREQ(s.c_str(), "ldhexyld");
  // An empty range succeeds even at position 99 of an 8-character string and leaves the size
  // alone.
  ASSERT_TRUE(s.insertRange(99, letters.begin(), letters.begin(), status));
  EXPECT_EQ(s.size(), 8u);

  qxhtl::WString w;
  std::array<wchar_t, 3> wide{L'\xE9', L'a', L'\xE9'};
  ASSERT_TRUE(w.insertRange(0, wide.begin(), wide.end(), status));
  // The literal is split because a hex escape takes in every hex digit that follows: "\xE9a" would
  // be read as the single character 0xE9A.
  EXPECT_EQ(std::wstring(w.c_str()),
            L"\xE9"
            L"a\xE9");
  EXPECT_EQ(status.code, 0);

  // A status that already holds an error makes insertRange refuse, and the text stays as it was.
  status.mergeCode(-1);
  EXPECT_FALSE(s.insertRange(0, letters.begin(), letters.end(), status));
  EXPECT_STREQ(s.c_str(), "ldhexyld");
}

TEST(BasicStringEdit, ReleaseFreesAndZeroes) {
  qxerr::Status status;
  qxhtl::String s("text", status);
  auto live = qxtest::liveBlocks();
  s.release();
  // Exactly one block goes back, so even the short "text" lives in a heap block of its own.
  EXPECT_EQ(qxtest::liveBlocks(), live - 1);
  EXPECT_EQ(s.data(), nullptr);
  EXPECT_EQ(s.capacity(), 0u);
  EXPECT_EQ(s.size(), 0u);
  // c_str() still yields a readable empty string although data() is null, and the released string
  // can be filled again.
  EXPECT_STREQ(s.c_str(), "");
  EXPECT_TRUE(s.append("again", status));
  EXPECT_STREQ(s.c_str(), "again");
}

TEST(VectorEdit, ZeroExtensionEraseAndRelease) {
  qxerr::Status status;
  qxhtl::Vector<char> v;
  const char content[] = "file";
  ASSERT_TRUE(v.insertRange(0, content, content + 4, status));
  // Extending with zero bytes, as a whole-file reader does.
  std::array<char, 5> zeros{};
  ASSERT_TRUE(v.insertRange(v.size(), zeros.begin(), zeros.end(), status));
  EXPECT_EQ(v.size(), 9u);
  // 4 + 5 gives 9 bytes, but the capacity is pinned at 12: this growth reserves more than is
  // needed.
  EXPECT_EQ(v.capacity(), 12u);
  // The length is passed explicitly, as a string built from the bare pointer would end at the
  // first NUL.
  EXPECT_EQ(std::string(v.data(), v.size()), std::string("file\0\0\0\0\0", 9));
  EXPECT_EQ(v.erase(v.data() + 5, v.data() + 9), v.data() + 5);
  EXPECT_EQ(std::string(v.data(), v.size()), std::string("file\0", 5));
  v.release();
  EXPECT_EQ(v.data(), nullptr);
  EXPECT_EQ(v.size(), 0u);
  EXPECT_EQ(v.capacity(), 0u);
}

TEST(EditSweep, RefusedGrowthGivesMemoryFullAndKeepsTheText) {
  qxtest::sweepAllocationFailures(
      [](qxtest::tFailPoint& fail) {
        // The starting contents use their own status and are built before arming, so the refused
        // allocation falls into one of the two insertRange calls.
        qxerr::Status setup;
        qxhtl::String s("kept", setup);
        qxhtl::Vector<char> v;
        v.insert(0, 3, 'v', setup);
        std::list<char> many(300, 'm');
        std::array<char, 40> zeros{};
        qxerr::Status status;
        fail.arm();
        s.insertRange(2, many.begin(), many.end(), status);
        v.insertRange(1, zeros.begin(), zeros.end(), status);
        fail.disarm();
        if (status.code != 0) {
          // An insertion takes place whole or not at all. The first may succeed before the second
          // fails, so each container may have its old size or its full new one: 4 + 300 = 304 and
          // 3 + 40 = 43.
          EXPECT_TRUE(std::string(s.c_str()) == "kept" || s.size() == 304);
          EXPECT_EQ(v.size() == 3 || v.size() == 43, true);
          EXPECT_EQ(v.data()[0], 'v');
        }
        return status.code;
      },
      {qxrt::kMemoryFull});
}

}  // namespace
