// The attribute-state table and its attribute objects against the IVI
// engine stand-in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "allocationSweep.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/tAttributeStateTable.h"
#include "driverSession.h"
#include "qxivi/engine.h"
#include "qxrt/codes.h"

namespace statetabletest {

using namespace nQXDMM220;

// Checks a table that adds attributes to an engine session and keeps an object for each one it
// added. The first tests go through the table: what an add gives the engine, the order ids are
// listed in, and what a refused add or move leaves behind. The later ones fetch an object with
// findAttribute and drive its reset, save and restore, reading results back from the engine, so
// table and session must agree. An attribute has to be added before it is moved, found or set. The
// last tests refuse allocations during adds and moves, and check the ready-made driver session.
constexpr ViAttr kA = 1250001;
constexpr ViAttr kB = 1250002;
constexpr ViAttr kC = 1150014;
constexpr ViAttr kD = 1150026;

// GoogleTest builds a new fixture for each test, so session and table start empty. TearDown
// disposes the session before the member table is destroyed, so the table's objects outlive the
// session they were added to.
class AttributeStateTable : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", "Simulate=1", &vi), VI_SUCCESS); }
  void TearDown() override { EXPECT_EQ(Ivi_Dispose(vi), VI_SUCCESS); }

  // Copies the library's growable array into a std::vector, which GoogleTest can compare and print
  // whole.
  std::vector<ViInt32> orderedIds() {
    nQXSLGEN300::tGrowableArray<ViInt32> ids;
    EXPECT_EQ(table.collectAttributeIds(ids), VI_SUCCESS);
    std::vector<ViInt32> out;
    for (size_t i = 0; i < ids.size(); ++i) out.push_back(ids[i]);
    return out;
  }
  ViInt32 flagsOf(ViAttr id) {
    ViInt32 flags = -1;
    EXPECT_EQ(Ivi_GetAttributeFlags(vi, id, &flags), VI_SUCCESS);
    return flags;
  }
  // The start value -99 is one that no test here expects, so a read that stores nothing can't pass
  // as a good value.
  ViInt32 int32Of(ViAttr id) {
    ViInt32 value = -99;
    EXPECT_EQ(Ivi_GetAttributeViInt32(vi, "", id, 0, &value), VI_SUCCESS);
    return value;
  }
  ViReal64 real64Of(ViAttr id) {
    ViReal64 value = -99;
    EXPECT_EQ(Ivi_GetAttributeViReal64(vi, "", id, 0, &value), VI_SUCCESS);
    return value;
  }
  // Returns the primary code recorded on the session, which is separate from the status a call
  // returns. Tests check both where a failure must also be recorded.
  ViStatus lastError() {
    ViStatus primary = 0;
    ViStatus secondary = 0;
    ViChar text[256];
    Ivi_GetErrorInfo(vi, &primary, &secondary, text);
    return primary;
  }

  ViSession vi = 0;
  tAttributeStateTable table;
};

ViInt32 gReadCalls = 0;
// Read callback for a real64 attribute. Its 42.0 differs from the default -1.5 used in the add, so
// reading 42.0 proves the engine asked the callback. The count is a global because a plain
// function pointer carries no state of its own.
ViStatus countingRead(ViSession, ViSession, ViConstString, ViAttr, ViReal64* value) {
  ++gReadCalls;
  *value = 42.0;
  return VI_SUCCESS;
}

