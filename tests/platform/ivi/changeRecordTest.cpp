// The undo record: levels that nest, what a level records and what its undo
// puts back (values, cached flags and user marks newest first, callbacks'
// writes, stored range tables, flags), kept attributes, deleted attributes,
// refused recordings and the pointers it never touches.
#include <cstdio>
#include <string>
#include <vector>

#include "engineFixture.h"
#include "qxivi/changeRecord.h"
#include "qxivi/testing.h"

namespace ivitest {
namespace {

constexpr ViAttr kPointer = 1250001;
constexpr ViAttr kLater = 1250002;

class ChangeRecord : public EngineTest {
 protected:
  // What a reader learns of one instance: value, cached flag, user marks.
  std::string state(ViAttr id, ViConstString channel = "") {
    ViInt32 type = 0;
    EXPECT_EQ(Ivi_GetAttributeType(vi, id, &type), VI_SUCCESS) << id;
    std::string text;
    char buffer[64] = "";
    switch (type) {
      case IVI_VAL_INT32:
        text = std::to_string(getInt(id, channel));
        break;
      case IVI_VAL_REAL64:
        std::snprintf(buffer, sizeof buffer, "%a", getReal(id, channel));
        text = buffer;
        break;
      case IVI_VAL_STRING:
        text = "\"" + getText(id, channel) + "\"";
        break;
      case IVI_VAL_ADDR: {
        ViAddr value = nullptr;
        EXPECT_EQ(Ivi_GetAttributeViAddr(vi, channel, id, 0, &value), VI_SUCCESS);
        std::snprintf(buffer, sizeof buffer, "%p", value);
        text = buffer;
        break;
      }
      default:
        text = "type " + std::to_string(type);
    }
    ViBoolean cached = VI_FALSE;
    EXPECT_EQ(Ivi_AttributeIsCached(vi, channel, id, &cached), VI_SUCCESS);
    if (cached) text += ", cached";
    if (Ivi_AttributeWasSetByUser(vi, channel, id)) text += ", set by the user";
    if (Ivi_AttributeEverSetByUser(vi, channel, id)) text += ", ever set by the user";
    return text;
  }
  std::vector<std::string> states(std::initializer_list<ViAttr> ids) {
    std::vector<std::string> all;
    for (ViAttr id : ids) all.push_back(state(id));
    return all;
  }
  ViInt32 open() {
    ViInt32 level = 0;
    EXPECT_EQ(qxivi_OpenChangeRecord(vi, &level), VI_SUCCESS);
    return level;
  }
  ViStatus undo(ViInt32 level, std::initializer_list<ViAttr> kept = {}) {
    return qxivi_UndoChanges(vi, level, kept.size() == 0 ? nullptr : kept.begin(), static_cast<ViInt32>(kept.size()));
  }
};

TEST_F(ChangeRecord, AnUndoPutsBackValuesCachedFlagsAndMarksNewestFirstAndRunsNoCallback) {
  addRecordedAttributes();
  ASSERT_EQ(Ivi_AddAttributeInvalidation(vi, kInt, kText, VI_FALSE), VI_SUCCESS);
  // kInt set by the user, kReal stored quietly, kText written and cached.
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 0, 5), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", kReal, IVI_VAL_DONT_MARK_AS_SET_BY_USER, 2.5), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViString(vi, "", kText, IVI_VAL_DONT_MARK_AS_SET_BY_USER, "kept text"), VI_SUCCESS);
  const std::vector<std::string> before = states({kInt, kReal, kText});
  ASSERT_EQ(before[2], "\"kept text\", cached");

  const ViInt32 level = open();
  EXPECT_EQ(level, 1);
  // One attribute written again and again: it comes back to its first value.
  for (ViInt32 value : {7, 8, 9}) ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 0, value), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", kReal, 0, 4.5), VI_SUCCESS);
  ASSERT_EQ(Ivi_ResetAttribute(vi, "", kReal), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViString(vi, "", kText, 0, std::string(300, 't').c_str()), VI_SUCCESS);
  ASSERT_EQ(Ivi_InvalidateAllAttributes(vi), VI_SUCCESS);
  ASSERT_NE(states({kInt, kReal, kText}), before);
  recorder.clear();
  EXPECT_EQ(undo(level), VI_SUCCESS);
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_EQ(states({kInt, kReal, kText}), before);
  // The level is closed.
  EXPECT_EQ(qxivi_KeepChanges(vi, level), IVI_ERROR_INVALID_VALUE);
}

