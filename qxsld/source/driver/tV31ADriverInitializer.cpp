/*
 * Brings a device up by looking up its capability record, then sending the init-begin code, the
 * acquisition program and the init-end code, in that order.
 */
#include "qxsld/tV31ADriverInitializer.h"

#include "framework/controlCodes.h"
#include "qxsld/tFirmwareProgramHelper.h"

namespace nQXSLD110 {

tV31ADriverInitializer::~tV31ADriverInitializer() = default;

void tV31ADriverInitializer::initialize(nQXMRL100::tDriverProxy& proxy, nQXMDBG100::tStatus2& status) {
  // A second proxy for the same device, by its GUID, gives the other overload the interface it
  // needs; it lives only for this call.
  nQXMRL120::tDriverProxy bound(proxy.getDeviceGUID(status), "");
  initialize(static_cast<nQXMRL120::iDriverProxy&>(bound), status);
}

void tV31ADriverInitializer::initialize(nQXMRL120::iDriverProxy& proxy, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  nQXORB100::tGUID device;
  nQXORB100::tString name;
  // Needed for the download, whose file name contains the record's short device name.
  nQXDMMCAPS000::tDMMCaps* record = readDeviceRecord(proxy, device, name, status);
  proxy.control(kControlInitBegin, nullptr, nullptr, status);
  if (status.isNotFatal()) {
    tFirmwareProgramHelper helper;
    helper.setup(&proxy, record, kFirmwareSharcAcquisition, "", status);
    helper.download(status);
  }
  proxy.control(kControlInitEnd, nullptr, nullptr, status);
}

}  // namespace nQXSLD110

QX_DEFINE_CLASS(nQXSLD110::tV31ADriverInitializer, "nQXSLD110::tV31ADriverInitializer", nQXMRL100::iDriverInitializer)
