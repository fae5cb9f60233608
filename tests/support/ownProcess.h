#pragma once
// Tests of what a process builds once (a table read on first use, a
// singleton, a framework a worker opens, a library kept loaded) need a
// process in which none of it was built yet. ctest runs every test in a
// process of its own; a program run as a whole runs its tests one after
// another in one. A test that starts with
//
//   if (!qxtest::inAProcessOfItsOwn()) return;
//
// goes on when it is the only test of this run. Otherwise the call runs the
// test in a new run of this program that runs it alone (its output goes to
// this run's), fails the test when that run fails, and returns false.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "childProcess.h"

namespace qxtest {

// Long enough for one test under the sanitizers on a loaded machine.
inline constexpr int kOwnProcessTimeoutMs = 600000;
// What the new run does not inherit: it runs its one test whatever sharding
// this run was given, and writes no report over this run's.
inline constexpr std::string_view kNotForTheOwnRun[] = {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX",
                                                        "GTEST_SHARD_STATUS_FILE", "GTEST_OUTPUT", "XML_OUTPUT_FILE"};

inline bool inAProcessOfItsOwn() {
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  if (unit.test_to_run_count() == 1 && GTEST_FLAG_GET(repeat) == 1) return true;
  const ::testing::TestInfo& test = *unit.current_test_info();
  const std::string name = std::string(test.test_suite_name()) + "." + test.name();
  const std::string filter = "--gtest_filter=" + name;
  const std::string brief = std::string("--gtest_brief=") + (GTEST_FLAG_GET(brief) ? "1" : "0");
  char program[] = "/proc/self/exe";
  char repeat[] = "--gtest_repeat=1";
  char* const arguments[] = {program, const_cast<char*>(filter.c_str()), repeat, const_cast<char*>(brief.c_str()),
                             nullptr};
  std::vector<char*> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view entry = *variable;
    const std::string_view name = entry.substr(0, entry.find('='));
    if (std::find(std::begin(kNotForTheOwnRun), std::end(kNotForTheOwnRun), name) == std::end(kNotForTheOwnRun)) {
      environment.push_back(*variable);
    }
  }
  environment.push_back(nullptr);
  tChild run([&] {
    execve(program, arguments, environment.data());
    return 127;
  });
  EXPECT_TRUE(run.wait(kOwnProcessTimeoutMs)) << name << " in a process of its own did not end in time";
  EXPECT_EQ(run.exitCode(), 0) << name << " failed in a process of its own (signal " << run.signal() << ")";
  return false;
}

}  // namespace qxtest
