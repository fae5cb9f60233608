// Finding the database's utility library by name. Each case runs in its own
// process, whose LD_LIBRARY_PATH ctest sets: glibc reads it only at start.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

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

void expectCase(const char* name) {
  const char* running = std::getenv("QXSLDD_GUID_CASE");
  ASSERT_TRUE(running != nullptr && std::string(running) == name)
      << "this case needs the environment its ctest entry sets";
}

TEST(NewGuids, WithoutTheLibraryChildrenKeepTheirMarkers) {
  expectCase("absent");
  qxsldd_test::tPlugin plugin;
  ASSERT_TRUE(plugin.ready());
  EXPECT_EQ(createOneChild(plugin), qxhwdbdd_test::kMarkerInstanceGUID);
  EXPECT_EQ(createOneChild(plugin), qxhwdbdd_test::kMarkerInstanceGUID);
}

TEST(NewGuids, WithoutTheFunctionChildrenKeepTheirMarkers) {
  expectCase("withoutFunction");
  qxsldd_test::tPlugin plugin;
  ASSERT_TRUE(plugin.ready());
  EXPECT_EQ(createOneChild(plugin), qxhwdbdd_test::kMarkerInstanceGUID);
  EXPECT_EQ(createOneChild(plugin), qxhwdbdd_test::kMarkerInstanceGUID);
  void* found = dlopen("libozsutils.so", RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(found, nullptr) << "the library was loaded";
  if (found != nullptr) dlclose(found);
}

// The library appears in an empty directory on the search path between two
// children: the first keeps its marker, the next one looks again and finds it.
TEST(NewGuids, ALibraryThatAppearsLaterIsFoundByTheNextChild) {
  expectCase("appears");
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
