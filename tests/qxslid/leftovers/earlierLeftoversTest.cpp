// Runs before the session-table tests: what ended processes of earlier runs
// left (a run killed mid-way, a crashed test) is removed, so that the check
// after them (leftoversTest.cpp) judges this run alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "leftovers.h"

namespace {

TEST(EarlierLeftovers, AreRemovedBeforeTheRun) {
  for (const std::string& path : qxtest::removeLeftoversOfEndedProcesses()) {
    std::printf("removed %s, left by an earlier run\n", path.c_str());
  }
  EXPECT_EQ(qxtest::removeLeftoversOfEndedProcesses(), std::vector<std::string>{}) << "a leftover cannot be removed";
}

}  // namespace
