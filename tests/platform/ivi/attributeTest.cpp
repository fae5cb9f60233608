// Attributes: access rules, types, the set and get sequences, user marks,
// validation, repeated capabilities and invalidation.
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "engineFixture.h"

namespace ivitest {
namespace {

using Events = std::vector<std::string>;

// ---- Access rules --------------------------------------------------------

struct AccessCase {
  // Flags given when the attribute is added; they stay with it.
  ViInt32 flags;
  // Flags given with each single set, check or get call.
  ViInt32 optionFlags;
  ViStatus set;
  ViStatus check;
  ViStatus get;
};

// The rows show how the bits combine. 0x01 hides the attribute from all three calls, 0x02 blocks
// reads and 0x04 blocks writes, whatever the options. 0x08 and 0x10 block reads and writes only
// when option bit 1 is given. So 0x18 with option 1 refuses everything, while 0x18 with option 6,
// which lacks that bit, refuses nothing.
const AccessCase kAccessCases[] = {
    {0x00, 0, VI_SUCCESS, VI_SUCCESS, VI_SUCCESS},
    {0x00, 1, VI_SUCCESS, VI_SUCCESS, VI_SUCCESS},
    {0x01, 0, IVI_ERROR_INVALID_ATTRIBUTE, IVI_ERROR_INVALID_ATTRIBUTE, IVI_ERROR_INVALID_ATTRIBUTE},
    {0x01, 1, IVI_ERROR_INVALID_ATTRIBUTE, IVI_ERROR_INVALID_ATTRIBUTE, IVI_ERROR_INVALID_ATTRIBUTE},
    {0x02, 0, VI_SUCCESS, VI_SUCCESS, IVI_ERROR_ATTR_NOT_READABLE},
    {0x02, 1, VI_SUCCESS, VI_SUCCESS, IVI_ERROR_ATTR_NOT_READABLE},
    {0x04, 0, IVI_ERROR_ATTR_NOT_WRITABLE, IVI_ERROR_ATTR_NOT_WRITABLE, VI_SUCCESS},
    {0x04, 1, IVI_ERROR_ATTR_NOT_WRITABLE, IVI_ERROR_ATTR_NOT_WRITABLE, VI_SUCCESS},
    {0x08, 0, VI_SUCCESS, VI_SUCCESS, VI_SUCCESS},
    {0x08, 1, VI_SUCCESS, VI_SUCCESS, IVI_ERROR_ATTR_NOT_READABLE},
    {0x10, 0, VI_SUCCESS, VI_SUCCESS, VI_SUCCESS},
    {0x10, 1, IVI_ERROR_ATTR_NOT_WRITABLE, IVI_ERROR_ATTR_NOT_WRITABLE, VI_SUCCESS},
    {0x18, 1, IVI_ERROR_ATTR_NOT_WRITABLE, IVI_ERROR_ATTR_NOT_WRITABLE, IVI_ERROR_ATTR_NOT_READABLE},
    // Every other bit is only stored, and other option bits are ignored.
    {0xC0E0, 0, VI_SUCCESS, VI_SUCCESS, VI_SUCCESS},
    {0x18, 0x6, VI_SUCCESS, VI_SUCCESS, VI_SUCCESS},
};

TEST_F(EngineTest, AccessRulesFollowFlagsAndOptionFlags) {
  ViAttr id = 1210000;
  for (const AccessCase& c : kAccessCases) {
    SCOPED_TRACE("flags " + std::to_string(c.flags) + " options " + std::to_string(c.optionFlags));
    // Each row gets an attribute of its own, from 1210001 on, so no row sees a value or flags left
    // by another.
    ++id;
    ASSERT_EQ(Ivi_AddAttributeViInt32(vi, id, "RULE", 4, c.flags, nullptr, nullptr, nullptr), VI_SUCCESS);
    ViInt32 value = 0;
    ViInt32 flags = 0;
    EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", id, c.optionFlags, 5), c.set);
    EXPECT_EQ(Ivi_CheckAttributeViInt32(vi, "", id, c.optionFlags, 5), c.check);
    EXPECT_EQ(Ivi_GetAttributeViInt32(vi, "", id, c.optionFlags, &value), c.get);
    // Availability follows bit 0x1 alone: an attribute that can be neither read nor written still
    // counts as available.
    EXPECT_EQ(Ivi_AttributeIsAvailable(vi, id), (c.flags & 0x1) ? VI_FALSE : VI_TRUE);
    EXPECT_EQ(Ivi_GetAttributeFlags(vi, id, &flags), VI_SUCCESS);
    // The flags come back whole, including bits such as those of 0xC0E0 that change no access.
    EXPECT_EQ(flags, c.flags);
  }
}

TEST_F(EngineTest, FlagX80DoesNotMakeAnAttributeRepeated) {
  ASSERT_EQ(Ivi_BuildChannelTable(vi, "ch1"), VI_SUCCESS);
  ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kOther, "MULTI", 0, 0x80, nullptr, nullptr, nullptr), VI_SUCCESS);
  EXPECT_EQ(Ivi_SetAttributeViInt32(vi, nullptr, kOther, 0, 2), VI_SUCCESS);
  // The channel exists in the table, so the refusal comes from the attribute: one added without a
  // repeated capability takes no instance name.
  EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "ch1", kOther, 0, 2), IVI_ERROR_BAD_CHANNEL_NAME);
}

