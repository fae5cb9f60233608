// A host forks while its other threads are inside the libraries; every child
// opens sessions of its own, as the README allows. A fork that landed inside
// a load left the child a library half loaded (a crash when it called into
// it); one that landed while a thread held a lock of the libraries left the
// child waiting for it.
// - Threads that open and close V22A sessions and make the process's first
//   failure text (which loads the translator manager and the V22A driver).
// - One row per lock that a fork holds, and per library load: a thread
//   parked inside it while the host forks (tests/support/forkParking.h).
// - A storm of children forked beside threads that use the libraries every
//   way a host does.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "childProcess.h"
#include "forkParking.h"
#include "ownProcess.h"
#include "qxdmmPAL.h"
#include "qxivi/testing.h"
#include "qxpalu/library.h"
#include "qxpalu/testing.h"
#include "recordingOff.h"
#include "sharedStateDir.h"

// Not built with the address sanitizer: this compiler's takes no lock of its
// allocator around a fork, so a child waits for ever on one that another
// thread held, whatever the libraries do. The plain tree runs it.
#if !defined(__SANITIZE_ADDRESS__)
namespace forkwhileinside {
namespace {

constexpr char kV22aOptions[] = "Simulate=1,DriverSetup=Model:V22A;BoardType:PXI";
// A child's reads: the watchdog ends one that hangs, a loaded machine may be slow.
constexpr ViInt32 kChildReadLimitMs = 20000;

// What a child reports: 0 when every step went as it should.
enum tChildResult : int {
  kChildSucceeded = 0,
  kOpenFailed = 2,
  kConfigureSucceeded = 3,
  kTextWrong = 4,
  kCloseFailed = 5,
  kReadFailed = 6,
  kExportFailed = 7,
  kImportFailed = 8,
};

// The child's own session: open, a configured read, a document exported and
// imported again, a refused configure, its text, close.
int childSession() {
  ViSession vi = 0;
  if (qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, kV22aOptions, &vi) != VI_SUCCESS) return kOpenFailed;
  ViReal64 reading = 0;
  if (qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 10.0, 5.5) != VI_SUCCESS ||
      qxdmmPAL_Read(vi, kChildReadLimitMs, &reading) != VI_SUCCESS) {
    return kReadFailed;
  }
  char document[16384];
  if (qxdmmPAL_ExportAttributeConfigurationBuffer(vi, sizeof document, document) != VI_SUCCESS) return kExportFailed;
  if (qxdmmPAL_ImportAttributeConfigurationBuffer(vi, static_cast<ViInt32>(std::strlen(document) + 1), document) !=
      VI_SUCCESS) {
    return kImportFailed;
  }
  const ViStatus refused = qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 1e9, 5.5);
  if (refused >= 0) return kConfigureSucceeded;
  ViChar text[1024] = "";
  ViStatus code = 0;
  qxdmmPAL_GetError(vi, &code, static_cast<ViInt32>(sizeof text), text);
  // The translator's text, not the raw detail of a failed translation.
  if (code != refused || std::strlen(text) < 10 || std::strstr(text, "{\"") != nullptr) return kTextWrong;
  return qxdmmPAL_close(vi) == VI_SUCCESS ? kChildSucceeded : kCloseFailed;
}

