/*
 * Reads and writes device attributes through storage sessions. A URL yields a session from the
 * broker, a reader or writer works on that session within a scope of its own, and releaseSession
 * hands it back. Errors come back through a status, so expected failures get separate statuses to
 * keep one from hiding the next. Counts of sessions show that none stays open after a release or a
 * refused request.
 */
#include <gtest/gtest.h>

#include <string>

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
  // The URL does not limit the lookup: the session for PXI1Slot2 still reads device 2. An unknown
  // device and an unknown attribute both give 0, so only the code tells them apart.
  const tCase cases[] = {
      {L"", 1, kAttrProductNumber, 11728, 0},
      {L"PXI1Slot2", 2, kAttrProductNumber, 29492, 0},
      {L"", 3, kAttrProductNumber, 0, nQXMHWCF100::kUnknownDevice},
      {L"", 1, 8990, 0, kUnknownAttribute},
  };
  // Compared as a difference, so sessions opened earlier do not matter: four cases must add four.
  uint64_t opened = qxmhwcf_test::sessionsOpened();
  for (const tCase& c : cases) {
    tStatus2 status;
    tURL url(c.url, status);
    EXPECT_STREQ(url.c_str(), c.url);
    tStorageSession* session = tStorageSessionBuilderAndBroker::getSession(url, status);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(qxmhwcf_test::openSessions(), 1);
    {
      // The inner scope ends the reader before the session it works on is released.
      tStorageSessionReaderWithLock reader(session, status);
      EXPECT_EQ(reader.getAttributeU32(ssGUIDOf(c.device), c.attribute, status), c.value);
    }
    EXPECT_EQ(status.code, c.code);
    // The case may have left an error in status, so the release gets its own.
    tStatus2 release;
    tStorageSessionBuilderAndBroker::releaseSession(session, release);
    EXPECT_EQ(release.code, 0);
    EXPECT_EQ(qxmhwcf_test::openSessions(), 0);
  }
  EXPECT_EQ(qxmhwcf_test::sessionsOpened() - opened, std::size(cases));
}

TEST_F(StorageSession, ReadsTheDeviceNameTheWriterSetAsWideText) {
  tStatus2 status;
  tURL url(L"", status);
  tStorageSession* session = tStorageSessionBuilderAndBroker::getSession(url, status);
  {
    tStorageSessionWriterWithLock writer(session, status);
    // No save follows, yet readers of the same session must see the new name.
    writer.setName(ssGUIDOf(2), L"Renamed", 0, status);
  }
  ASSERT_EQ(status.code, 0);
  struct tCase {
    uint8_t device;
    uint32_t attribute;
    const wchar_t* value;
    int32_t code;
  };
  const tCase cases[] = {
      {1, kAttrDeviceName, L"PXI1Slot2", 0},
      {2, kAttrDeviceName, L"Renamed", 0},
      {3, kAttrDeviceName, L"kept", nQXMHWCF100::kUnknownDevice},
      {1, kAttrProductNumber, L"kept", kUnknownAttribute},
  };
  for (const tCase& c : cases) {
    tStatus2 read;
    nQXORB100::tWString value;
    // The earlier text shows that a failed read does not touch the output.
    ASSERT_TRUE(value.assign(L"kept", 4));
    {
      tStorageSessionReaderWithLock reader(session, read);
      reader.getAttributeWideText(ssGUIDOf(c.device), c.attribute, value, read);
    }
    EXPECT_EQ(read.code, c.code);
    EXPECT_EQ(std::wstring(value.data(), value.size()), c.value);
  }
  // Both reads can be failed by a test.
  qxmhwcf_test::failStoreOperation(qxmhwcf_test::tStoreOperation::kGetAttributeWideText, -7);
  qxmhwcf_test::failStoreOperation(qxmhwcf_test::tStoreOperation::kGetAttributeU32, -8);
  // One status for each read, since an error from the first would otherwise already stand before
  // the second.
  tStatus2 first;
  tStatus2 second;
  {
    tStorageSessionReaderWithLock reader(session, status);
    nQXORB100::tWString value;
    reader.getAttributeWideText(ssGUIDOf(1), kAttrDeviceName, value, first);
    EXPECT_EQ(value.size(), 0u);
    EXPECT_EQ(reader.getAttributeU32(ssGUIDOf(1), kAttrProductNumber, second), 0u);
  }
  EXPECT_EQ(first.code, -7);
  EXPECT_EQ(second.code, -8);
  tStorageSessionBuilderAndBroker::releaseSession(session, status);
  EXPECT_EQ(status.code, 0);
}

TEST_F(StorageSession, ErrorsAndShortMemoryOpenNothing) {
  tStatus2 failed;
  failed.code = -1;
  // An error on entry leaves the URL empty, although it is given a text.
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
  // A reader can be built over a null session; its read gives 0 and the status reports the invalid
  // session.
  tStorageSessionReaderWithLock reader(nullptr, noSession);
  EXPECT_EQ(reader.getAttributeU32(ssGUIDOf(1), kAttrProductNumber, noSession), 0u);
  EXPECT_EQ(noSession.code, kInvalidSession);
}

}  // namespace