// ---- Types ----------------------------------------------------------------

TEST_F(EngineTest, EveryTypeRoundTripsAndReportsItsCode) {
  // Gives the address attribute a real pointer to carry; the pointer is only compared, never
  // followed.
  int target = 0;
  ASSERT_EQ(Ivi_AddAttributeViInt32(vi, 1220001, "I32", 0, 0, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(Ivi_AddAttributeViInt64(vi, 1220002, "I64", 0, 0, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(Ivi_AddAttributeViReal64(vi, 1220004, "R64", 0, 0, nullptr, nullptr, nullptr, 0), 0);
  ASSERT_EQ(Ivi_AddAttributeViString(vi, 1220005, "STR", nullptr, 0, nullptr, nullptr), 0);
  ASSERT_EQ(Ivi_AddAttributeViAddr(vi, 1220010, "ADDR", nullptr, 0, nullptr, nullptr), 0);
  ASSERT_EQ(Ivi_AddAttributeViSession(vi, 1220011, "SES", 0, 0, nullptr, nullptr), 0);
  ASSERT_EQ(Ivi_AddAttributeViBoolean(vi, 1220013, "BOOL", VI_FALSE, 0, nullptr, nullptr), 0);

  // A NaN with a bit set in its payload, so a conversion on the way that replaced it with another
  // NaN would show.
  const double nan = std::bit_cast<double>(0xFFF8000000000001ull);
  // The smallest 32-bit value is written as a subtraction because 2147483648 does not fit an int
  // literal.
  EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", 1220001, 0, -2147483647 - 1), 0);
  EXPECT_EQ(Ivi_SetAttributeViInt64(vi, "", 1220002, 0, 0x7FFFFFFFFFFFFFFFll), 0);
  EXPECT_EQ(Ivi_SetAttributeViReal64(vi, "", 1220004, 0, nan), 0);
  EXPECT_EQ(Ivi_SetAttributeViString(vi, "", 1220005, 0, "text"), 0);
  EXPECT_EQ(Ivi_SetAttributeViAddr(vi, "", 1220010, 0, &target), 0);
  EXPECT_EQ(Ivi_SetAttributeViSession(vi, "", 1220011, 0, 0xFFFFFFFFu), 0);
  EXPECT_EQ(Ivi_SetAttributeViBoolean(vi, "", 1220013, 0, VI_TRUE), 0);

  ViInt32 i32 = 0;
  ViInt64 i64 = 0;
  ViReal64 r64 = 0;
  ViAddr addr = nullptr;
  ViSession session = 0;
  ViBoolean flag = 0;
  EXPECT_EQ(Ivi_GetAttributeViInt32(vi, "", 1220001, 0, &i32), 0);
  EXPECT_EQ(Ivi_GetAttributeViInt64(vi, "", 1220002, 0, &i64), 0);
  EXPECT_EQ(Ivi_GetAttributeViReal64(vi, "", 1220004, 0, &r64), 0);
  EXPECT_EQ(Ivi_GetAttributeViAddr(vi, "", 1220010, 0, &addr), 0);
  EXPECT_EQ(Ivi_GetAttributeViSession(vi, "", 1220011, 0, &session), 0);
  EXPECT_EQ(Ivi_GetAttributeViBoolean(vi, "", 1220013, 0, &flag), 0);
  EXPECT_EQ(i32, -2147483647 - 1);
  EXPECT_EQ(i64, 0x7FFFFFFFFFFFFFFFll);
  // Compared as bits, since a NaN is unequal even to itself.
  EXPECT_EQ(std::bit_cast<uint64_t>(r64), 0xFFF8000000000001ull);
  EXPECT_EQ(getText(1220005), "text");
  EXPECT_EQ(addr, &target);
  EXPECT_EQ(session, 0xFFFFFFFFu);
  EXPECT_EQ(flag, VI_TRUE);

  // The codes are not consecutive; the last two digits of each id repeat its code, so 1220010 has
  // type 10.
  const std::pair<ViAttr, ViInt32> codes[] = {{1220001, 1},  {1220002, 2},  {1220004, 4}, {1220005, 5},
                                              {1220010, 10}, {1220011, 11}, {1220013, 13}};
  for (auto [id, code] : codes) {
    ViInt32 type = 0;
    EXPECT_EQ(Ivi_GetAttributeType(vi, id, &type), 0);
    EXPECT_EQ(type, code);
  }
}

TEST_F(EngineTest, TypeMismatchesAreRefusedWithoutChanges) {
  addRecordedAttributes();
  ViInt32 i32 = 0;
  ViReal64 r64 = 0;
  EXPECT_EQ(Ivi_GetAttributeViInt32(vi, "", kReal, 0, &i32), IVI_ERROR_TYPES_DO_NOT_MATCH);
  EXPECT_EQ(Ivi_SetAttributeViReal64(vi, "", kInt, 0, 2.0), IVI_ERROR_TYPES_DO_NOT_MATCH);
  EXPECT_EQ(Ivi_GetAttributeViReal64(vi, "", kText, 0, &r64), IVI_ERROR_TYPES_DO_NOT_MATCH);
  // The type is checked even when the callback is null, so clearing a callback also needs the
  // function for the attribute's own type.
  EXPECT_EQ(Ivi_SetAttrWriteCallbackViInt32(vi, kReal, nullptr), IVI_ERROR_TYPES_DO_NOT_MATCH);
  EXPECT_EQ(Ivi_GetAttrMinMaxViInt32(vi, "", kReal, &i32, &i32, nullptr, nullptr), IVI_ERROR_TYPES_DO_NOT_MATCH);
  EXPECT_EQ(getInt(kInt), 1);
  // A mismatch is found before any callback runs, so the recorder stays empty.
  EXPECT_TRUE(recorder.events.empty());
}

TEST_F(EngineTest, AddingADuplicateIdFailsAndChangesNothing) {
  addRecordedAttributes();
  ViInt32 before = 0;
  ViInt32 after = 0;
  Ivi_GetNumAttributes(vi, &before);
  // Type, default and flags all differ from those of kInt, so an attribute replaced even in part
  // would show in the checks below.
  EXPECT_EQ(Ivi_AddAttributeViReal64(vi, kInt, "AGAIN", 9, 0x4, nullptr, nullptr, nullptr, 0),
            IVI_ERROR_ATTRIBUTE_EXISTS);
  Ivi_GetNumAttributes(vi, &after);
  EXPECT_EQ(after, before);
  ViInt32 type = 0;
  Ivi_GetAttributeType(vi, kInt, &type);
  EXPECT_EQ(type, IVI_VAL_INT32);
  EXPECT_EQ(getInt(kInt), 1);
}

TEST_F(EngineTest, DeletedAttributesAreUnknown) {
  addRecordedAttributes();
  ViInt32 count = 0;
  ViAttr nth = 0;
  Ivi_GetNumAttributes(vi, &count);
  EXPECT_EQ(Ivi_DeleteAttribute(vi, kInt), VI_SUCCESS);
  ViInt32 value = 0;
  EXPECT_EQ(Ivi_GetAttributeViInt32(vi, "", kInt, 0, &value), IVI_ERROR_INVALID_ATTRIBUTE);
  EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 0, 1), IVI_ERROR_INVALID_ATTRIBUTE);
  EXPECT_EQ(Ivi_ValidateAttribute(vi, kInt), IVI_ERROR_INVALID_ATTRIBUTE);
  EXPECT_EQ(Ivi_DeleteAttribute(vi, kInt), IVI_ERROR_INVALID_ATTRIBUTE);
  ViInt32 after = 0;
  Ivi_GetNumAttributes(vi, &after);
  EXPECT_EQ(after, count - 1);
  // Positions count from 1, so the new count is also the last valid position and one more is
  // refused. The attributes after the deleted one move up, which leaves no gap.
  EXPECT_EQ(Ivi_GetNthAttribute(vi, after, &nth), VI_SUCCESS);
  EXPECT_EQ(nth, kText);
  EXPECT_EQ(Ivi_GetNthAttribute(vi, after + 1, &nth), IVI_ERROR_INVALID_VALUE);
}

// ---- Set and get sequences -------------------------------------------------

struct SequenceCase {
  // Names the rule the row stands for and labels its failures.
  const char* rule;
  // Changes what the callbacks of kInt will answer, just before the set under test.
  std::function<void(Script&)> script;
  ViInt32 value;
  ViStatus status;
  // The callbacks expected to run, in order. A write entry gives the value passed and then the
  // value stored at that moment, which shows that storing comes before writing.
  Events events;
  // The value read back afterwards, with the script removed.
  ViInt32 stored;
};

// Each row starts with 1 stored, so a final 1 means the set left nothing behind. Where a callback
// fails, the events end with it: after a failed check there is no coercion, and after a failed
// coercion no write. A failed write has already seen the new value stored, so there the old one
// has to be put back.
const std::vector<SequenceCase> kSetCases = {
    {"check, coerce, store, then write with the new value",
     [](Script&) {},
     5,
     VI_SUCCESS,
     {"check 5", "coerce 5", "write 5 stored 5"},
     5},
    {"the coerced value is stored and written",
     [](Script& s) { s.coerceTo = [](double v) { return v * 10; }; },
     5,
     VI_SUCCESS,
     {"check 5", "coerce 5", "write 50 stored 50"},
     50},
    {"a failed check stores nothing",
     [](Script& s) { s.check = IVI_ERROR_INVALID_VALUE; },
     5,
     IVI_ERROR_INVALID_VALUE,
     {"check 5"},
     1},
    {"a failed coercion stores nothing",
     [](Script& s) { s.coerce = IVI_ERROR_INVALID_VALUE; },
     5,
     IVI_ERROR_INVALID_VALUE,
     {"check 5", "coerce 5"},
     1},
    {"a failed write restores the old value",
     [](Script& s) { s.write = static_cast<ViStatus>(0xBFFA4006); },
     5,
     static_cast<ViStatus>(0xBFFA4006),
     {"check 5", "coerce 5", "write 5 stored 5"},
     1},
    {"the first warning is returned",
     [](Script& s) {
       // Check and write give different warnings, so the returned status tells which one won.
       s.check = 0x3FFA0001;
       s.write = 0x3FFA0002;
     },
     5,
     0x3FFA0001,
     {"check 5", "coerce 5", "write 5 stored 5"},
     5},
    {"a write warning comes back when nothing warned before",
     [](Script& s) { s.write = 0x3FFA0002; },
     5,
     0x3FFA0002,
     {"check 5", "coerce 5", "write 5 stored 5"},
     5},
    {"writing the stored value runs the whole sequence",
     [](Script&) {},
     1,
     VI_SUCCESS,
     {"check 1", "coerce 1", "write 1 stored 1"},
     1},
};

TEST_F(EngineTest, SetRunsCheckCoerceStoreWriteInOrder) {
  addRecordedAttributes();
  for (const SequenceCase& c : kSetCases) {
    SCOPED_TRACE(c.rule);
    // Puts the starting value back without a user mark; the callbacks this runs are then dropped
    // from the record by the clear below.
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, IVI_VAL_DONT_MARK_AS_SET_BY_USER, 1), VI_SUCCESS);
    recorder.clear();
    c.script(recorder.scripts[kInt]);
    EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 0, c.value), c.status);
    EXPECT_EQ(recorder.events, c.events);
    // Removed before the next row, because a script that fails the check or the write would also
    // refuse the set that puts 1 back. The recorded events have been compared by then.
    recorder.scripts.clear();
    EXPECT_EQ(getInt(kInt), c.stored);
  }
}

