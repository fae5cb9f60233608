#pragma once
// Entry points of the V31x driver that the driver table and the driver
// itself call. qxdmm20_IviInit and qxdmm20_IviClose are also exported.

#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"

namespace nQXDMMCAPS000 {
struct tDMMCaps;
}

#define QXDMM20_ENTRY __attribute__((visibility("default")))

extern "C" {
// Creates the session's device engine and every attribute of the driver.
// Whatever fails after the engine was created takes the engine down again.
QXDMM20_ENTRY ViStatus qxdmm20_IviInit(ViConstString resourceName, ViBoolean idQuery, ViBoolean reset, ViSession vi);
// Closes the runtime and destroys the engine; 0xBFFA4207 when an external
// calibration was still open (the close completes all the same).
QXDMM20_ENTRY ViStatus qxdmm20_IviClose(ViSession vi);

ViStatus qxdmm20_AddAttributes(ViSession vi);
// The model's range tables (again after a reset).
ViStatus qxdmm20_InstallStoredRangeTables(ViSession vi, const nQXDMMCAPS000::tDMMCaps* caps);
// Defaults back in the configuration attributes, then the range tables.
ViStatus qxdmm20_ResetConfigurationAttributes(ViSession vi);

ViStatus qxdmm20_reset(ViSession vi);
ViStatus qxdmm20_Abort(ViSession vi);
}

namespace nQXDMM220 {

class tQXGEL;

// The session state machine's actions (0 reserve ... 5 unreserve).
void qxdmm20_SessionStateAction(ViSession vi, tQXGEL* engine, ViInt32 action, nQXMDBG100::tStatus2& status);

}  // namespace nQXDMM220
