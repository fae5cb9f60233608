// A library built like libqxdmm25 around the drivers' shared objects: the
// statuses they record name the library's component.
#include <cstring>

#include "driverCommon/tIVIRestoreState.h"
#include "driverCommon/utility.h"
#include "qxivi/engine.h"

namespace {

char gComponent[64];

void keep(const nQXMDBG100::tStatus2& status) {
  std::strncpy(gComponent, status.getComponent(), sizeof gComponent - 1);
  gComponent[sizeof gComponent - 1] = '\0';
}

}  // namespace

// The components the shared units record: utility (a missing record) and
// the restore state (a key never saved).
extern "C" __attribute__((visibility("default"))) const char* qxprobeUtilityComponent() {
  nQXMDBG100::tStatus2 status;
  nQXDMM220::functionFromDeviceMode(nullptr, 0, status);
  keep(status);
  return gComponent;
}

extern "C" __attribute__((visibility("default"))) const char* qxprobeRestoreStateComponent() {
  nQXMDBG100::tStatus2 status;
  nQXDMM220::tIVIRestoreState state(0, 0);
  state.restoreAttribute(1, "", 1, status);
  keep(status);
  return gComponent;
}
