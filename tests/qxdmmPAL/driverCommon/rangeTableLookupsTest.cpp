// Command values of attributes through their range tables.
#include <gtest/gtest.h>

#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/rangeTableLookups.h"
#include "gel/familySeam.h"
#include "qxivi/engine.h"

namespace {

using nQXMDBG100::tStatus2;

// Checks the lookups between an attribute's value and the command code in its range table, in both
// directions. A lookup takes the attribute's table from the session, finds the row for a value or
// a code, and hands out the row's other side and its text. Errors travel in a status object that
// the caller passes along: a call that finds an error there does nothing, so several calls can be
// chained and checked once. The last test covers the end-of-table check that such walks depend on.
constexpr ViAttr kSlope = 1200201;
constexpr ViAttr kRange = 1200202;
constexpr ViAttr kBare = 1200203;

// Value and command code are crossed on purpose of contrast: value 0 has code 1 and value 1 has
// code 0, so returning the value in place of the code would be noticed.
IviRangeTableEntry gSlopeRows[] = {
    {0, 0, 0, "falling", 1}, {1, 0, 0, "rising", 0}, IVI_RANGE_TABLE_LAST_ENTRY};
IviRangeTable gSlopeTable = {IVI_VAL_DISCRETE, VI_TRUE, VI_TRUE, gSlopeRows};
// DC volts of the V31A, as coerced ranges.
IviRangeTableEntry gRangeRows[] = {{-1, -1, -1, "", 12}, {0, 0.1, 0.1, "10000000.0", 2},
                                   {0.1, 1, 1, "10000000.0", 3}, {1, 10, 10, "10000000.0", 4},
                                   {10, 100, 100, "10000000.0", 5}, {100, 300, 300, "10000000.0", 6},
                                   IVI_RANGE_TABLE_LAST_ENTRY};
// In a coerced table a row covers a span and stands for one value: 0.05 lies between 0 and 0.1 and
// gives code 2. The value 10 borders two rows and takes the earlier one, code 4.
IviRangeTable gRangeTable = {IVI_VAL_COERCED, VI_TRUE, VI_TRUE, gRangeRows};

class RangeTableLookups : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", "", &vi), VI_SUCCESS);
    ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kSlope, "SLOPE", 1, 0, nullptr, nullptr, &gSlopeTable), VI_SUCCESS);
    ASSERT_EQ(Ivi_AddAttributeViReal64(vi, kRange, "RANGE", 10.0, 0, nullptr, nullptr, &gRangeTable, 0), VI_SUCCESS);
    // Has no range table, which gives the lookups a valid attribute that still has no command
    // value.
    ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kBare, "BARE", 3, 0, nullptr, nullptr, nullptr), VI_SUCCESS);
  }
  void TearDown() override { Ivi_Dispose(vi); }
  ViSession vi = 0;
};

TEST_F(RangeTableLookups, TheEntryOfTheCurrentValueGivesCodeAndText) {
  struct tCase {
    ViReal64 range;
    ViInt32 code;
    const char* text;
  };
  for (const tCase& c : {tCase{-1, 12, ""}, tCase{0.05, 2, "10000000.0"}, tCase{10, 4, "10000000.0"},
                         tCase{150, 6, "10000000.0"}}) {
    ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", kRange, 0, c.range), VI_SUCCESS);
    tStatus2 status;
    // No row has the code -5, so finding it afterwards means that the lookup wrote nothing.
    ViInt32 code = -5;
    ViConstString text = nullptr;
    nQXDMM220::getViReal64AttrCmdValue(vi, "", kRange, &code, &text, status);
    EXPECT_EQ(status.code, 0) << c.range;
    EXPECT_EQ(code, c.code) << c.range;
    EXPECT_STREQ(text, c.text) << c.range;
  }
  tStatus2 status;
  ViInt32 code = -5;
  // The slope still has its default 1, whose code is 0. The text output is optional, and null is
  // accepted for it.
  nQXDMM220::getViInt32AttrCmdValue(vi, "", kSlope, &code, nullptr, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(code, 0);
}

TEST_F(RangeTableLookups, FailuresAreFoldedWithTheDriversSource) {
  tStatus2 status;
  ViInt32 code = -5;
  nQXDMM220::getViInt32AttrCmdValue(vi, "", kBare, &code, nullptr, status);
  EXPECT_NE(status.code, 0) << "an attribute without a table has no command value";
  EXPECT_STREQ(status.getFile(), "source/qxdmmPAL/qxdmmPAL");
  EXPECT_STREQ(status.getComponent(), "qxdmmPAL");
  EXPECT_EQ(code, -5);

  tStatus2 unknown;
  nQXDMM220::getViReal64AttrCmdValue(vi, "", 1209999, &code, nullptr, unknown);
  EXPECT_EQ(unknown.code, IVI_ERROR_INVALID_ATTRIBUTE);

  // An error on entry: nothing is read.
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kSlope, 0, 0), VI_SUCCESS);
  // The status still holds the error from the unknown attribute. The slope is now 0 and would give
  // code 1, so the unchanged -5 shows that the lookup stopped at once and kept the first error.
  nQXDMM220::getViInt32AttrCmdValue(vi, "", kSlope, &code, nullptr, unknown);
  EXPECT_EQ(code, -5);
  EXPECT_EQ(unknown.code, IVI_ERROR_INVALID_ATTRIBUTE);
}

