/*
 * Exercises attribute values that carry their type with them, the interfaces that deliver them,
 * and a wide string that compares without regard to ASCII case. A typed tValue is copied into a
 * tAttributeValue, and getAs gives it back only under the type it was stored with. Status objects
 * are both input and output: an error already present makes an operation do nothing, so the tests
 * reset the code or take a fresh status before the next attempt. Memory shortage is simulated by
 * arming failAllocation just before one operation and disarming right after it, before the results
 * are checked.
 */
#include <gtest/gtest.h>

#include <cwchar>

#include "localeScope.h"
#include "qxdcl/iDeviceAttributes.h"
#include "qxdcl/iNetworkVersion.h"
#include "qxdcl/tCaseInsensitiveWString.h"
#include "qxdcl/tValue.h"
#include "qxorb/tClass.h"
#include "qxpalu/testing.h"

namespace {

using nQXAVL100::tAttributeValue;
using nQXAVL100::tValue;
using nQXMDBG100::tStatus2;

TEST(AttributeValue, HoldsACopyOfItsValueByType) {
  tAttributeValue value;
  EXPECT_EQ(value.get(), nullptr);
  EXPECT_EQ(value.getAs<uint32_t>(), nullptr);
  tStatus2 status;
  {
    // The source lives only in this block, so the reads after it can succeed only from a copy held
    // by value.
    tValue<uint32_t> number(12587);
    value.assign(number, status);
  }
  ASSERT_NE(value.getAs<uint32_t>(), nullptr);
  EXPECT_EQ(*value.getAs<uint32_t>(), 12587u);
  // The type must match exactly: a stored uint32_t is not converted to int32_t, even though 12587
  // would fit.
  EXPECT_EQ(value.getAs<int32_t>(), nullptr);

  // Assigning another type replaces the old value together with its type, so the uint32_t read now
  // gives null.
  value.assign(tValue<double>(2.5), status);
  EXPECT_EQ(value.getAs<uint32_t>(), nullptr);
  EXPECT_EQ(*value.getAs<double>(), 2.5);

  // An error status changes nothing; a copy that cannot be made keeps the old value.
  status.code = -1;
  value.assign(tValue<int32_t>(-3), status);
  EXPECT_EQ(*value.getAs<double>(), 2.5);
  status.code = 0;
  qxpalu_test::failAllocation(1);
  value.assign(tValue<int32_t>(-3), status);
  // Disarmed before the expectations, so that the test framework's own allocations are not
  // refused.
  qxpalu_test::disarm();
  EXPECT_EQ(status.code, -50352);
  EXPECT_EQ(*value.getAs<double>(), 2.5);
  value.clear();
  EXPECT_EQ(value.get(), nullptr);
}

// A client-like object answering both interfaces.
class tClientLike final : public nQXDCL100::iDeviceAttributes, public nQXMXRPCServer100::iNetworkVersion {
 public:
  static void* ___classID;
  static void* ___CPPKRLCast(tClientLike* object, nQXORB100::tClassID id) {
    return nQXORB100::castChain<tClientLike, nQXDCL100::iDeviceAttributes, nQXMXRPCServer100::iNetworkVersion>(object,
                                                                                                               id);
  }
  void* ___CPPKRLDynamicCast(nQXORB100::tClassID id) override { return ___CPPKRLCast(this, id); }
  const void* ___CPPKRLDynamicCast(nQXORB100::tClassID id) const override {
    return ___CPPKRLCast(const_cast<tClientLike*>(this), id);
  }
  void getDeviceAttribute(uint32_t id, uint32_t, tAttributeValue& value, tStatus2& status) override {
    // Echoes the id as the value, which lets the test see that the argument came through; the
    // second number is ignored.
    value.assign(tValue<uint32_t>(id), status);
  }
  void getCurrentNetworkVersion(tSSVersion& version, int32_t& status) const override {
    // A negative status leaves the version alone, while zero and warnings let it be written. The
    // test reads this value as 22.5.0f0: 0x16 is 22 and the next hex digit is 5.
    if (status >= 0) version.setPacked(0x1650C000);
  }
  void getOldestCompatibleNetworkVersion(tSSVersion& version, int32_t& status) const override {
    if (status >= 0) version.setPacked(0x1650C000);
  }
  void getProductName(nQXORB100::tString& name, int32_t& status) const override {
    if (status >= 0) name.assign("QX-DMM", 6);
  }
};

void* tClientLike::___classID = nullptr;

TEST(DeviceAttributeInterfaces, AreRegisteredAbstractAndImplementable) {
  for (const char* name : {"nQXDCL100::iDeviceAttributes", "nQXMXRPCServer100::iNetworkVersion"}) {
    int32_t status = 0;
    nQXORB100::tClass cls = nQXORB100::tClass::forName(name, status);
    ASSERT_EQ(status, 0) << name;
    // Even a null instance is answered with kAbstractClass, so the refusal depends on the class
    // and not on the pointer.
    cls.deleteInstance(nullptr, status);
    EXPECT_EQ(status, nQXORB100::kAbstractClass);
  }
  tClientLike client;
  nQXORB100::tObject* object = &client;
  auto* version = static_cast<nQXMXRPCServer100::iNetworkVersion*>(
      object->___CPPKRLDynamicCast(&nQXMXRPCServer100::iNetworkVersion::___classID));
  ASSERT_NE(version, nullptr);
  tSSVersion v;
  int32_t status = 0;
  version->getCurrentNetworkVersion(v, status);
  EXPECT_STREQ(v.toString().c_str(), "22.5.0f0");
  auto* attributes = static_cast<nQXDCL100::iDeviceAttributes*>(
      object->___CPPKRLDynamicCast(&nQXDCL100::iDeviceAttributes::___classID));
  ASSERT_NE(attributes, nullptr);
  tAttributeValue value;
  tStatus2 s;
  attributes->getDeviceAttribute(12587, 0, value, s);
  EXPECT_EQ(*value.getAs<uint32_t>(), 12587u);
}

}  // namespace

