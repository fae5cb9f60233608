// The attribute model: container, iterators, exportable attributes, and the
// live facades on the engine stand-in.
#include <gtest/gtest.h>

#include <typeinfo>

#include "impexp/importexport/facades.h"
#include "impexpTestSupport.h"
#include "mwivi/iviwrapper/IviWrapper.h"

namespace {

using namespace qxtest::impexp;
using ::impexp::AttributeKey;
using ::impexp::JSONAttributeContainer;
using ::impexp::JSONAttributeVector;

constexpr char kContainerUnit[] = "impexp/importexport/JSONAttributeContainer";
constexpr char kInformationUnit[] = "impexp/importexport/ExportableAttributeInformation";

TEST(AttributeContainer, KeyedAccessReachesTheFirstEntry) {
  JSONAttributeVector attributes;
  JSONAttributeContainer container(&attributes);
  AttributeKey key{5, ""};
  container.addAttribute(key, 1, "first");
  container.addAttribute(key, 1, "second");
  container.addAttribute(AttributeKey{6, ""}, 4, "real");
  container.addAttribute(AttributeKey{7, ""}, 3, "unknown type");
  EXPECT_EQ(container.size(), 3u);
  container.setValue(key, 42);
  int value = 0;
  container.getValue(key, value);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(container.getName(key), "first");
  EXPECT_TRUE(container.hasValue(key));
  EXPECT_FALSE(container.hasValue(AttributeKey{6, ""}));
  // The second entry stays without value.
  EXPECT_FALSE(static_cast<const ::impexp::JSONAttribute<int>&>(attributes[1]).value.has_value());

  EXPECT_THROW(container.getValue(AttributeKey{6, ""}, value), std::bad_cast);
  expectFailure(failureOf([&] { container.getKeyAt(container.size()); }), ::impexp::kErrOutOfRange, kContainerUnit,
                {comment("Index out of range for attributeVector.")});
  expectFailure(failureOf([&] { container.getType(AttributeKey{5, "0"}); }), ::impexp::kErrAttributeNotFound,
                kContainerUnit, {usageUint32("kUsageTypeAttributeId", 5)});
  // An entry without value is never read.
  double real = 0;
  EXPECT_EQ(failureOf([&] { container.getValue(AttributeKey{6, ""}, real); }).code,
            ::impexp::kErrSoftwareFault.code);
}

// Many entries, each id also on a second channel and written twice, read in
// an order other than the one they were added in.
TEST(AttributeContainer, ManyKeysEachReachTheirFirstEntry) {
  JSONAttributeVector attributes;
  JSONAttributeContainer container(&attributes);
  constexpr int kIds = 300;
  for (int pass = 0; pass < 2; ++pass) {
    for (int id = 0; id < kIds; ++id) {
      for (const char* channel : {"", "1"}) {
        AttributeKey key{id * 64, channel};
        container.addAttribute(key, 1, std::to_string(pass));
        if (pass == 0) container.setValue(key, id * 10 + (channel[0] == '\0' ? 0 : 1));
      }
    }
  }
  ASSERT_EQ(container.size(), 4u * kIds);
  for (int id = kIds - 1; id >= 0; --id) {
    for (const char* channel : {"1", ""}) {
      AttributeKey key{id * 64, channel};
      int value = -1;
      container.getValue(key, value);
      EXPECT_EQ(value, id * 10 + (channel[0] == '\0' ? 0 : 1)) << id << channel;
      EXPECT_EQ(container.getName(key), "0");
    }
  }
  EXPECT_FALSE(container.contains(AttributeKey{kIds * 64, ""}));
  EXPECT_FALSE(container.contains(AttributeKey{64, "2"}));
}

TEST(AttributeContainer, IteratorsAndTheDocumentFactory) {
  JSONAttributeVector attributes;
  JSONAttributeContainer container(&attributes);
  ::impexp::JSONAttributeFacadeFactory factory(&container);
  ::impexp::JSONAttributeIterator begin(&container, &factory, 0);
  ::impexp::JSONAttributeIterator end(&container, &factory, ::impexp::JSONAttributeIterator::kEnd);
  EXPECT_TRUE(begin == end);
  EXPECT_EQ(failureOf([&] { *begin; }).code, ::impexp::kErrOutOfRange.code);
  EXPECT_EQ(failureOf([&] { ++begin; }).code, ::impexp::kErrOutOfRange.code);

  container.addAttribute(AttributeKey{1, ""}, 5, "text");
  container.setValue(AttributeKey{1, ""}, std::string("v"));
  ::impexp::JSONAttributeIterator it(&container, &factory, 0);
  auto attribute = *it;
  auto& typed = dynamic_cast<::impexp::IviAttributeInterface<std::string>&>(*attribute);
  EXPECT_EQ(typed.getValue(), "v");
  EXPECT_TRUE(typed.wasSetByUser());
  ++it;
  EXPECT_TRUE(it == end);
  expectFailure(failureOf([&] { factory.create(AttributeKey{2, ""}); }), ::impexp::kErrAttributeNotFound,
                kContainerUnit, {usageUint32("kUsageTypeAttributeId", 2)});
}

// The library's objects over the fixture session, without the exports.
class AttributeModel : public ::testing::Test {
 protected:
  tEngineSession engine;
  mwivi::IviWrapper wrapper{engine.vi};
  ::impexp::GetCoercedAttributeHelper reader;
  ::impexp::AttributeFacadeFactory live{&wrapper, &reader};

