// The process's session-table singleton: what it creates, and what the
// process's exit removes. Each scenario runs in a process of its own.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "qxerr/Status.h"
#include "qxrt/codes.h"
#include "qxslid/AutoClose.h"
#include "qxslid/SessionInformationManager.h"
#include "qxslid/SessionInformationManagerSingleton.h"
#include "qxslid/SessionInformationTable.h"
#include "stateTestSupport.h"

namespace {

namespace fs = std::filesystem;
using qxslid::SessionInformationManagerSingleton;

TEST(SessionInformationManagerSingleton, CreatesTheSharedObjectsOnce) {
  qxtest::tChild child(
      [] {
        qxerr::Status status;
        qxslid::SessionInformationManager* first = SessionInformationManagerSingleton::getInstance(status);
        qxslid::SessionInformationManager* second = SessionInformationManagerSingleton::getInstance(status);
        if (first == nullptr || first != second || status.code != 0) return 1;
        const auto& state = qxtest::sharedStateDirectory();
        for (const std::string& path :
             {state.lockDirectory() + "/qxdmmPALSessionInformationMutex",
              state.lockDirectory() + "/qxdmmPALSessionInformationAutoCloseManagerMutex",
              state.segmentDirectory() + "/qxdmmPALSessionInformationGrowableSharedMemorySize",
              state.segmentDirectory() + "/qxdmmPALSessionInformationGrowableSharedMemoryContents4096"}) {
          if (!fs::is_regular_file(path)) return 2;
        }
        // A caller that already failed gets nothing.
        qxerr::Status failed;
        failed.mergeCode(-1);
        return SessionInformationManagerSingleton::getInstance(failed) == nullptr && failed.code == -1 ? 0 : 3;
      },
      qxtest::tChild::tExit::kNormal);
  EXPECT_TRUE(child.succeeded()) << child.exitCode();
}

// The exit removes the process's records (the manager goes first) and then
// stops its watchers, whose channels go with them.
TEST(SessionInformationManagerSingleton, TheExitRemovesTheRecordsAndStopsTheWatchers) {
  qxtest::tPipe keyPipe;
  qxtest::tChild child(
      [&] {
        qxerr::Status status;
        qxslid::SessionInformationManager* manager = SessionInformationManagerSingleton::getInstance(status);
        if (manager == nullptr) return 1;
        uint8_t bytes[16] = {0xe1};
        const nQXORB100::tGUID device(bytes);
        qxslid::ScopedLock lock(*manager, status);
        manager->setCloseFunction(lock, &qxtest::ignoringClose, status);
        manager->addSessionHere(lock, device, 60, 0xFFFFFFFF, 0, qxslid::kAutoCloseFromAnyProcess, 0, 1, 1, 0, {},
                                "Watched", nullptr, status);
        manager->addSessionHere(lock, device, 61, 0xFFFFFFFF, 0, qxslid::kAutoCloseNever, 0, 2, 1, 0, {}, "Plain",
                                nullptr, status);
        if (status.code != 0) return 2;
        qxslid::ProcessCheckerLinux checker;
        const qxslid::tProcessIdentity self = checker.currentIdentity(status);
        const auto id = static_cast<uint64_t>(self.processId);
        keyPipe.sendValue(qxslid::tSessionKey{60, id, self.startTime, id, self.startTime});
        return 0;  // exits with its sessions open and the watcher running
      },
      qxtest::tChild::tExit::kNormal);
  qxslid::tSessionKey key{};
  ASSERT_TRUE(keyPipe.receiveValue(key));
  ASSERT_TRUE(child.succeeded()) << child.exitCode();

  // Read the table as it is, without a manager that would purge it.
  qxerr::Status status;
  qxslid::SessionInformationTable table(new qxslid::GrowableSharedMemory(qxslid::kSessionInformationName, status));
  qxslid::ScopedLock lock(table, status);
  ASSERT_TRUE(lock.locked());
  EXPECT_EQ(table.dataSize(), 0u);
  const auto& state = qxtest::sharedStateDirectory();
  const std::string stateName =
      qxtest::channelObjectName(qxslid::kSessionInformationName, "CrossProcessAutoCloseThreadSharedMemory", key);
  EXPECT_FALSE(fs::exists(state.lockDirectory() + "/" + stateName + "Mutex"));
  EXPECT_FALSE(fs::exists(state.segmentDirectory() + "/" + stateName + "SharedMemory"));
  EXPECT_FALSE(fs::exists("/dev/shm/sem." + qxtest::channelObjectName(qxslid::kSessionInformationName,
                                                                      "CrossProcessAutoCloseThreadSemaphore", key)));
}

// A process that cannot read its own "/proc/self/stat" (here: /proc hidden
// in a mount namespace of its own) still gets the manager and its lock, which
// is all a simulated open takes. What judges or adds records fails with the
// reason, a removal finds nothing of the process, no record is erased, and
// once the identity can be read everything works and the start-up purge
// runs.
TEST(SessionInformationManagerSingleton, AnUnreadableIdentityFailsOnlyWhatNeedsIt) {
  constexpr int kNoMountNamespace = 77;
  constexpr char kUnreadable[] = "Can't read STAT file for current process.";
  uint8_t bytes[16] = {0xe2};
  const nQXORB100::tGUID device(bytes);
  auto registerOn = [&](const qxslid::ScopedLock& lock, qxslid::SessionInformationManager* manager, uint32_t session,
                        qxerr::Status& status) {
    qxslid::SessionRegistration registration(lock, "Dev", nullptr, session, qxtest::kNoLinked, manager,
                                             &qxtest::ignoringClose, qxtest::kResourceReserved, device,
                                             qxslid::kAutoCloseNever, 0, 1, 1, 0, {}, status);
    registration.commit();
  };
  qxtest::tPipe go;
  qxtest::tChild child(
      [&] {
        if (!go.receive()) return 1;
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("none", "/proc", "tmpfs", 0, nullptr) != 0) {
          return kNoMountNamespace;
        }
        qxerr::Status status;
        qxslid::SessionInformationManager* manager = SessionInformationManagerSingleton::getInstance(status);
        if (manager == nullptr) return 2;
        {
          qxslid::ScopedLock lock(*manager, status);
          if (!lock.locked()) return 3;
          manager->removeSessionOfHandle(lock, 5, status);
          if (status.code != 0) return 4;
          qxerr::Status judging;
          manager->isDeviceOpen(lock, device, judging);
          if (judging.code != qxrt::kSoftwareFault || std::strstr(judging.detail, kUnreadable) == nullptr) return 5;
          qxerr::Status registering;
          registerOn(lock, manager, 6, registering);
          if (registering.code != qxrt::kSoftwareFault) return 6;
        }
        if (umount("/proc") != 0) return 7;
        // The leftover of an earlier load goes with the first lock that can
        // read the identity; it would block the device otherwise.
        qxslid::ScopedLock lock(*manager, status);
        registerOn(lock, manager, 7, status);
        return status.code == 0 ? 0 : 8;
      },
      qxtest::tChild::tExit::kNormal);

