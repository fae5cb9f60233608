/*
 * Checks how status codes are moved between their original ranges and the driver's range, and how
 * they are sorted into kinds. The range table is read row by row and compared with literal values,
 * then the rebase, unrebase and classify functions are held to those same rows. Error ranges sit
 * at even indexes and their negated warning ranges at the odd index that follows. The remaining
 * tests cover the edges: indexes past the table, codes just outside a range, and codes that
 * already have the driver's form.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "qxmsg/statusCodes.h"

namespace {

// Lets the tables spell negative codes as bit patterns: 0xBFFA47FF is above INT32_MAX, so it needs
// the cast to become the negative int32_t of the same bits.
int32_t code(uint32_t bits) { return static_cast<int32_t>(bits); }

TEST(StatusCodes, EachRowMapsItsErrorRangeOntoTheDriverRange) {
  // low, high, kind, and where the row's ends land.
  const struct {
    int32_t low;
    int32_t high;
    int32_t kind;
    uint32_t lowMapsTo;
    uint32_t highMapsTo;
  } rows[] = {
      {-223899, -223800, 1, 0xBFFA479C, 0xBFFA47FF}, {-224699, -224600, 1, 0xBFFA4738, 0xBFFA479B},
      {-201023, -200000, 2, 0xBFFA4800, 0xBFFA4BFF}, {-51023, -50000, 3, 0xBFFA6400, 0xBFFA67FF},
      {-89999, -88000, 2, 0xBFFA6830, 0xBFFA6FFF},   {-10999, -10000, 4, 0xBFFA6018, 0xBFFA63FF},
      {-309799, -309700, 5, 0xBFFA7001, 0xBFFA7064},
  };
  for (uint32_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    int32_t low = 0;
    int32_t high = 0;
    uint32_t base = 0;
    int32_t kind = -1;
    ASSERT_TRUE(getErrorRangeRow(2 * i, low, high, base, &kind));
    EXPECT_EQ(low, rows[i].low);
    EXPECT_EQ(high, rows[i].high);
    // The base is the image of the upper end, and a code keeps its distance from it: -223899 is 99
    // below -223800, so it lands on 0xBFFA47FF - 99 = 0xBFFA479C.
    EXPECT_EQ(base, rows[i].highMapsTo);
    EXPECT_EQ(kind, rows[i].kind);
    EXPECT_EQ(rebaseStatusCode(rows[i].low), code(rows[i].lowMapsTo));
    EXPECT_EQ(rebaseStatusCode(rows[i].high), code(rows[i].highMapsTo));
    EXPECT_EQ(classifyStatusCode(rows[i].low), rows[i].kind);

    // The mirrored warning entry: the negated range, the negated mapping.
    int32_t mirroredLow = 0;
    int32_t mirroredHigh = 0;
    uint32_t mirroredBase = 0;
    int32_t mirroredKind = -1;
    ASSERT_TRUE(getErrorRangeRow(2 * i + 1, mirroredLow, mirroredHigh, mirroredBase, &mirroredKind));
    EXPECT_EQ(mirroredLow, -rows[i].high);
    EXPECT_EQ(mirroredHigh, -rows[i].low);
    // Again the image of the upper end, here -low. For the first row that is 99 - 0xBFFA47FF,
    // which wraps in 32 bits to 0x4005B864, the negation of 0xBFFA479C.
    EXPECT_EQ(mirroredBase,
              static_cast<uint32_t>(rows[i].high) - rows[i].highMapsTo - static_cast<uint32_t>(rows[i].low));
    EXPECT_EQ(mirroredKind, rows[i].kind);
    for (int32_t c : {rows[i].low, rows[i].high, (rows[i].low + rows[i].high) / 2}) {
      // The negation is done unsigned, where wrapping is defined, and only then turned back into a
      // signed code.
      EXPECT_EQ(rebaseStatusCode(-c), code(0u - static_cast<uint32_t>(rebaseStatusCode(c)))) << c;
      EXPECT_EQ(unrebaseStatusCode(rebaseStatusCode(c)), c);
      EXPECT_EQ(unrebaseStatusCode(rebaseStatusCode(-c)), -c);
    }
  }
}

TEST(StatusCodes, EntriesBeyondThirteenDoNotExist) {
  int32_t low = 7;
  int32_t high = 8;
  uint32_t base = 9;
  int32_t kind = 10;
  // Index 13 is the last entry, the mirror of row 6, and a null kind pointer is accepted. The call
  // overwrites the outputs, so the markers are set again before the refused indexes are tried.
  EXPECT_TRUE(getErrorRangeRow(13, low, high, base, nullptr));
  low = 7;
  high = 8;
  base = 9;
  for (uint32_t index : {14u, 15u, 0xFFFFFFFFu}) {
    EXPECT_FALSE(getErrorRangeRow(index, low, high, base, &kind));
    EXPECT_EQ(low, 7);
    EXPECT_EQ(high, 8);
    EXPECT_EQ(base, 9u);
    EXPECT_EQ(kind, 10);
  }
}

TEST(StatusCodes, RebaseMovesOnlyCodesOfTheTable) {
  const struct {
    int32_t in;
    int32_t out;
  } cases[] = {
      {-223800, code(0xBFFA47FF)},
      {-223899, code(0xBFFA479C)},
      {-200000, code(0xBFFA4BFF)},
      {-10000, code(0xBFFA63FF)},
      {-309700, code(0xBFFA7064)},
      {223800, 0x4005B801},
      {-1, -1},
      {0, 0},
      {-223799, -223799},
      {-52000, -52000},
      {code(0xBFFA4011), code(0xBFFA4011)},
  };
  for (const auto& c : cases) EXPECT_EQ(rebaseStatusCode(c.in), c.out) << c.in;
}

TEST(StatusCodes, UnrebaseKeepsCodesOutsideEveryMappedRange) {
  // 0xBFFA7065 is one past the highest mapped code, 0xBFFA7064, and 0xBFFA4011 lies below the
  // lowest, 0xBFFA4738.
  for (int32_t c : {0, -1, 12345, code(0xBFFA4011), code(0xBFFA0010), code(0xBFFA7065), code(0x3FFF0085)}) {
    EXPECT_EQ(unrebaseStatusCode(c), c) << c;
  }
  EXPECT_EQ(unrebaseStatusCode(code(0xBFFA6FFF)), -88000);
  EXPECT_EQ(unrebaseStatusCode(0x4005B801), 223800);
}

// Kinds 1 to 5 come from the table row, for errors and mirrored warnings alike (10500 gives 4),
// and 6 is the answer when nothing matches. A rebased code gives 0: -223800 is kind 1, but its
// image 0xBFFA47FF is not, so the kind has to be asked for before rebasing.
TEST(StatusCodes, ClassifyByFamilyThenByRow) {
  const struct {
    int32_t code;
    int32_t kind;
  } cases[] = {
      {code(0xBFFA4000), 0},
      {code(0x3FFF0005), 0},
      {code(0xBFFC0001), 0},
      {code(0x3FFA9010), 0},
      {-200000, 2},
      {-309750, 5},
      {10500, 4},
      {-88306, 2},
      {-50352, 3},
      {-224650, 1},
      {-1, 6},
      {0, 6},
      {code(0xBFFA47FF), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(classifyStatusCode(c.code), c.kind) << std::hex << c.code;
}

}  // namespace
