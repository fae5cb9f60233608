/*
 * Tests the growable status, made of a code and a JSON detail whose buffer is sized through a
 * resize callback. The first tests compare its merge rule with that of the two other status
 * records. The rest follow the detail: how errors are written into it, how the buffer grows, and
 * how merging, moving and assigning hand it from one status to another. Tests pass their own
 * callback to refuse memory or to count requests, so a failed detail can be told apart from a
 * refused code.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "qxerr/Status.h"
#include "qxerr/tFixedStatus.h"
#include "qxmdbg/tStatus2.h"
#include "qxrt/codes.h"

namespace {

const tApalSourceLocation kAllocator = {"includes/qxhtl/err/Allocator", 32, "qxdmmPAL", "qxapalerr_memoryFull"};

// Accepts only a capacity of 0, so a status built with it can hold a code but never gets room for
// a detail.
bool refuseResize(qxerr::Status&, uint32_t capacity) { return capacity == 0; }

// Negative codes are errors and positive ones warnings. An error replaces 0 or a warning, a
// warning replaces only 0, and 0 replaces nothing: 5 gives way to -1 but not to 7, and -1 stays
// when -2 arrives.
struct MergeCase {
  int32_t held;
  int32_t incoming;
  bool taken;
};

// One rule for the three status records.
const MergeCase kMergeCases[] = {
    {0, 5, true}, {5, 7, false}, {5, -1, true}, {-1, -2, false}, {0, 0, false}, {5, 0, false}, {-1, 0, false},
};

TEST(MergeRule, TheThreeRecordsAgree) {
  for (const auto& c : kMergeCases) {
    SCOPED_TRACE(std::to_string(c.held) + " <- " + std::to_string(c.incoming));
    int32_t expected = c.taken ? c.incoming : c.held;

    qxerr::Status status;
    status.code = c.held;
    EXPECT_EQ(status.mergeCode(c.incoming), c.taken);
    EXPECT_EQ(status.code, expected);

    tFixedStatus fixed = tFixedStatus::make();
    fixed.code = c.held;
    EXPECT_EQ(fixed.setCode(c.incoming, "comp", "file", 1), c.taken);
    EXPECT_EQ(fixed.code, expected);

    nQXMDBG100::tStatus2 status2;
    // A held 0 is the state of a fresh record, so there is nothing to set for it.
    if (c.held != 0) status2.setCode(c.held, "held", "held.cpp", 1);
    status2.setCode(c.incoming, "new", "new.cpp", 2);
    EXPECT_EQ(status2.code, expected);
    if (c.taken) {
      EXPECT_STREQ(status2.getComponent(), "new");
    }
  }
}

// The old detail describes a code that is gone, so it shrinks to an empty object. A status without
// a detail does not get one just for this.
TEST(MergeRule, ATakenCodeResetsTheDetail) {
  qxerr::Status status;
  status.setError(5, kAllocator, nullptr);
  ASSERT_NE(std::strstr(status.detail, "error_constant"), nullptr);
  EXPECT_TRUE(status.mergeCode(-1));
  EXPECT_STREQ(status.detail, "{}");

  qxerr::Status bare;
  EXPECT_TRUE(bare.mergeCode(-1));
  EXPECT_EQ(bare.detail, nullptr);
}

TEST(Status, SetErrorWritesTheSourceInOrder) {
  qxerr::Status status;
  bool ok = false;
  // Two separate answers: the return value says whether the code was taken, and the flag whether
  // the detail could be written.
  EXPECT_TRUE(status.setError(-52000, kAllocator, &ok));
  EXPECT_TRUE(ok);
  EXPECT_EQ(status.code, -52000);
  EXPECT_STREQ(status.detail,
               R"({"error_constant":"qxapalerr_memoryFull","file":"includes/qxhtl/err/Allocator","line":32,)"
               R"("component":"qxdmmPAL"})");
}

// The error constant is left out even though the location has one, and a null component drops its
// key. The flag pointer may be null.
TEST(Status, SetCodeAtLeavesOutTheConstantAndANullComponent) {
  qxerr::Status status;
  tApalSourceLocation where = {"unit", 7, nullptr, "ignored"};
  EXPECT_TRUE(status.setCodeAt(-3, where, nullptr));
  EXPECT_STREQ(status.detail, R"({"file":"unit","line":7})");
}

TEST(Status, AnUnwritableDetailKeepsTheCode) {
  qxerr::Status status(refuseResize);
  // Starts as true, so reading false afterwards proves that the call wrote it.
  bool ok = true;
  EXPECT_TRUE(status.setError(-52000, kAllocator, &ok));
  EXPECT_FALSE(ok);
  EXPECT_EQ(status.code, -52000);
  EXPECT_EQ(status.detail, nullptr);
}

TEST(Status, DefaultResizeRoundsToPowersOfTwoFrom512) {
  const struct {
    uint32_t request;
    uint32_t capacity;
  } cases[] = {{600, 1024}, {512, 512}, {1024, 1024}, {1, 512}, {1025, 2048}};
  for (const auto& c : cases) {
    qxerr::Status status;
    ASSERT_TRUE(qxerr::Status::defaultResize(status, c.request));
    EXPECT_EQ(status.detailCapacity, c.capacity) << c.request;
    EXPECT_STREQ(status.detail, "{}");
    // The last byte of the buffer carries a marker, which each resize has to put at the new end.
    EXPECT_EQ(status.detail[status.detailCapacity - 1], 'J');
  }
}

TEST(Status, DefaultResizeKeepsTheTextAndRefusesTwoGigabytes) {
  qxerr::Status status;
  status.resetDetail(R"({"a":1})");
  ASSERT_TRUE(qxerr::Status::defaultResize(status, 5000));
  EXPECT_EQ(status.detailCapacity, 8192u);
  EXPECT_STREQ(status.detail, R"({"a":1})");
  // A refused request must leave the existing buffer and its capacity as they were.
  EXPECT_FALSE(qxerr::Status::defaultResize(status, 0x80000000u));
  EXPECT_EQ(status.detailCapacity, 8192u);
}

int gResizeCalls = 0;
bool countingResize(qxerr::Status& status, uint32_t capacity) {
  ++gResizeCalls;
  return qxerr::Status::defaultResize(status, capacity);
}

TEST(Status, HugeReservationsAreRefusedBeforeTheCallback) {
  gResizeCalls = 0;
  qxerr::Status status(countingResize);
  EXPECT_EQ(status.reserveDetail(0x7FFFFFFE), nullptr);
  ASSERT_NE(status.resetDetail(nullptr), nullptr);
  // Sampled after the detail exists, since creating it may itself go through the callback. From
  // here on the oversized request must fail without reaching it.
  int before = gResizeCalls;
  EXPECT_EQ(status.reserveDetail(0x7FFFFFFE), nullptr);
  EXPECT_EQ(gResizeCalls, before);
}

// The returned position is that of the closing brace, index 1 in an empty object, which is where
// new keys go in.
TEST(Status, ReserveDetailCreatesAnEmptyObjectAndPointsAtItsBrace) {
  qxerr::Status status;
  char* at = status.reserveDetail(2);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(*at, '}');
  EXPECT_EQ(at, status.detail + 1);
}

TEST(Status, GrowDetailDoublesAndRebasesThePosition) {
  qxerr::Status status;
  status.resetDetail(R"({"k":"v"})");
  // Offset 8 is the closing brace of this nine-character text. Growing from 512 to 1024 may move
  // the buffer, so callers must go on with the returned pointer and drop the old one.
  char* at = status.detail + 8;
  char* grown = status.growDetail(at);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(status.detailCapacity, 1024u);
  EXPECT_EQ(grown - status.detail, 8);
  EXPECT_STREQ(status.detail, R"({"k":"v"})");

  qxerr::Status bare;
  char dummy = '}';
  EXPECT_EQ(bare.growDetail(&dummy), nullptr);
}

TEST(Status, MergeFromMoveTakesTheBufferOnlyWithTheSameCallback) {
  qxerr::Status source;
  source.setError(-5, kAllocator, nullptr);
  char* buffer = source.detail;
  qxerr::Status target;
  target.resetDetail(nullptr);
  bool ok = false;
  EXPECT_TRUE(target.mergeFromMove(source, &ok));
  EXPECT_TRUE(ok);
  EXPECT_EQ(target.detail, buffer);
  EXPECT_EQ(source.detail, nullptr);
  EXPECT_EQ(source.detailCapacity, 0u);

  qxerr::Status other;
  other.setError(-6, kAllocator, nullptr);
  // This target resizes through a different callback, so it must not adopt a buffer that came from
  // another one. It copies the text, and the source keeps its own.
  qxerr::Status copyTarget(countingResize);
  EXPECT_TRUE(copyTarget.mergeFromMove(other, &ok));
  EXPECT_NE(copyTarget.detail, other.detail);
  EXPECT_STREQ(copyTarget.detail, other.detail);
}

TEST(Status, MergeFromCopiesTheDetailWhenTaken) {
  qxerr::Status source;
  source.setError(-5, kAllocator, nullptr);
  qxerr::Status warned;
  warned.setCodeAt(3, {"w", 1, nullptr, nullptr}, nullptr);
  EXPECT_TRUE(warned.mergeFrom(source, nullptr));
  EXPECT_STREQ(warned.detail, source.detail);
  qxerr::Status failed;
  failed.code = -9;
  EXPECT_FALSE(failed.mergeFrom(source, nullptr));
  EXPECT_EQ(failed.code, -9);
}

// Unlike merging, assigning ignores the merge rule: -5 replaces the error -1, and then the warning
// 4 replaces -5. A source without a detail frees the target's. If the detail cannot be copied, the
// call fails and the old code stays.
TEST(Status, AssignTakesCodeAndDetailOrFreesTheDetail) {
  qxerr::Status source;
  source.setError(-5, kAllocator, nullptr);
  qxerr::Status target;
  target.code = -1;
  EXPECT_TRUE(target.assign(source));
  EXPECT_EQ(target.code, -5);
  EXPECT_STREQ(target.detail, source.detail);

  qxerr::Status plain;
  plain.code = 4;
  EXPECT_TRUE(target.assign(plain));
  EXPECT_EQ(target.code, 4);
  EXPECT_EQ(target.detail, nullptr);

  qxerr::Status refusing(refuseResize);
  refusing.code = 2;
  EXPECT_FALSE(refusing.assign(source));
  EXPECT_EQ(refusing.code, 2);
}

TEST(Status, ResetDetailAcceptsItsOwnText) {
  qxerr::Status status;
  status.resetDetail(R"({"a":{"b":1}})");
  // Source and destination overlap in one buffer, so the text has to be moved in a way that allows
  // for it. Offset 5 is the inner brace, and the surplus brace at the end shows that the text is
  // taken as it is, without parsing.
  status.resetDetail(status.detail + 5);
  EXPECT_STREQ(status.detail, R"({"b":1}})");
}

}  // namespace