// The host: its threads work in the libraries while it forks children back
// to back, then it waits for each child within the watchdog's bound (a child
// still running then is killed). The exit code is the number of children that
// hung, crashed or failed a step; each is told on the error stream.
int host(bool warmedUp, int forks) {
  if (warmedUp) {
    ViSession vi = 0;
    if (qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, "Simulate=1,DriverSetup=Model:V31A;BoardType:PXI", &vi) !=
            VI_SUCCESS ||
        qxdmmPAL_close(vi) != VI_SUCCESS) {
      return 100;
    }
  }
  std::atomic<bool> stop{false};
  std::thread opener([&] {
    while (!stop.load()) {
      ViSession vi = 0;
      if (qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, kV22aOptions, &vi) == VI_SUCCESS) qxdmmPAL_close(vi);
    }
  });
  std::thread firstText([] {
    ViSession vi = 0;
    qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, "Simulate=1,DriverSetup=Model:V99Z", &vi);
    ViChar text[1024] = "";
    ViStatus code = 0;
    qxdmmPAL_GetError(VI_NULL, &code, static_cast<ViInt32>(sizeof text), text);
  });
  std::vector<std::unique_ptr<qxtest::tChild>> children;
  for (int i = 0; i < forks; ++i) children.push_back(std::make_unique<qxtest::tChild>(childSession));
  // The children first, all within one bound: one that hangs holding the
  // machine's open lock would keep the threads waiting.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qxtest::kChildTimeoutMs);
  int failed = 0;
  for (auto& child : children) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (child->wait(static_cast<int>(std::max<int64_t>(left.count(), 0))) && child->exitCode() == kChildSucceeded) {
      continue;
    }
    ++failed;
    std::fprintf(stderr, "child %d: %s, exit code %d, signal %d\n", static_cast<int>(child->pid()),
                 child->timedOut() ? "hung" : "ended", child->exitCode(), child->signal());
  }
  firstText.join();
  stop.store(true);
  opener.join();
  return failed;
}

TEST(ForkWhileInside, ChildrenOpenSessionsOfTheirOwnWhateverTheParentsThreadsDo) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  qxpalu_test::resetLibrarySearchPath();
  // Nothing has made a text yet: each host makes the first.
  ASSERT_EQ(dlopen("libqxdmm25.so", RTLD_NOW | RTLD_NOLOAD), nullptr);
  struct tHost {
    const char* name;
    // A V31A session opened and closed first: the libraries' first steps are
    // behind, the V22A driver and the translator are still to be loaded.
    bool warmedUp;
  };
  const tHost hosts[] = {
      {"a host that starts with the threads", false},
      {"a host after one V31A session", true},
      {"another host after one V31A session", true},
  };
  constexpr int kForks = 16;
  for (const tHost& h : hosts) {
    qxtest::tChild run([&] { return host(h.warmedUp, kForks); });
    EXPECT_TRUE(run.wait(2 * qxtest::kChildTimeoutMs)) << h.name << " did not end";
    EXPECT_EQ(run.exitCode(), 0) << h.name << ": children that hung, crashed or failed (signal " << run.signal() << ")";
  }
}

// The storm: threads that use the libraries every way a host does while the
// main thread forks; every child uses sessions of its own.
constexpr const char* kStormOptions[] = {
    "Simulate=1,DriverSetup=Model:V31A;BoardType:PXI",
    "Simulate=1,DriverSetup=Model:V31C;BoardType:PXI",
    kV22aOptions,
};
constexpr int kStormThreads = 8;

// A path of this process's own for exported documents.
std::string stormDocument(const char* what, int index) {
  return qxtest::sharedStateDirectory().path() + "/storm-" + what + "-" + std::to_string(getpid()) + "-" +
         std::to_string(index) + ".json";
}

// One round of a storm thread on one model; the results are not checked (the
// parent's threads only keep the libraries busy).
void stormRound(const char* options, const std::string& document) {
  ViSession vi = 0;
  if (qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, options, &vi) != VI_SUCCESS) return;
  qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 10.0, 5.5);
  ViReal64 reading = 0;
  qxdmmPAL_Read(vi, 1000, &reading);
  char buffer[16384];
  if (qxdmmPAL_ExportAttributeConfigurationBuffer(vi, sizeof buffer, buffer) == VI_SUCCESS) {
    qxdmmPAL_ImportAttributeConfigurationBuffer(vi, static_cast<ViInt32>(std::strlen(buffer) + 1), buffer);
  }
  if (qxdmmPAL_ExportAttributeConfigurationFile(vi, document.c_str()) == VI_SUCCESS) {
    qxdmmPAL_ImportAttributeConfigurationFile(vi, document.c_str());
  }
  qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 1e9, 5.5);
  ViChar text[1024] = "";
  ViStatus code = 0;
  qxdmmPAL_GetError(vi, &code, static_cast<ViInt32>(sizeof text), text);
  qxdmmPAL_close(vi);
}

