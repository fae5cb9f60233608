// The shared units record the component of the library they are built into.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace componenttest {

TEST(SharedUnitsComponent, IsTheComponentOfTheLibraryThatCarriesThem) {
  void* library = dlopen(QX_DRIVER_PROBE25, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const char* probe : {"qxprobeUtilityComponent", "qxprobeRestoreStateComponent"}) {
    auto component = reinterpret_cast<const char* (*)()>(dlsym(library, probe));
    ASSERT_NE(component, nullptr) << probe;
    EXPECT_EQ(std::string(component()), "qxdmm25") << probe;
  }
  EXPECT_EQ(dlclose(library), 0);
}

}  // namespace componenttest
