// Range tables: the three kinds at and around their bounds, every lookup,
// precision, range-table callbacks, stored tables and session-owned tables.
#include <cmath>
#include <limits>
#include <string>

#include "engineFixture.h"

namespace ivitest {
namespace {

// The lookups in this file expect a discrete row to match on its first field alone, so the second
// and third fields stay zero. The last field is the command value.
IviRangeTableEntry kDiscreteRows[] = {
    {1.0, 0, 0, "one", 10},
    {2.0, 0, 0, "two", 20},
    IVI_RANGE_TABLE_LAST_ENTRY,
};
IviRangeTable kDiscrete = {IVI_VAL_DISCRETE, VI_TRUE, VI_TRUE, kDiscreteRows};

// The gap between 10 and 20 is deliberate: 15 lies between the lowest and highest bounds, yet it
// must be refused because no single row holds it.
IviRangeTableEntry kRangedRows[] = {
    {0.0, 10.0, 0, "low", 1},
    {20.0, 30.0, 0, "high", 2},
    IVI_RANGE_TABLE_LAST_ENTRY,
};
IviRangeTable kRanged = {IVI_VAL_RANGED, VI_TRUE, VI_TRUE, kRangedRows};

// The auto-range codes come first, then ranges coerced up to their maximum.
IviRangeTableEntry kCoercedRows[] = {
    {-1.0, -1.0, -1.0, "", 12},      {-2.0, -2.0, -2.0, "", 13}, {-3.0, -3.0, -3.0, "", 14},
    {0.0, 1e6, 1e6, "1000000.0", 3}, {1e6, 1e7, 1e7, "1e7", 2},  {1e7, 1e10, 1e10, "1e10", 1},
    IVI_RANGE_TABLE_LAST_ENTRY,
};
// The two flags say that the table has no minimum but has a maximum. The integer test below reads
// them back through Ivi_GetAttrMinMaxViInt32.
IviRangeTable kCoerced = {IVI_VAL_COERCED, VI_FALSE, VI_TRUE, kCoercedRows};

IviRangeTableEntry kDigitsRows[] = {
    {3.5, 0, 0, "", 0}, {4.5, 0, 0, "", 1}, {5.5, 0, 0, "", 2}, {6.5, 0, 0, "", 3}, IVI_RANGE_TABLE_LAST_ENTRY,
};
// The half-digit values let the precision test offer 5.500001 against 5.5. The table claims
// neither a minimum nor a maximum.
IviRangeTable kDigits = {IVI_VAL_DISCRETE, VI_FALSE, VI_FALSE, kDigitsRows};

// Its only value, 100.0, is missing from kDiscrete, and kDiscrete's values are missing here, so
// whether a set succeeds shows which of the two tables is in force.
IviRangeTableEntry kOtherRows[] = {{100.0, 0, 0, "other", 7}, IVI_RANGE_TABLE_LAST_ENTRY};
IviRangeTable kOtherTable = {IVI_VAL_DISCRETE, VI_FALSE, VI_FALSE, kOtherRows};

// One value tried against one table. The check status is also the status expected from a set, and
// the last field counts only when that status is VI_SUCCESS.
struct BoundCase {
  IviRangeTablePtr table;
  double value;
  ViStatus check;
  double stored;  // after a set, when the check passes
};

// A NaN compares false with everything, so a range test written as "below minimum or above
// maximum" would let it through. The last three bound cases guard against that for each kind.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The values sit on each bound and just beside it. For example, 1.5e6 lies in the 1e6 to 1e7 row
// and is stored as 1e7, while -1.5 falls between the single-point rows for -1 and -2 and is
// refused.
const BoundCase kBoundCases[] = {
    {&kDiscrete, 0.999, IVI_ERROR_INVALID_VALUE, 0},
    {&kDiscrete, 1.0, VI_SUCCESS, 1.0},
    {&kDiscrete, 1.5, IVI_ERROR_INVALID_VALUE, 0},
    {&kDiscrete, 2.0, VI_SUCCESS, 2.0},
    {&kDiscrete, 2.001, IVI_ERROR_INVALID_VALUE, 0},
    {&kRanged, -0.001, IVI_ERROR_INVALID_VALUE, 0},
    {&kRanged, 0.0, VI_SUCCESS, 0.0},
    {&kRanged, 10.0, VI_SUCCESS, 10.0},
    {&kRanged, 10.001, IVI_ERROR_INVALID_VALUE, 0},
    {&kRanged, 25.0, VI_SUCCESS, 25.0},
    {&kRanged, 30.001, IVI_ERROR_INVALID_VALUE, 0},
    {&kCoerced, -1.0, VI_SUCCESS, -1.0},
    {&kCoerced, -2.0, VI_SUCCESS, -2.0},
    {&kCoerced, -3.0, VI_SUCCESS, -3.0},
    {&kCoerced, -1.5, IVI_ERROR_INVALID_VALUE, 0},
    {&kCoerced, -0.001, IVI_ERROR_INVALID_VALUE, 0},
    {&kCoerced, 0.0, VI_SUCCESS, 1e6},
    {&kCoerced, 5.0, VI_SUCCESS, 1e6},
    {&kCoerced, 1e6, VI_SUCCESS, 1e6},  // the first matching row wins
    {&kCoerced, 1.5e6, VI_SUCCESS, 1e7},
    {&kCoerced, 1e10, VI_SUCCESS, 1e10},
    {&kCoerced, 1.0000001e10, IVI_ERROR_INVALID_VALUE, 0},
    {&kDiscrete, kNaN, IVI_ERROR_INVALID_VALUE, 0},
    {&kRanged, kNaN, IVI_ERROR_INVALID_VALUE, 0},
    {&kCoerced, kNaN, IVI_ERROR_INVALID_VALUE, 0},
};

// One attribute serves all cases and its stored table is swapped for each one. The check callback
// and a real set must agree on the status.
TEST_F(EngineTest, DefaultCheckAndCoercionFollowTheTableKind) {
  ASSERT_EQ(Ivi_AddAttributeViReal64(vi, kReal, "REAL", 1.0, 0, nullptr, nullptr, nullptr, 0), VI_SUCCESS);
  for (const BoundCase& c : kBoundCases) {
    SCOPED_TRACE(number(c.value) + " in table kind " + std::to_string(c.table->type));
    ASSERT_EQ(Ivi_SetStoredRangeTablePtr(vi, kReal, c.table), VI_SUCCESS);
    // Starts each case from a value the new table accepts: -1.0 for kCoerced, whose row coerces it
    // to itself, and 1.0 for the other two. Without this, the value left by the previous case
    // would be the starting point.
    ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", kReal, 0, c.table == &kCoerced ? -1.0 : 1.0), VI_SUCCESS);
    double before = getReal(kReal);
    EXPECT_EQ(Ivi_DefaultCheckCallbackViReal64(vi, "", kReal, c.value), c.check);
    EXPECT_EQ(Ivi_SetAttributeViReal64(vi, "", kReal, 0, c.value), c.check);
    // A refused set must leave the earlier value in place, while an accepted one stores the
    // coerced value, which can differ from the one passed in.
    EXPECT_EQ(getReal(kReal), c.check == VI_SUCCESS ? c.stored : before);
  }
}

TEST_F(EngineTest, IntegerAttributesUseTheirTablesExactly) {
  ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kInt, "INT", 1, 0, nullptr, nullptr, &kCoerced), VI_SUCCESS);
  // The integer goes through the same real-valued rows: 1500000 lies between 1e6 and 1e7, so it is
  // stored as 10000000.
  EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 0, 1500000), VI_SUCCESS);
  EXPECT_EQ(getInt(kInt), 10000000);
  ViInt32 coerced = 0;
  // -2 matches the second row, whose coerced value is -2 as well, so the special code passes
  // through unchanged.
  EXPECT_EQ(Ivi_DefaultCoerceCallbackViInt32(vi, "", kInt, -2, &coerced), VI_SUCCESS);
  EXPECT_EQ(coerced, -2);
  EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 0, -4), IVI_ERROR_INVALID_VALUE);
  ViInt32 low = 0;
  ViInt32 high = 0;
  // Both flags start at the opposite of the expected answer, so a call that left them untouched
  // would fail the checks.
  ViBoolean hasMin = VI_TRUE;
  ViBoolean hasMax = VI_FALSE;
  EXPECT_EQ(Ivi_GetAttrMinMaxViInt32(vi, "", kInt, &low, &high, &hasMin, &hasMax), VI_SUCCESS);
  // The low bound is the smallest row minimum, -3, and is reported even though the table says it
  // has no minimum. The flags therefore come from the table and the bounds from its rows.
  EXPECT_EQ(low, -3);
  EXPECT_EQ(high, 2147483647);  // 1e10 saturates
  EXPECT_EQ(hasMin, VI_FALSE);
  EXPECT_EQ(hasMax, VI_TRUE);
  // No table: every value passes.
  ASSERT_EQ(Ivi_SetStoredRangeTablePtr(vi, kInt, nullptr), VI_SUCCESS);
  EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 0, -4), VI_SUCCESS);
}