// What a storm child does: a session of its own, a read, a document exported
// to a file and imported, and the close.
int stormChild(int index) {
  const char* options = kStormOptions[index % std::size(kStormOptions)];
  ViSession vi = 0;
  if (qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, options, &vi) != VI_SUCCESS) return kOpenFailed;
  ViReal64 reading = 0;
  if (const ViStatus read = qxdmmPAL_Read(vi, kChildReadLimitMs, &reading); read != VI_SUCCESS) {
    ViChar text[2048] = "";
    ViStatus code = 0;
    qxdmmPAL_GetError(vi, &code, static_cast<ViInt32>(sizeof text), text);
    std::fprintf(stderr, "child %d: read 0x%08X: %s\n", static_cast<int>(getpid()), static_cast<unsigned>(read), text);
    return kReadFailed;
  }
  const std::string document = stormDocument("child", index);
  if (qxdmmPAL_ExportAttributeConfigurationFile(vi, document.c_str()) != VI_SUCCESS) return kExportFailed;
  const ViStatus imported = qxdmmPAL_ImportAttributeConfigurationFile(vi, document.c_str());
  unlink(document.c_str());
  if (imported != VI_SUCCESS) return kImportFailed;
  return qxdmmPAL_close(vi) == VI_SUCCESS ? kChildSucceeded : kCloseFailed;
}

// The storm's host: its threads run rounds until every child has ended; it
// keeps `atOnce` children alive until `children` were forked. The exit code
// is the number of children that hung, crashed or failed a step.
int stormHost(int children, int atOnce) {
  qxtest::tRecordingOff asAHostRuns;
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kStormThreads; ++t) {
    threads.emplace_back([&stop, t] {
      const std::string document = stormDocument("thread", t);
      for (int round = 0; !stop.load(); ++round) {
        stormRound(kStormOptions[(t + round) % std::size(kStormOptions)], document);
      }
      unlink(document.c_str());
    });
  }
  struct tRunning {
    std::unique_ptr<qxtest::tChild> child;
    std::chrono::steady_clock::time_point deadline;
  };
  std::vector<tRunning> running;
  int started = 0;
  int failed = 0;
  auto report = [&failed](qxtest::tChild& child) {
    if (!child.timedOut() && child.exitCode() == kChildSucceeded) return;
    ++failed;
    std::fprintf(stderr, "child %d: %s, exit code %d, signal %d\n", static_cast<int>(child.pid()),
                 child.timedOut() ? "hung" : "ended", child.exitCode(), child.signal());
  };
  while (started < children || !running.empty()) {
    while (started < children && static_cast<int>(running.size()) < atOnce) {
      const int index = started++;
      running.push_back({std::make_unique<qxtest::tChild>([index] { return stormChild(index); }),
                         std::chrono::steady_clock::now() + std::chrono::milliseconds(qxtest::kChildTimeoutMs)});
    }
    std::vector<pollfd> ends;
    for (const tRunning& r : running) ends.push_back({r.child->endedDescriptor(), POLLIN, 0});
    poll(ends.data(), ends.size(), 100);
    const auto now = std::chrono::steady_clock::now();
    for (auto it = running.begin(); it != running.end();) {
      if (it->child->reapIfEnded() || now >= it->deadline) {
        if (!it->child->reapIfEnded()) it->child->wait(0);
        report(*it->child);
        it = running.erase(it);
      } else {
        ++it;
      }
    }
  }
  stop.store(true);
  for (std::thread& t : threads) t.join();
  return failed;
}

// The rows: a thread of the host parked inside one lock that every fork
// holds, or inside a library's load, while the host forks. The fork must wait
// for the thread to leave (a fork that went ahead would leave the child the
// lock held, or the library half loaded, by a thread it does not have), and
// the child must then open, read, export, import, make a text and close.

