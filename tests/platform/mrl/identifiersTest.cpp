/*
 * Checks how the framework's identifier, environment ID and device-GUID status description hold
 * what they are given and how they fail. The identifier tests write through serialized(), compare
 * with bytes built separately by the payload helper and read them back, then try names past the
 * length limit in both directions. The other tests arm a refusal in the shared allocator,
 * construct, and disarm before checking, so the checks themselves can allocate.
 */
#include <gtest/gtest.h>

#include <string>

#include "mrlTestSupport.h"
#include "qxmrl/codes.h"
#include "qxmrl/identifiers.h"
#include "qxmrl/tStatus2DescriptionDeviceGUID.h"
#include "qxorb/tMemoryStreams.h"
#include "qxpalu/testing.h"

namespace {

using mrltest::guidOf;
using nQXMDBG100::tStatus2;
using nQXMRL100::tEnvironmentID;
using nQXMRL100::tGeneralIdentifier;

// A failed write returns the bytes written up to then, so an empty result together with an error
// shows that nothing was written.
std::vector<uint8_t> serialized(const tGeneralIdentifier& id, int32_t& status) {
  nQXORB100::tMemoryWriter w;
  id.writeExternal(w, status);
  return std::vector<uint8_t>(w.data(), w.data() + w.size());
}

TEST(GeneralIdentifier, SerializesIdentityNameAndInstance) {
  tGeneralIdentifier id(guidOf(1), "nQXSLD110::tV31AEEPROMPrimitive", 1);
  int32_t status = 0;
  std::vector<uint8_t> bytes = serialized(id, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(bytes, mrltest::tPayload().identifier(guidOf(1), "nQXSLD110::tV31AEEPROMPrimitive", 1).bytes());

  nQXORB100::tMemoryReader reader(bytes.data(), bytes.size());
  tGeneralIdentifier back;
  back.readExternal(reader, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(back == id);
  tGeneralIdentifier copy = back;  // copies allocate nothing
  EXPECT_STREQ(copy.getClassName(), "nQXSLD110::tV31AEEPROMPrimitive");

  tGeneralIdentifier none;
  EXPECT_TRUE(none.getDeviceGUID().isNil());
  EXPECT_STREQ(none.getClassName(), "");
  EXPECT_EQ(none.getInstance(), 0u);
  // The GUID takes 16 of these 24 zero bytes; the name and instance take the other eight.
  EXPECT_EQ(serialized(none, status), std::vector<uint8_t>(24, 0));
}

TEST(GeneralIdentifier, NamesItCannotHoldMakeItInvalid) {
  const std::string tooLong(tGeneralIdentifier::kMaxClassNameLength + 1, 'x');
  const std::string longest(tGeneralIdentifier::kMaxClassNameLength, 'x');
  EXPECT_TRUE(tGeneralIdentifier(guidOf(1), longest.c_str(), 1).isValid());
  for (const char* name : {static_cast<const char*>(nullptr), tooLong.c_str()}) {
    tGeneralIdentifier id(guidOf(1), name, 1);
    EXPECT_FALSE(id.isValid());
    int32_t status = 0;
    EXPECT_TRUE(serialized(id, status).empty());
    EXPECT_EQ(status, nQXMRL100::kInvalidIdentifier);
  }
  // The payload helper does not enforce the limit, which gives the reader a name that the class
  // itself refuses to write.
  std::vector<uint8_t> bytes = mrltest::tPayload().identifier(guidOf(2), tooLong, 3).bytes();
  nQXORB100::tMemoryReader reader(bytes.data(), bytes.size());
  tGeneralIdentifier read;
  int32_t status = 0;
  read.readExternal(reader, status);
  EXPECT_EQ(status, nQXMRL100::kInvalidIdentifier);
  EXPECT_FALSE(read.isValid());
}

TEST(EnvironmentID, CopiesItsNameAndReportsAFailedCopyAtLine68) {
  tStatus2 status;
  {
    std::string name = "Dev1";
    tEnvironmentID env(2, name.c_str(), status);
    // Changing the caller's buffer after construction would show through getName() if only the
    // pointer had been kept.
    name[0] = 'X';
    EXPECT_EQ(env.getKind(), 2u);
    EXPECT_STREQ(env.getName(), "Dev1");
  }
  tEnvironmentID empty(2, nullptr, status);
  EXPECT_STREQ(empty.getName(), "");
  EXPECT_EQ(status.code, 0);

  // Refuses the first allocation after this call, which is the one the constructor makes for the
  // name.
  qxpalu_test::failAllocation(1);
  tEnvironmentID failed(2, "", status);
  qxpalu_test::disarm();
  EXPECT_EQ(status.code, -50352);
  EXPECT_EQ(status.getLine(), 68);
  EXPECT_STREQ(status.getFile(), "tEnvironmentID");
  EXPECT_STREQ(failed.getName(), "");

  // An error status: nothing is allocated.
  uint64_t before = qxpalu_test::counters().allocations;
  // The status still carries -50352 from the refused construction above.
  tEnvironmentID skipped(1, "x", status);
  EXPECT_EQ(qxpalu_test::counters().allocations, before);
}

TEST(DeviceGUIDDescription, NamesTheDeviceAsItsFirstReportItem) {
  auto* description = nQXMRL110::tStatus2DescriptionDeviceGUID::create(guidOf(0xA0));
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(description->kind(), nQXMRL110::tStatus2DescriptionDeviceGUID::kKind);
  EXPECT_EQ(description->getDeviceGUID(), guidOf(0xA0));
  ASSERT_EQ(description->getReportItemCount(), 1u);
  EXPECT_EQ(description->getReportItemKey(0), nQXMRL110::tStatus2DescriptionDeviceGUID::kDeviceItem);
  // The cast is unchecked and relies on the device item's value being wide text.
  const auto& text = static_cast<const nQXMDBG100::tWideTextReportable&>(*description->getReportItemValue(0));
  EXPECT_EQ(std::wstring(text.text(), text.length()), L"a0a1a2a3-a4a5-a6a7-a8a9-aaabacadaeaf");

  tStatus2 status;
  status._allocateImplementationObject(-50352, "qxsldu", "qxsld/source/tScanListControllerPrimitiveSettings", 192,
                                       description);
  tStatus2 copy(status);
  ASSERT_NE(copy.getDescription(), nullptr);
  EXPECT_EQ(copy.getDescription()->kind(), nQXMRL110::tStatus2DescriptionDeviceGUID::kKind);
  EXPECT_TRUE(copy.equals(status));

  // Every allocation it needs can fail; it is then null and leaks nothing.
  int64_t live = qxpalu_test::counters().liveBlocks;
  // Refuses the first, second, third and fourth allocation in turn. Once n is higher than the
  // number create() makes, nothing is refused and the object is real, so the null check applies
  // only when refused is set.
  for (uint64_t n = 1; n <= 4; ++n) {
    qxpalu_test::failAllocation(n);
    auto* d = nQXMRL110::tStatus2DescriptionDeviceGUID::create(guidOf(1));
    bool refused = qxpalu_test::refusedSinceArmed() != 0;
    qxpalu_test::disarm();
    if (refused) {
      EXPECT_EQ(d, nullptr);
    }
    // Does nothing for a null result and frees a complete one, so either way the block count must
    // return to live.
    delete d;
  }
  EXPECT_EQ(qxpalu_test::counters().liveBlocks, live);
}

}  // namespace