TEST_F(AttributeStateTable, AddsIviAttributesWithBaseFlagsTypesDefaultsAndCallbacks) {
  // The two adds take default and flags in opposite order: here the default 7 comes before the
  // flags 0xC080, while the real64 add takes flags 0x0010 before the default -1.5. Its last
  // argument, 5, is the compare precision read back at the end.
  ASSERT_EQ(table.addInt32Attribute(vi, kA, "A", VI_TRUE, 7, 0xC080, nullptr, nullptr), VI_SUCCESS);
  ASSERT_EQ(table.addReal64Attribute(vi, kB, "B", VI_FALSE, 0x0010, -1.5, countingRead, nullptr, nullptr, 5),
            VI_SUCCESS);
  // The caller's flags are ORed onto the base 0x4020, not summed. Both numbers hold the bit
  // 0x4000, so the result is 0xC0A0.
  EXPECT_EQ(flagsOf(kA), 0x4020 | 0xC080);
  EXPECT_EQ(flagsOf(kB), 0x4020 | 0x0010);
  ViInt32 type = 0;
  ASSERT_EQ(Ivi_GetAttributeType(vi, kB, &type), VI_SUCCESS);
  EXPECT_EQ(type, IVI_VAL_REAL64);
  EXPECT_EQ(int32Of(kA), 7);
  // Zeroed here so that only the single read below is counted, whatever happened during the adds.
  gReadCalls = 0;
  EXPECT_EQ(real64Of(kB), 42.0);
  EXPECT_EQ(gReadCalls, 1);
  ViInt32 precision = 0;
  ASSERT_EQ(Ivi_GetAttrComparePrecision(vi, kB, &precision), VI_SUCCESS);
  EXPECT_EQ(precision, 5);
}

TEST_F(AttributeStateTable, OrderedIdsAreTheApplyOrderThenTheRemainingIdsAscending) {
  for (ViAttr id : {kA, kB, kC, kD}) {
    ASSERT_EQ(table.addInt32Attribute(vi, id, std::to_string(id).c_str(), VI_FALSE, 0, 0, nullptr, nullptr),
              VI_SUCCESS);
  }
  // Moves are listed in the order they were made, here kB then kC. The two ids left over follow by
  // number, kD (1150026) before kA (1250001), although kA was added first.
  ASSERT_EQ(table.addToApplyOrder(vi, kB), VI_SUCCESS);
  ASSERT_EQ(table.addToApplyOrder(vi, kC), VI_SUCCESS);
  EXPECT_EQ(orderedIds(), (std::vector<ViInt32>{kB, kC, kD, kA}));
}

TEST_F(AttributeStateTable, RefusesUnknownMovesAndSecondAddsWithoutChangingAnything) {
  // After the move kA sits in the apply order, while kB, added further down, stays among the
  // unmoved ids. The second add is thus tried against both places. The first default 1 must
  // survive the refused add with default 2, and each id must still be listed once.
  ASSERT_EQ(table.addInt32Attribute(vi, kA, "A", VI_FALSE, 1, 0, nullptr, nullptr), VI_SUCCESS);
  ASSERT_EQ(table.addToApplyOrder(vi, kA), VI_SUCCESS);
  // Moved already, and never added.
  EXPECT_EQ(table.addToApplyOrder(vi, kA), IVI_ERROR_INVALID_ATTRIBUTE);
  EXPECT_EQ(table.addToApplyOrder(vi, kB), IVI_ERROR_INVALID_ATTRIBUTE);
  // The same id again, whether it sits in the list or in the map.
  EXPECT_EQ(table.addInt32Attribute(vi, kA, "A2", VI_FALSE, 2, 0, nullptr, nullptr), IVI_ERROR_ATTRIBUTE_EXISTS);
  ASSERT_EQ(table.addReal64Attribute(vi, kB, "B", VI_FALSE, 0, 1.0, nullptr, nullptr, nullptr, 0), VI_SUCCESS);
  EXPECT_EQ(table.addReal64Attribute(vi, kB, "B2", VI_TRUE, 0, 2.0, nullptr, nullptr, nullptr, 0),
            IVI_ERROR_ATTRIBUTE_EXISTS);
  EXPECT_EQ(orderedIds(), (std::vector<ViInt32>{kA, kB}));
  EXPECT_EQ(int32Of(kA), 1);
}

TEST_F(AttributeStateTable, AFailedIviAddLeavesNoObjectBehind) {
  // Adding the id straight to the engine makes the engine refuse the table's own add. The table
  // must then behave as if the id had never been given: no object to find, no id listed and
  // nothing to move.
  ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kC, "direct", 0, 0, nullptr, nullptr, nullptr), VI_SUCCESS);
  EXPECT_EQ(table.addInt32Attribute(vi, kC, "C", VI_FALSE, 0, 0, nullptr, nullptr), IVI_ERROR_ATTRIBUTE_EXISTS);
  EXPECT_EQ(table.findAttribute(kC), nullptr);
  EXPECT_TRUE(orderedIds().empty());
  EXPECT_EQ(table.addToApplyOrder(vi, kC), IVI_ERROR_INVALID_ATTRIBUTE);
}