TEST_F(EngineTest, AFailedWriteRestoresCacheStateAndUserMarksButKeepsSideEffects) {
  addRecordedAttributes();
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", kReal, 0, 2.5), VI_SUCCESS);
  // Makes "not cached" the state to be restored; a rollback that only put the value back would
  // leave the attribute cached.
  ASSERT_EQ(Ivi_InvalidateAttribute(vi, "", kInt), VI_SUCCESS);
  recorder.scripts[kInt].write = IVI_ERROR_INVALID_VALUE;
  // Runs inside the write callback of kInt and sets another attribute. The rollback covers kInt
  // alone, so the 7.0 outlives the failure that follows.
  recorder.scripts[kInt].duringWrite = [](ViSession session) {
    EXPECT_EQ(Ivi_SetAttributeViReal64(session, "", kReal, IVI_VAL_DONT_MARK_AS_SET_BY_USER, 7.0), VI_SUCCESS);
  };
  EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 0, 9), IVI_ERROR_INVALID_VALUE);
  ViBoolean cached = VI_TRUE;
  EXPECT_EQ(Ivi_AttributeIsCached(vi, "", kInt, &cached), VI_SUCCESS);
  EXPECT_EQ(cached, VI_FALSE);
  EXPECT_EQ(Ivi_AttributeWasSetByUser(vi, "", kInt), VI_FALSE);
  // No earlier call set kInt, so even the lasting mark must go back to false and not only the
  // current one.
  EXPECT_EQ(Ivi_AttributeEverSetByUser(vi, "", kInt), VI_FALSE);
  EXPECT_EQ(getInt(kInt), 1);
  recorder.scripts.clear();
  EXPECT_EQ(getReal(kReal), 7.0);  // the callback's own side effect stays
}