namespace {

using nQXDMXS100::tCaseInsensitiveWString;

// The text must be non-null and terminated, since wcslen measures it; the terminator is not part
// of the length passed on.
nQXORB100::tWString wide(const wchar_t* text) {
  nQXORB100::tWString s;
  s.assign(text, std::wcslen(text));
  return s;
}

TEST(CaseInsensitiveWStringValue, TravelsThroughAnAttributeValueAndComparesIgnoringCase) {
  tAttributeValue value;
  tStatus2 status;
  // The temporary is built before assign runs, with the same status. A failure there would make
  // assign do nothing and would still show in the check below.
  value.assign(tValue<tCaseInsensitiveWString>(wide(L"AbC+/9"), status), status);
  ASSERT_EQ(status.code, 0);
  const tCaseInsensitiveWString* text = value.getAs<tCaseInsensitiveWString>();
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->c_str(), L"AbC+/9");
  EXPECT_TRUE(text->equals(L"abc+/9", 6));
  EXPECT_FALSE(text->equals(L"abc+/8", 6));
  // A matching prefix is not enough: five characters against six held ones are unequal.
  EXPECT_FALSE(text->equals(L"abc+/", 5));
  EXPECT_EQ(value.getAs<uint32_t>(), nullptr);
}

// The C locale's rule, ASCII letters folded and nothing else, in any locale
// of the calling thread: a Turkish one lowers "I" to a dotless "i" and a
// dotted capital "I" to "i".
TEST(CaseInsensitiveWStringValue, FoldsOnlyAsciiLettersWhateverTheLocale) {
  const struct {
    const wchar_t* held;
    const wchar_t* given;
    bool equal;
  } cases[] = {
      {.held = L"PXI-V31A", .given = L"pxi-v31a", .equal = true},
      {.held = L"\u0130", .given = L"i", .equal = false},
      {.held = L"\u00C9", .given = L"\u00E9", .equal = false},
  };
  for (const char* locale : {"C", qxtest::kTurkishLocale}) {
    qxtest::tThreadLocaleScope scope(locale);
    // Without the locale the pass would say nothing about its folding rule, so the test fails
    // instead of going on.
    ASSERT_TRUE(scope.active()) << locale << " is not installed";
    for (const auto& c : cases) {
      tStatus2 status;
      tValue<tCaseInsensitiveWString> value(wide(c.held), status);
      ASSERT_EQ(status.code, 0);
      EXPECT_EQ(value.get().equals(c.given, std::wcslen(c.given)), c.equal) << locale << " " << c.given;
    }
  }
}

TEST(CaseInsensitiveWStringValue, ErrorStatusCopiesNothingAndMemoryShortageIsReported) {
  nQXORB100::tWString text = wide(L"digest");
  tStatus2 status;
  status.code = -9;
  tValue<tCaseInsensitiveWString> untouched(text, status);
  // The constructor still yields a usable, empty value when it skips the copy, and the caller's -9
  // is kept.
  EXPECT_EQ(untouched.get().size(), 0u);
  EXPECT_EQ(status.code, -9);

  status.code = 0;
  qxpalu_test::failAllocation(1);
  tValue<tCaseInsensitiveWString> failed(text, status);
  qxpalu_test::disarm();
  EXPECT_EQ(status.code, -50352);
  EXPECT_STREQ(failed.get().c_str(), L"");

  // A clone that cannot be made leaves the attribute value as it was.
  tStatus2 fine;
  tValue<tCaseInsensitiveWString> held(text, fine);
  tAttributeValue value;
  value.assign(tValue<uint32_t>(1), fine);
  // Copying the string value takes at least two allocations; each of the first two is refused in
  // turn, and the stored 1 must survive both passes.
  for (uint64_t nth : {1u, 2u}) {
    // A status reused from the first pass would still hold -50352, so assign would do nothing and
    // the second pass would succeed without testing anything.
    tStatus2 s;
    qxpalu_test::failAllocation(nth);
    value.assign(held, s);
    qxpalu_test::disarm();
    EXPECT_EQ(s.code, -50352) << nth;
    EXPECT_EQ(*value.getAs<uint32_t>(), 1u);
  }
}

}  // namespace