TEST_F(EngineTest, DiscreteRealsMatchToTheComparePrecision) {
  ASSERT_EQ(Ivi_AddAttributeViReal64(vi, kReal, "DIGITS", 5.5, 0, nullptr, nullptr, &kDigits, 5), VI_SUCCESS);
  // At 5 digits 5.500001 counts as equal to 5.5. What is stored is the row's 5.5, not the value
  // passed in.
  EXPECT_EQ(Ivi_SetAttributeViReal64(vi, "", kReal, 0, 5.500001), VI_SUCCESS);
  EXPECT_EQ(getReal(kReal), 5.5);
  ASSERT_EQ(Ivi_SetAttrComparePrecision(vi, kReal, 0), VI_SUCCESS);  // 14 digits
  EXPECT_EQ(Ivi_SetAttributeViReal64(vi, "", kReal, 0, 5.500001), IVI_ERROR_INVALID_VALUE);
  // 16 is out of range for a precision. The refusal must leave the earlier setting, which is read
  // back below as 0 and not as the 14 digits it stands for.
  EXPECT_EQ(Ivi_SetAttrComparePrecision(vi, kReal, 16), IVI_ERROR_INVALID_VALUE);
  ViInt32 result = 9;
  ViInt32 precision = -1;
  EXPECT_EQ(Ivi_GetAttrComparePrecision(vi, kReal, &precision), VI_SUCCESS);
  EXPECT_EQ(precision, 0);

  // The result is 0 for equal, 1 when a is greater and -1 when b is greater.
  struct CompareCase {
    ViInt32 precision;
    double a;
    double b;
    ViInt32 result;
  };
  // Values are not simply rounded and then compared: at 3 digits 1234 and 1236 would round to 1230
  // and 1240, yet they count as equal, while 1234 and 1240 do not. Two NaNs give 1, never equal.
  // Equal infinities need care too, since their difference is NaN.
  const CompareCase compares[] = {
      {5, 5.500001, 5.5, 0},        {0, 5.500001, 5.5, 1},  {14, 5.5, 5.500001, -1},
      {8, 1e-3, 1.000000001e-3, 0}, {14, 0.0, -0.0, 0},     {14, kNaN, kNaN, 1},
      {14, HUGE_VAL, HUGE_VAL, 0},  {3, 1234.0, 1236.0, 0}, {3, 1234.0, 1240.0, -1},
  };
  for (const CompareCase& c : compares) {
    SCOPED_TRACE(number(c.a) + " vs " + number(c.b));
    EXPECT_EQ(Ivi_CompareWithPrecision(c.precision, c.a, c.b, &result), VI_SUCCESS);
    EXPECT_EQ(result, c.result);
  }
  EXPECT_EQ(Ivi_CompareWithPrecision(-1, 1, 1, &result), IVI_ERROR_INVALID_VALUE);
  EXPECT_EQ(Ivi_CompareWithPrecision(5, 1, 1, nullptr), IVI_ERROR_NULL_POINTER);
}

