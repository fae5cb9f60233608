#include <gtest/gtest.h>

#include "qxmhwcf/storageSession.h"
#include "qxmhwcf/tMHWConfiguration.h"
#include "qxmhwcf/testing.h"
#include "qxpalu/testing.h"

#include "mhwcfTestSupport.h"

namespace {

using nQXMDBG100::tStatus2;
using namespace nQXMS100;

using mhwcftest::guidOf;
using mhwcftest::ssGUIDOf;

class StorageSession : public ::testing::Test {
 protected:
  void SetUp() override {
    qxmhwcf_test::clearDevices();
    qxmhwcf_test::addDevice({guidOf(1), "PXI1Slot2", 11728, false});
    qxmhwcf_test::addDevice({guidOf(2), "Dev2", 29492, true});
  }
  void TearDown() override {
    qxpalu_test::disarm();
    qxmhwcf_test::clearDevices();
  }
};

TEST_F(StorageSession, ReadsTheProductNumberOfADeviceByIdentityInAnyURL) {
  struct tCase {
    const wchar_t* url;
    uint8_t device;
    uint32_t attribute;
    uint32_t value;
    int32_t code;
  };
  const tCase cases[] = {
      {L"", 1, kAttrProductNumber, 11728, 0},
      {L"PXI1Slot2", 2, kAttrProductNumber, 29492, 0},
      {L"", 3, kAttrProductNumber, 0, nQXMHWCF100::kUnknownDevice},
      {L"", 1, 8990, 0, kUnknownAttribute},
  };
  uint64_t opened = qxmhwcf_test::sessionsOpened();
  for (const tCase& c : cases) {
    tStatus2 status;
    tURL url(c.url, status);
    EXPECT_STREQ(url.c_str(), c.url);
    tStorageSession* session = tStorageSessionBuilderAndBroker::getSession(url, status);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(qxmhwcf_test::openSessions(), 1);
    {
      tStorageSessionReaderWithLock reader(session, status);
      EXPECT_EQ(reader.getAttributeU32(ssGUIDOf(c.device), c.attribute, status), c.value);
    }
    EXPECT_EQ(status.code, c.code);
    tStatus2 release;
    tStorageSessionBuilderAndBroker::releaseSession(session, release);
    EXPECT_EQ(release.code, 0);
    EXPECT_EQ(qxmhwcf_test::openSessions(), 0);
  }
  EXPECT_EQ(qxmhwcf_test::sessionsOpened() - opened, std::size(cases));
}

TEST_F(StorageSession, ErrorsAndShortMemoryOpenNothing) {
  tStatus2 failed;
  failed.code = -1;
  tURL url(L"x", failed);
  EXPECT_STREQ(url.c_str(), L"");
  EXPECT_EQ(tStorageSessionBuilderAndBroker::getSession(url, failed), nullptr);
  EXPECT_EQ(failed.code, -1);

  tStatus2 status;
  qxpalu_test::failAllocation(1);
  EXPECT_EQ(tStorageSessionBuilderAndBroker::getSession(url, status), nullptr);
  qxpalu_test::disarm();
  EXPECT_EQ(status.code, -50352);
  EXPECT_EQ(qxmhwcf_test::openSessions(), 0);

  tStatus2 noSession;
  tStorageSessionReaderWithLock reader(nullptr, noSession);
  EXPECT_EQ(reader.getAttributeU32(ssGUIDOf(1), kAttrProductNumber, noSession), 0u);
  EXPECT_EQ(noSession.code, kInvalidSession);
}

}  // namespace
