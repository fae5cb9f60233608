// The front end's small parts: the remote-session manager, the fetch cache,
// the attribute-state table, the status scope, the close-function export and
// the plug-in's exported version check.
#include <dlfcn.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "driverCommon/tAttributeStateTable.h"
#include "frontFixture.h"
#include "privateObjects.h"
#include "qxmdbg/testing.h"
#include "qxpalu/tSSVersion.h"
#include "qxslid/AutoClose.h"
#include "remote/testing.h"
#include "statusScope.h"

namespace fronttest {
namespace {

using RemoteSessions = FrontTest;

// The session attribute holds a raw pointer, so the cast relies on it being a
// tRemoteSessionManager. value starts as null and the check does not stop the test, so a get that
// fails without writing anything returns null and the caller's ASSERT_NE ends the test. The
// pointer is only borrowed: no test that gets it here destroys it.
qxdmmPAL::tRemoteSessionManager* managerOf(ViSession vi) {
  ViAddr value = nullptr;
  EXPECT_EQ(Ivi_GetAttributeViAddr(vi, nullptr, QXDMM_ATTR_REMOTE_SESSION_MANAGER_PTR, 0, &value), VI_SUCCESS);
  return static_cast<qxdmmPAL::tRemoteSessionManager*>(value);
}

// Takes one session through four stages in order: no server, a server allocated, a revoke refused,
// and close. The counters are compared with absolute numbers, so the test needs them at zero when
// it starts.
TEST_F(RemoteSessions, AnAllocatedServerIsRevokedInEveryFrameAndFreedAtClose) {
  ViSession vi = openSimulated("Model:V31A");
  ASSERT_NE(vi, 0u);
  qxdmmPAL::tRemoteSessionManager* manager = managerOf(vi);
  ASSERT_NE(manager, nullptr);
  EXPECT_FALSE(manager->serverAllocated());
  EXPECT_EQ(qxdmmPAL_Abort(vi), VI_SUCCESS);
  EXPECT_EQ(qxhost_test::counters().revocations, 0u);

  // The two conditions are forced through the testing access. With both at 1, allocateIfEnabled
  // goes on to the host's allocate call, which the count of 1 below confirms.
  qxdmmPAL::tRemoteSessionManagerTesting::setAllocationConditions(*manager, 1, 1);
  nQXMDBG100::tStatus2 status;
  manager->allocateIfEnabled(status);
  ASSERT_EQ(status.code, 0);
  EXPECT_TRUE(manager->serverAllocated());
  EXPECT_EQ(qxhost_test::counters().allocations, 1u);
  EXPECT_EQ(qxhost_test::lastSession(), vi);
  EXPECT_EQ(qxhost_test::lastAllocatedName(), "Dev1");

  EXPECT_EQ(qxdmmPAL_Abort(vi), VI_SUCCESS);
  ViReal64 reading = 0;
  EXPECT_EQ(qxdmmPAL_Read(vi, 1000, &reading), VI_SUCCESS);
  // Two exports ran since the allocation, the abort and the read, and each has to revoke at least
  // once. The lower bound leaves room for an export that revokes more often.
  EXPECT_GE(qxhost_test::counters().revocations, 2u);

  // A refused revoke ends the export before the driver.
  qxhost_test::setRevokeResult(-50410);
  // The count is taken just before the refused abort, so an equal count afterwards shows that the
  // call never reached slot 0 of the driver.
  uint32_t aborts = _fake20.calls(0);
  // The host's -50410 comes back as its mapped code 0xBFFA4015, the same pair that the status
  // mapping's table lists.
  EXPECT_EQ(qxdmmPAL_Abort(vi), static_cast<ViStatus>(0xBFFA4015));
  EXPECT_EQ(_fake20.calls(0), aborts);
  // The refusal is lifted before the close, so that the close and the count of frees are checked
  // with a host that accepts revokes again.
  qxhost_test::setRevokeResult(0);

  ASSERT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  EXPECT_EQ(qxhost_test::counters().frees, 1u);
}

// Builds a manager directly, without opening a session, so the test owns it and has to destroy it
// at the end.
TEST_F(RemoteSessions, AFailedAllocationIsRecordedAndKeepsTheServerUnallocated) {
  nQXMDBG100::tStatus2 status;
  char name[] = "Dev7";
  qxdmmPAL::tRemoteSessionManager* manager = qxdmmPAL::tRemoteSessionManager::create(0, name, true, status);
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(status.code, 0);
  // The caller's buffer now reads "Xev7". The manager still answers "Dev7", so it must hold its
  // own copy of the name.
  name[0] = 'X';
  EXPECT_STREQ(manager->resourceName(), "Dev7");
  qxhost_test::setAllocateResult(-50410);
  qxdmmPAL::tRemoteSessionManagerTesting::setAllocationConditions(*manager, 1, 1);
  // status goes in as 0, so the -50410 found afterwards is the refusal of this allocation.
  manager->allocateIfEnabled(status);
  EXPECT_EQ(status.code, -50410);
  EXPECT_FALSE(manager->serverAllocated());
  // With nothing allocated this must do nothing: a free here would hand the host a server it never
  // gave out.
  manager->freeIfAllocated();
  EXPECT_EQ(qxhost_test::counters().frees, 0u);
  qxdmmPAL::tRemoteSessionManager::destroy(manager);
}

using FetchCache = FrontTest;

// An update passes only a reading, and the function comes from the last setFetchCacheFunction.
// Here 2.5 and then 3.5 under function 3 leave the reading 3.5, the count 2 and the function 3.
TEST_F(FetchCache, CountsReadingsUnderTheFunctionOfTheLastInitiate) {
  ViSession vi = openSimulated("Model:V31A");
  ASSERT_NE(vi, 0u);
  qxdmmPAL::tCachedReading cached;
  ASSERT_EQ(qxdmmPAL::getFetchCache(vi, cached), VI_SUCCESS);
  // A newly opened session already has a cache, but it is marked as holding no reading yet.
  EXPECT_EQ(cached.hasReading, 0);
  ASSERT_EQ(qxdmmPAL::setFetchCacheFunction(vi, 3), VI_SUCCESS);
  ASSERT_EQ(qxdmmPAL::updateFetchCache(vi, 2.5), VI_SUCCESS);
  ASSERT_EQ(qxdmmPAL::updateFetchCache(vi, 3.5), VI_SUCCESS);
  ASSERT_EQ(qxdmmPAL::getFetchCache(vi, cached), VI_SUCCESS);
  EXPECT_EQ(cached.hasReading, 1);
  EXPECT_EQ(cached.reading, 3.5);
  EXPECT_EQ(cached.count, 2u);
  EXPECT_EQ(cached.function, 3);
  // A second delete finds nothing to free.
  ASSERT_EQ(qxdmmPAL::deleteFetchCache(vi), VI_SUCCESS);
  EXPECT_LT(qxdmmPAL::deleteFetchCache(vi), 0);
  // Clears what the failed delete may have recorded, then a new cache is created so that close
  // finds the session with one, as it was after opening.
  ASSERT_EQ(Ivi_ClearErrorInfo(vi), VI_SUCCESS);
  ASSERT_EQ(qxdmmPAL::createFetchCache(vi), VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
}

using AttributeStateTable = FrontTest;

// An open session holds a table of its own; the ids the front end collects
// are the table's, in apply order first; close frees the table and its
// objects (the leak check of the sanitizer tree sees a miss).
TEST_F(AttributeStateTable, AnOpenSessionCollectsItsTablesIdsAndCloseFreesIt) {
  // Neither id may be in the table beforehand, because the size check below expects exactly two
  // more ids than were collected before.
  constexpr ViAttr kFirst = 1299001;
  constexpr ViAttr kSecond = 1299002;
  ViSession vi = openSimulated("Model:V31A");
  ASSERT_NE(vi, 0u);
  nQXDMM220::tAttributeStateTable* table = nullptr;
  ASSERT_EQ(nQXDMM220::getAttributeStateTable(vi, &table), VI_SUCCESS);
  ASSERT_NE(table, nullptr);
  nQXSLGEN300::tGrowableArray<ViInt32> before;
  ASSERT_EQ(qxdmmPAL::collectSessionAttributeIds(vi, before), VI_SUCCESS);
  ASSERT_EQ(table->addInt32Attribute(vi, kFirst, "FIRST", VI_FALSE, 1, 0, nullptr, nullptr), VI_SUCCESS);
  ASSERT_EQ(table->addInt32Attribute(vi, kSecond, "SECOND", VI_FALSE, 2, 0, nullptr, nullptr), VI_SUCCESS);
  // Only the second id joins the apply order, although it was added last. Finding it at position 0
  // therefore also needs an apply order that was empty until now.
  ASSERT_EQ(table->addToApplyOrder(vi, kSecond), VI_SUCCESS);
  nQXSLGEN300::tGrowableArray<ViInt32> ids;
  ASSERT_EQ(qxdmmPAL::collectSessionAttributeIds(vi, ids), VI_SUCCESS);
  std::vector<ViInt32> got;
  for (size_t i = 0; i < ids.size(); ++i) got.push_back(ids[i]);
  ASSERT_EQ(got.size(), before.size() + 2);
  // Only the presence of the first id is checked, since its place among the ids left in the map is
  // not part of the rule.
  EXPECT_NE(std::find(got.begin(), got.end(), kFirst), got.end());
  // The moved id comes before every id left in the map.
  EXPECT_EQ(std::find(got.begin(), got.end(), kSecond) - got.begin(), static_cast<std::ptrdiff_t>(0));
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
}

// The inner block sets the scope's lifetime, and the target is checked only after it. For target 7
// and local -50410, the scope starts at 7, the merge makes it -50410, and the end of the block
// carries that to the target.
TEST(StatusScope, MergesIntoItsTargetWhenTheBlockEnds) {
  struct tCase {
    int32_t target;
    int32_t local;
    int32_t expected;
  };
  const tCase cases[] = {
      {0, -50410, -50410},   // a clean target takes the local code
      {7, -50410, -50410},   // an error replaces a warning
      {-9, -50410, -9},      // an error stays
      {7, 8, 7},             // a warning stays before another warning
      {0, 8, 8},             // a clean target takes a warning
  };
  for (const tCase& c : cases) {
    nQXMDBG100::tStatus2 target;
    if (c.target != 0) target.setCode(c.target, "front", "scope", 1);
    {
      qxdmmPAL::tStatus2Scope scope(target);
      // The scope starts from the target's code, not from zero, so code inside the block sees an
      // earlier error.
      EXPECT_EQ(scope.status().code, c.target);
      if (c.local != 0) scope.status().mergeCode(c.local);
    }
    EXPECT_EQ(target.code, c.expected) << c.target << " " << c.local;
  }
}

long closeNothing(unsigned long session) { return static_cast<long>(session); }

// The close function is one pointer for the whole process, not one per session. The test therefore
// saves the installed one first and puts it back last, or later closes in the same process would
// run with null.
TEST(CloseFunction, TheExportReplacesTheTablesCloseFunctionAsGiven) {
  // The front end installs its own close when it loads.
  const qxslid::tCloseFunction installed = qxslid::closeFunctionPointer();
  ASSERT_NE(installed, nullptr);
  EXPECT_EQ(qxdmmPAL_SetCloseFunctionPointer(&closeNothing), VI_SUCCESS);
  EXPECT_EQ(qxslid::closeFunctionPointer(), &closeNothing);
  EXPECT_EQ(qxdmmPAL_SetCloseFunctionPointer(nullptr), VI_SUCCESS);
  EXPECT_EQ(qxslid::closeFunctionPointer(), nullptr);
  EXPECT_EQ(qxdmmPAL_SetCloseFunctionPointer(installed), VI_SUCCESS);
}

TEST(PluginVersion, ThePluginExportsTheVersionCheck) {
  // RTLD_NOW resolves the plug-in's symbols at load, so a missing one fails here with a dlerror
  // text and not at a later call. RTLD_LOCAL keeps its symbols out of the lookup for other
  // libraries.
  void* plugin = dlopen(QX_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(plugin, nullptr) << dlerror();
  using tCompare = void (*)(const tSSVersion&, const tSSVersion&, int32_t&, const char*);
  // dlsym knows only the mangled name, which encodes the namespace and the parameter types.
  // Changing a parameter changes the name and gives null here. The return type is not encoded, so
  // tCompare has to state it correctly by hand.
  auto compare =
      reinterpret_cast<tCompare>(dlsym(plugin, "_ZN9nQXDMM22014compareVersionERK10tSSVersionS2_RiPKc"));
  ASSERT_NE(compare, nullptr);
  struct tCase {
    uint32_t newest;
    uint32_t oldest;
    int32_t expected;
  };
  // The window from 0x02008000 to 0x1650C03A passes with 0, one that starts and ends at 0x1650C03B
  // gives -50252, and one whose oldest version lies above its newest gives -50000.
  const tCase cases[] = {{0x1650C03A, 0x02008000, 0}, {0x1650C03B, 0x1650C03B, -50252}, {0x1650C03A, 0x1650C03B, -50000}};
  for (const tCase& c : cases) {
    int32_t status = 0;
    compare(tSSVersion(c.newest), tSSVersion(c.oldest), status, "caller");
    EXPECT_EQ(status, c.expected) << std::hex << c.newest << " " << c.oldest;
  }
  // compare points into the plug-in, so the library may be closed only after the last call through
  // it.
  dlclose(plugin);
}

}  // namespace
}  // namespace fronttest
