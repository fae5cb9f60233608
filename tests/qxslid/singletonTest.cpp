// The process's session-table singleton: what it creates, and what the
// process's exit removes. Each scenario runs in a process of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "qxerr/Status.h"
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
  char suffix[40];
  qxslid::channelSuffix(key, suffix);
  const auto& state = qxtest::sharedStateDirectory();
  const std::string stateName =
      std::string(qxslid::kSessionInformationName) + "CrossProcessAutoCloseThreadSharedMemory" + suffix;
  EXPECT_FALSE(fs::exists(state.lockDirectory() + "/" + stateName + "Mutex"));
  EXPECT_FALSE(fs::exists(state.segmentDirectory() + "/" + stateName + "SharedMemory"));
  EXPECT_FALSE(fs::exists(std::string("/dev/shm/sem.") + qxslid::kSessionInformationName +
                          "CrossProcessAutoCloseThreadSemaphore" + suffix));
}

}  // namespace