  std::unique_ptr<::impexp::ExportableAttributeInformation> information(const std::vector<AttributeKey>& keys) {
    return std::make_unique<::impexp::ExportableAttributeInformation>(
        ::impexp::AttributeFacadeIterator(&keys, &live, 0), ::impexp::AttributeFacadeIterator(&keys, &live, keys.size()));
  }
};

TEST_F(AttributeModel, DuplicatesAreKeptOnceAndLookupsNameIdAndChannel) {
  std::vector<AttributeKey> keys;
  for (ViInt32 id : tEngineSession::orderedIds()) keys.push_back(AttributeKey{id, ""});
  auto info = information(keys);
  EXPECT_EQ(info->size(), 8u);
  EXPECT_EQ(info->getAttributeType(AttributeKey{kReal64Id, ""}), 4);
  expectFailure(failureOf([&] {
                  info->getAttributeType(AttributeKey{kInt32Id, "0"});
                }),
                ::impexp::kErrInvalidChannel, kInformationUnit,
                {usageUint32("kUsageTypeAttributeId", kInt32Id), usageText("kUsageTypeChannelName", "0"),
                 usageText("kUsageTypeAttributeName", "INT32_ATTR")});
  expectFailure(failureOf([&] { info->getAttributeType(AttributeKey{1, ""}); }), ::impexp::kErrAttributeNotFound,
                kInformationUnit, {usageUint32("kUsageTypeAttributeId", 1)});
  int32_t out = 0;
  EXPECT_EQ(info->getDefaultValue(AttributeKey{kInt32Id, ""}, &out), 7);
  EXPECT_EQ(out, 7);
  EXPECT_EQ(failureOf([&] { info->getDefaultValue(AttributeKey{kReal64Id, ""}, &out); }).code,
            ::impexp::kErrSoftwareFault.code);
}

TEST_F(AttributeModel, AnUnknownIdFailsWithTheEnginesStatus) {
  std::vector<AttributeKey> keys{{kInt32Id, ""}, {1234, ""}};
  EXPECT_EQ(failureOf([&] { information(keys); }).code, IVI_ERROR_INVALID_ATTRIBUTE);
}

TEST_F(AttributeModel, LiveFacadesReadAndWriteThroughTheEngine) {
  ASSERT_EQ(Ivi_AddAttributeViString(engine.vi, 1150100, "TEN_CHARS_", "", 0, nullptr, nullptr), VI_SUCCESS);
  auto text = live.create(AttributeKey{1150100, ""});
  EXPECT_EQ(text->getName(), "TEN_CHARS_");
  auto& typedText = dynamic_cast<::impexp::IviAttributeInterface<std::string>&>(*text);
  EXPECT_EQ(typedText.getValue(), "");
  std::string long1000(1000, 'x');
  long1000[999] = 'y';
  typedText.setValue(long1000);
  EXPECT_EQ(typedText.getValue(), long1000);
  EXPECT_TRUE(text->wasSetByUser());

  // A ViBoolean of 2 passes unchanged both ways.
  auto flag = live.create(AttributeKey{kBooleanId, ""});
  auto& typedFlag = dynamic_cast<::impexp::IviAttributeInterface<unsigned short>&>(*flag);
  typedFlag.setValue(2);
  EXPECT_EQ(engine.getBoolean(), 2);
  EXPECT_EQ(typedFlag.getValue(), 2);

  // A rejected write raises the driver's status and touches nothing else.
  engine.setAll();
  engine.recorder.scripts[kInt32Id].check = static_cast<ViStatus>(0xBFFA4011u);
  auto number = live.create(AttributeKey{kInt32Id, ""});
  EXPECT_EQ(failureOf([&] { dynamic_cast<::impexp::IviAttributeInterface<int>&>(*number).setValue(99); }).code,
            static_cast<int32_t>(0xBFFA4011u));
  EXPECT_EQ(engine.getInt32(kInt32Id), kInt32Value);
}

TEST_F(AttributeModel, ImportWritesInDocumentOrderWithoutRollback) {
  std::vector<AttributeKey> keys{{kInt32Id, ""}, {kInt64Id, ""}, {kReal64Id, ""}, {kStringId, ""}};
  auto info = information(keys);
  JSONAttributeVector attributes;
  JSONAttributeContainer container(&attributes);
  ::impexp::JSONAttributeFacadeFactory factory(&container);
  container.addAttribute(keys[0], 1, "");
  container.setValue(keys[0], 1);
  container.addAttribute(keys[1], 2, "");
  container.setValue(keys[1], 2L);
  container.addAttribute(keys[2], 4, "");
  container.setValue(keys[2], 3.0);
  container.addAttribute(keys[3], 5, "");
  container.setValue(keys[3], std::string("four"));
  engine.recorder.scripts[kReal64Id].write = static_cast<ViStatus>(0xBFFA4012u);
  EXPECT_EQ(failureOf([&] { info->copyImportableAttributes(&factory, &container); }).code,
            static_cast<int32_t>(0xBFFA4012u));
  EXPECT_EQ(engine.getInt32(kInt32Id), 1);
  EXPECT_EQ(engine.getInt64(), 2);
  EXPECT_EQ(engine.getReal64(), 1.5);
  EXPECT_EQ(engine.getString(), "");
}

}  // namespace
