/*
 * Exercises status descriptions on their own: adding items of different kinds, reading them back
 * by index, comparing, cloning and running out of memory. A description owns the values added to
 * it, and a failed call must leave it as it was. The leak tests count live blocks before an inner
 * scope and again after it, so their objects have to be destroyed inside that scope. Memory
 * shortage is simulated by choosing which coming allocation is refused and disarming straight
 * after the call under test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "allocationSweep.h"
#include "qxmdbg/tStatus2Description.h"
#include "qxpalu/testing.h"

namespace {

using nQXMDBG100::iReportable;
using nQXMDBG100::tInt32ListReportable;
using nQXMDBG100::tJSONStatusDescription;
using nQXMDBG100::tStatus2Description;
using nQXMDBG100::tWideTextReportable;

using qxtest::liveBlocks;

TEST(Status2Description, KeepsItemsInOrderWithTheirKinds) {
  tStatus2Description d;
  const int32_t usage[] = {222, 17};
  ASSERT_TRUE(d.addReportItem(1, L"device \U0001F600"));
  ASSERT_TRUE(d.addReportItem(7, usage, 2));
  // The explicit length 3 keeps the NUL in the middle. Reading up to a terminator would leave just
  // the first letter.
  ASSERT_TRUE(d.addReportItem(4, tWideTextReportable::create(L"a\0b", 3)));
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(d.addReportItem(100 + i, L""));  // grows past its first block

  ASSERT_EQ(d.getReportItemCount(), 13u);
  EXPECT_EQ(d.kind(), tStatus2Description::kReportItems);
  EXPECT_EQ(d.getReportItemKey(0), 1);
  EXPECT_EQ(d.getReportItemKey(12), 109);
  // The 3 + 10 items fill indexes 0 to 12, so index 13 is one past the end. It yields key 0 and a
  // null value instead of failing.
  EXPECT_EQ(d.getReportItemKey(13), 0);
  EXPECT_EQ(d.getReportItemValue(13), nullptr);
  const auto& text = static_cast<const tWideTextReportable&>(*d.getReportItemValue(0));
  EXPECT_EQ(text.kind(), iReportable::kWideText);
  EXPECT_EQ(std::wstring(text.text(), text.length()), L"device \U0001F600");
  const auto& withNul = static_cast<const tWideTextReportable&>(*d.getReportItemValue(2));
  EXPECT_EQ(withNul.length(), 3u);
  EXPECT_EQ(d.getReportItemValue(1)->kind(), iReportable::kInt32List);
}

TEST(Status2Description, GUIDAndInt32ItemsCompareByValueAndTheOwnStatusKeepsTheFirstError) {
  uint8_t a[16] = {};
  uint8_t b[16] = {};
  // The two arrays differ in the last byte alone, so a comparison that stopped short of 16 bytes
  // would call them equal.
  b[15] = 1;
  tStatus2Description d;
  ASSERT_TRUE(d.addReportItem(1, nQXMDBG100::tGUIDReportable::create(a)));
  ASSERT_TRUE(d.addReportItem(7, nQXMDBG100::tIntrinsicTypeReportable<int32_t>::create(5)));
  ASSERT_TRUE(d.addReportItem(8, nQXMDBG100::tIntrinsicTypeReportable<wchar_t*>::create(L"x", 1)));
  EXPECT_EQ(d.getReportItemValue(0)->kind(), iReportable::kGUID);
  EXPECT_EQ(d.getReportItemValue(1)->kind(), iReportable::kInt32);
  EXPECT_EQ(d.getReportItemValue(2)->kind(), iReportable::kWideText);
  std::unique_ptr<iReportable> sameGUID(nQXMDBG100::tGUIDReportable::create(a));
  std::unique_ptr<iReportable> otherGUID(nQXMDBG100::tGUIDReportable::create(b));
  std::unique_ptr<iReportable> otherInt(nQXMDBG100::tInt32Reportable::create(6));
  EXPECT_TRUE(d.getReportItemValue(0)->equals(*sameGUID));
  EXPECT_FALSE(d.getReportItemValue(0)->equals(*otherGUID));
  EXPECT_FALSE(d.getReportItemValue(1)->equals(*otherInt));
  // Values of different kinds are unequal, whatever they contain.
  EXPECT_FALSE(d.getReportItemValue(1)->equals(*sameGUID));

  EXPECT_EQ(d.getStatus(), 0);
  // The warning 3 gives way to the error -50352. The later error -1 does not replace it, and 0
  // does not clear it.
  d.setStatus(3);
  d.setStatus(-50352);
  d.setStatus(-1);
  d.setStatus(0);
  EXPECT_EQ(d.getStatus(), -50352);
}

TEST(Status2Description, UsageTypeAtIndexReadsTheUsageItemsList) {
  tStatus2Description none;
  ASSERT_TRUE(none.addReportItem(1, L"not a usage item"));
  tStatus2Description text;
  ASSERT_TRUE(text.addReportItem(tStatus2Description::kUsageTypeKey, L"222"));
  tStatus2Description usage;
  const int32_t values[] = {222, 5};
  ASSERT_TRUE(usage.addReportItem(1, L"device"));
  ASSERT_TRUE(usage.addReportItem(tStatus2Description::kUsageTypeKey, values, 2));
  struct tCase {
    const tStatus2Description* d;
    size_t index;
    int32_t expected;
  };
  // Each case without an answer gives 0: no item with the usage key, a usage item that holds text
  // instead of a list, and index 2 in a list of two values.
  const tCase cases[] = {{&none, 0, 0}, {&text, 0, 0}, {&usage, 0, 222}, {&usage, 1, 5}, {&usage, 2, 0}};
  for (const auto& c : cases) EXPECT_EQ(c.d->getUsageTypeAtIndex(c.index), c.expected);
}

TEST(Status2Description, CloneIsEqualAndIndependent) {
  int64_t before = liveBlocks();
  {
    tJSONStatusDescription d;
    ASSERT_TRUE(d.setJSON("{\"k\":\"v\"}"));
    ASSERT_TRUE(d.addReportItem(2, L"x"));
    tStatus2Description* copy = d.clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->kind(), tStatus2Description::kJSON);
    EXPECT_TRUE(copy->equals(d));
    EXPECT_TRUE(d.equals(*copy));
    // Changing the original after cloning shows that the copy holds its own JSON text.
    ASSERT_TRUE(d.setJSON("{}"));
    EXPECT_FALSE(copy->equals(d));
    delete copy;

    // Same items, different kinds: not equal either way.
    tStatus2Description items;
    tJSONStatusDescription json;
    EXPECT_FALSE(items.equals(json));
    EXPECT_FALSE(json.equals(items));
  }
  EXPECT_EQ(liveBlocks(), before);
}

TEST(Status2Description, MemoryShortageIsReportedAndLeaksNothing) {
  int64_t before = liveBlocks();
  {
    tJSONStatusDescription d;
    ASSERT_TRUE(d.setJSON("old"));
    // Refuses the next allocation. The old text must survive, so setJSON may not give it up before
    // it has storage for the new one.
    qxpalu_test::failAllocation(1);
    EXPECT_FALSE(d.setJSON("new"));
    qxpalu_test::disarm();
    EXPECT_STREQ(d.getJSON(), "old");

    auto* value = tWideTextReportable::create(L"owned", 5);
    ASSERT_NE(value, nullptr);
    qxpalu_test::failAllocation(1);
    EXPECT_FALSE(d.addReportItem(1, value));  // ownership passed even so
    qxpalu_test::disarm();
    EXPECT_EQ(d.getReportItemCount(), 0u);

    const int32_t values[] = {1, 2};
    // The first allocation succeeds and the second is refused, so create has to release what it
    // already obtained before returning null. The block count at the end would show a leftover.
    qxpalu_test::failAllocation(2);
    EXPECT_EQ(tInt32ListReportable::create(values, 2), nullptr);
    qxpalu_test::disarm();
    // The cast selects the overload that takes a value object; a bare nullptr would not say which
    // pointer type is meant.
    EXPECT_FALSE(d.addReportItem(1, static_cast<iReportable*>(nullptr)));

    ASSERT_TRUE(d.addReportItem(3, L"kept"));
    // Refuses the first to sixth allocation of a clone in turn. The result may be null, or
    // complete when k lies beyond the allocations made, but a partial copy fails the comparison.
    for (uint64_t k = 1; k <= 6; ++k) {
      qxpalu_test::failAllocation(k);
      tStatus2Description* copy = d.clone();
      qxpalu_test::disarm();
      if (copy != nullptr) {
        EXPECT_TRUE(copy->equals(d));
      }
      delete copy;
    }
  }
  EXPECT_EQ(liveBlocks(), before);
}

TEST(Status2Description, JSONTextIsKeptAsGiven) {
  tJSONStatusDescription d;
  EXPECT_STREQ(d.getJSON(), "");
  ASSERT_TRUE(d.setJSON("{\"translator\":\"mdbg\"}"));
  EXPECT_STREQ(d.getJSON(), "{\"translator\":\"mdbg\"}");
  // Null is accepted and stored as empty text, so the getter returns an empty string as it does
  // for a fresh object.
  ASSERT_TRUE(d.setJSON(nullptr));
  EXPECT_STREQ(d.getJSON(), "");
}

}  // namespace
