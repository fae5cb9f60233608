// Two libraries carry the engine, as the two family drivers do, loaded into
// one process with global scope: each engine names its own component and
// reaches its own family seam.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "engineSession.h"
#include "qxmhwcf/testing.h"
#include "qxmrl/testing.h"

namespace {

struct tProbe {
  void* handle = nullptr;
  const char* (*component)() = nullptr;
  int32_t (*unknownControl)(uint32_t, char*, size_t) = nullptr;
  int32_t (*fillTiming)(uint32_t, double, double*) = nullptr;
  size_t (*seamReads)() = nullptr;
};

tProbe load(const char* path) {
  tProbe p;
  p.handle = dlopen(path, RTLD_NOW | RTLD_GLOBAL);
  EXPECT_NE(p.handle, nullptr) << dlerror();
  if (p.handle == nullptr) return p;
  p.component = reinterpret_cast<const char* (*)()>(dlsym(p.handle, "qxgelprobe_component"));
  p.unknownControl = reinterpret_cast<int32_t (*)(uint32_t, char*, size_t)>(dlsym(p.handle, "qxgelprobe_unknownControl"));
  p.fillTiming = reinterpret_cast<int32_t (*)(uint32_t, double, double*)>(dlsym(p.handle, "qxgelprobe_fillTiming"));
  p.seamReads = reinterpret_cast<size_t (*)()>(dlsym(p.handle, "qxgelprobe_seamReads"));
  EXPECT_NE(p.seamReads, nullptr);
  return p;
}

TEST(EngineLibraries, EachEngineNamesItsComponentAndReachesItsOwnSeam) {
  qxmrl_test::reset();
  qxmhwcf_test::clearDevices();
  tProbe first = load(GEL20_PATH);
  tProbe second = load(GEL25_PATH);
  ASSERT_NE(first.seamReads, nullptr);
  ASSERT_NE(second.seamReads, nullptr);
  EXPECT_STREQ(first.component(), "qxdmm20");
  EXPECT_STREQ(second.component(), "qxdmm25");
  {
    qxtest::tEngineSession session(qxtest::kPXIV31A, true);
    char component[32] = {};
    EXPECT_EQ(first.unknownControl(session.vi(), component, sizeof component), nQXDMM220::kInvalidControlCode);
    EXPECT_STREQ(component, "qxdmm20");
    EXPECT_EQ(second.unknownControl(session.vi(), component, sizeof component), nQXDMM220::kInvalidControlCode);
    EXPECT_STREQ(component, "qxdmm25");

    // The automatic settle time of 100 s cuts a delay of 60 s; only the
    // library whose engine fills the timing is asked.
    session.set(QXDMM_ATTR_TRIGGER_DELAY, 60.0);
    double delay = 0;
    EXPECT_EQ(second.fillTiming(session.vi(), 100.0, &delay), 0);
    EXPECT_DOUBLE_EQ(delay, 149.130808 - 100.0);
    EXPECT_EQ(second.seamReads(), 1u);
    EXPECT_EQ(first.seamReads(), 0u);
    EXPECT_EQ(first.fillTiming(session.vi(), 100.0, &delay), 0);
    EXPECT_EQ(first.seamReads(), 1u);
    EXPECT_EQ(second.seamReads(), 1u);
  }
  EXPECT_EQ(qxmrl_test::liveObjects().runtimes, 0);
  dlclose(second.handle);
  dlclose(first.handle);
  qxmhwcf_test::clearDevices();
}

}  // namespace
