// Runs after the session-table tests: nothing of an ended test process may
// remain, neither its private shared-state directory nor a semaphore of an
// auto-close channel whose registrar has ended, and nothing lands in
// "/var/lib". What it finds it reports and removes, so one failure does not
// spoil later runs.
//
// What earlier runs on the machine left (a run killed mid-way, a crashed
// test) is removed before the session-table tests start
// (earlierLeftoversTest.cpp, the fixture's set-up), so what this finds was
// left by a test process of this very run that died without cleaning up (a
// crash, a watchdog, a ctest time-out), which is the fault this check exists
// to catch. Only a run of another checkout at the same time, whose children
// end uncleanly meanwhile, can still put something here.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "leftovers.h"

namespace {

TEST(Leftovers, NothingOfEndedTestProcessesRemains) {
  EXPECT_FALSE(std::filesystem::exists("/var/lib/qx-dmm")) << "a test used the machine-wide directory";
  EXPECT_EQ(qxtest::removeLeftoversOfEndedProcesses(), std::vector<std::string>{});
}

}  // namespace