TEST_F(EngineTest, GetPrefillsRunsTheReadCallbackEveryTimeAndNeverStores) {
  addRecordedAttributes();
  recorder.scripts[kReal].readValue = [] { return 42.0; };
  EXPECT_EQ(getReal(kReal), 42.0);
  EXPECT_EQ(getReal(kReal), 42.0);
  // Both calls start from the stored 1.5, although the first had already returned 42: the value
  // from the callback goes to the caller and not into the attribute.
  EXPECT_EQ(recorder.events, (Events{"read 1.5", "read 1.5"}));

  // A read callback that leaves the value returns the stored one.
  recorder.clear();
  // Clearing the recorder also dropped the script, so the callback now leaves the prefilled value
  // alone.
  EXPECT_EQ(getReal(kReal), 1.5);
  recorder.scripts[kReal].read = IVI_ERROR_INVALID_VALUE;
  ViReal64 value = 0;
  EXPECT_EQ(Ivi_GetAttributeViReal64(vi, "", kReal, 0, &value), IVI_ERROR_INVALID_VALUE);
  // The callback is still scripted to fail, yet the missing output pointer is what gets reported.
  EXPECT_EQ(Ivi_GetAttributeViReal64(vi, "", kReal, 0, nullptr), IVI_ERROR_NULL_POINTER);
}

