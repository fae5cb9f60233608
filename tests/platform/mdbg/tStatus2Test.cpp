/*
 * Tests how a status takes, keeps and gives up its code, source texts and description. setCode and
 * merge share one rule about which code wins, while the allocate call and assignment store
 * whatever they are given. The status owns its implementation object and, through it, the
 * description, so copies must be deep and replaced descriptions freed. Block counts and refused
 * allocations check that this ownership also holds when memory runs out.
 */
#include <gtest/gtest.h>

#include <string>

#include "allocationSweep.h"
#include "qxmdbg/tStatus2.h"
#include "qxpalu/testing.h"

namespace {

using nQXMDBG100::tStatus2;
using nQXMDBG100::tStatus2Description;

using qxtest::liveBlocks;

tStatus2 statusWith(int32_t code, const char* component = "held", int32_t line = 1) {
  tStatus2 s;
  // Uses the unconditional store, so the starting state does not depend on the merge rule under
  // test. Code 0 leaves a fresh status without an implementation object.
  if (code != 0) s._allocateImplementationObject(code, component, "source/held", line, nullptr);
  return s;
}

// held, incoming, taken: the same rule for setCode and merge.
struct tMergeCase {
  int32_t held;
  int32_t incoming;
  bool taken;
};
// Zero takes any nonzero code, a positive warning gives way only to a negative error, and an error
// stays. So 5 followed by 7 remains 5, 5 followed by -1 becomes -1, and an incoming 0 clears
// nothing.
const tMergeCase kMergeCases[] = {
    {0, 5, true},  {5, 7, false}, {5, -1, true},  {-1, -2, false}, {-1, 3, false},
    {0, 0, false}, {5, 0, false}, {-1, 0, false}, {0, -4, true},
};

TEST(Status2, SetCodeFollowsTheMergeRule) {
  for (const auto& c : kMergeCases) {
    tStatus2 s = statusWith(c.held);
    s.setCode(c.incoming, "new", "source/new", 42);
    SCOPED_TRACE(testing::Message() << c.held << " <- " << c.incoming);
    if (c.taken) {
      EXPECT_EQ(s.code, c.incoming);
      EXPECT_STREQ(s.getComponent(), "new");
      EXPECT_STREQ(s.getFile(), "source/new");
      EXPECT_EQ(s.getLine(), 42);
    } else {
      EXPECT_EQ(s.code, c.held);
      // A refused code leaves the old source in place too. A status that was 0 has no object, and
      // its getter returns an empty string, not null.
      EXPECT_STREQ(s.getComponent(), c.held != 0 ? "held" : "");
    }
  }
}

TEST(Status2, MergeFollowsTheMergeRuleAndCopiesTheDescription) {
  for (const auto& c : kMergeCases) {
    tStatus2 s = statusWith(c.held);
    tStatus2 other = statusWith(c.incoming, "other", 9);
    if (c.incoming != 0) {
      auto* d = new tStatus2Description();
      ASSERT_TRUE(d->addReportItem(1, L"text"));
      other.setDescription(d);
    }
    s.merge(other);
    SCOPED_TRACE(testing::Message() << c.held << " <- " << c.incoming);
    if (c.taken) {
      EXPECT_TRUE(s.equals(other));
      EXPECT_NE(s.getDescription(), other.getDescription());  // a copy, not shared
    } else {
      EXPECT_EQ(s.code, c.held);
      EXPECT_STREQ(s.getComponent(), c.held != 0 ? "held" : "");
      // The description follows the code: if the incoming code is refused, its description is not
      // taken either, even when none is held.
      EXPECT_EQ(s.getDescription(), nullptr);
    }
  }
}

TEST(Status2, ClearReleasesEverything) {
  int64_t before = liveBlocks();
  tStatus2 s = statusWith(-3);
  s.setDescription(new tStatus2Description());
  s.clear();
  EXPECT_EQ(s.code, 0);
  EXPECT_FALSE(s.hasImplementationObject());
  EXPECT_STREQ(s.getFile(), "");
  // The status is still alive here, so clear itself must have released the memory, not the
  // destructor.
  EXPECT_EQ(liveBlocks(), before);
}

TEST(Status2, AllocateStoresUnconditionallyAndSurvivesItsOwnTexts) {
  tStatus2 s = statusWith(-1, "first");
  // setCode would refuse this, since the warning 5 does not replace the error -1.
  s._allocateImplementationObject(5, "second", "source/second", 2, nullptr);
  EXPECT_EQ(s.code, 5);
  EXPECT_STREQ(s.getComponent(), "second");

  // Texts and description taken from the object being replaced.
  auto* d = new tStatus2Description();
  s.setDescription(d);
  // These arguments belong to the object that the call replaces. The texts must be copied before
  // the old object is freed, and the description has to move to the new object instead of being
  // deleted with the old one.
  s._allocateImplementationObject(-9, s.getComponent(), s.getFile(), s.getLine() + 1,
                                  const_cast<tStatus2Description*>(s.getDescription()));
  EXPECT_EQ(s.code, -9);
  EXPECT_STREQ(s.getComponent(), "second");
  EXPECT_STREQ(s.getFile(), "source/second");
  EXPECT_EQ(s.getLine(), 3);
  EXPECT_EQ(s.getDescription(), d);
}

TEST(Status2, CodeIsStoredWhenTheImplementationObjectCannotBe) {
  int64_t before = liveBlocks();
  {
    tStatus2 s = statusWith(3);
    auto* d = new tStatus2Description();
    qxpalu_test::failAllocation(1);
    // The code is stored in the status itself and needs no allocation, so the error is kept. The
    // object of the former code 3 is dropped as well, so its texts cannot be taken for those of
    // -50.
    s._allocateImplementationObject(-50, "c", "f", 1, d);  // d is freed, not leaked
    qxpalu_test::disarm();
    EXPECT_EQ(s.code, -50);
    EXPECT_FALSE(s.hasImplementationObject());
    EXPECT_EQ(s.getDescription(), nullptr);

    tStatus2 fresh;
    qxpalu_test::failAllocation(1);
    fresh.setCode(-7, "c", "f", 1);
    qxpalu_test::disarm();
    EXPECT_EQ(fresh.code, -7);
  }
  EXPECT_EQ(liveBlocks(), before);
}

TEST(Status2, AssignCopiesDeeplyAndSelfAssignmentIsHarmless) {
  tStatus2 source = statusWith(-11, "comp", 77);
  auto* d = new tStatus2Description();
  const int32_t usage[] = {222};
  ASSERT_TRUE(d->addReportItem(7, usage, 1));
  source.setDescription(d);

  tStatus2 copy(source);
  tStatus2 target = statusWith(4);
  target = source;
  EXPECT_TRUE(copy.equals(source));
  EXPECT_TRUE(target.equals(source));
  EXPECT_NE(copy.getDescription(), source.getDescription());

  tStatus2& alias = target;
  // The reference makes the target its own source. Freeing the held object before copying from it
  // would destroy the data to be copied.
  target = alias;
  target._assign(target);
  EXPECT_TRUE(target.equals(source));

  source.clear();  // the copies own their own objects
  EXPECT_EQ(copy.getDescription()->getUsageTypeAtIndex(0), 222);

  tStatus2 empty;
  // Unlike merge, assignment takes over a code of 0 and drops the object that was held.
  target = empty;
  EXPECT_EQ(target.code, 0);
  EXPECT_FALSE(target.hasImplementationObject());
}

TEST(Status2, SetDescriptionReplacesAndCreatesTheObjectWhenNeeded) {
  int64_t before = liveBlocks();
  {
    tStatus2 s;
    auto* first = new tStatus2Description();
    s.setDescription(first);
    EXPECT_EQ(s.getDescription(), first);
    EXPECT_EQ(s.code, 0);
    s.setDescription(first);  // the same one again is kept, not freed
    EXPECT_EQ(s.getDescription(), first);
    auto* second = new nQXMDBG100::tJSONStatusDescription();
    // The status frees the first description here; the block count at the end would reveal it
    // otherwise.
    s.setDescription(second);
    EXPECT_EQ(s.getDescription(), second);

    tStatus2 refused;
    auto* orphan = new tStatus2Description();
    qxpalu_test::failAllocation(1);
    refused.setDescription(orphan);  // no implementation object: the description is freed
    qxpalu_test::disarm();
    EXPECT_FALSE(refused.hasImplementationObject());
  }
  EXPECT_EQ(liveBlocks(), before);
}

TEST(Status2, AssignSweepAlwaysKeepsTheCodeAndLeaksNothing) {
  tStatus2 source = statusWith(-20, "component", 5);
  auto* d = new nQXMDBG100::tJSONStatusDescription();
  ASSERT_TRUE(d->setJSON("{\"a\":1}"));
  ASSERT_TRUE(d->addReportItem(3, L"item"));
  source.setDescription(d);
  qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        tStatus2 target = statusWith(6);
        fail.arm();
        target = source;
        fail.disarm();
        EXPECT_EQ(target.code, -20);
        // After a refused allocation only the code is certain, because the object or its
        // description may be missing. Full equality is required when nothing was refused.
        if (!fail.refused()) {
          EXPECT_TRUE(target.equals(source));
        }
        // Assignment reports no status, so the sweep gets 0 each time and its list of failure
        // codes is empty.
        return 0;
      },
      {});
}

}  // namespace