// A mark the call took away comes back, and one it gave goes.
TEST_F(ChangeRecord, UserMarksComeBackBothWays) {
  addRecordedAttributes();
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 0, 3), VI_SUCCESS);
  const std::vector<std::string> before = states({kInt, kReal});
  ASSERT_EQ(before[0], "3, cached, set by the user, ever set by the user");
  ASSERT_EQ(before[1], "0x1.8p+0");
  const ViInt32 level = open();
  ASSERT_EQ(Ivi_ResetAttribute(vi, "", kInt), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", kReal, 0, 1.5), VI_SUCCESS);
  ASSERT_EQ(states({kInt, kReal}),
            (std::vector<std::string>{"1, cached, ever set by the user",
                                      "0x1.8p+0, cached, set by the user, ever set by the user"}));
  EXPECT_EQ(undo(level), VI_SUCCESS);
  EXPECT_EQ(states({kInt, kReal}), before);
}

TEST_F(ChangeRecord, LevelsNestAndAnEnclosingLevelUndoesWhatAnInnerOneKept) {
  addRecordedAttributes();
  const std::vector<std::string> before = states({kInt, kReal, kText});
  const ViInt32 outer = open();
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 0, 2), VI_SUCCESS);
  const ViInt32 inner = open();
  EXPECT_EQ(inner, outer + 1);
  // Only the innermost level closes.
  EXPECT_EQ(qxivi_KeepChanges(vi, outer), IVI_ERROR_INVALID_VALUE);
  EXPECT_EQ(undo(outer), IVI_ERROR_INVALID_VALUE);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", kReal, 0, 3.5), VI_SUCCESS);
  EXPECT_EQ(qxivi_KeepChanges(vi, inner), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViString(vi, "", kText, 0, "after"), VI_SUCCESS);
  EXPECT_EQ(undo(outer), VI_SUCCESS);
  EXPECT_EQ(states({kInt, kReal, kText}), before);

  // An inner undo leaves the enclosing level's changes; the enclosing level
  // keeps them.
  const ViInt32 again = open();
  EXPECT_EQ(again, 1);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 0, 4), VI_SUCCESS);
  const std::string changed = state(kInt);
  const ViInt32 nested = open();
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 0, 6), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", kReal, 0, 7.5), VI_SUCCESS);
  EXPECT_EQ(undo(nested), VI_SUCCESS);
  EXPECT_EQ(state(kInt), changed);
  EXPECT_EQ(state(kReal), before[1]);
  EXPECT_EQ(qxivi_KeepChanges(vi, again), VI_SUCCESS);
  EXPECT_EQ(state(kInt), changed);
  // Nothing is open: nothing is recorded, and no level closes.
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 0, 8), VI_SUCCESS);
  EXPECT_EQ(undo(1), IVI_ERROR_INVALID_VALUE);
  EXPECT_EQ(getInt(kInt), 8);
}

// A write callback's own writes, and what it does to the stored range table
// and the flags of another attribute, are put back with the write.
IviRangeTablePtr gSwappedTable = nullptr;
ViStatus writeThatChangesOthers(ViSession session, ViSession, ViConstString, ViAttr, ViInt32 value) {
  ViStatus status = Ivi_SetAttributeViReal64(session, "", kReal, IVI_VAL_DONT_MARK_AS_SET_BY_USER, value * 10.0);
  if (status >= 0) status = Ivi_SetStoredRangeTablePtr(session, kOther, gSwappedTable);
  if (status >= 0) status = Ivi_SetAttributeFlags(session, kOther, IVI_VAL_NOT_USER_WRITABLE);
  return status;
}

