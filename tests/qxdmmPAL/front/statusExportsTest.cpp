// The status exports that answer without a slot: the range classes of a
// reading and the cached last reading of a fetch.
#include <cmath>
#include <limits>

#include "exportSupport.h"
#include "privateObjects.h"

namespace fronttest::statusexports {
namespace {

using CachedMeasurement = SessionExports;

// The outputs start at 99 or 9, so a zero found afterwards was written by the export and is not
// just left over. A session without any fetch answers with success, not with an error.
TEST_F(CachedMeasurement, BeforeAnyFetchTheCacheAnswersZeroes) {
  ViReal64 reading = 99;
  EXPECT_EQ(qxdmmPAL_CachedFetch(_vi, &reading), VI_SUCCESS);
  EXPECT_EQ(reading, 0.0);
  ViInt32 backlog = 9;
  ViInt16 state = 9;
  EXPECT_EQ(qxdmmPAL_CachedReadStatus(_vi, &backlog, &state), VI_SUCCESS);
  EXPECT_EQ(backlog, 0);
  EXPECT_EQ(state, 0);
  uint64_t counter = 9;
  ViInt32 function = 9;
  EXPECT_EQ(qxdmmPAL_GetLastRetrievedMeasurement(_vi, &backlog, &counter, &reading, &function), VI_SUCCESS);
  EXPECT_EQ(backlog, 0);
  EXPECT_EQ(counter, 0u);
  // Null pointers are skipped.
  EXPECT_EQ(qxdmmPAL_CachedReadStatus(_vi, nullptr, nullptr), VI_SUCCESS);
  // The answers come from the cache alone: slot 13 of the driver was not called once.
  EXPECT_EQ(_fake20.calls(13), 0u);
}

// The function is captured at the initiate, while the reading and the count come from the fetches.
// Function 3 is configured and initiated, then the attribute is changed to 1, and the cache must
// still answer 3.
TEST_F(CachedMeasurement, AFivePointFetchLeavesItsLastReadingCountAndFunction) {
  ASSERT_EQ(qxdmmPAL_ConfigureMeasurement(_vi, 3, 1.0, 5.5), VI_SUCCESS);
  ASSERT_EQ(qxdmmPAL_Initiate(_vi), VI_SUCCESS);
  // The function of the initiate counts, not a later one.
  ASSERT_EQ(Ivi_SetAttributeViInt32(_vi, nullptr, QXDMM_ATTR_FUNCTION, 0, 1), VI_SUCCESS);
  fake().readingCount = 5;
  ViReal64 values[5];
  ViInt32 points = 0;
  ASSERT_EQ(qxdmmPAL_FetchMultiPoint(_vi, 1000, 5, values, &points), VI_SUCCESS);
  ASSERT_EQ(points, 5);

  ViReal64 reading = 0;
  EXPECT_EQ(qxdmmPAL_CachedFetch(_vi, &reading), VI_SUCCESS);
  // Of the five readings fetched, the cache keeps only the last one, which is 5.0 in the fake.
  EXPECT_EQ(reading, 5.0);
  ViInt32 backlog = 0;
  ViInt16 state = 0;
  EXPECT_EQ(qxdmmPAL_CachedReadStatus(_vi, &backlog, &state), VI_SUCCESS);
  // The backlog and the state both become 1 once a reading is cached. They do not give the number
  // of points, which was 5.
  EXPECT_EQ(backlog, 1);
  EXPECT_EQ(state, 1);
  // The counter is taken as a baseline and compared by difference later, so the test does not
  // depend on its absolute value.
  uint64_t before = 0;
  ViInt32 function = 0;
  ASSERT_EQ(qxdmmPAL_GetLastRetrievedMeasurement(_vi, &backlog, &before, &reading, &function), VI_SUCCESS);
  EXPECT_EQ(function, 3);

  // A second fetch counts once more; an empty array leaves the cache alone.
  fake().readings[0] = 8.5;
  // The fake now has one reading to give, so the request for five points leaves readings[0], 8.5,
  // as the last one.
  fake().readingCount = 1;
  ASSERT_EQ(qxdmmPAL_FetchMultiPoint(_vi, 1000, 5, values, &points), VI_SUCCESS);
  // An array size of 0 must succeed without touching the cache. The checks below would show it as
  // a second count or as a reading other than 8.5.
  ASSERT_EQ(qxdmmPAL_FetchMultiPoint(_vi, 1000, 0, values, &points), VI_SUCCESS);
  uint64_t after = 0;
  ASSERT_EQ(qxdmmPAL_GetLastRetrievedMeasurement(_vi, &backlog, &after, &reading, &function), VI_SUCCESS);
  EXPECT_EQ(after, before + 1);
  EXPECT_EQ(backlog, 1);
  EXPECT_EQ(reading, 8.5);
  EXPECT_EQ(function, 3);
}

// Deleting the cache is what makes the read fail. The output must then keep its 42, and the status
// returned must be the same one recorded as the session's primary error.
TEST_F(CachedMeasurement, AFailedCacheReadIsMappedAndRecorded) {
  ASSERT_EQ(qxdmmPAL::deleteFetchCache(_vi), VI_SUCCESS);
  ViReal64 reading = 42;
  ViStatus status = qxdmmPAL_CachedFetch(_vi, &reading);
  EXPECT_LT(status, 0);
  EXPECT_EQ(reading, 42);
  EXPECT_EQ(takeError(_vi).primary, status);
  // Puts a cache back so that the session is complete again when the fixture finishes with it.
  ASSERT_EQ(qxdmmPAL::createFetchCache(_vi), VI_SUCCESS);
}

using RangeClasses = SessionExports;

TEST_F(RangeClasses, NaNAndPositiveInfinityAreOverAndNegativeInfinityUnderRange) {
  const double inf = std::numeric_limits<double>::infinity();
  // The finite rows show that sign and size do not matter: -0.0 and even -1e308 are neither over
  // nor under range. NaN has no sign to go by and counts as over.
  const struct {
    double reading;
    bool over;
    bool under;
  } rows[] = {
      {std::nan(""), true, false}, {-inf, false, true}, {inf, true, false},
      {-0.0, false, false},        {1.5, false, false}, {-1e308, false, false},
  };
  for (const auto& row : rows) {
    // 7 is neither VI_TRUE nor VI_FALSE, so an output the export fails to write cannot pass.
    ViBoolean over = 7;
    ViBoolean under = 7;
    EXPECT_EQ(qxdmmPAL_IsOverRange(_vi, row.reading, &over), VI_SUCCESS) << row.reading;
    EXPECT_EQ(qxdmmPAL_IsUnderRange(_vi, row.reading, &under), VI_SUCCESS) << row.reading;
    EXPECT_EQ(over, row.over ? VI_TRUE : VI_FALSE) << row.reading;
    EXPECT_EQ(under, row.under ? VI_TRUE : VI_FALSE) << row.reading;
  }
}

}  // namespace
}  // namespace fronttest::statusexports
