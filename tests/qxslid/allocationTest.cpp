// Refused allocations, the k-th for k = 1, 2, ...: every path reports its
// code, crashes nowhere and leaves no block, watcher, channel or record.
#include <gtest/gtest.h>

#include <string>

#include "allocationSweep.h"
#include "qxerr/Status.h"
#include "qxpalu/testing.h"
#include "qxrt/codes.h"
#include "qxslid/AutoClose.h"
#include "qxslid/SessionInformationEntry.h"
#include "qxslid/SessionInformationJSONEncoder.h"
#include "qxslid/SessionInformationManager.h"
#include "qxslid/SessionInformationManagerSingleton.h"
#include "qxslid/SessionInformationTable.h"
#include "stateTestSupport.h"
#include "tableStack.h"

namespace {

namespace fs = std::filesystem;
using qxslid::ScopedLock;

constexpr int32_t kStatusMemoryFull = qxrt::kMemoryFull;

TEST(AllocationFailure, TheRecordBuilder) {
  qxtest::sweepAllocationFailures(
      [](qxtest::tFailPoint& fail) {
        qxerr::Status status;
        fail.arm();
        qxslid::SessionInformationEntry entry({}, "PXI1Slot2", "Linked", status);
        fail.disarm();
        if (status.code == 0) {
          EXPECT_EQ(entry.length(), 136u + 10 + 7);
        } else {
          EXPECT_EQ(entry.bytes(), nullptr);
          EXPECT_NE(std::string(status.detail).find(R"("file":"SessionInfoView","line":304)"), std::string::npos);
        }
        return status.code;
      },
      {qxtest::kIviOutOfMemory});
}

TEST(AllocationFailure, SegmentConstructors) {
  qxtest::sweepAllocationFailures(
      [](qxtest::tFailPoint& fail) {
        qxerr::Status status;
        fail.arm();
        {
          qxslid::GrowableSharedMemory growable("AllocGrowable", status);
          qxslid::FixedSizeSharedMemory fixed("AllocFixed", 4, status);
          ScopedLock guard(growable, status);
          growable.ensureSize(5000, status);
        }
        fail.disarm();
        return status.code;
      },
      {qxtest::kIviOutOfMemory, qxrt::kMemoryFull});
}

TEST(AllocationFailure, TheEncoder) {
  qxerr::Status ready;
  qxslid::SessionInformationEntry entry({}, "A long enough name to make the document grow past its first buffer",
                                        nullptr, ready);
  qxslid::SessionInformationManager::tRecords records;
  for (int i = 0; i < 4; ++i) {
    const uint8_t* bytes = entry.bytes();
    records.insert(records.size(), &bytes, &bytes + 1, ready);
  }
  ASSERT_EQ(ready.code, 0);
  qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        qxerr::Status status;
        char buffer[2048];
        uint64_t required = 0;
        fail.arm();
        qxslid::SessionInformationJSONEncoder().encode(records, buffer, sizeof buffer, &required, status);
        fail.disarm();
        return status.code;
      },
      {qxrt::kMemoryFull});
}

// A registration with "AnyProcess" that fails leaves no watcher, no channel
// object and no record.
TEST(AllocationFailure, AddingASessionWithAWatcher) {
  qxtest::tTableStack stack("AllocAdd");
  ASSERT_TRUE(stack.ok());
  {
    ScopedLock lock(*stack.manager, stack.status);
    stack.manager->setCloseFunction(lock, &qxtest::ignoringClose, stack.status);
  }
  const auto& state = qxtest::sharedStateDirectory();
  auto channelFiles = [&] {
    int count = 0;
    for (const auto& directory : {state.lockDirectory(), state.segmentDirectory()}) {
      for (const auto& entry : fs::directory_iterator(directory)) {
        count += entry.path().filename().string().rfind("AllocAddCrossProcess", 0) == 0 ? 1 : 0;
      }
    }
    for (const auto& entry : fs::directory_iterator("/dev/shm")) {
      count += entry.path().filename().string().rfind("sem.AllocAddCrossProcess", 0) == 0 ? 1 : 0;
    }
    return count;
  };
  uint8_t bytes[16] = {0xa1};
  const nQXORB100::tGUID device(bytes);
  qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        qxerr::Status status;
        ScopedLock lock(*stack.manager, status);
        fail.arm();
        stack.manager->addSessionHere(lock, device, 90, 0xFFFFFFFF, 0, qxslid::kAutoCloseFromAnyProcess, 0, 1, 1, 0, {},
                                      "Watched", nullptr, status);
        fail.disarm();
        if (status.code == 0) {
          EXPECT_EQ(stack.autoClose->watcherCount(), 1u);
          EXPECT_EQ(stack.table->dataSize(), 136u + 8 + 1);
          qxerr::Status removal;
          stack.manager->removeSessionOfHandle(lock, 90, removal);
          EXPECT_EQ(removal.code, 0);
        }
        EXPECT_EQ(stack.autoClose->watcherCount(), 0u);
        EXPECT_EQ(stack.table->dataSize(), 0u);
        EXPECT_EQ(channelFiles(), 0);
        return status.code;
      },
      // A refused copy of the watcher thread's name fails its start with -52008.
      {qxrt::kMemoryFull, qxtest::kIviOutOfMemory, qxrt::kOsFault});
}