// The callback signature has no room for user data, so the test hands over its choice of table
// through this global. Set it before any call that may consult the callback.
IviRangeTablePtr gCallbackTable = nullptr;

ViStatus tableCallback(ViSession, ViConstString, ViAttr, IviRangeTablePtr* table) {
  *table = gCallbackTable;
  return VI_SUCCESS;
}

// The callback decides the table in force, but the stored pointer stays as it was. Hence
// Ivi_GetAttrRangeTable gives kOtherTable while Ivi_GetStoredRangeTablePtr still gives kDiscrete.
TEST_F(EngineTest, ARangeTableCallbackOverridesTheStoredTable) {
  ASSERT_EQ(Ivi_AddAttributeViReal64(vi, kReal, "RANGE", 1.0, 0, nullptr, nullptr, &kDiscrete, 0), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttrRangeTableCallback(vi, kReal, tableCallback), VI_SUCCESS);
  gCallbackTable = &kOtherTable;
  IviRangeTablePtr table = nullptr;
  EXPECT_EQ(Ivi_GetAttrRangeTable(vi, "", kReal, &table), VI_SUCCESS);
  EXPECT_EQ(table, &kOtherTable);
  EXPECT_EQ(Ivi_GetStoredRangeTablePtr(vi, kReal, &table), VI_SUCCESS);
  EXPECT_EQ(table, &kDiscrete);
  // 2.0 is valid in the stored table only and 100.0 in the callback's only, so this pair shows
  // that setting a value consults the callback too.
  EXPECT_EQ(Ivi_SetAttributeViReal64(vi, "", kReal, 0, 2.0), IVI_ERROR_INVALID_VALUE);
  EXPECT_EQ(Ivi_SetAttributeViReal64(vi, "", kReal, 0, 100.0), VI_SUCCESS);
  // A callback answering no table lets every value through.
  gCallbackTable = nullptr;
  EXPECT_EQ(Ivi_SetAttributeViReal64(vi, "", kReal, 0, -7.0), VI_SUCCESS);
}

