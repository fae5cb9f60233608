// Allocation failures inside the engine: this executable links the allocation
// countdown, whose global operators refuse the k-th allocation, so the
// engine's std::bad_alloc paths run. Every refused run must answer
// IVI_ERROR_OUT_OF_MEMORY, leave the session as it was and free what it took;
// what undoes or records a failure needs no memory.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>

#include "allocationCountdown.h"
#include "qxivi/changeRecord.h"
#include "qxivi/engine.h"

namespace {

constexpr ViAttr kAttribute = 1400001;
const ViStatus kOutOfMemory = IVI_ERROR_OUT_OF_MEMORY;

// Runs `operation` with the k-th allocation refused for k = 1, 2, ... until
// a run refuses nothing. `unchanged` checks the session after a refused run.
void sweep(const std::function<ViStatus()>& operation, const std::function<void()>& unchanged) {
  for (long k = 1; k < 10000; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k) + " refused");
    int64_t liveBefore = qxtest::countdown::liveBlocks();
    qxtest::countdown::arm(static_cast<uint64_t>(k));
    ViStatus status = operation();
    bool refused = qxtest::countdown::refusedSinceArmed() != 0;
    qxtest::countdown::disarm();
    if (!refused) {
      EXPECT_EQ(status, VI_SUCCESS);
      EXPECT_GT(k, 1) << "the operation allocated nothing";
      return;
    }
    EXPECT_EQ(status, kOutOfMemory);
    EXPECT_EQ(qxtest::countdown::liveBlocks(), liveBefore) << "a refused run kept memory";
    unchanged();
    if (::testing::Test::HasFailure()) return;
  }
  ADD_FAILURE() << "the operation never ran without a refusal";
}

class IviAllocation : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", "", &vi), VI_SUCCESS); }
  void TearDown() override { EXPECT_EQ(Ivi_Dispose(vi), VI_SUCCESS); }

  ViInt32 attributeCount() {
    ViInt32 count = -1;
    EXPECT_EQ(Ivi_GetNumAttributes(vi, &count), VI_SUCCESS);
    return count;
  }

  ViSession vi = 0;
};

TEST_F(IviAllocation, AddingAnAttributeIsAllOrNothing) {
  ASSERT_EQ(Ivi_BuildChannelTable(vi, "ch1,ch2"), VI_SUCCESS);
  const ViInt32 before = attributeCount();
  sweep(
      [&] {
        return Ivi_AddRepeatedAttributeViString(vi, "Channel", kAttribute, "A_LONG_ATTRIBUTE_NAME_THAT_NEEDS_MEMORY",
                                                "a default value long enough to need its own block", 0, nullptr,
                                                nullptr);
      },
      [&] {
        EXPECT_EQ(Ivi_ValidateAttribute(vi, kAttribute), IVI_ERROR_INVALID_ATTRIBUTE);
        EXPECT_EQ(attributeCount(), before);
      });
  EXPECT_EQ(attributeCount(), before + 1);
  ViChar text[128];
  EXPECT_EQ(Ivi_GetAttributeViString(vi, "ch2", kAttribute, 0, sizeof text, text), VI_SUCCESS);
  EXPECT_STREQ(text, "a default value long enough to need its own block");
}

TEST_F(IviAllocation, AStringSetNeverLeavesAHalfStoredValue) {
  ASSERT_EQ(Ivi_AddAttributeViString(vi, kAttribute, "TEXT", "the old value, long enough to live on the heap", 0,
                                     nullptr, nullptr),
            VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViBoolean(vi, "", IVI_ATTR_RECORD_COERCIONS, 0, VI_TRUE), VI_SUCCESS);
  const std::string next(300, 'n');
  sweep([&] { return Ivi_SetAttributeViString(vi, "", kAttribute, IVI_VAL_DIRECT_USER_CALL, next.c_str()); },
        [&] {
          ViChar text[128];
          ViBoolean cached = VI_TRUE;
          EXPECT_EQ(Ivi_GetAttributeViString(vi, "", kAttribute, 0, sizeof text, text), VI_SUCCESS);
          EXPECT_STREQ(text, "the old value, long enough to live on the heap");
          EXPECT_EQ(Ivi_AttributeIsCached(vi, "", kAttribute, &cached), VI_SUCCESS);
          EXPECT_EQ(cached, VI_FALSE);
          EXPECT_EQ(Ivi_AttributeWasSetByUser(vi, "", kAttribute), VI_FALSE);
        });
  EXPECT_EQ(Ivi_GetAttributeViString(vi, "", kAttribute, 0, 0, nullptr), 301);
  EXPECT_EQ(Ivi_AttributeWasSetByUser(vi, "", kAttribute), VI_TRUE);
}