TEST_F(ChangeRecord, ACallbacksWritesRangeTablesAndFlagsComeBack) {
  addRecordedAttributes();
  IviRangeTablePtr first = nullptr;
  ASSERT_EQ(Ivi_RangeTableNew(vi, 1, IVI_VAL_DISCRETE, VI_FALSE, VI_FALSE, &first), VI_SUCCESS);
  ASSERT_EQ(Ivi_RangeTableNew(vi, 1, IVI_VAL_DISCRETE, VI_FALSE, VI_FALSE, &gSwappedTable), VI_SUCCESS);
  ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kOther, "OTHER", 0, 0, nullptr, nullptr, first), VI_SUCCESS);
  ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kFlag, "WRITES_OTHERS", 0, 0, nullptr, writeThatChangesOthers, nullptr),
            VI_SUCCESS);
  const std::vector<std::string> before = states({kReal, kFlag});

  const ViInt32 level = open();
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kFlag, 0, 4), VI_SUCCESS);
  EXPECT_EQ(getReal(kReal), 40.0);
  IviRangeTablePtr table = nullptr;
  ViInt32 flags = 0;
  ASSERT_EQ(Ivi_GetStoredRangeTablePtr(vi, kOther, &table), VI_SUCCESS);
  EXPECT_EQ(table, gSwappedTable);
  // A table the record names may be put back: it is in use.
  EXPECT_EQ(Ivi_RangeTableFree(vi, first), IVI_ERROR_RANGE_TABLE_IN_USE);
  EXPECT_EQ(undo(level), VI_SUCCESS);

  EXPECT_EQ(states({kReal, kFlag}), before);
  ASSERT_EQ(Ivi_GetStoredRangeTablePtr(vi, kOther, &table), VI_SUCCESS);
  EXPECT_EQ(table, first);
  ASSERT_EQ(Ivi_GetAttributeFlags(vi, kOther, &flags), VI_SUCCESS);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(Ivi_RangeTableFree(vi, gSwappedTable), VI_SUCCESS);
  gSwappedTable = nullptr;
}

// What a failed write restores itself comes back all the same; so does an
// instance of a repeated attribute.
TEST_F(ChangeRecord, AFailedWriteAndARepeatedInstanceComeBack) {
  addRecordedAttributes();
  ASSERT_EQ(Ivi_BuildChannelTable(vi, "ch1,ch2"), VI_SUCCESS);
  ASSERT_EQ(Ivi_AddRepeatedAttributeViReal64(vi, "Channel", kOther, "PER_CHANNEL", 1.0, 0, nullptr, nullptr, nullptr, 0),
            VI_SUCCESS);
  const std::vector<std::string> before = {state(kInt), state(kReal), state(kOther, "ch1"), state(kOther, "ch2")};
  const ViInt32 level = open();
  recorder.scripts[kInt].duringWrite = [](ViSession session) {
    EXPECT_EQ(Ivi_SetAttributeViReal64(session, "", kReal, 0, 6.0), VI_SUCCESS);
  };
  recorder.scripts[kInt].write = IVI_ERROR_INVALID_VALUE;
  EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 0, 9), IVI_ERROR_INVALID_VALUE);
  recorder.scripts.clear();
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "ch2", kOther, 0, 2.0), VI_SUCCESS);
  EXPECT_EQ(undo(level), VI_SUCCESS);
  EXPECT_EQ((std::vector<std::string>{state(kInt), state(kReal), state(kOther, "ch1"), state(kOther, "ch2")}), before);
}

TEST_F(ChangeRecord, KeptAttributesStayForThisLevelButNotForAnEnclosingOne) {
  addRecordedAttributes();
  const std::vector<std::string> before = states({kInt, kReal});
  const ViInt32 outer = open();
  const ViInt32 inner = open();
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 0, 2), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", kReal, 0, 3.5), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 0, 4), VI_SUCCESS);
  const std::string kept = state(kReal);
  EXPECT_EQ(undo(inner, {kReal, kFlag}), VI_SUCCESS);
  EXPECT_EQ(state(kInt), before[0]);
  EXPECT_EQ(state(kReal), kept);
  EXPECT_EQ(undo(outer), VI_SUCCESS);
  EXPECT_EQ(states({kInt, kReal}), before);

  // The arguments.
  const ViInt32 level = open();
  EXPECT_EQ(qxivi_UndoChanges(vi, level, nullptr, 1), IVI_ERROR_NULL_POINTER);
  EXPECT_EQ(qxivi_UndoChanges(vi, level, nullptr, -1), IVI_ERROR_INVALID_VALUE);
  EXPECT_EQ(qxivi_UndoChanges(vi, level, nullptr, 0), VI_SUCCESS);
}

