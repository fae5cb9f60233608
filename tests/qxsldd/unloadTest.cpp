// Unloading the plug-in destroys its metaclasses in reverse class-list order
// and really unloads it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ozs/testing.h"
#include "pluginFixture.h"

namespace {

TEST(Unload, DestroysTheMetaclassesInReverseListOrderAndUnregistersThem) {
  std::vector<int> listOrder;
  std::vector<int> destroyedBefore;
  void* handle = nullptr;
  {
    qxsldd_test::tPlugin plugin;
    ASSERT_TRUE(plugin.ready());
    // The IDs are copied while the library is loaded, because the records they come from go away
    // with it.
    for (const ClassDataRecord* cls : plugin.classes()) {
      listOrder.push_back(cls->classID);
      EXPECT_NE(qxsldd_test::classNameOf(cls->classID), "");
    }
    // Taken just before the close, so that later entries are the ones the unload added. A class
    // list of 7, 8, 9 must add 9, 8, 7.
    destroyedBefore = ozs_test::destroyedMetaClasses();
    handle = plugin.handle;
  }  // the fixture closes the library
  const std::vector<int> destroyed = ozs_test::destroyedMetaClasses();
  ASSERT_EQ(destroyed.size(), destroyedBefore.size() + listOrder.size());
  std::vector<int> expected(listOrder.rbegin(), listOrder.rend());
  EXPECT_EQ(std::vector<int>(destroyed.begin() + static_cast<long>(destroyedBefore.size()), destroyed.end()), expected);
  for (int classID : listOrder) EXPECT_EQ(qxsldd_test::classNameOf(classID), "");
  EXPECT_NE(handle, nullptr);
  // RTLD_NOLOAD loads nothing and returns a handle only for a library already in memory, so null
  // proves the unload.
  EXPECT_EQ(dlopen(QXSLDD_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr) << "still loaded";
}

}  // namespace