TEST_F(AttributeStateTable, TheSessionAttributeHoldsTheTable) {
  ASSERT_EQ(Ivi_AddAttributeViAddr(vi, QXDMM_ATTR_ATTRIBUTE_STATE_PTR, "QXDMM_ATTR_ATTRIBUTE_STATE_PTR", nullptr,
                                   32856, nullptr, nullptr),
            VI_SUCCESS);
  // The attribute stores the address of the fixture's table, so the lookup must return that same
  // object. A null output pointer is refused, and the refusal is recorded on the session as well
  // as returned.
  ASSERT_EQ(Ivi_SetAttributeViAddr(vi, "", QXDMM_ATTR_ATTRIBUTE_STATE_PTR, 0, &table), VI_SUCCESS);
  tAttributeStateTable* found = nullptr;
  EXPECT_EQ(getAttributeStateTable(vi, &found), VI_SUCCESS);
  EXPECT_EQ(found, &table);
  EXPECT_EQ(getAttributeStateTable(vi, nullptr), IVI_ERROR_NULL_POINTER);
  EXPECT_EQ(lastError(), IVI_ERROR_NULL_POINTER);
}

// Reset, save and restore of single objects.

std::vector<std::string> gResets;
// Logs each reset as id@channel, with "-" for a null channel, so a test can check order and
// channel in one comparison. The log is global, so tests clear it before the reset they watch.
ViStatus recordReset(ViSession, ViConstString channel, ViAttr id) {
  gResets.push_back(std::to_string(id) + "@" + (channel != nullptr ? channel : "-"));
  return VI_SUCCESS;
}

TEST_F(AttributeStateTable, ResettingAChannelBringsTheDefaultBackWithoutMarkingItSet) {
  ASSERT_EQ(table.addInt32Attribute(vi, kA, "A", VI_FALSE, 5, 0, nullptr, nullptr), VI_SUCCESS);
  // The cast is unchecked and relies on the add: an int32 attribute added with VI_FALSE is used as
  // tIviInt32Attribute, one added with VI_TRUE as tIviDependentInt32Attribute.
  auto* a = static_cast<tIviInt32Attribute*>(table.findAttribute(kA));
  ASSERT_NE(a, nullptr);
  // Option 0 marks the attribute as set by the user. The next line confirms the mark, as otherwise
  // its absence after the reset would prove nothing.
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kA, 0, 9), VI_SUCCESS);
  ASSERT_NE(Ivi_AttributeWasSetByUser(vi, "", kA), VI_FALSE);
  gResets.clear();
  a->setPostResetCallback(recordReset);
  EXPECT_EQ(a->resetChannel(nullptr, 0), VI_SUCCESS);
  EXPECT_EQ(int32Of(kA), 5);
  EXPECT_EQ(Ivi_AttributeWasSetByUser(vi, "", kA), VI_FALSE);
  EXPECT_EQ(gResets, (std::vector<std::string>{std::to_string(kA) + "@-"}));
}

TEST_F(AttributeStateTable, NotWritableAttributesRefuseAResetAndRecordIt) {
  for (ViInt32 flag : {IVI_VAL_NOT_WRITABLE, IVI_VAL_NOT_USER_WRITABLE}) {
    // Each flag gets its own id, because a second add of the same id would be refused.
    const ViAttr id = flag == IVI_VAL_NOT_WRITABLE ? kA : kB;
    ASSERT_EQ(table.addInt32Attribute(vi, id, std::to_string(id).c_str(), VI_FALSE, 0, flag, nullptr, nullptr),
              VI_SUCCESS);
    // Both passes expect the same code. Without clearing, the second could pass on the error the
    // first one recorded.
    Ivi_ClearErrorInfo(vi);
    EXPECT_EQ(table.findAttribute(id)->resetChannel(nullptr, 0), IVI_ERROR_ATTR_NOT_WRITABLE) << flag;
    EXPECT_EQ(lastError(), IVI_ERROR_ATTR_NOT_WRITABLE) << flag;
    // A reset with dependents skips it quietly.
    EXPECT_EQ(table.findAttribute(id)->resetWithDependents(), VI_SUCCESS);
  }
}

