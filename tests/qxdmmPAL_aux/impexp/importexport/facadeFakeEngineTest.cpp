// The live facades on the fake engine, for answers the engine stand-in never
// gives: validation warnings, set-by-user answers other than 0 and 1, string
// sizes below 1, types outside the seven.
#include <gtest/gtest.h>

#include "fakeIvi.h"
#include "impexp/importexport/facades.h"
#include "impexpTestSupport.h"
#include "mwivi/iviwrapper/IviWrapper.h"

namespace {

using namespace qxtest::impexp;
using ::impexp::AttributeKey;

// The unit that a failure thrown by the facade's constructor must name.
constexpr char kFacadeUnit[] = "impexp/importexport/AttributeFacade";
constexpr ViSession kFakeSession = 77;

class FacadeOnFakeEngine : public ::testing::Test {
 protected:
  // The fake's results and recorded calls are shared by all tests, so they are dropped on both
  // sides of each one. Availability is then answered with 1, without which constructing a facade
  // would throw.
  void SetUp() override {
    qxtest::fakeIvi::reset();
    qxtest::fakeIvi::setResult("Ivi_AttributeIsAvailable", 1);
  }
  void TearDown() override { qxtest::fakeIvi::reset(); }

  // Only names are kept, in call order, which is enough to check that a read sits between lock and
  // unlock.
  std::vector<std::string> callNames() {
    std::vector<std::string> names;
    for (const auto& call : qxtest::fakeIvi::calls()) names.push_back(call.name);
    return names;
  }

  mwivi::IviWrapper wrapper{kFakeSession};
  ::impexp::GetCoercedAttributeHelper reader;
};

TEST_F(FacadeOnFakeEngine, AvailabilityAndEveryNonZeroValidationRefuseTheAttribute) {
  qxtest::fakeIvi::setResult("Ivi_AttributeIsAvailable", 0);
  expectFailure(failureOf([&] { ::impexp::AttributeFacade<int>(&wrapper, &reader, AttributeKey{1150001, ""}); }),
                ::impexp::kErrAttributeNotFound, kFacadeUnit, {usageUint32("kUsageTypeAttributeId", 1150001)});
  qxtest::fakeIvi::setResult("Ivi_AttributeIsAvailable", 1);
  // The first answer is positive, a warning, and the second negative, an error; both must refuse.
  // The cast to int32_t matters: widened directly, 0xBFFA0011 would reach the fake as the positive
  // number 3220832273.
  for (int64_t answer : {int64_t{0x3FFA0001}, int64_t{static_cast<int32_t>(0xBFFA0011u)}}) {
    qxtest::fakeIvi::setResult("Ivi_ValidateAttrForRepCapName", answer);
    expectFailure(failureOf([&] { ::impexp::AttributeFacade<int>(&wrapper, &reader, AttributeKey{1150002, ""}); }),
                  ::impexp::kErrInvalidForChannel, kFacadeUnit,
                  {usageUint32("kUsageTypeAttributeId", 1150002), usageText("kUsageTypeChannelName", "")});
  }
  // The check itself records nothing.
  EXPECT_TRUE(qxtest::fakeIvi::errorInfoCalls().empty());
}

TEST_F(FacadeOnFakeEngine, OnlyTheAnswerOneCountsAsSetByTheUser) {
  ::impexp::AttributeFacade<int> facade(&wrapper, &reader, AttributeKey{1150001, ""});
  // The 2 tells a comparison with 1 from a plain test for non-zero: it must give false.
  for (int64_t answer : {0, 1, 2}) {
    qxtest::fakeIvi::setResult("Ivi_AttributeWasSetByUser", answer);
    EXPECT_EQ(facade.wasSetByUser(), answer == 1) << answer;
  }
}

TEST_F(FacadeOnFakeEngine, AStringOfSizeBelowOneReadsEmptyUnderTheLock) {
  // The size query answers 0, so no second call fetches the text. The output must still be
  // overwritten, which the "old" in it makes visible.
  qxtest::fakeIvi::setResult("Ivi_GetAttributeViString", 0);
  std::string value = "old";
  reader.getViString(&wrapper, "", 1150004, &value);
  EXPECT_EQ(value, "");
  EXPECT_EQ(callNames(), (std::vector<std::string>{"Ivi_LockSession", "Ivi_GetAttributeViString",
                                                   "Ivi_UnlockSession"}));
  // A failing size query still unlocks.
  qxtest::fakeIvi::reset();
  // A negative answer is a status and not a size. It is thrown with its code unchanged, and the
  // reset above makes sure the unlock found last belongs to this call.
  qxtest::fakeIvi::setResult("Ivi_GetAttributeViString", static_cast<int32_t>(0xBFFA000Eu));
  EXPECT_EQ(failureOf([&] { reader.getViString(&wrapper, "", 1150004, &value); }).code,
            static_cast<int32_t>(0xBFFA000Eu));
  EXPECT_EQ(callNames().back(), "Ivi_UnlockSession");
}

TEST_F(FacadeOnFakeEngine, ATypeOutsideTheSevenIsNoAttribute) {
  // The fake answers the type query without a type: 0.
  ::impexp::AttributeFacadeFactory factory(&wrapper, &reader);
  // An unknown type gives an empty result here instead of an exception, which leaves the decision
  // to the caller.
  EXPECT_FALSE(factory.create(AttributeKey{1150001, ""}));
  std::vector<AttributeKey> keys{{1150001, ""}};
  // The two iterators span the single key. Collecting it meets the empty facade, and there it
  // counts as a software fault, because a listed attribute must have a usable type.
  EXPECT_EQ(failureOf([&] {
              ::impexp::ExportableAttributeInformation(::impexp::AttributeFacadeIterator(&keys, &factory, 0),
                                                       ::impexp::AttributeFacadeIterator(&keys, &factory, 1));
            }).code,
            ::impexp::kErrSoftwareFault.code);
}

}  // namespace
