// A host that loads the plug-in, meets a refused open and unloads it again,
// for days. This program links none of the libraries, so that every unload
// of the plug-in takes the stand-ins it loaded with it: what the platform
// library keeps for the process (the package log among it) must not be made
// anew, and lost, with each load.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "heapInUse.h"
#include "libraryLoads.h"
#include "qxdmmPAL.h"
#include "sharedStateDir.h"

namespace {

const qxtest::tSharedStateDirectory& gReloadState = qxtest::sharedStateDirectory();

// Loads the plug-in, has an open of a model that does not exist refused and
// unloads the plug-in; the text of the refusal is not read, so no session and
// no text keeps a library loaded. The open runs on a thread of its own: what
// a library keeps per thread (the engine's last lookup and error record) is
// destroyed when the thread ends, and only then may the library go.
void loadRefuseAndUnload() {
  void* plugin = dlopen(QX_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(plugin, nullptr) << dlerror();
  auto init = reinterpret_cast<decltype(&qxdmmPAL_InitWithOptions)>(dlsym(plugin, "qxdmmPAL_InitWithOptions"));
  ViStatus status = VI_SUCCESS;
  std::thread host([&] {
    ViSession vi = 0;
    if (init != nullptr) status = init("Dev1", VI_FALSE, VI_FALSE, "Simulate=1,DriverSetup=Model:V99Z", &vi);
  });
  host.join();
  dlclose(plugin);
  ASSERT_LT(status, 0);
  // The engine went with the plug-in: what it keeps for the process (its
  // session registry) is made anew with each load, and must leave nothing.
  void* engine = dlopen("libivi.so", RTLD_NOW | RTLD_NOLOAD);
  if (engine != nullptr) dlclose(engine);
  ASSERT_EQ(engine, nullptr) << "the engine library stayed loaded";
}

TEST(PluginReload, LoadsAndUnloadsLeaveTheHeapAsTheyFoundIt) {
  ASSERT_EQ(dlopen("libqxpalu.so", RTLD_NOW | RTLD_NOLOAD), nullptr) << "the platform library is loaded before the test";
  // The package log fills to its bound over the first cycles (a few records a
  // cycle); the C library's allocator fills its caches. Before the mends each
  // later cycle lost about 800 bytes, and about 100 while the engine's
  // registry kept its maps' storage over the unload; now the 30 cycles grow
  // the heap by less than 400 bytes.
  constexpr int kWarmUp = 70;
  constexpr int kCycles = 30;
  for (int i = 0; i < kWarmUp; ++i) ASSERT_NO_FATAL_FAILURE(loadRefuseAndUnload());
  const unsigned long long loads = qxtest::libraryLoads();
  const size_t heap = qxtest::heapInUse();
  for (int i = 0; i < kCycles; ++i) ASSERT_NO_FATAL_FAILURE(loadRefuseAndUnload());
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer keeps an exit function of its own, never freed, for each
  // one a library registers while it loads, so under it the heap grows with
  // every load: what must not be is a block lost with an unload.
  static_cast<void>(heap);
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#else
  constexpr size_t kBound = 2 * 1024;
  const size_t now = qxtest::heapInUse();
  const size_t grown = now > heap ? now - heap : 0;
  EXPECT_LE(grown, kBound) << grown / kCycles << " bytes a cycle";
#endif
  // The plug-in was loaded anew in every cycle, so each unload took it away.
  EXPECT_GE(qxtest::libraryLoads() - loads, static_cast<unsigned long long>(kCycles));
}

}  // namespace
