// A host forks while its other threads are inside the libraries: one opens
// and closes simulated V22A sessions, one makes the process's first failure
// text, which loads the translator manager and the V22A driver. Each child
// opens a session of its own, fails a configure, reads the text and closes,
// as the README allows. A fork that landed inside a load left the child a
// library half loaded (a crash when it called into it); one that landed while
// a thread held a lock of the libraries left the child waiting for it.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "childProcess.h"
#include "ownProcess.h"
#include "qxdmmPAL.h"
#include "qxpalu/testing.h"

// Not built with the address sanitizer: this compiler's takes no lock of its
// allocator around a fork, so a child waits for ever on one that another
// thread held, whatever the libraries do. The plain tree runs it.
#if !defined(__SANITIZE_ADDRESS__)
namespace forkwhileinside {
namespace {

constexpr char kV22aOptions[] = "Simulate=1,DriverSetup=Model:V22A;BoardType:PXI";

// What a child reports: 0 when every step went as it should.
enum tChildResult : int {
  kChildSucceeded = 0,
  kOpenFailed = 2,
  kConfigureSucceeded = 3,
  kTextWrong = 4,
  kCloseFailed = 5,
};

// The child's own session: open, a refused configure, its text, close.
int childSession() {
  ViSession vi = 0;
  if (qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, kV22aOptions, &vi) != VI_SUCCESS) return kOpenFailed;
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

}  // namespace
}  // namespace forkwhileinside
#endif