TEST_F(ChangeRecord, AChangeOfADeletedAttributeIsNotPutBackAndTheUndoSaysSo) {
  addRecordedAttributes();
  const std::string real = state(kReal);
  const ViInt32 level = open();
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 0, 2), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", kReal, 0, 3.5), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViString(vi, "", kText, 0, "changed"), VI_SUCCESS);
  ASSERT_EQ(Ivi_DeleteAttribute(vi, kInt), VI_SUCCESS);
  // Another attribute under a deleted one's id is not the one that changed.
  ASSERT_EQ(Ivi_DeleteAttribute(vi, kText), VI_SUCCESS);
  ASSERT_EQ(Ivi_AddAttributeViString(vi, kText, "TEXT_AGAIN", "new", 0, nullptr, nullptr), VI_SUCCESS);
  EXPECT_EQ(undo(level), IVI_ERROR_INVALID_ATTRIBUTE);
  EXPECT_EQ(state(kReal), real);
  EXPECT_EQ(state(kText), "\"new\"");
  EXPECT_EQ(qxivi_KeepChanges(vi, level), IVI_ERROR_INVALID_VALUE);
}

// The nth recording call is refused as a shortage and changes nothing: no
// value, mark or cached flag, no callback, no invalidation.
TEST_F(ChangeRecord, ARefusedRecordingRefusesTheWriteBeforeAnythingChanges) {
  addRecordedAttributes();
  ASSERT_EQ(Ivi_AddAttributeInvalidation(vi, kInt, kText, VI_FALSE), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViString(vi, "", kText, 0, "cached"), VI_SUCCESS);
  // Nothing is counted while no level is open.
  ASSERT_EQ(qxivi_testRefuseChangeRecording(vi, 2), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", kReal, 0, 2.5), VI_SUCCESS);
  const std::vector<std::string> before = states({kInt, kReal, kText});
  const ViInt32 level = open();
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", kReal, 0, 3.5), VI_SUCCESS);
  recorder.clear();
  EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 0, 7), IVI_ERROR_OUT_OF_MEMORY);
  // Checked and coerced, but neither stored nor written.
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"check 7", "coerce 7"}));
  EXPECT_EQ(state(kInt), before[0]);
  EXPECT_EQ(state(kText), before[2]);
  // Once.
  EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 0, 7), VI_SUCCESS);
  // Each kind of change is refused alike.
  const struct {
    const char* what;
    ViStatus (*call)(ViSession);
  } refused[] = {
      {"a reset", [](ViSession s) { return Ivi_ResetAttribute(s, "", kInt); }},
      {"an invalidation", [](ViSession s) { return Ivi_InvalidateAttribute(s, "", kInt); }},
      {"every invalidation", [](ViSession s) { return Ivi_InvalidateAllAttributes(s); }},
      {"a range table", [](ViSession s) { return Ivi_SetStoredRangeTablePtr(s, kInt, nullptr); }},
      {"flags", [](ViSession s) { return Ivi_SetAttributeFlags(s, kInt, IVI_VAL_NOT_USER_WRITABLE); }},
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(row.what);
    const std::string intBefore = state(kInt);
    ViInt32 flags = -1;
    ASSERT_EQ(qxivi_testRefuseChangeRecording(vi, 1), VI_SUCCESS);
    EXPECT_EQ(row.call(vi), IVI_ERROR_OUT_OF_MEMORY);
    EXPECT_EQ(state(kInt), intBefore);
    EXPECT_EQ(Ivi_GetAttributeFlags(vi, kInt, &flags), VI_SUCCESS);
    EXPECT_EQ(flags, 0);
  }
  // Taken back before it happened.
  ASSERT_EQ(qxivi_testRefuseChangeRecording(vi, 1), VI_SUCCESS);
  ASSERT_EQ(qxivi_testRefuseChangeRecording(vi, 0), VI_SUCCESS);
  EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 0, 8), VI_SUCCESS);
  EXPECT_EQ(undo(level), VI_SUCCESS);
  EXPECT_EQ(states({kInt, kReal, kText}), before);
}

