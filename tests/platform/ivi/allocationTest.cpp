// Allocation failures inside the engine: this executable links the allocation
// countdown, whose global operators refuse the k-th allocation, so the
// engine's std::bad_alloc paths run. Every refused run must answer
// IVI_ERROR_OUT_OF_MEMORY, leave the session as it was and free what it took.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "allocationCountdown.h"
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

TEST_F(IviAllocation, SetErrorInfoKeepsTheOldRecordOnFailure) {
  ASSERT_EQ(Ivi_SetErrorInfo(vi, VI_FALSE, 0x3FFA0001, 0, "an old warning with a heap-sized elaboration text"),
            VI_SUCCESS);
  const std::string elaboration(5000, 'e');
  sweep([&] { return Ivi_SetErrorInfo(vi, VI_FALSE, static_cast<ViStatus>(0xBFFA4000), 1, elaboration.c_str()); },
        [&] {
          ViInt32 primary = 0;
          EXPECT_EQ(Ivi_GetAttributeViInt32(vi, "", IVI_ATTR_PRIMARY_ERROR, 0, &primary), VI_SUCCESS);
          EXPECT_EQ(primary, 0x3FFA0001);
        });
  EXPECT_EQ(Ivi_GetAttributeViString(vi, "", IVI_ATTR_ERROR_ELABORATION, 0, 0, nullptr), 5001);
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