TEST_F(AttributeStateTable, ResetWithDependentsRunsLeadingThenSelfThenTrailing) {
  for (ViAttr id : {kA, kB, kC}) {
    ASSERT_EQ(table.addInt32Attribute(vi, id, std::to_string(id).c_str(), VI_FALSE, 1, 0, nullptr, nullptr),
              VI_SUCCESS);
    table.findAttribute(id)->setPostResetCallback(recordReset);
  }
  tIviAttributeBase* self = table.findAttribute(kB);
  // The expected order kC, kB, kA matches neither the order of the adds (kA, kB, kC) nor ascending
  // ids (kC, kA, kB), so only the leading and trailing roles can produce it.
  ASSERT_EQ(self->addLeadingDependent(table.findAttribute(kC)), VI_SUCCESS);
  ASSERT_EQ(self->addTrailingDependent(table.findAttribute(kA)), VI_SUCCESS);
  gResets.clear();
  EXPECT_EQ(self->resetWithDependents(), VI_SUCCESS);
  EXPECT_EQ(gResets, (std::vector<std::string>{std::to_string(kC) + "@-", std::to_string(kB) + "@-",
                                               std::to_string(kA) + "@-"}));

  // Only when the user set it, once asked so.
  self->setResetOnlyIfSetByUser();
  gResets.clear();
  // kB has not been set by the user, so the whole chain is skipped, dependents included. The write
  // of 3 below marks it, and the three resets return.
  EXPECT_EQ(self->resetWithDependents(), VI_SUCCESS);
  EXPECT_TRUE(gResets.empty());
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kB, 0, 3), VI_SUCCESS);
  EXPECT_EQ(self->resetWithDependents(), VI_SUCCESS);
  EXPECT_EQ(gResets.size(), 3u);
}

TEST_F(AttributeStateTable, SaveAndRestoreKeepOnlyWhatTheUserSet) {
  ASSERT_EQ(table.addReal64Attribute(vi, kB, "B", VI_FALSE, 0, 1.0, nullptr, nullptr, nullptr, 0), VI_SUCCESS);
  auto* b = static_cast<tIviReal64Attribute*>(table.findAttribute(kB));

  // Not set by the user: nothing saved, nothing restored.
  EXPECT_EQ(b->saveIfSetByUser(0), VI_SUCCESS);
  EXPECT_NE(b->hasNoSavedValues(), VI_FALSE);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", kB, IVI_VAL_DONT_MARK_AS_SET_BY_USER, 2.0), VI_SUCCESS);
  // Even a forced restore leaves 2.0 alone, since nothing was saved and the value isn't marked as
  // set by the user.
  EXPECT_EQ(b->restoreSaved(0, VI_TRUE), VI_SUCCESS);
  EXPECT_EQ(real64Of(kB), 2.0);

  // Set by the user: saved, and written back after a change.
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", kB, 0, 3.0), VI_SUCCESS);
  EXPECT_EQ(b->saveIfSetByUser(0), VI_SUCCESS);
  EXPECT_EQ(b->savedCount(), 1u);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", kB, 0, 4.0), VI_SUCCESS);
  EXPECT_EQ(b->restoreSaved(0, VI_FALSE), VI_SUCCESS);
  EXPECT_EQ(real64Of(kB), 3.0);

  // Cleared: a restore changes nothing.
  EXPECT_EQ(b->clearSavedValues(), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", kB, 0, 5.0), VI_SUCCESS);
  // The user did set 5.0 and the restore is forced, yet the value stays. Clearing therefore
  // differs from a save that found nothing to keep, after which a forced restore goes back to the
  // default.
  EXPECT_EQ(b->restoreSaved(0, VI_TRUE), VI_SUCCESS);
  EXPECT_EQ(real64Of(kB), 5.0);
}

TEST_F(AttributeStateTable, AForcedRestoreResetsWhatTheUserSetOnlyAfterTheSave) {
  ASSERT_EQ(table.addInt32Attribute(vi, kA, "A", VI_FALSE, 6, 0, nullptr, nullptr), VI_SUCCESS);
  tIviAttributeBase* a = table.findAttribute(kA);
  // Nothing is stored as the user has set nothing yet, but the save still matters as a point in
  // time. The 8 written afterwards survives a plain restore, while a forced one returns to the
  // default 6.
  EXPECT_EQ(a->saveIfSetByUser(0), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kA, 0, 8), VI_SUCCESS);
  EXPECT_EQ(a->restoreSaved(0, VI_FALSE), VI_SUCCESS);
  EXPECT_EQ(int32Of(kA), 8);
  EXPECT_EQ(a->restoreSaved(0, VI_TRUE), VI_SUCCESS);
  EXPECT_EQ(int32Of(kA), 6);
}