TEST_F(EngineTest, AWriteCallbackCanSwapAnotherAttributesTableAtRunTime) {
  addRecordedAttributes();
  ASSERT_EQ(Ivi_SetStoredRangeTablePtr(vi, kReal, &kDiscrete), VI_SUCCESS);
  // Runs while kInt is being written and calls back into the same session. It relies on the read
  // giving the value now being written: 1 selects kOtherTable, anything else kDiscrete.
  recorder.scripts[kInt].duringWrite = [](ViSession session) {
    ViInt32 mode = 0;
    Ivi_GetAttributeViInt32(session, "", kInt, 0, &mode);
    Ivi_SetStoredRangeTablePtr(session, kReal, mode == 1 ? &kOtherTable : &kDiscrete);
  };
  // The same set of 100.0 is tried three times, and only the writes to kInt in between change its
  // outcome: refused, accepted, then refused again.
  EXPECT_EQ(Ivi_SetAttributeViReal64(vi, "", kReal, 0, 100.0), IVI_ERROR_INVALID_VALUE);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 0, 1), VI_SUCCESS);
  EXPECT_EQ(Ivi_SetAttributeViReal64(vi, "", kReal, 0, 100.0), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 0, 0), VI_SUCCESS);
  EXPECT_EQ(Ivi_SetAttributeViReal64(vi, "", kReal, 0, 100.0), IVI_ERROR_INVALID_VALUE);
}