TEST_F(EngineTest, InvalidationClearsTheCacheButReadsStillGiveTheStoredValue) {
  addRecordedAttributes();
  // Makes a successful set of kInt invalidate kText.
  ASSERT_EQ(Ivi_AddAttributeInvalidation(vi, kInt, kText, VI_TRUE), VI_SUCCESS);
  ViBoolean cached = VI_FALSE;
  EXPECT_EQ(Ivi_AttributeIsCached(vi, "", kText, &cached), VI_SUCCESS);
  // A freshly added attribute is not cached, although it already has a default that can be read.
  EXPECT_EQ(cached, VI_FALSE);
  ASSERT_EQ(Ivi_SetAttributeViString(vi, "", kText, 0, "set"), VI_SUCCESS);
  EXPECT_EQ(Ivi_AttributeIsCached(vi, "", kText, &cached), VI_SUCCESS);
  EXPECT_EQ(cached, VI_TRUE);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 0, 2), VI_SUCCESS);
  EXPECT_EQ(Ivi_AttributeIsCached(vi, "", kText, &cached), VI_SUCCESS);
  EXPECT_EQ(cached, VI_FALSE);
  EXPECT_EQ(getText(kText), "set");

  ViInt32 count = 0;
  ViAttr* list = nullptr;
  // The list belongs to the caller once returned and goes back through
  // Ivi_DisposeInvalidationList.
  EXPECT_EQ(Ivi_GetInvalidationList(vi, kInt, &count, &list), VI_SUCCESS);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(list[0], kText);
  EXPECT_EQ(Ivi_DisposeInvalidationList(list), VI_SUCCESS);
  EXPECT_EQ(Ivi_DeleteAttributeInvalidation(vi, kInt, kText), VI_SUCCESS);
  // Deleting the same link twice is an error, unlike invalidating an attribute that is not cached.
  EXPECT_EQ(Ivi_DeleteAttributeInvalidation(vi, kInt, kText), IVI_ERROR_INVALID_VALUE);
  // Makes kText cached again, so the set of kInt below would show whether the deleted link still
  // acted.
  ASSERT_EQ(Ivi_SetAttributeViString(vi, "", kText, 0, "again"), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 0, 3), VI_SUCCESS);
  EXPECT_EQ(Ivi_AttributeIsCached(vi, "", kText, &cached), VI_SUCCESS);
  EXPECT_EQ(cached, VI_TRUE);
  EXPECT_EQ(Ivi_InvalidateAllAttributes(vi), VI_SUCCESS);
  EXPECT_EQ(Ivi_AttributeIsCached(vi, "", kText, &cached), VI_SUCCESS);
  EXPECT_EQ(cached, VI_FALSE);
}

TEST_F(EngineTest, ResetStoresTheDefaultAndRunsOnlyTheWriteCallback) {
  addRecordedAttributes();
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 0, 7), VI_SUCCESS);
  recorder.clear();
  EXPECT_EQ(Ivi_ResetAttribute(vi, "", kInt), VI_SUCCESS);
  // The default 1 is stored before the write callback sees it, and neither check nor coercion is
  // run for it.
  EXPECT_EQ(recorder.events, (Events{"write 1 stored 1"}));
  EXPECT_EQ(Ivi_AttributeWasSetByUser(vi, "", kInt), VI_FALSE);
  // A reset takes back the current user mark, but the record that a user once set the attribute
  // stays.
  EXPECT_EQ(Ivi_AttributeEverSetByUser(vi, "", kInt), VI_TRUE);
  ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kOther, "RO", 3, IVI_VAL_NOT_WRITABLE, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(Ivi_ResetAttribute(vi, "", kOther), IVI_ERROR_ATTR_NOT_WRITABLE);
}

TEST_F(EngineTest, CheckAndCoercedValueRunOnlyCheckAndCoercion) {
  addRecordedAttributes();
  recorder.scripts[kInt].coerceTo = [](double v) { return v + 1; };
  ViInt32 coerced = 0;
  EXPECT_EQ(Ivi_CheckAttributeViInt32(vi, "", kInt, 0, 4), VI_SUCCESS);
  EXPECT_EQ(Ivi_GetCoercedValViInt32(vi, "", kInt, 4, &coerced), VI_SUCCESS);
  EXPECT_EQ(coerced, 5);
  // Asking for the coerced value runs the check as well, so the two calls leave four entries; 4
  // becomes 5 for the caller while the stored value stays 1.
  EXPECT_EQ(recorder.events, (Events{"check 4", "coerce 4", "check 4", "coerce 4"}));
  EXPECT_EQ(getInt(kInt), 1);
  EXPECT_EQ(Ivi_AttributeWasSetByUser(vi, "", kInt), VI_FALSE);
}

