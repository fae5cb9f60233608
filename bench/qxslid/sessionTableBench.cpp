// Cost of the session table, relative to what it cannot avoid:
//   register and unregister a session (behaviour 1) / one fcntl lock and
//   unlock of a file;
//   sweep 64 records of ended processes / 64 kill(pid, 0) calls.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "qxerr/Status.h"
#include "qxslid/AutoClose.h"
#include "qxslid/MutexCrossProcess.h"
#include "qxslid/ProcessChecker.h"
#include "qxslid/SessionInformationEntry.h"
#include "qxslid/SessionInformationManager.h"
#include "qxslid/SessionInformationTable.h"
#include "ratioReporter.h"
#include "sharedStateDir.h"

namespace {

// Bound during static initialization, so the directory object exists before main starts a
// benchmark.
const qxtest::tSharedStateDirectory& gState = qxtest::sharedStateDirectory();

// The objects of a table, as the process singleton makes them.
struct tStack {
  explicit tStack(const char* name)
      : channels(name, qxslid::kStateWordSize, status), watchers(name, &channels, status), requesters(&channels) {
    table = std::make_unique<qxslid::SessionInformationTable>(new qxslid::GrowableSharedMemory(name, status));
    mutex = std::make_unique<qxslid::MutexCrossProcess>((std::string(name) + "AutoCloseManagerMutex").c_str(), status);
    autoClose =
        std::make_unique<qxslid::AutoCloseManager>(name, mutex.get(), &channels, &watchers, &requesters, status);
    manager = std::make_unique<qxslid::SessionInformationManager>(autoClose.get(), &checker, table.get(), status);
  }
  // The manager was given raw pointers to the auto-close manager and the table, so it goes first.
  // The auto-close manager follows while the mutex and the three factories it points to still
  // exist; these are destroyed after this body, in reverse order of declaration.
  ~tStack() {
    manager.reset();
    autoClose.reset();
  }
  // Declared first because the constructor's initializer list already passes it to `channels` and
  // `watchers`. Moving it below them would hand them an object not yet constructed.
  qxerr::Status status;
  qxslid::ProcessCheckerLinux checker;
  qxslid::CrossProcessAutoCloseThreadFactory channels;
  qxslid::AutoCloseWatcherFactory watchers;
  qxslid::AutoCloseRequesterFactory requesters;
  std::unique_ptr<qxslid::SessionInformationTable> table;
  std::unique_ptr<qxslid::MutexCrossProcess> mutex;
  std::unique_ptr<qxslid::AutoCloseManager> autoClose;
  std::unique_ptr<qxslid::SessionInformationManager> manager;
};

const nQXORB100::tGUID kDevice = [] {
  uint8_t bytes[16] = {0xbe};
  return nQXORB100::tGUID(bytes);
}();

long ignoringClose(unsigned long) { return 0; }

// One iteration times the lock, the conflict check, the add and the remove together. Handle 1 is
// removed in the iteration that added it, so the table does not grow with the iteration count and
// the same handle can be used again.
void BM_RegisterUnregister(benchmark::State& state) {
  tStack stack("BenchRegister");
  {
    // The inner scope ends this lock before the timed loop takes its own.
    qxslid::ScopedLock lock(*stack.manager, stack.status);
    stack.manager->setCloseFunction(lock, &ignoringClose, stack.status);
  }
  for (auto _ : state) {
    qxerr::Status status;
    qxslid::ScopedLock lock(*stack.manager, status);
    stack.manager->checkConflictsHere(lock, kDevice, static_cast<int32_t>(0xBFFA4011u), 0, 1, 0, status);
    stack.manager->addSessionHere(lock, kDevice, 1, 0xFFFFFFFF, 0, qxslid::kAutoCloseFromSameProcess, 0, 1, 1, 0, {},
                                  "Bench", nullptr, status);
    stack.manager->removeSessionOfHandle(lock, 1, status);
    if (status.code != 0) state.SkipWithError("registration failed");
  }
}
BENCHMARK(BM_RegisterUnregister);

void BM_FcntlLockPair(benchmark::State& state) {
  const std::string path = gState.path() + "/fcntl";
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // Value-initialized, so l_start and l_len are 0; with SEEK_SET that locks the whole file,
  // whatever its length.
  struct flock region {};
  region.l_whence = SEEK_SET;
  for (auto _ : state) {
    region.l_type = F_WRLCK;
    fcntl(fd, F_SETLKW, &region);
    region.l_type = F_UNLCK;
    fcntl(fd, F_SETLK, &region);
  }
  close(fd);
}
BENCHMARK(BM_FcntlLockPair);

// 64 process ids that no process has.
const std::vector<int32_t>& endedIds() {
  static const std::vector<int32_t> ids = [] {
    std::vector<int32_t> found;
    // Signal 0 delivers nothing and only tests for existence. ESRCH alone counts as ended, since
    // EPERM means a process of another user has the id. If none of the ids tried is in use, the
    // list runs from 4000000 down to 3999937. The bound on `id` keeps the search off 0 and
    // negative values, which address process groups.
    for (int32_t id = 4000000; found.size() < 64 && id > 1; --id) {
      if (kill(id, 0) != 0 && errno == ESRCH) found.push_back(id);
    }
    return found;
  }();
  return ids;
}

// The records are built once, end to end, and copied back into the table before each purge, so
// every iteration sweeps the same bytes.
void BM_Sweep64Ended(benchmark::State& state) {
  tStack stack("BenchSweep");
  std::vector<uint8_t> records;
  for (int32_t id : endedIds()) {
    const auto process = static_cast<uint64_t>(id);
    const qxslid::tSessionRecordFields fields{kDevice, {1, process, 1, process, 1}, 0xFFFFFFFF, 0, 0, 0, 1, 1, 0, {}};
    qxslid::SessionInformationEntry entry(fields, "Ended", nullptr, stack.status);
    records.insert(records.end(), entry.bytes(), entry.bytes() + entry.length());
  }
  {
    qxslid::ScopedLock lock(*stack.table, stack.status);
    // Room for all records and four bytes more, made once here; the copies in the loop rely on it
    // and do not grow the segment.
    stack.table->segment().ensureSize(4 + records.size(), stack.status);
  }
  for (auto _ : state) {
    state.PauseTiming();
    {
      // This lock ends with its scope, before purge, which is called without one. The data size is
      // set after the copy, still under the lock.
      qxslid::ScopedLock lock(*stack.table, stack.status);
      std::memcpy(stack.table->begin(), records.data(), records.size());
      stack.table->setDataSize(static_cast<uint32_t>(records.size()));
    }
    state.ResumeTiming();
    qxerr::Status status;
    stack.manager->purge(status);
  }
}
BENCHMARK(BM_Sweep64Ended);

// Uses the same ids as the sweep, and one iteration covers the whole list, so the two times
// compare list against list.
void BM_Kill64(benchmark::State& state) {
  const std::vector<int32_t>& ids = endedIds();
  for (auto _ : state) {
    for (int32_t id : ids) benchmark::DoNotOptimize(kill(id, 0));
  }
}
BENCHMARK(BM_Kill64);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qxbench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Names must match the registered functions, as times are looked up by them; a pair with one
  // side filtered out prints nothing.
  reporter.printRatio("BM_RegisterUnregister", "BM_FcntlLockPair");
  reporter.printRatio("BM_Sweep64Ended", "BM_Kill64");
  benchmark::Shutdown();
  return 0;
}