TEST_F(AttributeStateTable, ADerivedValueIsRestoredWithoutBeingMarkedSet) {
  ASSERT_EQ(table.addInt32Attribute(vi, kA, "A", VI_TRUE, 0, 0, nullptr, nullptr), VI_SUCCESS);
  auto* a = static_cast<tIviDependentInt32Attribute*>(table.findAttribute(kA));
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kA, IVI_VAL_DONT_MARK_AS_SET_BY_USER, 11), VI_SUCCESS);
  // Unlike an ordinary attribute, this one saves its value, 11, although the user never set it.
  // The saved value carries the don't-mark option, so writing it back over 12 leaves the attribute
  // unmarked.
  EXPECT_EQ(a->saveIfSetByUser(0), VI_SUCCESS);
  EXPECT_EQ(a->restoreOptionFlags(), IVI_VAL_DONT_MARK_AS_SET_BY_USER);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kA, IVI_VAL_DONT_MARK_AS_SET_BY_USER, 12), VI_SUCCESS);
  EXPECT_EQ(a->restoreSaved(0, VI_FALSE), VI_SUCCESS);
  EXPECT_EQ(int32Of(kA), 11);
  EXPECT_EQ(Ivi_AttributeWasSetByUser(vi, "", kA), VI_FALSE);

  // The user set it since: only a forced restore writes the derived value.
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kA, 0, 13), VI_SUCCESS);
  EXPECT_EQ(a->restoreSaved(0, VI_FALSE), VI_SUCCESS);
  EXPECT_EQ(int32Of(kA), 13);
  EXPECT_EQ(a->restoreSaved(0, VI_TRUE), VI_SUCCESS);
  EXPECT_EQ(int32Of(kA), 11);

  // A value the user set is restored like any other.
  EXPECT_EQ(a->saveIfSetByUser(0), VI_SUCCESS);
  EXPECT_EQ(a->restoreOptionFlags(), 0);
  EXPECT_EQ(a->clearSavedValues(), VI_SUCCESS);
  EXPECT_EQ(a->restoreOptionFlags(), 0);
}

TEST_F(AttributeStateTable, ChannelAttributesWorkPerChannel) {
  ASSERT_EQ(Ivi_BuildRepCapTable(vi, IVI_CHANNEL_REP_CAP, "ch0,ch1"), VI_SUCCESS);
  // This object is built without the table and adds itself to the session. The channel names must
  // be known to the engine first. Its base flags are the usual 0x4020 plus 0x0400.
  tIviInt32Attribute a(vi, kA, IVI_CHANNEL_REP_CAP);
  EXPECT_EQ(a.getBaseFlags(), 0x4420);
  ASSERT_EQ(a.addToSession("A", 1, nullptr, nullptr, nullptr, 0), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "ch1", kA, 0, 7), VI_SUCCESS);
  ViBoolean set = VI_FALSE;
  EXPECT_EQ(a.wasSetByUserOnAnyChannel(&set), VI_SUCCESS);
  EXPECT_NE(set, VI_FALSE);
  EXPECT_EQ(a.saveIfSetByUser(0), VI_SUCCESS);
  // Only ch1 was set, yet both channels are saved. That is why ch0 gets its 1 back after 3 has
  // been written to both, and ch1 its 7.
  EXPECT_EQ(a.savedCount(), 2u);
  EXPECT_EQ(a.setValueOnAllChannels(3, 0), VI_SUCCESS);
  EXPECT_EQ(a.restoreSaved(0, VI_FALSE), VI_SUCCESS);
  ViInt32 v0 = 0;
  ViInt32 v1 = 0;
  ASSERT_EQ(Ivi_GetAttributeViInt32(vi, "ch0", kA, 0, &v0), VI_SUCCESS);
  ASSERT_EQ(Ivi_GetAttributeViInt32(vi, "ch1", kA, 0, &v1), VI_SUCCESS);
  EXPECT_EQ(v0, 1);
  EXPECT_EQ(v1, 7);
  EXPECT_EQ(a.resetAllChannels(0), VI_SUCCESS);
  ASSERT_EQ(Ivi_GetAttributeViInt32(vi, "ch1", kA, 0, &v1), VI_SUCCESS);
  EXPECT_EQ(v1, 1);
}

