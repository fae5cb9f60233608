// Saving attributes and writing them back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "allocationSweep.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/tIVIRestoreState.h"
#include "qxivi/engine.h"
#include "qxrt/codes.h"

namespace restorestatetest {

using namespace nQXDMM220;

// Saves attributes of a live engine session through tIVIRestoreState, changes them, has them
// written back, and checks the values, the status code and the log of write callbacks. The fixture
// builds a new session with the same attributes for each test. Two callbacks append "id=value"
// texts to one global log, which makes the order and number of write-backs visible. As the log and
// the refusal flag are globals, SetUp resets both, and a test that inspects the log empties it
// between its own changes and the restore.
constexpr ViAttr kInt32 = 1400001;
constexpr ViAttr kReal64 = 1400002;
constexpr ViAttr kString = 1400003;
constexpr ViAttr kAddr = 1400004;
constexpr ViAttr kSession = 1400005;
constexpr ViAttr kBoolean = 1400006;
constexpr ViAttr kInt64 = 1400007;
constexpr ViAttr kOther = 1400008;
constexpr ViAttr kRefusing = 1400009;

// The code the refusing attribute's write callback answers while refusing.
constexpr ViStatus kRefusedWrite = static_cast<ViStatus>(0xBFFA0010);
// Read by refuseWhenAsked. It stays false while values are saved and changed, so those writes
// succeed, and is raised just around a restoreAll.
bool gRefuseWrites = false;

// Writes accepted by a callback, in call order, with entries such as "1400001=2". The address of
// this vector also serves as the value of kAddr.
std::vector<std::string> gWrites;

// std::to_string prints reals with six decimals, so 1.5 in kReal64 would be logged as
// "1400002=1.500000"; no test here compares the text of such an entry.
template <class T>
ViStatus recordWrite(ViSession, ViSession, ViConstString, ViAttr id, T value) {
  gWrites.push_back(std::to_string(id) + "=" + std::to_string(value));
  return VI_SUCCESS;
}

// A refused write returns before the log line, so the log shows accepted writes only. With the
// flag down, setting 6 logs "1400009=6".
ViStatus refuseWhenAsked(ViSession, ViSession, ViConstString, ViAttr id, ViInt32 value) {
  if (gRefuseWrites) return kRefusedWrite;
  gWrites.push_back(std::to_string(id) + "=" + std::to_string(value));
  return VI_SUCCESS;
}

// The write-backs of kInt32 (saved as 1) and kOther (saved as 9), in save
// order and in reverse.
struct RestoreOrder {
  // First constructor argument of the state: 0 writes back from the first saved key to the last, 1
  // from the last to the first.
  int32_t reverse;
  // The whole log expected after restoreAll, so a missing, extra or repeated write fails as well
  // as a wrong order.
  std::vector<std::string> writes;
};
const RestoreOrder kRestoreOrders[] = {
    {0, {"1400001=1", "1400008=9"}},
    {1, {"1400008=9", "1400001=1"}},
};

// Only kInt32, kReal64, kOther and kRefusing have a write callback. The other attributes leave no
// trace in the log and have to be checked by reading them back.
class RestoreState : public ::testing::Test {
 protected:
  // The initial values given here are what the tests expect after a restore. If one ASSERT fails,
  // gtest skips the test body but still runs TearDown.
  void SetUp() override {
    ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", "", &vi), VI_SUCCESS);
    ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kInt32, "I", 1, 0, nullptr, recordWrite<ViInt32>, nullptr), VI_SUCCESS);
    ASSERT_EQ(Ivi_AddAttributeViReal64(vi, kReal64, "R", 1.5, 0, nullptr, recordWrite<ViReal64>, nullptr, 0),
              VI_SUCCESS);
    ASSERT_EQ(Ivi_AddAttributeViString(vi, kString, "S", "first", 0, nullptr, nullptr), VI_SUCCESS);
    // A known non-null pointer, which can be told from the nullptr that a test writes over it
    // later.
    ASSERT_EQ(Ivi_AddAttributeViAddr(vi, kAddr, "A", &gWrites, 0, nullptr, nullptr), VI_SUCCESS);
    ASSERT_EQ(Ivi_AddAttributeViSession(vi, kSession, "N", 77, 0, nullptr, nullptr), VI_SUCCESS);
    ASSERT_EQ(Ivi_AddAttributeViBoolean(vi, kBoolean, "B", VI_TRUE, 0, nullptr, nullptr), VI_SUCCESS);
    ASSERT_EQ(Ivi_AddAttributeViInt64(vi, kInt64, "L", 5, 0, nullptr, nullptr, nullptr), VI_SUCCESS);
    ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kOther, "O", 9, 0, nullptr, recordWrite<ViInt32>, nullptr), VI_SUCCESS);
    ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kRefusing, "F", 4, 0, nullptr, refuseWhenAsked, nullptr), VI_SUCCESS);
    // Done last, so entries of an earlier test, or of the registrations above, cannot reach the
    // test body.
    gWrites.clear();
    gRefuseWrites = false;
  }
  void TearDown() override { EXPECT_EQ(Ivi_Dispose(vi), VI_SUCCESS); }

  // A failed ASSERT leaves only this helper; the calling test goes on with the failure recorded.
  void setInt32(ViAttr id, ViInt32 v) { ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", id, 0, v), VI_SUCCESS); }
  // Uses EXPECT because ASSERT returns without a value and would not compile in a function that
  // returns ViInt32.
  ViInt32 int32Of(ViAttr id) {
    ViInt32 v = 0;
    EXPECT_EQ(Ivi_GetAttributeViInt32(vi, "", id, 0, &v), VI_SUCCESS);
    return v;
  }

  ViSession vi = 0;
};

