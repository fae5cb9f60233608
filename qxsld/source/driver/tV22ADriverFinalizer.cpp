#include "driver/tV22ADriverFinalizer.h"

#include "driver/tV22AFrontEndConfig.h"
#include "firmwareDownload/tFirmwareProgramHelper.h"
#include "qxdmmcaps/lookups.h"

namespace nQXSLD110 {

tV22ADriverFinalizer::~tV22ADriverFinalizer() = default;

void tV22ADriverFinalizer::initialize(nQXMRL120::iDriverProxy& proxy, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  const nQXORB100::tGUID device = proxy.getDeviceGUID(status);
  nQXORB100::tString name;
  proxy.getDeviceName(name, status);
  const uint32_t productNumber = readProductNumber(device, name, status);
  nQXDMMCAPS000::tDMMCaps* record = nQXDMMCAPS000::findDMMCaps(static_cast<int32_t>(productNumber));
  if (record == nullptr) return;
  tV22AFrontEndConfig frontEnd;
  frontEnd.configure(name.data(), device, record, false, status);
}

}  // namespace nQXSLD110

QX_DEFINE_CLASS(nQXSLD110::tV22ADriverFinalizer, "nQXSLD110::tV22ADriverFinalizer", nQXMRL120::iDriverFinalizer)
