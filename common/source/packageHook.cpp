// The package hook ("ssMain") of a library. This unit must be the last object
// file of the library's link: its load function is then the last entry of the
// library's initializer array, so it runs after every other static object of
// the library. It holds no static object of its own that needs a constructor.
#include <cstdio>
#include <cstdlib>

#include "qxcommon/libraryVersion.h"
#include "qxpalu/package.h"

#ifndef QX_LIBRARY_FILE_NAME
#error "QX_LIBRARY_FILE_NAME names the library file the hook logs"
#endif
#ifndef QX_BUILD_FLAVOUR
#define QX_BUILD_FLAVOUR "unknown"
#endif

#ifdef QX_LIBRARY_EVENT_STEP
// The library's own step of every package event (qx_add_library_version).
int32_t QX_LIBRARY_EVENT_STEP(int32_t event) noexcept;
#endif

namespace qxcommon {

namespace {

constexpr const char* kHookName = "ssMain";

enum : int32_t { kEventLoad = 0, kEventUnload = 1, kEventLoaded = 2, kEventUnloading = 3 };

bool gLoadSucceeded = false;
// The version text, then the build date, time and flavour.
char gBuildText[96];

// The dependency check only traces, so the event's result is the library
// step's.
int32_t ssMainModuleEvent(int32_t event) noexcept {
  if (event == kEventLoad) checkDependencyVersions();
#ifdef QX_LIBRARY_EVENT_STEP
  return QX_LIBRARY_EVENT_STEP(event);
#else
  return 0;
#endif
}

void ssMainModuleUnload() noexcept {
  if (!gLoadSucceeded) return;
  ssMainModuleEvent(kEventUnloading);
  pkgModulePackageEventLog(kEventUnloading, QX_LIBRARY_FILE_NAME, gBuildText, kHookName, &ssMainModuleEvent);
  ssMainModuleEvent(kEventUnload);
  pkgModulePackageEventLog(kEventUnload, QX_LIBRARY_FILE_NAME, gBuildText, kHookName, &ssMainModuleEvent);
}

void ssMainModuleLoad() noexcept {
  if (!thisLibrary().packageHook) return;
  std::snprintf(gBuildText, sizeof gBuildText, "%s %s %s %s", tSSVersion(thisLibrary().current).toString().c_str(),
                __DATE__, __TIME__, QX_BUILD_FLAVOUR);
  pkgModulePackageEventLog(kEventLoad, QX_LIBRARY_FILE_NAME, gBuildText, kHookName, &ssMainModuleEvent);
  int32_t status = ssMainModuleEvent(kEventLoad);
  if (status < 0) {
    gLoadSucceeded = false;
    libSetSSPackageClientLoadStatus(status);
  } else {
    pkgModulePackageEventLog(kEventLoaded, QX_LIBRARY_FILE_NAME, gBuildText, kHookName, &ssMainModuleEvent);
    status = ssMainModuleEvent(kEventLoaded);
    if (status < 0) {
      ssMainModuleEvent(kEventUnload);
      gLoadSucceeded = false;
      libSetSSPackageClientLoadStatus(status);
    } else {
      gLoadSucceeded = true;
    }
  }
  // atexit from a shared library runs when that library unloads.
  std::atexit([] { ssMainModuleUnload(); });
}

}  // namespace

}  // namespace qxcommon

// Looked up by name by the test that checks the hook is the library's last
// initializer.
extern "C" __attribute__((constructor, visibility("hidden"), used)) void qxPackageHookAtLoad() {
  qxcommon::ssMainModuleLoad();
}