// Every refused platform allocation of the adds and moves ends in -50352
// with the table consistent and nothing leaked.
TEST_F(AttributeStateTable, AllocationFailuresDuringAddsAndMovesLeaveAConsistentTable) {
  qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) -> int32_t {
        // Each run has its own session and table, made before the fail point is armed, so refusals
        // fall on the adds and moves alone.
        ViSession session = 0;
        EXPECT_EQ(Ivi_SpecificDriverNew("qxDMM", "", &session), VI_SUCCESS);
        int32_t code = 0;
        {
          tAttributeStateTable t;
          fail.arm();
          for (ViAttr id : {kA, kB, kC}) {
            const ViStatus r = t.addInt32Attribute(session, id, std::to_string(id).c_str(), VI_TRUE, 0, 0, nullptr,
                                                   nullptr);
            // The first error is kept as the result, but the loop goes on, so later adds and moves
            // meet a table with a gap in it.
            if (r != 0 && code == 0) code = r;
          }
          for (ViAttr id : {kC, kA}) {
            const ViStatus r = t.addToApplyOrder(session, id);
            // A move of an id whose add failed finds nothing to move. That follows from the
            // earlier failure, so it isn't counted as a new one.
            if (r != 0 && r != IVI_ERROR_INVALID_ATTRIBUTE && code == 0) code = r;
          }
          // Disarmed before the checks, as filling the id array may need memory too.
          fail.disarm();
          nQXSLGEN300::tGrowableArray<ViInt32> ids;
          EXPECT_EQ(t.collectAttributeIds(ids), VI_SUCCESS);
          // Each id is held once at most.
          for (size_t i = 0; i < ids.size(); ++i) {
            // An id left both in the apply order and among the unmoved ids would be listed twice
            // and show up here.
            for (size_t j = i + 1; j < ids.size(); ++j) EXPECT_NE(ids[i], ids[j]);
          }
        }
        EXPECT_EQ(Ivi_Dispose(session), VI_SUCCESS);
        return code;
      },
      {qxrt::kStatus2MemoryFull});
}

}  // namespace statetabletest

namespace statetabletest {

// The fixture other suites build on: the plug-in's attributes and the table.
TEST(DriverSessionFixture, HoldsTheProductTheDeviceAndTheTable) {
  for (const qxtest::tDriverModel& model : qxtest::kV31xModels) {
    qxtest::tDriverSession session(model.productNumber);
    ASSERT_TRUE(session.ready()) << model.name;
    ViInt32 product = 0;
    EXPECT_EQ(Ivi_GetAttributeViInt32(session.vi(), "", QXDMM_ATTR_CONFIG_PRODUCT_NUMBER, 0, &product), VI_SUCCESS);
    EXPECT_EQ(product, model.productNumber);
    ViAddr device = nullptr;
    EXPECT_EQ(Ivi_GetAttributeViAddr(session.vi(), "", QXDMM_ATTR_CONFIG_DEVICE_GUID, 0, &device), VI_SUCCESS);
    // The attribute holds an address, so the GUID is read through it and compared by value,
    // whereas the table below is compared by pointer and must be the very same object.
    EXPECT_EQ(*static_cast<nQXORB100::tGUID*>(device), session.device());
    nQXDMM220::tAttributeStateTable* table = nullptr;
    EXPECT_EQ(nQXDMM220::getAttributeStateTable(session.vi(), &table), VI_SUCCESS);
    EXPECT_EQ(table, session.table());
    ViBoolean simulating = VI_FALSE;
    EXPECT_EQ(Ivi_GetAttributeViBoolean(session.vi(), "", IVI_ATTR_SIMULATE, 0, &simulating), VI_SUCCESS);
    EXPECT_NE(simulating, VI_FALSE);
  }
}

}  // namespace statetabletest
