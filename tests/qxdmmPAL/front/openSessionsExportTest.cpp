// The open-sessions export over the process's session table: null
// arguments, the size protocol, the document of registered records, and
// records of ended processes.
#include <unistd.h>

#include <string>

#include "allocationSweep.h"
#include "childProcess.h"
#include "frontFixture.h"
#include "qxerr/Status.h"
#include "qxslid/SessionInformationManager.h"
#include "qxslid/SessionInformationManagerSingleton.h"

namespace fronttest::opensessions {
namespace {

constexpr ViStatus kBufferTooSmall = static_cast<ViStatus>(0xBFFA0056);
constexpr char kAlias[] = "OpenSessionsDev";
// Passed as linkedSession for a session that stands alone; such records are expected under their
// own name with their channels, unlike those that carry a linked session.
constexpr uint32_t kNoLinked = 0xFFFFFFFF;
// 67 characters without the terminating NUL, so a buffer that takes it whole needs 68 bytes.
constexpr char kEmpty[] = R"({"formatVersion":2,"oldestCompatibleFormatVersion":2,"sessions":[]})";

// The arguments of a registration that the tests vary; add() fixes the rest. Bit n of mask stands
// for channel "n", and count is the number of channels the mask is measured against. linkedName
// may be null when there is no linked session.
struct tRecord {
  uint32_t session;
  uint32_t linkedSession;
  uint64_t mask;
  uint64_t count;
  const char* name;
  const char* linkedName;
};

class OpenSessionsExport : public FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    qxsysapi_test::tDevice device;
    device.alias = kAlias;
    for (uint8_t i = 0; i < 16; ++i) device.guid[i] = static_cast<uint8_t>(0xA0 + i);
    qxsysapi_test::addDevice(device);
    _device = nQXORB100::tGUID(device.guid);
    qxerr::Status status;
    _manager = qxslid::SessionInformationManagerSingleton::getInstance(status);
    ASSERT_NE(_manager, nullptr);
  }
  void TearDown() override {
    qxerr::Status status;
    {
      // The inner scope releases the table lock before the base fixture is torn down. The records
      // go one by one because the manager is a singleton, and a leftover would show up in a later
      // test's document.
      qxslid::ScopedLock lock(*_manager, status);
      for (uint32_t session : _added) _manager->removeSessionOfHandle(lock, session, status);
    }
    EXPECT_EQ(status.code, 0);
    FrontTest::TearDown();
  }
  void add(const tRecord& r) {
    qxerr::Status status;
    qxslid::ScopedLock lock(*_manager, status);
    // The priority -3 and the tokens 5 to 8 are repeated in the text object() builds, so a change
    // here needs the same change there.
    _manager->addSessionHere(lock, _device, r.session, r.linkedSession, 1, 1, 0, r.mask, r.count, -3, {{5, 6, 7, 8}},
                             r.name, r.linkedName, status);
    ASSERT_EQ(status.code, 0);
    // Reached after a successful registration only, since the assertion above returns early;
    // TearDown then removes just what was added.
    _added.push_back(r.session);
  }
  // The document through the size protocol: size 0, then L + 1.
  std::string document() {
    uint64_t required = 0;
    char probe[1] = {'#'};
    EXPECT_EQ(qxdmmPAL_GetOpenSessionsInformation(kAlias, probe, 0, &required), VI_SUCCESS);
    EXPECT_EQ(probe[0], '#');
    // The reported size leaves out the terminating NUL, hence the extra byte. The '#' filling lets
    // the check of the last character prove that the export wrote the NUL itself.
    std::string text(required + 1, '#');
    uint64_t again = 0;
    EXPECT_EQ(qxdmmPAL_GetOpenSessionsInformation(kAlias, text.data(), text.size(), &again), VI_SUCCESS);
    EXPECT_EQ(again, required);
    EXPECT_EQ(text.back(), '\0');
    text.pop_back();
    return text;
  }
  // head holds the fields that differ between records and must end in a comma, because the fixed
  // fields follow it directly.
  static std::string object(const std::string& head, int pid) {
    return "{" + head +
           R"("coexistenceBehavior":"allowSessionOverlapSameProcess","autoCloseBehavior":"fromSameProcess",)"
           R"("tokens":[5,6,7,8],"priority":-3,"processID":)" +
           std::to_string(pid) + "}";
  }
  static std::string sessions(const std::string& list) {
    return R"({"formatVersion":2,"oldestCompatibleFormatVersion":2,"sessions":[)" + list + "]}";
  }

  nQXORB100::tGUID _device;
  qxslid::SessionInformationManager* _manager = nullptr;
  std::vector<uint32_t> _added;
};

