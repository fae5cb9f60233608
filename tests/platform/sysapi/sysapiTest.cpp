// The system configuration API stand-in: searches by alias, the properties
// of items, reference counts and injected results.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "qxsysapi/sysapi.h"
#include "qxsysapi/testing.h"

namespace {

class SystemApi : public ::testing::Test {
 protected:
  void SetUp() override {
    qxsysapi_test::reset();
    ASSERT_EQ(qxsysInstantiateFramework3(1, 0, 2, u"qxdmmscx,kaptrix", &_framework), 0);
    ASSERT_NE(_framework, nullptr);
  }
  void TearDown() override {
    if (_framework != nullptr) _framework->release();
    qxsysapi_test::reset();
    EXPECT_EQ(qxsysapi_test::counters().liveObjects, 0);
  }

  // The items found for the alias, the enumeration released.
  qxsys::tResult find(const char16_t* alias, std::vector<qxsys::iItem*>& items) {
    qxsys::iFilter* filter = nullptr;
    EXPECT_EQ(_framework->createFilter(&filter), 0);
    filter->setString(0x101D000, alias);
    filter->setString(0x101F000, alias);
    qxsys::iEnumeration* found = nullptr;
    qxsys::tResult result = _framework->findHardware(u"//localhost/qxdmmscx,kaptrix", 2, filter, &found);
    filter->release();
    // With no enumeration there is nothing to walk or release, and the items stay as they were.
    if (found == nullptr) return result;
    qxsys::iItem* item = nullptr;
    uint32_t fetched = 0;
    // The first non-zero answer ends the walk and must also have set the count to 0. The items are
    // used after the enumeration is gone, so each needs a reference of its own.
    while (found->next(1, &item, &fetched) == 0) {
      EXPECT_EQ(fetched, 1u);
      items.push_back(item);
    }
    EXPECT_EQ(fetched, 0u);
    found->release();
    return result;
  }

