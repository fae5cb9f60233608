/*
 * Adapts the DMM driver client to the V22A devices: it supplies the internal self test, the
 * initialization of the calibration manager, a soft reset and the steps after a device reset. The
 * proxy, record and manager come from the base class, and a method that lacks one it needs reports
 * a missing resource before it touches the device. The bus decides part of the path: USB devices
 * get their own front-end configuration on a soft reset and skip the reinitialization.
 */
#include "qxsld/tV22ADriverClient.h"

#include "codes.h"
#include "framework/controlCodes.h"
#include "framework/runtimeSteps.h"
#include "qxsld/tV22ADriverInitializer.h"
#include "qxsld/tV22AFrontEndConfig.h"
#include "qxmrl/changeList.h"
#include "qxmrl/identifiers.h"
#include "qxmrl/runtime.h"
#include "qxrt/component.h"
#include "qxsld/tFIFOPrimitiveSettings.h"

namespace nQXSLD110 {

namespace {

constexpr const char* kSourceFile = "source/driver/tV22ADriverClient";

enum tSourceLine : int32_t {
  kLineReinitialize = 223,
  // Lines of a missing proxy, record, manager, runtime or change list:
  // failures the unit reports of its own, numbered apart from the line above.
  kLineSoftReset = 150,
  kLineSelfTest = 180,
  kLineNoRuntime = 186,
  kLineNoChangeList = 192,
  kLineNoManager = 260,
};

constexpr uint32_t kFamilyFlag = 0;

constexpr qxrt::tUnitStatus setCode{kSourceFile};

// Reads deviceInfo without a test, so callers check the record for null first.
bool isUSB(const nQXDMMCAPS000::tDMMCaps& record) noexcept {
  return record.deviceInfo->busKind == nQXDMMCAPS000::kBusUSB;
}

}  // namespace

tV22ADriverClient::~tV22ADriverClient() = default;

void tV22ADriverClient::disableDriver(nQXMDBG100::tStatus2& status) { tDMMDriverClient::disableDriver(status); }

void tV22ADriverClient::enableDriver(nQXMDBG100::tStatus2& status) { tDMMDriverClient::enableDriver(status); }

void tV22ADriverClient::internalSelfTest(nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  nQXMRL120::iDriverProxy* proxy = driverProxy();
  if (proxy == nullptr || capabilityRecord() == nullptr) return setCode(status, kMissingResource, kLineSelfTest);
  nQXMRL110::iRuntime* runtime = nullptr;
  nQXMRL100::iRuntimeSpecificationChangeList* changeList = nullptr;
  // Both pointers are used below without further tests, so a true result has to mean that both
  // objects exist.
  if (!createPrivateRuntime(runtime, changeList, setCode, kLineNoRuntime, kLineNoChangeList, status)) return;

  const uint32_t id = runtime->allocateRuntimePrimitiveID(status);
  const nQXORB100::tGUID device = proxy->getDeviceGUID(status);
  tFIFOPrimitiveSettings fifo;
  identifyFIFO(fifo, id, device, *capabilityRecord(), status);
  nQXMRL100::tEnvironmentID environment(kPrivateEnvironmentKind, "", status);
  changeList->addPrimitiveSettings(fifo, fifo.getSupervisorClassName(status), environment, status);
  runtime->applyChangeList(*changeList, status);
  reserveRuntime(*runtime, status);
  // The control call is placed between reserving and unreserving, so that it runs while the
  // private runtime holds its FIFO reservation.
  proxy->control(kControlCode3, nullptr, nullptr, status);

  // No return lies between the creation of the runtime and this point, so a failed self test also
  // reaches the clean-up. Each step has a fresh status and is attempted whatever failed before.
  // The ID is released through the runtime, which must therefore be destroyed last.
  unreserveRuntime(*runtime, status);
  cleanUp(status, [&](nQXMDBG100::tStatus2& fresh) {
    nQXMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(changeList, fresh);
  });
  cleanUp(status, [&](nQXMDBG100::tStatus2& fresh) { runtime->releaseRuntimePrimitiveID(id, fresh); });
  cleanUp(status, [&](nQXMDBG100::tStatus2& fresh) { nQXMRL110::tRuntimeFactory::destroyRuntime(runtime, fresh); });
}

void tV22ADriverClient::initializeCalibrationManager(nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  // The base class stores a new manager before it calls this method, so a null one here means the
  // method was reached by another way.
  if (driverProxy() == nullptr || calibrationManager() == nullptr) {
    return setCode(status, kMissingResource, kLineNoManager);
  }
  calibrationManager()->initialize(*driverProxy(), kFamilyFlag, status);
}

void tV22ADriverClient::softReset(nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  nQXMRL120::iDriverProxy* proxy = driverProxy();
  nQXDMMCAPS000::tDMMCaps* record = capabilityRecord();
  if (proxy == nullptr || record == nullptr) return setCode(status, kMissingResource, kLineSoftReset);
  proxy->control(kControlV22ASoftReset, nullptr, nullptr, status);
  const nQXORB100::tGUID device = proxy->getDeviceGUID(status);
  nQXORB100::tString name;
  proxy->getDeviceName(name, status);
  // The two configurations differ in the mode they build their words for: AC voltage for USB, DC
  // voltage otherwise. The false argument leaves out the second play and the pause that belong to
  // initialization.
  if (isUSB(*record)) {
    tUSBV22AFrontEndConfig frontEnd;
    frontEnd.configure(name.data(), device, record, false, status);
    return;
  }
  tV22AFrontEndConfig frontEnd;
  frontEnd.configure(name.data(), device, record, false, status);
}

void tV22ADriverClient::reinitializeDevice(nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (driverProxy() == nullptr || capabilityRecord() == nullptr) {
    return setCode(status, kMissingResource, kLineReinitialize);
  }
  // A USB device is left as the reset made it, with no error; for others the initializer downloads
  // the firmware image and configures the front end again.
  if (isUSB(*capabilityRecord())) return;
  tV22ADriverInitializer initializer;
  initializer.initialize(*driverProxy(), status);
}

}  // namespace nQXSLD110

QX_DEFINE_CLASS(nQXSLD110::tV22ADriverClient, "nQXSLD110::tV22ADriverClient", nQXSLD110::tDMMDriverClient)