// A range code read from the device turns back into the range value.
TEST_F(RangeTableLookups, ACommandValueGivesItsEntrysValueBack) {
  tStatus2 status;
  ViReal64 value = -5;
  ViConstString text = nullptr;
  // Code 4 belongs to the row from 1 to 10 and gives back 10, the value the row stands for, not
  // its lower bound.
  nQXDMM220::getViReal64FromCmdValue(vi, "", kRange, 4, &value, &text, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(value, 10.0);
  EXPECT_STREQ(text, "10000000.0");
  nQXDMM220::getViReal64FromCmdValue(vi, "", kRange, 12, &value, nullptr, status);
  EXPECT_EQ(value, -1.0);

  // A code without an entry, then nothing more on the error status.
  value = -5;
  nQXDMM220::getViReal64FromCmdValue(vi, "", kRange, 99, &value, nullptr, status);
  EXPECT_EQ(status.code, IVI_ERROR_INVALID_VALUE);
  EXPECT_EQ(value, -5);
  // Code 4 is valid and worked above, but the status now carries the error of code 99, so the
  // value stays -5.
  nQXDMM220::getViReal64FromCmdValue(vi, "", kRange, 4, &value, nullptr, status);
  EXPECT_EQ(value, -5);
}

// A given value's entry, as the ADC-sample ratio takes it; nothing on an
// error status.
TEST_F(RangeTableLookups, AGivenValueGivesItsEntrysCode) {
  tStatus2 status;
  ViInt32 code = -5;
  ViConstString text = nullptr;
  // The value comes from the caller, not the session: 0.5 falls in the row from 0.1 to 1 and gives
  // code 3, while the attribute's own 10 would give 4. Just past the last row, 301 is refused.
  nQXDMM220::lookupViReal64CmdValue(vi, "", kRange, &code, &text, status, 0.5);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(code, 3);
  EXPECT_STREQ(text, "10000000.0");
  nQXDMM220::lookupViReal64CmdValue(vi, "", kRange, &code, nullptr, status, 301);
  EXPECT_EQ(status.code, IVI_ERROR_INVALID_VALUE);
  code = -5;
  nQXDMM220::lookupViReal64CmdValue(vi, "", kRange, &code, nullptr, status, 0.5);
  EXPECT_EQ(code, -5);
  tStatus2 noTable;
  nQXDMM220::lookupViReal64CmdValue(vi, "", kBare, &code, nullptr, noTable, 3);
  EXPECT_LT(noTable.code, 0);
}

// Only the end row ends a table walk, and an error status ends it too.
TEST(RangeTableEnd, OnlyTheEndRowOrAnErrorEndsAWalk) {
  const IviRangeTableEntry end = IVI_RANGE_TABLE_LAST_ENTRY;
  // Each of these four rows misses the end row in one way: an empty text, a code of 1, a non-zero
  // bound or a null text. One matching field must not end a walk early.
  const IviRangeTableEntry zeros = {0, 0, 0, "", 0};
  const IviRangeTableEntry textOnly = {0, 0, 0, IVI_RANGE_TABLE_END_STRING, 1};
  const IviRangeTableEntry valued = {0, 1, 0, IVI_RANGE_TABLE_END_STRING, 0};
  const IviRangeTableEntry noText = {0, 0, 0, nullptr, 0};
  tStatus2 clean;
  EXPECT_TRUE(nQXDMM220::isRangeTableEnd(&end, clean));
  size_t walked = 0;
  for (const IviRangeTableEntry* row = gRangeRows; !nQXDMM220::isRangeTableEnd(row, clean); ++row) ++walked;
  EXPECT_EQ(walked, 6u);
  for (const IviRangeTableEntry* row : {&zeros, &textOnly, &valued, &noText}) {
    EXPECT_FALSE(nQXDMM220::isRangeTableEnd(row, clean));
  }
  EXPECT_FALSE(nQXDMM220::isRangeTableEnd(nullptr, clean));
  tStatus2 failed;
  failed.setCode(-1, "test", "test", 1);
  // The status counts before the row does. Once it holds an error, an ordinary row and even a null
  // pointer end the walk, so a loop can't run on after a failure.
  EXPECT_TRUE(nQXDMM220::isRangeTableEnd(&zeros, failed));
  EXPECT_TRUE(nQXDMM220::isRangeTableEnd(nullptr, failed));
}

}  // namespace