  // A record of this process on another channel of the device, which a walk
  // without the identity would take for dead, and one that the child
  // registered in an earlier load of the library, as far as it can know.
  qxerr::Status status;
  qxslid::SessionInformationTable table(new qxslid::GrowableSharedMemory(qxslid::kSessionInformationName, status));
  qxslid::ProcessCheckerLinux checker;
  const qxslid::tProcessIdentity self = checker.currentIdentity(status);
  const auto parent = static_cast<uint64_t>(self.processId);
  const auto id = static_cast<uint64_t>(child.pid());
  const uint64_t start = qxslid::processStartTime(child.pid());
  const qxslid::tSessionRecordFields mine{
      device, {9, parent, self.startTime, parent, self.startTime}, qxslid::kNoLinkedSession, 0, 0, 0, 2, 2, 0, {}};
  const qxslid::tSessionRecordFields leftover{
      device, {3, id, start, id, start}, qxslid::kNoLinkedSession, 0, 0, 0, 1, 1, 0, {}};
  {
    qxslid::ScopedLock lock(table, status);
    for (const auto* fields : {&mine, &leftover}) {
      qxslid::SessionInformationEntry entry(*fields, "Dev", nullptr, status);
      table.append(entry.bytes(), entry.length(), status);
    }
  }
  ASSERT_EQ(status.code, 0);
  go.send();
  ASSERT_TRUE(child.wait());
  if (child.exitCode() == kNoMountNamespace) GTEST_SKIP() << "needs a mount namespace of its own";
  EXPECT_EQ(child.exitCode(), 0);

  // Only this process's record is left: the leftover was purged, the
  // child's own went with its exit.
  qxslid::ScopedLock lock(table, status);
  ASSERT_TRUE(lock.locked());
  ASSERT_EQ(table.dataSize(), qxslid::tRecordView(table.begin()).length());
  EXPECT_EQ(qxslid::tRecordView(table.begin()).session(), 9u);
  table.setDataSize(0);
}

}  // namespace
