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
//
// A test of a scenario that the environment sets up when the process starts
// (a variable the program reads while it loads, a library path) names the
// variables: `inAProcessOfItsOwn({"NAME=value", ...})` also starts the new
// run when one of them is not set so, and gives it them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "childProcess.h"

namespace qxtest {

// Long enough for one test under the sanitizers on a loaded machine.
inline constexpr int kOwnProcessTimeoutMs = 600000;
// Set in the new run's environment.
inline constexpr char kOwnRunMarker[] = "QX_TEST_OWN_RUN";
// What the new run does not inherit: it runs its one test whatever sharding
// this run was given, and writes no report over this run's.
inline constexpr std::string_view kNotForTheOwnRun[] = {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX",
                                                        "GTEST_SHARD_STATUS_FILE", "GTEST_OUTPUT", "XML_OUTPUT_FILE"};

// The name of an environment entry "NAME=value".
inline std::string_view nameOf(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// Whether the environment holds every entry exactly.
inline bool environmentHolds(std::initializer_list<std::string_view> entries) {
  for (std::string_view entry : entries) {
    const std::string name(nameOf(entry));
    const char* value = std::getenv(name.c_str());
    if (value == nullptr || entry.substr(std::min(entry.size(), name.size() + 1)) != value) return false;
  }
  return true;
}

inline bool inAProcessOfItsOwn(std::initializer_list<std::string_view> scenario = {}) {
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  const bool alone = unit.test_to_run_count() == 1 && GTEST_FLAG_GET(repeat) == 1;
  if (alone && environmentHolds(scenario)) return true;
  if (alone && std::getenv(kOwnRunMarker) != nullptr) {
    // The program changed a scenario variable while it started: another
    // run would do the same.
    ADD_FAILURE() << "the scenario's environment does not hold in a run of its own";
    return false;
  }
  const ::testing::TestInfo& test = *unit.current_test_info();
  const std::string name = std::string(test.test_suite_name()) + "." + test.name();
  const std::string filter = "--gtest_filter=" + name;
  const std::string brief = std::string("--gtest_brief=") + (GTEST_FLAG_GET(brief) ? "1" : "0");
  char program[] = "/proc/self/exe";
  char repeat[] = "--gtest_repeat=1";
  char* const arguments[] = {program, const_cast<char*>(filter.c_str()), repeat, const_cast<char*>(brief.c_str()),
                             nullptr};
  std::vector<std::string> given(scenario.begin(), scenario.end());
  std::vector<char*> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view name = nameOf(*variable);
    const bool replaced =
        std::any_of(scenario.begin(), scenario.end(), [&](std::string_view entry) { return nameOf(entry) == name; });
    if (!replaced &&
        std::find(std::begin(kNotForTheOwnRun), std::end(kNotForTheOwnRun), name) == std::end(kNotForTheOwnRun)) {
      environment.push_back(*variable);
    }
  }
  given.push_back(std::string(kOwnRunMarker) + "=1");
  for (std::string& entry : given) environment.push_back(entry.data());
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