// A lock every fork holds: registered with the platform library
// (qxpalu/fork.h), or with the engine's own list (qxivi/testing.h).
enum class tHolder { kPlatform, kEngine, kLoadLock };

struct tLockRow {
  const char* name;
  tHolder holder;
};

// Every lock that a fork holds in this program: the list of qxpalu/fork.h's
// records and the engine's, and the load lock.
constexpr tLockRow kLockRows[] = {
    {"load lock", tHolder::kLoadLock},
    {"library loader", tHolder::kPlatform},
    {"package log", tHolder::kPlatform},
    {"lock and event records", tHolder::kPlatform},
    {"test clock", tHolder::kPlatform},
    {"platform locks", tHolder::kPlatform},
    {"check sink", tHolder::kPlatform},
    {"process trace", tHolder::kPlatform},
    {"class registry", tHolder::kPlatform},
    {"status-string store", tHolder::kPlatform},
    {"device table", tHolder::kPlatform},
    {"device removal listeners", tHolder::kPlatform},
    {"store objects", tHolder::kPlatform},
    {"storage sessions", tHolder::kPlatform},
    {"buffer streams", tHolder::kPlatform},
    {"topography decompressor", tHolder::kPlatform},
    {"route services", tHolder::kPlatform},
    {"remote sessions", tHolder::kPlatform},
    {"driver framework", tHolder::kPlatform},
    {"spare image blocks", tHolder::kPlatform},
    {"system configuration", tHolder::kPlatform},
    {"message directory", tHolder::kPlatform},
    {"state folder", tHolder::kPlatform},
    {"fork generation", tHolder::kPlatform},
    {"device lookup manager", tHolder::kPlatform},
    {"device lookup framework", tHolder::kPlatform},
    {"scan-list trace names", tHolder::kPlatform},
    {"C library time-zone and semaphore calls", tHolder::kPlatform},
    {"engine session registry", tHolder::kEngine},
    {"engine logical names", tHolder::kEngine},
};

// A library load that a fork must not land in: the library whose load event
// the thread parks in, and what the thread does to load it.
struct tLoadRow {
  const char* name;
  const char* library;
  // A V31A session opened and closed before: the V31x driver is loaded, the
  // translator's provider (the V22A driver) not yet.
  bool afterV31aSession;
  void (*load)();
};

void openAndCloseV31a() {
  ViSession vi = 0;
  if (qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, kStormOptions[0], &vi) == VI_SUCCESS) qxdmmPAL_close(vi);
}

void refusedConfigureAndItsText() {
  ViSession vi = 0;
  if (qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, kStormOptions[0], &vi) != VI_SUCCESS) return;
  qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 1e9, 5.5);
  ViChar text[1024] = "";
  ViStatus code = 0;
  qxdmmPAL_GetError(vi, &code, static_cast<ViInt32>(sizeof text), text);
  qxdmmPAL_close(vi);
}

const tLoadRow kLoadRows[] = {
    {"the V31x driver, loaded by the first open", "libqxdmm20.so.22.5.0", false, &openAndCloseV31a},
    {"the V22A driver, loaded as the translator's provider by the first text", "libqxdmm25.so.22.5.0", true,
     &refusedConfigureAndItsText},
};

// The engine's observer has the C signature.
void sawEngineForkWait(const char* name) { qxtest::sawForkWait(name); }

qxtest::tParkedForkResult lockRow(const tLockRow& row) {
  return qxtest::forkWhileParked(
      row.name,
      [&row](qxtest::tParking& parking) {
        switch (row.holder) {
          case tHolder::kLoadLock:
            libLockLoads();
            qxtest::stayParked(parking);
            libUnlockLoads();
            return true;
          case tHolder::kPlatform:
            return qxpalu_test::holdForkHeldLock(row.name, [&] { qxtest::stayParked(parking); });
          case tHolder::kEngine:
            return qxivi_testHoldForkHeldLock(
                       row.name, [](void* context) { qxtest::stayParked(*static_cast<qxtest::tParking*>(context)); },
                       &parking) == VI_TRUE;
        }
        return false;
      },
      childSession);
}