TEST(IviRangeTableLookups, EveryLookupFindsTheFirstMatchingRow) {
  ViReal64 low = 0;
  ViReal64 high = 0;
  ViReal64 coerced = 0;
  ViInt32 index = -1;
  ViConstString text = nullptr;
  ViInt32 command = -1;

  // 1e6 is both the maximum of row 3 and the minimum of row 4, so this proves that the search
  // stops at the first match. Indexes count from 0 and include the three special rows.
  EXPECT_EQ(Ivi_GetViReal64EntryFromValue(1e6, &kCoerced, &low, &high, &coerced, &index, &text, &command), 0);
  EXPECT_EQ(index, 3);
  EXPECT_EQ(coerced, 1e6);
  EXPECT_STREQ(text, "1000000.0");
  EXPECT_EQ(command, 3);
  EXPECT_EQ(Ivi_GetViReal64EntryFromValue(-2.0, &kCoerced, nullptr, nullptr, nullptr, nullptr, nullptr, &command), 0);
  EXPECT_EQ(command, 13);
  EXPECT_EQ(Ivi_GetViReal64EntryFromString("1e7", &kCoerced, &low, &high, &coerced, &index, &command), 0);
  EXPECT_EQ(low, 1e6);
  EXPECT_EQ(high, 1e7);
  EXPECT_EQ(command, 2);
  EXPECT_EQ(Ivi_GetViReal64EntryFromIndex(5, &kCoerced, &low, &high, &coerced, &text, &command), 0);
  EXPECT_EQ(coerced, 1e10);
  EXPECT_STREQ(text, "1e10");
  // Index 6 is the position of the end row, which is not an entry, so the last valid index is 5.
  EXPECT_EQ(Ivi_GetViReal64EntryFromIndex(6, &kCoerced, &low, &high, &coerced, &text, &command),
            IVI_ERROR_INVALID_VALUE);
  EXPECT_EQ(Ivi_GetViReal64EntryFromIndex(-1, &kCoerced, nullptr, nullptr, nullptr, nullptr, nullptr),
            IVI_ERROR_INVALID_VALUE);
  EXPECT_EQ(Ivi_GetViReal64EntryFromCmdValue(1, &kCoerced, &low, &high, &coerced, &index, &text), 0);
  EXPECT_EQ(index, 5);
  EXPECT_EQ(Ivi_GetViReal64EntryFromCoercedVal(1e7, &kCoerced, &low, &high, &index, &text, &command), 0);
  EXPECT_EQ(index, 4);
  // 3.0 lies inside row 3, but this lookup compares with the coerced values only, and no row
  // coerces to 3.0.
  EXPECT_EQ(Ivi_GetViReal64EntryFromCoercedVal(3.0, &kCoerced, &low, &high, &index, &text, &command),
            IVI_ERROR_INVALID_VALUE);

  ViInt32 value = 0;
  EXPECT_EQ(Ivi_GetViInt32EntryFromValue(2, &kDiscrete, &value, nullptr, nullptr, &index, &text, &command), 0);
  EXPECT_EQ(value, 2);
  EXPECT_STREQ(text, "two");
  EXPECT_EQ(command, 20);
  EXPECT_EQ(Ivi_GetViInt32EntryFromString("one", &kDiscrete, &value, nullptr, nullptr, &index, &command), 0);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(Ivi_GetViInt32EntryFromCmdValue(20, &kDiscrete, &value, nullptr, nullptr, &index, &text), 0);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(Ivi_GetViInt32EntryFromValue(3, &kDiscrete, &value, nullptr, nullptr, &index, &text, &command),
            IVI_ERROR_INVALID_VALUE);
  // Every output is null here, so a failed lookup must also cope with having nowhere to write.
  EXPECT_EQ(Ivi_GetViInt32EntryFromString("three", &kDiscrete, nullptr, nullptr, nullptr, nullptr, nullptr),
            IVI_ERROR_INVALID_VALUE);

  ViInt64 big = 0;
  // The first output is the minimum of the matching row, not the value looked up: 25 lies in 20 to
  // 30, so 20 comes back.
  EXPECT_EQ(Ivi_GetViInt64EntryFromValue(25, &kRanged, &big, nullptr, nullptr, &index, &text, &command), 0);
  EXPECT_EQ(big, 20);
  EXPECT_EQ(command, 2);
  // 15 falls in the gap between the two rows.
  EXPECT_EQ(Ivi_GetViInt64EntryFromValue(15, &kRanged, &big, nullptr, nullptr, &index, &text, &command),
            IVI_ERROR_INVALID_VALUE);
  EXPECT_EQ(Ivi_GetViReal64EntryFromValue(kNaN, &kDiscrete, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            IVI_ERROR_INVALID_VALUE);
  // A missing table gives the null-pointer error, unlike a value that no row matches.
  EXPECT_EQ(Ivi_GetViReal64EntryFromValue(1.0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            IVI_ERROR_NULL_POINTER);
}

TEST(IviRangeTableLookups, ValidationChecksKindRowsAndTheEndRow) {
  ViInt32 count = 0;
  EXPECT_EQ(Ivi_ValidateRangeTable(&kCoerced), VI_SUCCESS);
  EXPECT_EQ(Ivi_GetRangeTableNumEntries(&kCoerced, &count), VI_SUCCESS);
  EXPECT_EQ(count, 6);

  // A table with nothing but its end row is valid and has 0 entries.
  static IviRangeTableEntry empty[] = {IVI_RANGE_TABLE_LAST_ENTRY};
  IviRangeTable emptyTable = {IVI_VAL_RANGED, VI_FALSE, VI_FALSE, empty};
  EXPECT_EQ(Ivi_ValidateRangeTable(&emptyTable), VI_SUCCESS);
  EXPECT_EQ(Ivi_GetRangeTableNumEntries(&emptyTable, &count), VI_SUCCESS);
  EXPECT_EQ(count, 0);

  // A row equal to the end row but for its text is an ordinary row.
  static IviRangeTableEntry zeroRow[] = {{0, 0, 0, nullptr, 0}, {0, 0, 0, "end", 0}, IVI_RANGE_TABLE_LAST_ENTRY};
  IviRangeTable zeroTable = {IVI_VAL_DISCRETE, VI_FALSE, VI_FALSE, zeroRow};
  // Both zero-valued rows count, so the end row must be recognised by more than its numbers.
  // Stopping at the first all-zero row would give 0 here.
  EXPECT_EQ(Ivi_GetRangeTableNumEntries(&zeroTable, &count), VI_SUCCESS);
  EXPECT_EQ(count, 2);

  // The minimum 5 is above the maximum 1, which makes a ranged table invalid.
  static IviRangeTableEntry reversed[] = {{5, 1, 0, "", 0}, IVI_RANGE_TABLE_LAST_ENTRY};
  IviRangeTable reversedTable = {IVI_VAL_RANGED, VI_FALSE, VI_FALSE, reversed};
  EXPECT_EQ(Ivi_ValidateRangeTable(&reversedTable), IVI_ERROR_INVALID_VALUE);
  IviRangeTable badKind = {7, VI_FALSE, VI_FALSE, kDiscreteRows};
  EXPECT_EQ(Ivi_ValidateRangeTable(&badKind), IVI_ERROR_INVALID_VALUE);
  IviRangeTable noRows = {IVI_VAL_DISCRETE, VI_FALSE, VI_FALSE, nullptr};
  EXPECT_EQ(Ivi_ValidateRangeTable(&noRows), IVI_ERROR_INVALID_VALUE);
  EXPECT_EQ(Ivi_ValidateRangeTable(nullptr), IVI_ERROR_NULL_POINTER);

  // Without an end row within the bound the table is refused.
  static IviRangeTableEntry endless[IVI_RANGE_TABLE_MAX_ENTRIES + 1];
  // Fills every element with an ordinary row, one more than the permitted number, so a scan finds
  // no end row and has to stop at the bound by itself.
  for (IviRangeTableEntry& row : endless) row = IviRangeTableEntry{1, 2, 0, "", 0};
  IviRangeTable endlessTable = {IVI_VAL_RANGED, VI_FALSE, VI_FALSE, endless};
  EXPECT_EQ(Ivi_ValidateRangeTable(&endlessTable), IVI_ERROR_INVALID_VALUE);
  // 9 is outside every 1 to 2 row, so no early match can hide the missing end row.
  EXPECT_EQ(Ivi_GetViReal64EntryFromValue(9, &endlessTable, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            IVI_ERROR_INVALID_VALUE);
}

TEST_F(EngineTest, SessionTablesAreBuiltRowByRowAndOwnedByTheSession) {
  IviRangeTablePtr table = nullptr;
  // Asks for room for 2 rows. The new table counts 0 entries until rows are set.
  ASSERT_EQ(Ivi_RangeTableNew(vi, 2, IVI_VAL_COERCED, VI_TRUE, VI_TRUE, &table), VI_SUCCESS);
  ViInt32 count = -1;
  EXPECT_EQ(Ivi_GetRangeTableNumEntries(table, &count), VI_SUCCESS);
  EXPECT_EQ(count, 0);
  std::string text = "cmd";
  EXPECT_EQ(Ivi_SetRangeTableEntry(table, 0, 0, 10, 10, text.c_str(), 1), VI_SUCCESS);
  text = "changed";  // the table keeps its own copy
  // The integer form fills the same kind of row, and a null command text is accepted.
  EXPECT_EQ(Ivi_SetRangeTableEntryViInt64(table, 1, 10, 100, 100, nullptr, 2), VI_SUCCESS);
  // With room for 2 rows, index 2 is one past the last and is refused. The count below stays 2.
  EXPECT_EQ(Ivi_SetRangeTableEntry(table, 2, 0, 0, 0, "", 0), IVI_ERROR_INVALID_VALUE);
  EXPECT_EQ(Ivi_GetRangeTableNumEntries(table, &count), VI_SUCCESS);
  EXPECT_EQ(count, 2);
  ViConstString cmd = nullptr;
  EXPECT_EQ(Ivi_GetViReal64EntryFromIndex(0, table, nullptr, nullptr, nullptr, &cmd, nullptr), VI_SUCCESS);
  EXPECT_STREQ(cmd, "cmd");
  // Puts the end at index 1, which drops the second row and leaves one entry.
  EXPECT_EQ(Ivi_SetRangeTableEnd(table, 1), VI_SUCCESS);
  EXPECT_EQ(Ivi_GetRangeTableNumEntries(table, &count), VI_SUCCESS);
  EXPECT_EQ(count, 1);

  ASSERT_EQ(Ivi_AddAttributeViReal64(vi, kReal, "OWNED", 5, 0, nullptr, nullptr, table, 0), VI_SUCCESS);
  // 3 lies in the remaining row, 0 to 10, and is coerced to 10.
  EXPECT_EQ(Ivi_SetAttributeViReal64(vi, "", kReal, 0, 3), VI_SUCCESS);
  EXPECT_EQ(getReal(kReal), 10.0);
  // An attribute still refers to the table, so it cannot be freed. Clearing the stored pointer
  // first releases it.
  EXPECT_EQ(Ivi_RangeTableFree(vi, table), IVI_ERROR_RANGE_TABLE_IN_USE);
  ASSERT_EQ(Ivi_SetStoredRangeTablePtr(vi, kReal, nullptr), VI_SUCCESS);
  EXPECT_EQ(Ivi_RangeTableFree(vi, table), VI_SUCCESS);
  // Once freed, the pointer no longer names a table of the session, so both a second free and a
  // write through it are refused.
  EXPECT_EQ(Ivi_RangeTableFree(vi, table), IVI_ERROR_INVALID_VALUE);
  EXPECT_EQ(Ivi_SetRangeTableEntry(table, 0, 0, 0, 0, "", 0), IVI_ERROR_INVALID_VALUE);
  // kDiscrete was not made by Ivi_RangeTableNew, so its rows cannot be changed through this call.
  EXPECT_EQ(Ivi_SetRangeTableEntry(&kDiscrete, 0, 0, 0, 0, "", 0), IVI_ERROR_INVALID_VALUE);
  EXPECT_EQ(Ivi_RangeTableNew(vi, -1, IVI_VAL_DISCRETE, VI_FALSE, VI_FALSE, &table), IVI_ERROR_INVALID_VALUE);
  EXPECT_EQ(Ivi_RangeTableNew(vi, 1, 3, VI_FALSE, VI_FALSE, &table), IVI_ERROR_INVALID_VALUE);
}

}  // namespace
}  // namespace ivitest