// Recording an error never fails for its text: without memory for a text
// longer than the record's room, the codes are taken with the start of the
// text that fills the room, and the call says that memory ran short. The
// text is read back without memory too.
TEST_F(IviAllocation, SetErrorInfoKeepsTheCodesAndTheTextsStartWhenMemoryRanOut) {
  ASSERT_EQ(Ivi_SetErrorInfo(vi, VI_FALSE, 0x3FFA0001, 0, "an old warning with a heap-sized elaboration text"),
            VI_SUCCESS);
  const std::string elaboration(5000, 'e');
  for (ViSession record : {vi, ViSession{0}}) {
    SCOPED_TRACE(record == 0 ? "the thread's record" : "the session's record");
    // The thread's record is made at its first use.
    ASSERT_EQ(Ivi_ClearErrorInfo(record), VI_SUCCESS);
    qxtest::countdown::arm(1, true);
    const ViStatus status =
        Ivi_SetErrorInfo(record, VI_FALSE, static_cast<ViStatus>(0xBFFA4000), 1, elaboration.c_str());
    ViStatus primary = 0;
    ViStatus secondary = 0;
    ViChar text[2048] = "";
    const ViStatus read = Ivi_GetAttributeViString(record, "", IVI_ATTR_ERROR_ELABORATION, 0, sizeof text, text);
    const ViStatus taken = Ivi_GetErrorInfo(record, &primary, &secondary, nullptr);
    const bool refused = qxtest::countdown::refusedSinceArmed() != 0;
    qxtest::countdown::disarm();
    EXPECT_TRUE(refused);
    EXPECT_EQ(status, kOutOfMemory);
    EXPECT_EQ(taken, VI_SUCCESS);
    EXPECT_EQ(primary, static_cast<ViStatus>(0xBFFA4000));
    EXPECT_EQ(secondary, 1);
    // The room holds what a 1024-byte buffer takes, at least.
    EXPECT_EQ(read, VI_SUCCESS);
    const std::string kept(text);
    EXPECT_GE(kept.size(), 1023u);
    EXPECT_LT(kept.size(), elaboration.size());
    EXPECT_EQ(kept, elaboration.substr(0, kept.size()));
  }
  // With memory the whole text is kept.
  ASSERT_EQ(Ivi_SetErrorInfo(vi, VI_TRUE, static_cast<ViStatus>(0xBFFA4000), 1, elaboration.c_str()), VI_SUCCESS);
  EXPECT_EQ(Ivi_GetAttributeViString(vi, "", IVI_ATTR_ERROR_ELABORATION, 0, 0, nullptr), 5001);
}

// What undoes needs no memory: a deletion and a free take room in the
// session's graveyard (where an object waits for an engine call further out
// to end) that was made with the attribute or the table.
TEST_F(IviAllocation, DeletingAnAttributeOrFreeingARangeTableNeedsNoMemory) {
  for (ViAttr id = kAttribute; id < kAttribute + 40; ++id) {
    ASSERT_EQ(Ivi_AddAttributeViInt32(vi, id, "AN_ATTRIBUTE", 0, 0, nullptr, nullptr, nullptr), VI_SUCCESS);
  }
  IviRangeTablePtr tables[8] = {};
  for (IviRangeTablePtr& table : tables) {
    ASSERT_EQ(Ivi_RangeTableNew(vi, 2, IVI_VAL_DISCRETE, VI_FALSE, VI_FALSE, &table), VI_SUCCESS);
  }
  // Every allocation refused; the results are checked once memory is back.
  ViStatus deleted[40] = {};
  ViStatus freed[std::size(tables)] = {};
  qxtest::countdown::arm(1, true);
  for (size_t i = 0; i < std::size(deleted); ++i)
    deleted[i] = Ivi_DeleteAttribute(vi, kAttribute + static_cast<ViAttr>(i));
  for (size_t i = 0; i < std::size(tables); ++i) freed[i] = Ivi_RangeTableFree(vi, tables[i]);
  const uint64_t refused = qxtest::countdown::refusedSinceArmed();
  qxtest::countdown::disarm();
  EXPECT_EQ(refused, 0u);
  for (ViStatus status : deleted) EXPECT_EQ(status, VI_SUCCESS);
  for (ViStatus status : freed) EXPECT_EQ(status, VI_SUCCESS);
  EXPECT_EQ(Ivi_ValidateAttribute(vi, kAttribute), IVI_ERROR_INVALID_ATTRIBUTE);
}