// Both rounds use the same session. The first restore puts 1 and 9 back, and these are the values
// the second round saves.
TEST_F(RestoreState, RestoresInSaveOrderOrInReverse) {
  for (const RestoreOrder& c : kRestoreOrders) {
    tIVIRestoreState state(c.reverse, 0);
    nQXMDBG100::tStatus2 status;
    // The list carries no count; -1 ends it.
    const ViInt32 ids[] = {kInt32, kOther, -1};
    state.saveAttributes(vi, nullptr, ids, status);
    setInt32(kInt32, 2);
    setInt32(kOther, 3);
    // Drops the entries of the two setInt32 calls, so the log holds the write-backs alone.
    gWrites.clear();
    state.restoreAll(status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(gWrites, c.writes) << c.reverse;
    EXPECT_EQ(int32Of(kInt32), 1);
    EXPECT_EQ(int32Of(kOther), 9);
  }
}

// kInt32 is saved at 1, then kOther at 9, then kInt32 again at 2. The second save replaces the
// value without moving the key to the end, so the log reads 1400001=2, 1400008=9, and neither the
// old 1 nor the later 3 and 4 appear.
TEST_F(RestoreState, AKeySavedTwiceIsRestoredOnceWithTheNewerValueAtItsFirstPosition) {
  tIVIRestoreState state(0, 0);
  nQXMDBG100::tStatus2 status;
  state.saveAttribute(vi, "", kInt32, status);  // 1
  state.saveAttribute(vi, "", kOther, status);  // 9
  setInt32(kInt32, 2);
  state.saveAttribute(vi, nullptr, kInt32, status);  // the same key: null is ""
  setInt32(kInt32, 3);
  setInt32(kOther, 4);
  gWrites.clear();
  state.restoreAll(status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(gWrites, (std::vector<std::string>{"1400001=2", "1400008=9"}));
}

TEST_F(RestoreState, KeepsEverySupportedTypeAndRestoresWithoutMarkingSet) {
  tIVIRestoreState state(0, 0);
  nQXMDBG100::tStatus2 status;
  // kInt64 is left out because its save is refused, which would put an error on the status.
  const ViInt32 ids[] = {kInt32, kReal64, kString, kAddr, kSession, kBoolean, -1};
  state.saveAttributes(vi, "", ids, status);
  ASSERT_EQ(status.code, 0);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt32, 0, 10), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", kReal64, 0, 10.5), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViString(vi, "", kString, 0, "second"), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViAddr(vi, "", kAddr, 0, nullptr), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViSession(vi, "", kSession, 0, 78), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViBoolean(vi, "", kBoolean, 0, VI_FALSE), VI_SUCCESS);
  ASSERT_EQ(Ivi_ClearInterchangeWarnings(vi), VI_SUCCESS);
  state.restoreAll(status);
  EXPECT_EQ(status.code, 0);

  ViInt32 i = 0;
  ViReal64 r = 0;
  ViChar s[32] = {};
  ViAddr a = nullptr;
  ViSession n = 0;
  ViBoolean b = VI_FALSE;
  EXPECT_EQ(Ivi_GetAttributeViInt32(vi, "", kInt32, 0, &i), VI_SUCCESS);
  EXPECT_EQ(Ivi_GetAttributeViReal64(vi, "", kReal64, 0, &r), VI_SUCCESS);
  EXPECT_EQ(Ivi_GetAttributeViString(vi, "", kString, 0, sizeof s, s), VI_SUCCESS);
  EXPECT_EQ(Ivi_GetAttributeViAddr(vi, "", kAddr, 0, &a), VI_SUCCESS);
  EXPECT_EQ(Ivi_GetAttributeViSession(vi, "", kSession, 0, &n), VI_SUCCESS);
  EXPECT_EQ(Ivi_GetAttributeViBoolean(vi, "", kBoolean, 0, &b), VI_SUCCESS);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(r, 1.5);
  EXPECT_STREQ(s, "first");
  EXPECT_EQ(a, &gWrites);
  EXPECT_EQ(n, 77u);
  EXPECT_EQ(b, VI_TRUE);
  // The user's own writes marked them; the restores did not.
  for (ViAttr id : {kInt32, kReal64, kString, kAddr, kSession, kBoolean}) {
    EXPECT_NE(Ivi_AttributeWasSetByUser(vi, "", id), VI_FALSE) << id;
  }
  // The loop above cannot show that a restore leaves the mark alone, as the test's own writes had
  // already set it. After this reset the restore is the only write, so a mark found afterwards
  // could come from nowhere else.
  ASSERT_EQ(Ivi_ResetAttribute(vi, "", kInt32), VI_SUCCESS);
  state.saveAttribute(vi, "", kInt32, status);
  state.restoreAll(status);
  EXPECT_EQ(Ivi_AttributeWasSetByUser(vi, "", kInt32), VI_FALSE);
}

// The refused key still stays in the state until the next restoreAll, which answers
// kInternalDriverError as well; the call after that finds nothing and answers 0.
TEST_F(RestoreState, A64BitIntegerIsRefusedAtSaveAndAtRestore) {
  tIVIRestoreState state(0, 0);
  nQXMDBG100::tStatus2 status;
  state.saveAttribute(vi, "", kInt64, status);
  EXPECT_EQ(status.code, nQXDMM220::kInternalDriverError);
  // A new status is needed: with the error of the save still on it, restoreAll would restore
  // nothing and the code would prove nothing.
  nQXMDBG100::tStatus2 fresh;
  state.restoreAll(fresh);
  EXPECT_EQ(fresh.code, nQXDMM220::kInternalDriverError);
  // Forgotten after that.
  nQXMDBG100::tStatus2 again;
  state.restoreAll(again);
  EXPECT_EQ(again.code, 0);
}

// A restore that fails keeps its code, and every other key is still written
// back, in either order; nothing stays saved.
TEST_F(RestoreState, AFailingRestoreDoesNotStopTheOthers) {
  for (const RestoreOrder& c : kRestoreOrders) {
    SCOPED_TRACE(c.reverse);
    tIVIRestoreState state(c.reverse, 0);
    nQXMDBG100::tStatus2 status;
    // kRefusing sits between the other two, so one good key comes after the failure in either
    // direction, and the expected logs are the same as without it.
    const ViInt32 ids[] = {kInt32, kRefusing, kOther, -1};
    state.saveAttributes(vi, "", ids, status);
    ASSERT_EQ(status.code, 0);
    setInt32(kInt32, 2);
    setInt32(kRefusing, 6);
    setInt32(kOther, 3);
    gWrites.clear();
    // Raised only now, because setInt32(kRefusing, 6) above asserts success.
    gRefuseWrites = true;
    state.restoreAll(status);
    gRefuseWrites = false;
    EXPECT_EQ(status.code, kRefusedWrite);
    EXPECT_EQ(gWrites, c.writes);
    EXPECT_EQ(int32Of(kInt32), 1);
    EXPECT_EQ(int32Of(kOther), 9);
    // Forgotten after that.
    gWrites.clear();
    // The error left in the first status would by itself stop any write, so only a new one can
    // show that the keys are gone.
    nQXMDBG100::tStatus2 again;
    state.restoreAll(again);
    EXPECT_EQ(again.code, 0);
    EXPECT_TRUE(gWrites.empty());
  }
}

// The saved value is 1 and the current one 5. The call with -7 must change neither the code nor
// the attribute. The second call has a status without an error and would log 1400001=1 if the key
// were still held.
TEST_F(RestoreState, AnErrorStatusRestoresNothingButEmptiesTheState) {
  tIVIRestoreState state(0, 0);
  nQXMDBG100::tStatus2 status;
  state.saveAttribute(vi, "", kInt32, status);
  setInt32(kInt32, 5);
  nQXMDBG100::tStatus2 failed;
  failed.setCode(-7, "test", "test", 1);
  gWrites.clear();
  state.restoreAll(failed);
  EXPECT_TRUE(gWrites.empty());
  EXPECT_EQ(failed.code, -7);
  state.restoreAll(status);
  EXPECT_TRUE(gWrites.empty());
  EXPECT_EQ(int32Of(kInt32), 5);
}

TEST_F(RestoreState, SingleKeysAreRestoredOrDiscarded) {
  tIVIRestoreState state(0, 0);
  nQXMDBG100::tStatus2 status;
  // Nothing is saved yet. Restoring an unknown key is an error, while discarding the same key
  // below is not.
  state.restoreAttribute(vi, "", kInt32, status);
  EXPECT_EQ(status.code, nQXDMM220::kInternalDriverError);
  // Without this the old error would still be on the status, and the check for 0 after the discard
  // could not hold.
  status.clear();
  state.discardAttribute(vi, "", kInt32, status);  // unknown: no error
  EXPECT_EQ(status.code, 0);
  state.saveAttribute(vi, "", kInt32, status);
  state.saveAttribute(vi, "", kOther, status);
  setInt32(kInt32, 6);
  setInt32(kOther, 7);
  state.discardAttribute(vi, "", kOther, status);
  state.restoreAttribute(vi, "", kInt32, status);
  EXPECT_EQ(int32Of(kInt32), 1);
  // kInt32 has just been written back singly and kOther discarded, so restoreAll must find neither
  // key: the log stays empty and kOther keeps 7.
  gWrites.clear();
  state.restoreAll(status);
  EXPECT_EQ(status.code, 0);
  EXPECT_TRUE(gWrites.empty());
  EXPECT_EQ(int32Of(kOther), 7);
}

// The second constructor argument switches on the restore in the destructor. The inner blocks end
// the state's life before the value is read. A destructor has no status to hand back, so the
// failure on kInt64 shows only in that kInt32 still returns to 1.
TEST_F(RestoreState, DestructionRestoresWhenAskedToAndDropsItsErrors) {
  {
    tIVIRestoreState state(0, 1);
    nQXMDBG100::tStatus2 status;
    state.saveAttribute(vi, "", kInt32, status);
    state.saveAttribute(vi, "", kInt64, status);  // refused: the destructor's restore fails on it
    setInt32(kInt32, 8);
  }
  EXPECT_EQ(int32Of(kInt32), 1);
  {
    tIVIRestoreState state(0, 1);
    nQXMDBG100::tStatus2 status;
    state.saveAttribute(vi, "", kInt32, status);
    // Overrides the 1 given to the constructor, so kInt32 stays at 8.
    state.setRestoreOnDestruction(0);
    setInt32(kInt32, 8);
  }
  EXPECT_EQ(int32Of(kInt32), 8);
}

// The names "a" and "ab" share a prefix, so a key comparison that stopped at the shorter name
// would mix them up. They are saved as 1 and 2 and changed to 3 and 4, and each must get its own
// value back.
TEST_F(RestoreState, ChannelsArePartOfTheKey) {
  ASSERT_EQ(Ivi_BuildRepCapTable(vi, "Channel", "a,ab"), VI_SUCCESS);
  constexpr ViAttr kPerChannel = 1400010;
  ASSERT_EQ(Ivi_AddRepeatedAttributeViInt32(vi, "Channel", kPerChannel, "P", 0, 0, nullptr, nullptr, nullptr),
            VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "a", kPerChannel, 0, 1), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "ab", kPerChannel, 0, 2), VI_SUCCESS);
  tIVIRestoreState state(0, 0);
  nQXMDBG100::tStatus2 status;
  state.saveAttribute(vi, "ab", kPerChannel, status);
  state.saveAttribute(vi, "a", kPerChannel, status);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "a", kPerChannel, 0, 3), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "ab", kPerChannel, 0, 4), VI_SUCCESS);
  state.restoreAll(status);
  EXPECT_EQ(status.code, 0);
  ViInt32 a = 0;
  ViInt32 ab = 0;
  ASSERT_EQ(Ivi_GetAttributeViInt32(vi, "a", kPerChannel, 0, &a), VI_SUCCESS);
  ASSERT_EQ(Ivi_GetAttributeViInt32(vi, "ab", kPerChannel, 0, &ab), VI_SUCCESS);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(ab, 2);
}

