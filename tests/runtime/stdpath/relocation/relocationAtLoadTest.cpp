// The auxiliary set's standard-directory table: built when the program
// loads (as in the library), with each relocation failure coming back
// through a fixed status. Each scenario is a process of its own with the
// fake's answers in its environment (QXRELOCATIONS_FAKE: its ctest entry's,
// or the new run a whole-program run starts for it).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "ownProcess.h"
#include "qxerr/Status.h"
#include "qxrt/codes.h"
#include "qxrt/stdpathTable.h"

namespace {

// Keeps the fake loaded from before the static initializers, so its count
// covers the build at load (the table closes the library after it).
void* gFake = nullptr;
__attribute__((constructor(101))) void keepTheFakeLoaded() { gFake = dlopen("libqxrelocations.so.0", RTLD_NOW); }

int fakeCalls() { return reinterpret_cast<int (*)()>(dlsym(gFake, "qxrelocations_fakeCalls"))(); }

std::string current(const stdpathTable& table, const char* key) {
  const stdpathEntry* entry = table.find(key);
  return entry != table.end() ? entry->current.c_str() : "<missing>";
}

TEST(RelocationAtLoad, EveryKeyIsAskedOnceBeforeMain) {
  if (!qxtest::inAProcessOfItsOwn({"QXRELOCATIONS_FAKE=bindir=text:/opt/qx/bin;docdir=zero"})) return;
  ASSERT_NE(gFake, nullptr);
  EXPECT_EQ(fakeCalls(), 19);
  qxerr::Status status;
  const stdpathTable& table = stdpathTable::instance(status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(fakeCalls(), 19);
  EXPECT_EQ(table.size(), 19u);
  EXPECT_EQ(current(table, "bindir"), "/opt/qx/bin");
  EXPECT_EQ(current(table, "docdir"), "/usr/share/doc");
}

TEST(RelocationAtLoad, AFailureStopsTheRelocationAndComesBackThroughAFixedStatus) {
  constexpr char kAnswers[] = "QXRELOCATIONS_FAKE=bindir=text:/opt/qx/bin;libdir=fail;lib32dir=text:/opt/qx/lib";
  if (!qxtest::inAProcessOfItsOwn({kAnswers})) return;
  ASSERT_NE(gFake, nullptr);
  // prefixdir, execprefixdir, bindir, sbindir, libdir; nothing after the failure.
  EXPECT_EQ(fakeCalls(), 5);
  qxerr::Status status;
  const stdpathTable& table = stdpathTable::instance(status);
  EXPECT_EQ(status.code, qxrt::kResourceNotFound);
  // A fixed status keeps nine characters of the component.
  EXPECT_STREQ(status.detail, R"({"file":"stdpath_util","line":187,"component":"qxdmmPAL_"})");
  EXPECT_EQ(current(table, "bindir"), "/opt/qx/bin");
  EXPECT_EQ(current(table, "lib32dir"), "/usr/lib");
  EXPECT_EQ(table.size(), 19u);
}

}  // namespace