  qxsys::iFramework* _framework = nullptr;
};

qxsysapi_test::tDevice device(const char* alias, uint8_t first, uint32_t product) {
  qxsysapi_test::tDevice d;
  d.alias = alias;
  d.guid[0] = first;
  d.productNumber = product;
  d.serialNumber = "1A2B3C";
  return d;
}

TEST_F(SystemApi, FindsTheDevicesOfAnAliasInListOrder) {
  // The first GUID byte tells the devices apart: Dev1 must yield 1 and then 3, skipping the 2 of
  // Dev2.
  qxsysapi_test::setDevices({device("Dev1", 1, 11728), device("Dev2", 2, 28886), device("Dev1", 3, 11729)});
  std::vector<qxsys::iItem*> items;
  EXPECT_EQ(find(u"Dev1", items), 0);
  ASSERT_EQ(items.size(), 2u);
  uint8_t guid[16];
  ASSERT_EQ(items[0]->getGUID(0x1022000, guid), 0);
  EXPECT_EQ(guid[0], 1);
  ASSERT_EQ(items[1]->getGUID(0x1022000, guid), 0);
  EXPECT_EQ(guid[0], 3);
  for (auto* item : items) item->release();
  // find() appends, so the released pointers have to go before the next search.
  items.clear();
  // Aliases match by case, and an empty search has a result code of its own instead of 0.
  EXPECT_EQ(find(u"dev1", items), qxsys::kNothingFound);
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(qxsysapi_test::lastSearchPath(), "//localhost/qxdmmscx,kaptrix");
  EXPECT_EQ(qxsysapi_test::lastFrameworkList(), "qxdmmscx,kaptrix");
}

TEST_F(SystemApi, ItemsAnswerTheirPropertiesByType) {
  qxsysapi_test::tDevice d = device("Dev1", 9, 11728);
  d.hasGUID = false;
  d.hasParts = true;
  d.parts[0] = 0x11223344;
  // Moves the product number: 0x1005000 answers 11728 and 0x103E000 is then missing.
  d.productAsLegacyProperty = true;
  d.simulated = true;
  d.yields = true;
  qxsysapi_test::setDevices({d});
  std::vector<qxsys::iItem*> items;
  ASSERT_EQ(find(u"Dev1", items), 0);
  ASSERT_EQ(items.size(), 1u);
  qxsys::iItem* item = items[0];
  // Starts at a value no flag has, so a getter that succeeds without writing is noticed.
  int16_t flag = -1;
  uint32_t value = 0;
  uint8_t guid[16];
  EXPECT_EQ(item->getBool(0x1024000, &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(item->getBool(0x12000000, &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(item->getBool(0x1009000, &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(item->getGUID(0x1022000, guid), qxsys::kNoSuchProperty);
  EXPECT_EQ(item->getInteger(0x1002000, &value), 0);
  EXPECT_EQ(value, 1u);
  EXPECT_EQ(item->getInteger(0x1018000, &value), 0);
  EXPECT_EQ(value, 0x11223344u);
  EXPECT_EQ(item->getInteger(0x103E000, &value), qxsys::kNoSuchProperty);
  EXPECT_EQ(item->getInteger(0x1005000, &value), 0);
  EXPECT_EQ(value, 11728u);
  // A property that exists with another type is an invalid argument; an unknown id is a missing
  // property.
  EXPECT_EQ(item->getInteger(0x1024000, &value), qxsys::kInvalidArgument);
  EXPECT_EQ(item->getInteger(0x7777, &value), qxsys::kNoSuchProperty);
  wchar_t* serial = nullptr;
  ASSERT_EQ(item->getString(0x1007000, &serial), 0);
  EXPECT_STREQ(serial, L"1A2B3C");
  uint32_t count = 0;
  // The count sits directly before the characters and counts characters, not bytes: 6 for
  // "1A2B3C".
  std::memcpy(&count, reinterpret_cast<char*>(serial) - sizeof count, sizeof count);
  EXPECT_EQ(count, 6u);
  // The caller owns the string, and the block starts at the count, so that address is the one to
  // free.
  std::free(reinterpret_cast<char*>(serial) - sizeof count);
  item->release();
}

TEST_F(SystemApi, InjectedResultsAnswerOnceThenTheListAgain) {
  qxsysapi_test::setDevices({device("Dev1", 1, 11728)});
  qxsysapi_test::failFindHardware(-5, 1);
  std::vector<qxsys::iItem*> items;
  EXPECT_EQ(find(u"Dev1", items), -5);
  EXPECT_EQ(find(u"Dev1", items), 0);
  ASSERT_EQ(items.size(), 1u);
  qxsysapi_test::failProperty(0x1022000, -9, 1);
  uint8_t guid[16];
  EXPECT_EQ(items[0]->getGUID(0x1022000, guid), -9);
  EXPECT_EQ(items[0]->getGUID(0x1022000, guid), 0);
  items[0]->release();

  qxsysapi_test::failInstantiation(-7, 1);
  qxsys::iFramework* other = nullptr;
  EXPECT_EQ(qxsysInstantiateFramework3(1, 0, 2, u"x", &other), -7);
  EXPECT_EQ(other, nullptr);
  // Success with a null framework: callers have to check the pointer as well as the result. The
  // next call delivers a real one.
  qxsysapi_test::instantiateNullFramework();
  EXPECT_EQ(qxsysInstantiateFramework3(1, 0, 2, u"x", &other), 0);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(qxsysInstantiateFramework3(1, 0, 2, u"x", &other), 0);
  ASSERT_NE(other, nullptr);
  // A new framework starts with one reference, so the counts run 2, 1, 0.
  EXPECT_EQ(other->addReference(), 2u);
  EXPECT_EQ(other->release(), 1u);
  EXPECT_EQ(other->release(), 0u);
}

}  // namespace
