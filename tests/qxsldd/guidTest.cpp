// Finding the database's utility library by name. Each case runs in a
// process of its own whose LD_LIBRARY_PATH names one directory (its ctest
// entry's environment, or the new run a whole-program run starts for it):
// glibc reads the path only at start.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "ownProcess.h"
#include "ozs/testing.h"
#include "pluginFixture.h"
#include "qxhwdbdd/testing.h"

namespace {

using qxsldd_test::addObject;

// The instance GUID of the one child a PCI KVEL object creates.
OzsGUID createOneChild(const qxsldd_test::tPlugin& plugin) {
  const ClassDataRecord& kvel = plugin.classNamed("CQXSLPCIDMMKVELCapabilities");
  CNeoDatabase database;
  CNeoPersist* top = addObject(database, kvel);
  kvel.initializeInstance(top, 0, 0, nullptr);
  EXPECT_EQ(database.objects().size(), 2u);
  return database.objects().back()->instanceGUID;
}

// Two children in a row, each looking for the library again, keep the GUIDs
// their bases gave them.
void expectTwoChildrenKeepTheirMarkers() {
  qxsldd_test::tPlugin plugin;
  ASSERT_TRUE(plugin.ready());
  EXPECT_EQ(createOneChild(plugin), qxhwdbdd_test::kMarkerInstanceGUID);
  EXPECT_EQ(createOneChild(plugin), qxhwdbdd_test::kMarkerInstanceGUID);
}

// Each case is a process whose library path holds one directory from the
// start: the loader reads the path when a program starts.
TEST(NewGuids, WithoutTheLibraryChildrenKeepTheirMarkers) {
  if (!qxtest::inAProcessOfItsOwn({"LD_LIBRARY_PATH=" QXSLDD_GUID_EMPTY_DIRECTORY})) return;
  expectTwoChildrenKeepTheirMarkers();
}

TEST(NewGuids, WithoutTheFunctionChildrenKeepTheirMarkers) {
  if (!qxtest::inAProcessOfItsOwn({"LD_LIBRARY_PATH=" QXSLDD_GUID_WITHOUT_FUNCTION_DIRECTORY})) return;
  expectTwoChildrenKeepTheirMarkers();
  void* found = dlopen("libozsutils.so", RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(found, nullptr) << "the library was loaded";
  if (found != nullptr) dlclose(found);
}

// The library appears in an empty directory on the search path between two
// children: the first keeps its marker, the next one looks again and finds it.
TEST(NewGuids, ALibraryThatAppearsLaterIsFoundByTheNextChild) {
  if (!qxtest::inAProcessOfItsOwn({"LD_LIBRARY_PATH=" QXSLDD_GUID_LINK_DIRECTORY})) return;
  const std::string link = std::string(QXSLDD_GUID_LINK_DIRECTORY) + "/libozsutils.so";
  struct stat directory {};
  ASSERT_EQ(stat(QXSLDD_GUID_LINK_DIRECTORY, &directory), 0) << "made when the build is configured";
  unlink(link.c_str());
  qxsldd_test::tPlugin plugin;
  ASSERT_TRUE(plugin.ready());
  EXPECT_EQ(createOneChild(plugin), qxhwdbdd_test::kMarkerInstanceGUID);
  ASSERT_EQ(symlink(OZS_UTILS_PATH, link.c_str()), 0);
  EXPECT_EQ(createOneChild(plugin), ozs_test::createdGuid(1));
  EXPECT_EQ(createOneChild(plugin), ozs_test::createdGuid(2));
  unlink(link.c_str());
}

}  // namespace