// The undo record's room is taken when its first level opens, all or
// nothing; a call whose changes fit in it allocates nothing (numbers, and
// texts short enough to need no block of their own, old and new), and an
// undo needs no memory at all.
TEST_F(IviAllocation, TheUndoRecordTakesItsRoomWhenItOpensAndASmallCallAllocatesNothing) {
  ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kAttribute, "INT", 1, 0, nullptr, nullptr, nullptr), VI_SUCCESS);
  ASSERT_EQ(Ivi_AddAttributeViReal64(vi, kAttribute + 1, "REAL", 1.5, 0, nullptr, nullptr, nullptr, 0), VI_SUCCESS);
  ASSERT_EQ(Ivi_AddAttributeViString(vi, kAttribute + 2, "TEXT", "short", 0, nullptr, nullptr), VI_SUCCESS);
  ASSERT_EQ(Ivi_AddAttributeInvalidation(vi, kAttribute, kAttribute + 1, VI_TRUE), VI_SUCCESS);
  ViInt32 level = 0;
  sweep([&] { return qxivi_OpenChangeRecord(vi, &level); },
        [&] {
          EXPECT_EQ(level, 0);
          EXPECT_EQ(qxivi_KeepChanges(vi, 1), IVI_ERROR_INVALID_VALUE);
        });
  ASSERT_EQ(level, 1);
  qxtest::countdown::arm(1, true);
  for (ViInt32 value = 2; value < 40; ++value) {
    EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", kAttribute, 0, value), VI_SUCCESS);
    EXPECT_EQ(Ivi_SetAttributeViReal64(vi, "", kAttribute + 1, IVI_VAL_DONT_MARK_AS_SET_BY_USER, value), VI_SUCCESS);
  }
  EXPECT_EQ(Ivi_ResetAttribute(vi, "", kAttribute), VI_SUCCESS);
  EXPECT_EQ(Ivi_SetAttributeViString(vi, "", kAttribute + 2, 0, "brief"), VI_SUCCESS);
  EXPECT_EQ(qxivi_UndoChanges(vi, level, nullptr, 0), VI_SUCCESS);
  const uint64_t refused = qxtest::countdown::refusedSinceArmed();
  qxtest::countdown::disarm();
  EXPECT_EQ(refused, 0u);
  ViInt32 value = 0;
  ViChar text[128] = "";
  EXPECT_EQ(Ivi_GetAttributeViInt32(vi, "", kAttribute, 0, &value), VI_SUCCESS);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(Ivi_AttributeEverSetByUser(vi, "", kAttribute), VI_FALSE);
  EXPECT_EQ(Ivi_GetAttributeViString(vi, "", kAttribute + 2, 0, sizeof text, text), VI_SUCCESS);
  EXPECT_STREQ(text, "short");
}

// A call whose changes outgrow the room grows it, and a text's old value is
// copied into the record: each refused allocation refuses the write that
// needed it before anything of it is stored, and the undo that follows puts
// back every change recorded before, needing no memory.
TEST_F(IviAllocation, AChangeThatCannotBeRecordedIsRefusedBeforeItIsStored) {
  ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kAttribute, "INT", 1, 0, nullptr, nullptr, nullptr), VI_SUCCESS);
  ASSERT_EQ(Ivi_AddAttributeViString(vi, kAttribute + 1, "TEXT", "the old value, long enough to live on the heap", 0,
                                     nullptr, nullptr),
            VI_SUCCESS);
  ViInt32 level = 0;
  ASSERT_EQ(qxivi_OpenChangeRecord(vi, &level), VI_SUCCESS);
  ASSERT_EQ(qxivi_KeepChanges(vi, level), VI_SUCCESS);
  const std::string next(300, 'n');
  // More changes than the first room takes, then the text.
  const auto manyChangesUndone = [&]() -> ViStatus {
    ViStatus status = qxivi_OpenChangeRecord(vi, &level);
    if (status < 0) return status;
    for (ViInt32 value = 2; value < 1000 && status >= 0; ++value) {
      status = Ivi_SetAttributeViInt32(vi, "", kAttribute, 0, value);
    }
    if (status >= 0) status = Ivi_SetAttributeViString(vi, "", kAttribute + 1, 0, next.c_str());
    const uint64_t refusedBefore = qxtest::countdown::refusedSinceArmed();
    const ViStatus undone = qxivi_UndoChanges(vi, level, nullptr, 0);
    EXPECT_EQ(qxtest::countdown::refusedSinceArmed(), refusedBefore) << "the undo allocated";
    return status < 0 ? status : undone;
  };
  sweep(manyChangesUndone, [&] {
    ViInt32 value = 0;
    ViChar text[128];
    EXPECT_EQ(Ivi_GetAttributeViInt32(vi, "", kAttribute, 0, &value), VI_SUCCESS);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(Ivi_AttributeEverSetByUser(vi, "", kAttribute), VI_FALSE);
    EXPECT_EQ(Ivi_GetAttributeViString(vi, "", kAttribute + 1, 0, sizeof text, text), VI_SUCCESS);
    EXPECT_STREQ(text, "the old value, long enough to live on the heap");
    EXPECT_EQ(Ivi_AttributeWasSetByUser(vi, "", kAttribute + 1), VI_FALSE);
  });
}

TEST(IviAllocationOpen, SpecificDriverNewLeavesNoSessionBehind) {
  // The process-wide session table is made on first use and kept.
  ViSession opened = 0;
  ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", "", &opened), VI_SUCCESS);
  ASSERT_EQ(Ivi_Dispose(opened), VI_SUCCESS);
  opened = 0;
  sweep([&] { return Ivi_SpecificDriverNew("qxDMM", "Simulate=1,DriverSetup=Model:V31A;BoardType:PXI", &opened); },
        [&] { EXPECT_EQ(opened, 0u); });
  ASSERT_NE(opened, 0u);
  EXPECT_EQ(Ivi_Simulating(opened), VI_TRUE);
  EXPECT_EQ(Ivi_Dispose(opened), VI_SUCCESS);
}

}  // namespace