// Every refused platform allocation of a save ends in -50352, and whatever
// was saved before it is still restored exactly once.
TEST_F(RestoreState, AllocationFailuresDuringSavesAreReportedAndLeakNothing) {
  // Swapping with a temporary gives up the capacity too, which clear() would keep.
  std::vector<std::string>().swap(gWrites);
  qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) -> int32_t {
        // A run whose save failed can leave 2 and 3 behind, so each run first returns to the same
        // values.
        setInt32(kInt32, 1);
        setInt32(kOther, 9);
        nQXMDBG100::tStatus2 status;
        {
          tIVIRestoreState state(0, 0);
          // The second kInt32 takes the path that replaces a saved value, and kString adds a value
          // that holds text.
          const ViInt32 ids[] = {kInt32, kString, kOther, kInt32, -1};
          // Only the saves run under the armed fail point; the changes and the restore come after
          // disarm.
          fail.arm();
          state.saveAttributes(vi, "", ids, status);
          fail.disarm();
          setInt32(kInt32, 2);
          setInt32(kOther, 3);
          // A failed save leaves no key without a value; a container that
          // failed to grow is reported once more when emptied.
          nQXMDBG100::tStatus2 restore;
          state.restoreAll(restore);
          EXPECT_TRUE(restore.code == 0 || restore.code == qxrt::kStatus2MemoryFull) << restore.code;
        }
        // After a refused save some keys may not have been kept and hold 2 or 3, so the values are
        // checked only when the save succeeded.
        if (status.code == 0) {
          EXPECT_EQ(int32Of(kInt32), 1);
          EXPECT_EQ(int32Of(kOther), 9);
        }
        // The recording write callback's texts are not the state's blocks.
        std::vector<std::string>().swap(gWrites);
        return status.code;
      },
      {qxrt::kStatus2MemoryFull});
}

}  // namespace restorestatetest
