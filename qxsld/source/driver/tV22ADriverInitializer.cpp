/*
 * Brings a device up in a fixed order: begin control, download of the acquisition FPGA image, a
 * short pause, two further controls, end control and the front-end configuration in its
 * initializing form. An error in the download or in the controls right after it ends the sequence
 * early.
 */
#include "qxsld/tV22ADriverInitializer.h"

#include "codes.h"
#include "framework/controlCodes.h"
#include "qxsld/tV22AFrontEndConfig.h"
#include "qxsld/tFirmwareProgramHelper.h"
#include "qxpalu/timer.h"

namespace nQXSLD110 {

namespace {

constexpr uint64_t kAfterImagePauseMilliseconds = 1;

}  // namespace

tV22ADriverInitializer::~tV22ADriverInitializer() = default;

void tV22ADriverInitializer::initialize(nQXMRL100::tDriverProxy& proxy, nQXMDBG100::tStatus2& status) {
  // Wraps the same device, by its GUID, in the proxy type the other overload takes; the wrapper
  // lives just for this call.
  nQXMRL120::tDriverProxy bound(proxy.getDeviceGUID(status), "");
  initialize(static_cast<nQXMRL120::iDriverProxy&>(bound), status);
}

void tV22ADriverInitializer::initialize(nQXMRL120::iDriverProxy& proxy, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  nQXORB100::tGUID device;
  nQXORB100::tString name;
  nQXDMMCAPS000::tDMMCaps* record = readDeviceRecord(proxy, device, name, status);
  if (record == nullptr) return;

  proxy.control(kControlInitBegin, nullptr, nullptr, status);
  tFirmwareProgramHelper helper;
  helper.setup(&proxy, record, kFirmwareFPGAAcquisition, "", status);
  helper.download(status);
  if (status.isFatal()) return;

  tThreadUtility::sleep(kAfterImagePauseMilliseconds, kTimerUnitMilliseconds);
  proxy.control(kControlV22AAfterImage, nullptr, nullptr, status);
  // This code counts as success: it is cleared and the sequence ends without the remaining
  // controls or the front-end configuration. The test must precede the general one, which could
  // otherwise return with the code still set.
  if (status.code == kV22AAfterImageBenign) return status.clear();
  if (status.isFatal()) return;

  proxy.control(kControlCode17, nullptr, nullptr, status);
  if (status.isFatal()) return;
  proxy.control(kControlInitEnd, nullptr, nullptr, status);
  tV22AFrontEndConfig frontEnd;
  frontEnd.configure(name.data(), device, record, true, status);
  proxy.control(kControlCode17, nullptr, nullptr, status);
}

}  // namespace nQXSLD110

QX_DEFINE_CLASS(nQXSLD110::tV22ADriverInitializer, "nQXSLD110::tV22ADriverInitializer", nQXMRL100::iDriverInitializer)