// The host of the lock rows: the libraries' first steps behind it and a
// session of its own open (which keeps the host driver's library loaded), it
// runs every row in turn and sends each row's result.
int lockRowsHost(qxtest::tPipe& results) {
  for (const char* options : kStormOptions) stormRound(options, stormDocument("rows", 0));
  ViSession open = 0;
  if (qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, kStormOptions[0], &open) != VI_SUCCESS) return 100;
  qxpalu_test::observeForkWaits(&qxtest::sawForkWait);
  qxivi_testObserveForkWaits(&sawEngineForkWait);
  for (const tLockRow& row : kLockRows) results.send(static_cast<char>(lockRow(row)));
  // Every lock that a fork holds has its row.
  std::vector<std::string> held = qxpalu_test::forkHeldLocks();
  for (ViInt32 i = 0; i < qxivi_testForkHeldLockCount(); ++i) held.emplace_back(qxivi_testForkHeldLockName(i));
  int withoutRow = 0;
  for (const std::string& name : held) {
    if (std::none_of(std::begin(kLockRows), std::end(kLockRows),
                     [&](const tLockRow& row) { return name == row.name; })) {
      std::fprintf(stderr, "a fork holds \"%s\", which has no row\n", name.c_str());
      ++withoutRow;
    }
  }
  qxdmmPAL_close(open);
  return withoutRow;
}

qxtest::tParkedForkResult loadRow(const tLoadRow& row) {
  if (row.afterV31aSession) openAndCloseV31a();
  qxpalu_test::observeForkWaits(&qxtest::sawForkWait);
  return qxtest::forkWhileParked(
      "load lock",
      [&row](qxtest::tParking& parking) {
        qxpalu_test::parkInNextPackageEvent(row.library, [&] { qxtest::stayParked(parking); });
        row.load();
        qxpalu_test::parkInNextPackageEvent(row.library, {});
        return true;
      },
      childSession);
}

TEST(ForkWhileInside, AForkWaitsForAThreadInsideAnyLockItHoldsAndItsChildWorks) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  qxpalu_test::resetLibrarySearchPath();
  qxtest::tPipe results;
  qxtest::tChild host([&] {
    results.closeRead();
    return lockRowsHost(results);
  });
  results.closeWrite();
  for (const tLockRow& row : kLockRows) {
    char result = 0;
    EXPECT_TRUE(results.receive(&result, 1, 2 * qxtest::kChildTimeoutMs) && result == qxtest::kForkWaited)
        << row.name << ": " << (result == 0 ? "no result" : std::string(1, result));
  }
  EXPECT_TRUE(host.wait(qxtest::kChildTimeoutMs));
  EXPECT_EQ(host.exitCode(), 0) << "locks a fork holds without a row (signal " << host.signal() << ")";
}

TEST(ForkWhileInside, AForkWaitsForAThreadInsideALibraryLoadAndItsChildWorks) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  qxpalu_test::resetLibrarySearchPath();
  for (const tLoadRow& row : kLoadRows) {
    qxtest::tChild host([&row] { return static_cast<int>(loadRow(row)); });
    EXPECT_TRUE(host.wait(qxtest::kChildTimeoutMs)) << row.name;
    EXPECT_EQ(static_cast<char>(host.exitCode()), qxtest::kForkWaited) << row.name;
  }
}

TEST(ForkWhileInside, ChildrenOfAHostInAStormOfCallsOpenReadExportImportAndClose) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  qxpalu_test::resetLibrarySearchPath();
  constexpr int kChildren = 2000;
  constexpr int kAtOnce = 8;
  qxtest::tChild run([=] { return stormHost(kChildren, kAtOnce); });
  EXPECT_TRUE(run.wait(qxtest::kOwnProcessTimeoutMs)) << "the storm did not end";
  EXPECT_EQ(run.exitCode(), 0) << "children that hung, crashed or failed (signal " << run.signal() << ")";
}

}  // namespace
}  // namespace forkwhileinside
#endif
