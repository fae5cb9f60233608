/*
 * Runs the front-end configuration for a device without the extra steps of initialization.
 * readDeviceRecord supplies the GUID, name and record; if it returns no record, nothing is
 * configured and the status stays as that call left it.
 */
#include "qxsld/tV22ADriverFinalizer.h"

#include "qxsld/tV22AFrontEndConfig.h"
#include "qxsld/tFirmwareProgramHelper.h"

namespace nQXSLD110 {

tV22ADriverFinalizer::~tV22ADriverFinalizer() = default;

void tV22ADriverFinalizer::initialize(nQXMRL120::iDriverProxy& proxy, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  nQXORB100::tGUID device;
  nQXORB100::tString name;
  nQXDMMCAPS000::tDMMCaps* record = readDeviceRecord(proxy, device, name, status);
  if (record == nullptr) return;
  tV22AFrontEndConfig frontEnd;
  frontEnd.configure(name.data(), device, record, false, status);
}

}  // namespace nQXSLD110

QX_DEFINE_CLASS(nQXSLD110::tV22ADriverFinalizer, "nQXSLD110::tV22ADriverFinalizer", nQXMRL120::iDriverFinalizer)