// What an open and its close ask of the manager: the close function, a
// session that closes from any process (its watcher takes the auto-close
// mutex) and its removal.
int32_t useManager(qxslid::SessionInformationManager& manager) {
  uint8_t bytes[16] = {0xa2};
  const nQXORB100::tGUID device(bytes);
  qxerr::Status status;
  ScopedLock lock(manager, status);
  manager.setCloseFunction(lock, &qxtest::ignoringClose, status);
  manager.addSessionHere(lock, device, 91, 0xFFFFFFFF, 0, qxslid::kAutoCloseFromAnyProcess, 0, 1, 1, 0, {}, "Used",
                         nullptr, status);
  manager.removeSessionOfHandle(lock, 91, status);
  return status.code;
}

// Singleton creation in a fresh process per refused allocation: the call
// fails with the memory code, and the next call, with memory back, creates
// what is missing and gives a manager that works (the process's exit then
// frees it all, which the leak checker sees).
TEST(AllocationFailure, SingletonCreationIsTriedAgainWithMemoryBack) {
  struct tReport {
    int32_t code;
    int32_t later;
    int32_t used;  // useManager on the later call's manager
    uint64_t refused;
    uint64_t laterAllocations;
  };
  for (uint64_t k = 1; k < 2000; ++k) {
    qxtest::tPipe reportPipe;
    qxtest::tChild child(
        [&] {
          qxerr::Status status;
          qxpalu_test::failAllocation(k);
          qxslid::SessionInformationManager* manager = qxslid::SessionInformationManagerSingleton::getInstance(status);
          const uint64_t refused = qxpalu_test::refusedSinceArmed();
          qxpalu_test::disarm();
          const uint64_t allocations = qxpalu_test::counters().allocations;
          qxerr::Status later;
          qxslid::SessionInformationManager* again = qxslid::SessionInformationManagerSingleton::getInstance(later);
          const uint64_t laterAllocations = qxpalu_test::counters().allocations - allocations;
          const int32_t used = again != nullptr ? useManager(*again) : -1;
          const tReport report{status.code, later.code, used, refused, laterAllocations};
          reportPipe.sendValue(report);
          return (manager != nullptr) == (status.code == 0) && (again != nullptr) == (later.code == 0) ? 0 : 1;
        },
        qxtest::tChild::tExit::kNormal);
    tReport report{};
    ASSERT_TRUE(reportPipe.receiveValue(report)) << k;
    ASSERT_TRUE(child.succeeded()) << "allocation " << k << " refused: exit " << child.exitCode();
    EXPECT_EQ(report.later, 0) << k;
    EXPECT_EQ(report.used, 0) << k;
    if (report.refused == 0) {
      EXPECT_EQ(report.code, 0);
      return;
    }
    // A best-effort step (removing stale files) may absorb the refusal.
    if (report.code == 0) continue;
    EXPECT_TRUE(report.code == kStatusMemoryFull || report.code == qxtest::kIviOutOfMemory) << k << ": " << report.code;
    EXPECT_GT(report.laterAllocations, 0u) << k << ": the later call made nothing";
  }
  ADD_FAILURE() << "the creation never succeeded";
}

}  // namespace