TEST_F(EngineTest, StringCallbacksHandTheirTextBack) {
  addRecordedAttributes();
  ASSERT_EQ(Ivi_SetAttrCoerceCallbackViString(vi, kText, recordCoerceString), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttrReadCallbackViString(vi, kText, recordReadString), VI_SUCCESS);
  EXPECT_EQ(Ivi_SetAttributeViString(vi, "", kText, 0, "abc"), VI_SUCCESS);
  EXPECT_EQ(getText(kText), "ABC");
  recorder.scripts[kText].readText = "from the instrument";
  EXPECT_EQ(getText(kText), "from the instrument");
  // The coerced ABC is what gets written and stored. Both reads start from ABC, so the text
  // supplied by the read callback was not kept.
  EXPECT_EQ(recorder.events, (Events{"coerce abc", "write ABC", "read ABC", "read ABC"}));
  // Outside a string callback there is nowhere to put the text.
  EXPECT_EQ(Ivi_SetValInStringCallback(vi, kText, "x"), IVI_ERROR_INVALID_VALUE);
  EXPECT_EQ(Ivi_SetAttributeViString(vi, "", kText, 0, nullptr), IVI_ERROR_NULL_POINTER);
}

TEST_F(EngineTest, DefaultBooleanCoercionMakesNonZeroOne) {
  ASSERT_EQ(Ivi_AddAttributeViBoolean(vi, kFlag, "FLAG", VI_FALSE, 0, nullptr, nullptr), VI_SUCCESS);
  // Any non-zero value is accepted and becomes 1, so 7 reads back as VI_TRUE.
  ASSERT_EQ(Ivi_SetAttributeViBoolean(vi, "", kFlag, 0, 7), VI_SUCCESS);
  ViBoolean value = 0;
  EXPECT_EQ(Ivi_GetAttributeViBoolean(vi, "", kFlag, 0, &value), VI_SUCCESS);
  EXPECT_EQ(value, VI_TRUE);
  // Called directly, the default coercion writes its result through the last argument. That
  // variable still holds VI_TRUE here, so the VI_FALSE below comes from this call.
  EXPECT_EQ(Ivi_DefaultCoerceCallbackViBoolean(vi, "", kFlag, 0, &value), VI_SUCCESS);
  EXPECT_EQ(value, VI_FALSE);
}

TEST_F(EngineTest, CoercionsAreRecordedForDirectUserCallsOnly) {
  addRecordedAttributes();
  recorder.scripts[kInt].coerceTo = [](double v) { return v * 2; };
  // Coercions are recorded only once this attribute is switched on.
  ASSERT_EQ(Ivi_SetAttributeViBoolean(vi, "", IVI_ATTR_RECORD_COERCIONS, 0, VI_TRUE), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 0, 3), VI_SUCCESS);  // not a user call
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, IVI_VAL_DIRECT_USER_CALL, 4), VI_SUCCESS);
  recorder.scripts[kInt].write = IVI_ERROR_INVALID_VALUE;
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, IVI_VAL_DIRECT_USER_CALL, 5), IVI_ERROR_INVALID_VALUE);
  ViChar text[256] = "";
  EXPECT_EQ(Ivi_GetNextCoercionString(vi, sizeof text, text), VI_SUCCESS);
  // The first record is the one for 4, so the earlier set of 3, coerced to 6 without the user-call
  // flag, left none.
  EXPECT_STREQ(text, "Attribute INT (1200001) was coerced from 4 to 8.");
  // Starts at -1 because an exhausted record is not an error: the call succeeds and answers id 0.
  ViAttr id = -1;
  ViChar channel[256];
  ViChar desired[256];
  ViChar coerced[256];
  EXPECT_EQ(Ivi_GetNextCoercionInfo(vi, &id, channel, desired, coerced), VI_SUCCESS);
  EXPECT_EQ(id, 0);  // the failed write left no record
}

// ---- Set-by-user -----------------------------------------------------------

TEST_F(EngineTest, UserMarksFollowOptionFlags) {
  struct MarkCase {
    ViInt32 optionFlags;
    ViBoolean was;
    ViBoolean ever;
  };
  // Option bit 4 suppresses both marks, while bit 1 makes no difference: 1 marks like 0, and 5
  // stays unmarked like 4.
  const MarkCase cases[] = {
      {0, VI_TRUE, VI_TRUE}, {1, VI_TRUE, VI_TRUE}, {4, VI_FALSE, VI_FALSE}, {5, VI_FALSE, VI_FALSE}};
  ViAttr id = 1230000;
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.optionFlags);
    ++id;
    ASSERT_EQ(Ivi_AddAttributeViInt32(vi, id, "MARK", 0, 0, nullptr, nullptr, nullptr), VI_SUCCESS);
    EXPECT_EQ(Ivi_AttributeWasSetByUser(vi, "", id), VI_FALSE);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", id, c.optionFlags, 3), VI_SUCCESS);
    EXPECT_EQ(Ivi_AttributeWasSetByUser(vi, "", id), c.was);
    EXPECT_EQ(Ivi_AttributeEverSetByUser(vi, "", id), c.ever);
  }
  // The answer is a plain boolean, so an unknown id reads as not set instead of giving an error.
  EXPECT_EQ(Ivi_AttributeWasSetByUser(vi, "", 999), VI_FALSE);
}

