/*
 * Loads two builds of one probe source into the same process and checks that each answers with its
 * own component and that runtime symbols stay hidden from dlsym. The tests get their function
 * pointers through load() and close the handles when done.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using ComponentFn = const char* (*)();
using DetailFn = bool (*)(char*, unsigned long);

struct Probe {
  void* handle;
  ComponentFn component;
  DetailFn detail;
};

Probe load(const char* path, int scope) {
  void* handle = dlopen(path, RTLD_NOW | scope);
  EXPECT_NE(handle, nullptr) << dlerror();
  if (handle == nullptr) return {nullptr, nullptr, nullptr};
  // These are the mangled names of qxprobe::component() and qxprobe::memoryFullDetail(char*,
  // unsigned long); changing a name or parameter there makes dlsym return null here.
  auto component = reinterpret_cast<ComponentFn>(dlsym(handle, "_ZN7qxprobe9componentEv"));
  auto detail = reinterpret_cast<DetailFn>(dlsym(handle, "_ZN7qxprobe16memoryFullDetailEPcm"));
  EXPECT_NE(component, nullptr);
  EXPECT_NE(detail, nullptr);
  return {handle, component, detail};
}

// A failed report gives an empty string, which then fails the caller's search for the component.
std::string detailOf(const Probe& probe) {
  char text[512];
  return probe.detail(text, sizeof text) ? text : "";
}

TEST(Deliverable, EachCopyOfTheRuntimeNamesItsOwnComponent) {
  // With RTLD_GLOBAL, symbols exported by the first library can satisfy the second one's
  // references, which would make the second answer as qxdmm20.
  for (int scope : {RTLD_LOCAL, RTLD_GLOBAL}) {
    SCOPED_TRACE(scope == RTLD_GLOBAL ? "global" : "local");
    Probe first = load(PROBE20_PATH, scope);
    Probe second = load(PROBE25_PATH, scope);
    ASSERT_NE(first.component, nullptr);
    ASSERT_NE(second.component, nullptr);
    EXPECT_STREQ(first.component(), "qxdmm20");
    EXPECT_STREQ(second.component(), "qxdmm25");
    EXPECT_NE(detailOf(first).find(R"("component":"qxdmm20")"), std::string::npos);
    EXPECT_NE(detailOf(second).find(R"("component":"qxdmm25")"), std::string::npos);
    dlclose(second.handle);
    dlclose(first.handle);
  }
}

TEST(Deliverable, RuntimeSymbolsAreNotVisibleToTheLoader) {
  Probe probe = load(PROBE20_PATH, RTLD_GLOBAL);
  ASSERT_NE(probe.handle, nullptr);
  Dl_info self;
  // The base address found through component() identifies the probe, to compare with the owner of
  // each hit.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(probe.component), &self), 0);
  // dlsym also searches the library's dependencies (libstdc++ defines the
  // operators); a hit must never come from the probe itself.
  for (const char* symbol : {"_Znwm", "_ZdlPv", "jsonAddString", "rbTreeInsert", "_ZN5qxerr6StatusC1Ev"}) {
    void* found = dlsym(probe.handle, symbol);
    Dl_info where{};
    if (found != nullptr && dladdr(found, &where) != 0) {
      EXPECT_NE(where.dli_fbase, self.dli_fbase) << symbol;
    }
  }
  dlclose(probe.handle);
}

}  // namespace