TEST_F(OpenSessionsExport, NullArgumentsAreRefusedForNoSession) {
  char buffer[8];
  uint64_t required = 0;
  // Positions count the export's parameters from 1. Position 3 is the size, passed by value, so no
  // row has it.
  const struct {
    const char* name;
    char* buffer;
    uint64_t* required;
    ViInt32 position;
    const char* text;
  } rows[] = {
      {nullptr, buffer, &required, 1, "Null address for Resource Name"},
      {kAlias, nullptr, &required, 2, "Null address for JSON String"},
      {kAlias, buffer, nullptr, 4, "Null address for Required Size"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(qxdmmPAL_GetOpenSessionsInformation(row.name, row.buffer, 0, row.required), kNullPointer) << row.position;
    tErrorInfo info = takeError(0);
    EXPECT_EQ(info.primary, kNullPointer);
    EXPECT_EQ(info.secondary, Ivi_ParamPositionError(row.position));
    EXPECT_EQ(info.elaboration, row.text);
  }
}

TEST_F(OpenSessionsExport, TheSizeProtocolOnTheEmptyDocument) {
  EXPECT_EQ(document(), kEmpty);
  const uint64_t length = std::string(kEmpty).size();
  // One byte short on purpose: the text fits but its NUL does not. The call must refuse, still
  // report 67, and leave the buffer untouched instead of cutting the text.
  std::string exact(length, '#');
  uint64_t required = 0;
  EXPECT_EQ(qxdmmPAL_GetOpenSessionsInformation(kAlias, exact.data(), length, &required), kBufferTooSmall);
  EXPECT_EQ(required, length);
  EXPECT_EQ(exact, std::string(length, '#'));
  // The refusal names the size at its position, with what the text needs.
  const tErrorInfo info = takeError(0);
  EXPECT_EQ(info.primary, kBufferTooSmall);
  EXPECT_EQ(info.secondary, Ivi_ParamPositionError(3));
  EXPECT_EQ(info.elaboration, "Buffer Size: the document needs " + std::to_string(length + 1) + " bytes");

  // The buffer is still too short here, so this code also shows that an unknown device is reported
  // ahead of the size.
  EXPECT_EQ(qxdmmPAL_GetOpenSessionsInformation("NoSuchDevice", exact.data(), length, &required), kDeviceNotFound);
  EXPECT_EQ(takeError(0).primary, kDeviceNotFound);
}

TEST_F(OpenSessionsExport, RecordsAreReportedOnceEachWithTheirChannels) {
  const int pid = getpid();
  add({101, kNoLinked, 1, 1, "Whole", nullptr});
  // Mask 0b1010 has bits 1 and 3 set, giving channels "1" and "3"; two of three channels is not
  // all of them.
  add({102, kNoLinked, 0b1010, 3, "Part", nullptr});
  add({103, 9, 1, 1, "First", "Linked"});
  // Shares linked session 9 with the record before it, so the two collapse into one entry that
  // carries the linked name and no channel fields.
  add({104, 9, 2, 1, "Second", "Linked"});
  EXPECT_EQ(document(),
            sessions(object(R"("resourceName":"Whole","channels":["0"],"usesAllChannels":true,)", pid) + "," +
                     object(R"("resourceName":"Part","channels":["1","3"],"usesAllChannels":false,)", pid) + "," +
                     object(R"("resourceName":"Linked",)", pid)));
}

TEST_F(OpenSessionsExport, RecordsOfEndedProcessesAreSkipped) {
  add({111, kNoLinked, 1, 1, "Alive", nullptr});
  qxtest::tChild child([&] {
    qxerr::Status status;
    qxslid::ScopedLock lock(*_manager, status);
    // Registers directly instead of through add(), with the status turned into the exit code.
    // Without the success check below, a record that was never added would pass for one that was
    // skipped.
    _manager->addSessionHere(lock, _device, 112, kNoLinked, 1, 1, 0, 1, 1, -3, {{5, 6, 7, 8}}, "Ended", nullptr,
                             status);
    return status.code == 0 ? 0 : 1;
  });
  ASSERT_TRUE(child.succeeded());
  const std::string expected =
      sessions(object(R"("resourceName":"Alive","channels":["0"],"usesAllChannels":true,)", getpid()));
  EXPECT_EQ(document(), expected);
  // Skipped, not erased: a second call finds the same.
  EXPECT_EQ(document(), expected);
}

TEST_F(OpenSessionsExport, EveryRefusedAllocationEndsMappedWithTheTableUnlocked) {
  add({121, kNoLinked, 1, 1, "Swept", nullptr});
  add({122, 9, 1, 1, "Linked", "LinkedName"});
  const std::string expected = document();
  qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        // Allocated before the fail point is armed, so that the sweep refuses the export's own
        // allocations and not the test's.
        std::string text(expected.size() + 1, '#');
        uint64_t required = 0;
        fail.arm();
        ViStatus status = qxdmmPAL_GetOpenSessionsInformation(kAlias, text.data(), text.size(), &required);
        fail.disarm();
        EXPECT_FALSE(_manager->isLocked()) << fail.nth();
        if (status == VI_SUCCESS) {
          EXPECT_STREQ(text.c_str(), expected.c_str());
        }
        Ivi_ClearErrorInfo(0);
        return status;
      },
      // A refused allocation is never a device the lookup does not know.
      {static_cast<int32_t>(0xBFFA4006), static_cast<int32_t>(0xBFFA0056), -52000, -50352});
  // Guards against an empty sweep: had no allocation been refused, the checks above would have
  // proved nothing about failures.
  EXPECT_GT(result.failedRuns, 0u);
}

}  // namespace
}  // namespace fronttest::opensessions