TEST_F(EngineTest, RejectedWritesNeverStayStoredOrMarked) {
  addRecordedAttributes();
  recorder.scripts[kInt].check = IVI_ERROR_INVALID_VALUE;
  EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 1, 50), IVI_ERROR_INVALID_VALUE);
  // The check has to pass again, or the second set would stop before it reached the failing write.
  recorder.scripts[kInt].check = 0;
  recorder.scripts[kInt].write = IVI_ERROR_INVALID_VALUE;
  EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 1, 60), IVI_ERROR_INVALID_VALUE);
  recorder.scripts.clear();
  EXPECT_EQ(getInt(kInt), 1);
  EXPECT_EQ(Ivi_AttributeWasSetByUser(vi, "", kInt), VI_FALSE);
  EXPECT_EQ(Ivi_AttributeEverSetByUser(vi, "", kInt), VI_FALSE);
}

// ---- Validation and repeated capabilities -----------------------------------

TEST_F(EngineTest, ValidationAnswersExactlyZeroOrInvalidAttribute) {
  addRecordedAttributes();
  recorder.scripts[kInt].check = 0x3FFA0001;  // validation never runs a check
  ASSERT_EQ(Ivi_BuildRepCapTable(vi, "Trace", "T1"), VI_SUCCESS);
  ASSERT_EQ(Ivi_BuildChannelTable(vi, "ch1,ch2"), VI_SUCCESS);
  ASSERT_EQ(Ivi_AddRepeatedAttributeViInt32(vi, "Trace", 1240001, "ONE", 0, 0, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(Ivi_AddRepeatedAttributeViInt32(vi, "Channel", 1240002, "TWO", 0, 0, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(Ivi_AddAttributeViInt32(vi, 1240003, "GONE", 0, IVI_VAL_NOT_SUPPORTED, nullptr, nullptr, nullptr), 0);
  // One expected answer per row, shared by the two validation functions called below.
  struct ValidationCase {
    ViConstString channel;
    ViAttr id;
    ViStatus status;
  };
  // An empty name is accepted where it can mean just one thing: for an attribute that is not
  // repeated, and for Trace with its single instance T1. With two channels it is ambiguous and
  // refused. Unknown instances, unsupported attributes and unknown ids all give the same error.
  const ValidationCase cases[] = {
      {"", kInt, VI_SUCCESS},
      {nullptr, kInt, VI_SUCCESS},
      {"ch1", kInt, IVI_ERROR_INVALID_ATTRIBUTE},
      {"", 1240001, VI_SUCCESS},
      {"T1", 1240001, VI_SUCCESS},
      {"", 1240002, IVI_ERROR_INVALID_ATTRIBUTE},
      {"ch2", 1240002, VI_SUCCESS},
      {"ch3", 1240002, IVI_ERROR_INVALID_ATTRIBUTE},
      {"", 1240003, IVI_ERROR_INVALID_ATTRIBUTE},
      {"", 4242, IVI_ERROR_INVALID_ATTRIBUTE},
  };
  for (const ValidationCase& c : cases) {
    // A null channel is replaced by a printable text, since appending a null pointer to a
    // std::string is undefined.
    SCOPED_TRACE(std::to_string(c.id) + " on " + (c.channel == nullptr ? "(null)" : c.channel));
    EXPECT_EQ(Ivi_ValidateAttrForRepCapName(vi, c.channel, c.id), c.status);
    // The channel function answers like the general one, even for T1, which is an instance of
    // Trace and not a channel.
    EXPECT_EQ(Ivi_ValidateAttrForChannel(vi, c.channel, c.id), c.status);
  }
  EXPECT_TRUE(recorder.events.empty());
}

TEST_F(EngineTest, RepeatedAttributesKeepStatePerInstance) {
  // Blanks around the names are dropped: the instances are ch1 and ch2, and the lookups below use
  // them in that form.
  ASSERT_EQ(Ivi_BuildChannelTable(vi, " ch1 , ch2"), VI_SUCCESS);
  ASSERT_EQ(Ivi_AddRepeatedAttributeViReal64(vi, "Channel", kReal, "RANGE", 1.0, 0, nullptr, nullptr, nullptr, 0),
            VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "ch2", kReal, 0, 10.0), VI_SUCCESS);
  EXPECT_EQ(getReal(kReal, "ch1"), 1.0);
  EXPECT_EQ(getReal(kReal, "ch2"), 10.0);
  EXPECT_EQ(Ivi_AttributeWasSetByUser(vi, "ch1", kReal), VI_FALSE);
  EXPECT_EQ(Ivi_AttributeWasSetByUser(vi, "ch2", kReal), VI_TRUE);
  ViBoolean cached = VI_FALSE;
  EXPECT_EQ(Ivi_InvalidateAttribute(vi, "ch2", kReal), VI_SUCCESS);
  EXPECT_EQ(Ivi_AttributeIsCached(vi, "ch2", kReal, &cached), VI_SUCCESS);
  EXPECT_EQ(cached, VI_FALSE);
  ViReal64 value = 0;
  EXPECT_EQ(Ivi_GetAttributeViReal64(vi, "", kReal, 0, &value), IVI_ERROR_BAD_CHANNEL_NAME);
  EXPECT_EQ(Ivi_GetAttributeViReal64(vi, "ch9", kReal, 0, &value), IVI_ERROR_BAD_CHANNEL_NAME);
  // All channels can be invalidated in one call, but a read needs a single instance to take its
  // value from and refuses the same name.
  EXPECT_EQ(Ivi_InvalidateAttribute(vi, IVI_ALL_CHANNELS, kReal), VI_SUCCESS);
  EXPECT_EQ(Ivi_GetAttributeViReal64(vi, IVI_ALL_CHANNELS, kReal, 0, &value), IVI_ERROR_BAD_CHANNEL_NAME);

  // Tables only grow; a new instance starts from the default.
  ASSERT_EQ(Ivi_AddToChannelTable(vi, "ch3,ch1"), VI_SUCCESS);
  EXPECT_EQ(getReal(kReal, "ch3"), 1.0);
  ViConstString name = nullptr;
  ViInt32 index = 0;
  EXPECT_EQ(Ivi_GetNthChannelString(vi, 3, &name), VI_SUCCESS);
  EXPECT_STREQ(name, "ch3");
  // Position 4 does not exist, so the repeated ch1 in the added list was ignored and only ch3
  // joined, in third place. Positions count from 1, which makes 0 invalid too.
  EXPECT_EQ(Ivi_GetNthChannelString(vi, 4, &name), IVI_ERROR_INVALID_VALUE);
  EXPECT_EQ(Ivi_GetNthChannelString(vi, 0, &name), IVI_ERROR_INVALID_VALUE);
  EXPECT_EQ(Ivi_GetChannelIndex(vi, "ch2", &index), VI_SUCCESS);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(Ivi_GetNthRepCapName(vi, "Channel", 1, &name), VI_SUCCESS);
  EXPECT_STREQ(name, "ch1");
  EXPECT_EQ(Ivi_GetAttributeRepCapName(vi, kReal, &name), VI_SUCCESS);
  EXPECT_STREQ(name, "Channel");

  // Narrows the attribute to ch1. The channel ch2 stays in the table, but this attribute no longer
  // accepts it, although it held a value there.
  ASSERT_EQ(Ivi_RestrictAttrToChannels(vi, kReal, "ch1"), VI_SUCCESS);
  EXPECT_EQ(Ivi_SetAttributeViReal64(vi, "ch2", kReal, 0, 5.0), IVI_ERROR_BAD_CHANNEL_NAME);
  EXPECT_EQ(Ivi_SetAttributeViReal64(vi, "ch1", kReal, 0, 5.0), VI_SUCCESS);
  EXPECT_EQ(Ivi_RestrictAttrToChannels(vi, kReal, "ch7"), IVI_ERROR_BAD_CHANNEL_NAME);
}

TEST_F(EngineTest, ASingleInstanceAcceptsTheEmptyName) {
  ASSERT_EQ(Ivi_BuildRepCapTable(vi, "Output", "Out"), VI_SUCCESS);
  ASSERT_EQ(Ivi_AddRepeatedAttributeViInt32(vi, "Output", kInt, "LEVEL", 0, 0, nullptr, recordWriteInt32, nullptr),
            VI_SUCCESS);
  // With Out as the only instance, the empty name resolves to it; the value set here is read back
  // under the full name.
  EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 0, 4), VI_SUCCESS);
  EXPECT_EQ(getInt(kInt, "Out"), 4);
  ViConstString coerced = nullptr;
  EXPECT_EQ(Ivi_CoerceRepCapName(vi, "Output", "", &coerced), VI_SUCCESS);
  EXPECT_STREQ(coerced, "Out");
  // The capability must have a table before attributes or further instances can be added to it.
  EXPECT_EQ(Ivi_AddRepeatedAttributeViInt32(vi, "Nope", kOther, "X", 0, 0, nullptr, nullptr, nullptr),
            IVI_ERROR_BAD_CHANNEL_NAME);
  EXPECT_EQ(Ivi_AddToRepCapTable(vi, "Nope", "a"), IVI_ERROR_BAD_CHANNEL_NAME);
}

TEST_F(EngineTest, GenericCallbacksReachEveryKind) {
  addRecordedAttributes();
  ViAddr callback = nullptr;
  EXPECT_EQ(Ivi_GetAttrCallback(vi, kInt, IVI_VAL_WRITE_CALLBACK, &callback), VI_SUCCESS);
  EXPECT_EQ(callback, reinterpret_cast<ViAddr>(&recordWriteInt32));
  // Null removes the write callback. The set that follows still succeeds after its check and
  // coercion, so a missing callback is simply skipped.
  EXPECT_EQ(Ivi_SetAttrCallback(vi, kInt, IVI_VAL_WRITE_CALLBACK, nullptr), VI_SUCCESS);
  EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 0, 2), VI_SUCCESS);
  EXPECT_EQ(recorder.events, (Events{"check 2", "coerce 2"}));
  // Kinds outside the valid range, here 6 and -1, are refused by the getter and the setter alike.
  EXPECT_EQ(Ivi_GetAttrCallback(vi, kInt, 6, &callback), IVI_ERROR_INVALID_VALUE);
  EXPECT_EQ(Ivi_SetAttrCallback(vi, kInt, -1, nullptr), IVI_ERROR_INVALID_VALUE);
}

}  // namespace
}  // namespace ivitest