TEST_F(ChangeRecord, ARefusedOpeningOpensNothing) {
  addRecordedAttributes();
  ViInt32 level = 9;
  ASSERT_EQ(qxivi_testRefuseChangeRecordOpening(vi, IVI_ERROR_OUT_OF_MEMORY), VI_SUCCESS);
  EXPECT_EQ(qxivi_OpenChangeRecord(vi, &level), IVI_ERROR_OUT_OF_MEMORY);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(qxivi_KeepChanges(vi, 1), IVI_ERROR_INVALID_VALUE);
  ASSERT_EQ(qxivi_testRefuseChangeRecordOpening(vi, IVI_ERROR_OUT_OF_MEMORY), VI_SUCCESS);
  ASSERT_EQ(qxivi_testRefuseChangeRecordOpening(vi, 0), VI_SUCCESS);
  EXPECT_EQ(qxivi_OpenChangeRecord(vi, &level), VI_SUCCESS);
  EXPECT_EQ(level, 1);
  EXPECT_EQ(qxivi_KeepChanges(vi, level), VI_SUCCESS);
}

// Pointers name objects a callback may have handed on: never put back. Nor
// is the error information a failure records.
TEST_F(ChangeRecord, PointersAndTheErrorInformationAreNeverPutBack) {
  int object = 0;
  ASSERT_EQ(Ivi_AddAttributeViAddr(vi, kPointer, "POINTER", nullptr, 0, nullptr, nullptr), VI_SUCCESS);
  const ViInt32 level = open();
  ASSERT_EQ(Ivi_SetAttributeViAddr(vi, "", kPointer, 0, &object), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetErrorInfo(vi, VI_FALSE, IVI_ERROR_INVALID_VALUE, 0, "recorded"), VI_SUCCESS);
  const std::string pointer = state(kPointer);
  EXPECT_EQ(undo(level), VI_SUCCESS);
  EXPECT_EQ(state(kPointer), pointer);
  ViStatus primary = 0;
  EXPECT_EQ(Ivi_GetErrorInfo(vi, &primary, nullptr, nullptr), VI_SUCCESS);
  EXPECT_EQ(primary, IVI_ERROR_INVALID_VALUE);
}

// An attribute added while a level is open stays; its changes are put back.
TEST_F(ChangeRecord, AnAttributeAddedLaterStaysAndItsChangesComeBack) {
  const ViInt32 level = open();
  ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kLater, "LATER", 3, 0, nullptr, nullptr, nullptr), VI_SUCCESS);
  const std::string added = state(kLater);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kLater, 0, 4), VI_SUCCESS);
  EXPECT_EQ(undo(level), VI_SUCCESS);
  EXPECT_EQ(state(kLater), added);
}

TEST_F(ChangeRecord, TheFunctionsCheckTheirArgumentsAndSession) {
  EXPECT_EQ(qxivi_OpenChangeRecord(vi, nullptr), IVI_ERROR_NULL_POINTER);
  ViInt32 level = 0;
  EXPECT_EQ(qxivi_OpenChangeRecord(0, &level), IVI_ERROR_INVALID_SESSION_HANDLE);
  EXPECT_EQ(qxivi_KeepChanges(0, 1), IVI_ERROR_INVALID_SESSION_HANDLE);
  EXPECT_EQ(qxivi_UndoChanges(0, 1, nullptr, 0), IVI_ERROR_INVALID_SESSION_HANDLE);
  EXPECT_EQ(qxivi_KeepChanges(vi, 0), IVI_ERROR_INVALID_VALUE);
  EXPECT_EQ(qxivi_testRefuseChangeRecording(vi, -1), IVI_ERROR_INVALID_VALUE);
  // A session disposed of with a level open frees its record.
  ViSession other = 0;
  ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", "", &other), VI_SUCCESS);
  ASSERT_EQ(qxivi_OpenChangeRecord(other, &level), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViBoolean(other, "", IVI_ATTR_CACHE, 0, VI_FALSE), VI_SUCCESS);
  EXPECT_EQ(Ivi_Dispose(other), VI_SUCCESS);
  EXPECT_EQ(qxivi_UndoChanges(other, level, nullptr, 0), IVI_ERROR_INVALID_SESSION_HANDLE);
}

}  // namespace
}  // namespace ivitest
