/*
 * Forms the common base of the DMM driver clients, on top of a driver proxy that it duplicates and
 * owns. initialize must come first: it takes the duplicate and reads the simulation flag, device
 * GUID, product number and capability record that later calls draw on. Device commands go out as
 * control codes through sendControl. The calibration manager is created on first need and kept
 * until it is released, and the calibration digest is answered as a device attribute. Derived
 * classes supply the initialization of the manager and the steps that follow a device reset.
 */
#include "qxsld/tDMMDriverClient.h"

#include <cstring>

#include "classInstances.h"
#include "codes.h"
#include "qxsld/tCalEEPROMDigest.h"
#include "framework/controlCodes.h"
#include "framework/deviceIdentity.h"
#include "qxcal/iCalibrationTemperature.h"
#include "qxdcl/tCaseInsensitiveWString.h"
#include "qxdmmcaps/lookups.h"
#include "qxmrl/controlParameterBlock.h"
#include "qxrt/component.h"
#include "qxstd/String.h"

namespace nQXSLD110 {

namespace {

constexpr const char* kSourceFile = "source/driver/tDMMDriverClient";

enum tSourceLine : int32_t {
  kLineDeviceReset = 190,
  kLineDisableDriver = 242,
  kLineEnableDriver = 260,
  kLineUnknownAttribute = 347,
  kLineDigestNoProxy = 370,
  kLineDigestNotSupported = 376,
  kLineDigestMemory = 384,
  kLineDigestWideText = 396,
  // The device name could not be copied for its conversion.
  kLineNameCopy = 120,
};

constexpr qxrt::tUnitStatus setCode{kSourceFile};

}  // namespace

tDMMDriverClient::~tDMMDriverClient() {
  delete _driverProxy;
  _driverProxy = nullptr;
  // A destructor has no caller to report to, so the release works on a status of its own, which is
  // then dropped. The qualified name shows which version runs: during destruction a virtual call
  // would not reach a derived class either.
  nQXMDBG100::tStatus2 discarded;
  tDMMDriverClient::releaseCalibrationManager(discarded);
}

void tDMMDriverClient::initialize(nQXMRL120::iDriverProxy& proxy, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  nQXMRL120::iDriverProxy* duplicate = proxy.duplicate(status);
  // The old proxy is deleted only once a duplicate exists, so a failed duplication leaves the
  // client with the proxy it had.
  if (duplicate == nullptr) return;
  delete _driverProxy;
  _driverProxy = duplicate;

  // The block has room for the single I32 that the control call returns; it is passed as the third
  // argument, the output, with no input.
  nQXMRL100::tFixedSizeControlParameterBlock simulated(4, status);
  _driverProxy->control(kControlIsSimulated, nullptr, &simulated, status);
  _simulated = simulated.readI32(status);

  _deviceGUID = proxy.getDeviceGUID(status);

  nQXORB100::tString name;
  _driverProxy->getDeviceName(name, status);
  qxstd::wstring wideName;
  widenDeviceName(name, wideName, setCode, kLineNameCopy, status);
  // Leaving here keeps the product number and capability record as they were before the call.
  if (status.isFatal()) return;

  readConfiguredProductNumber(wideName.c_str(), _deviceGUID, _productNumber, status);
  // The lookup can give null without an error, so code that uses the record has to test it first.
  if (status.isNotFatal()) _caps = nQXDMMCAPS000::findDMMCaps(static_cast<int32_t>(_productNumber));
}

void tDMMDriverClient::selfTest(nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (_calibrationManager == nullptr) {
    // The creation reports into the bare code of the status, as it takes an int32_t. Without a
    // manager there is nothing to test, hence the return below even when no error was set.
    _calibrationManager = createCalibrationManager(kCalibrationManagerClassName, status.code);
    if (status.isFatal() || _calibrationManager == nullptr) return;
    initializeCalibrationManager(status);
  }
  _calibrationManager->selfTest(status);
}

void tDMMDriverClient::deviceReset(nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  sendControl(kControlDeviceReset, kLineDeviceReset, status);
  // The device is set up again only after the reset went through; a failed reset is reported as it
  // stands.
  if (status.isFatal()) return;
  reinitializeDevice(status);
}

nQXORB100::tObject* tDMMDriverClient::queryInterface(const nQXORB100::tClass& cls, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return nullptr;
  int32_t lookup = 0;
  // An interface has to be listed here to be found: a base added to the class but not to this list
  // would get null from the query.
  const nQXORB100::tClass own[] = {
      nQXMRL100::iDriverClient::staticGetClass(lookup),
      nQXMRL100::iDriverClientCompatibilityAdapter::staticGetClass(lookup),
      nQXCAL100::iCalibrationManagerBroker::staticGetClass(lookup),
      nQXDCL100::iDeviceAttributes::staticGetClass(lookup),
      nQXMXRPCServer100::iNetworkVersion::staticGetClass(lookup),
  };
  for (const nQXORB100::tClass& candidate : own) {
    // The listed interfaces all lead to the same tObject base, so one cast serves whichever
    // matched.
    if (cls == candidate) return static_cast<nQXORB100::tObject*>(this);
  }
  // The client does not implement this interface itself but answers with its calibration manager,
  // so a mere query may create and initialize one.
  if (cls == nQXCAL100::iCalibrationTemperature::staticGetClass(lookup)) {
    iDMMCalibrationManager* manager = getCalibrationManager(status);
    return manager != nullptr ? manager->___ORBGetTObject() : nullptr;
  }
  return nullptr;
}

void tDMMDriverClient::disableDriver(nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  sendControl(kControlDisableDriver, kLineDisableDriver, status);
}

void tDMMDriverClient::enableDriver(nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  sendControl(kControlEnableDriver, kLineEnableDriver, status);
}

nQXMRL120::iDriverProxy* tDMMDriverClient::getDriverProxyPtr(nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return nullptr;
  return _driverProxy;
}

// Returns the manager the client holds, creating it on the first call. The client stays the owner,
// so the pointer is good until releaseCalibrationManager runs. A manager is returned even if its
// initialization failed, so callers must look at the status as well as the pointer.
iDMMCalibrationManager* tDMMDriverClient::getCalibrationManager(nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (_calibrationManager != nullptr) return _calibrationManager;
  _calibrationManager = createCalibrationManager(kCalibrationManagerClassName, status.code);
  if (_calibrationManager != nullptr) initializeCalibrationManager(status);
  return _calibrationManager;
}

void tDMMDriverClient::releaseCalibrationManager(nQXMDBG100::tStatus2& status) {
  if (_calibrationManager == nullptr) return;
  nQXORB100::tObject* object = _calibrationManager->___ORBGetTObject();
  // Forgotten before it is deleted, so that the client does not point at a manager under
  // destruction and a second release does nothing.
  _calibrationManager = nullptr;
  if (status.isNotFatal()) {
    object->getClass(status.code).deleteInstance(object, status.code);
    return;
  }
  // Under the caller's error the registry would delete nothing, and the
  // forgotten manager would leak; the error stays.
  deleteThroughClass(object, status.code);
}

void tDMMDriverClient::getDeviceAttribute(uint32_t attributeID, uint32_t, nQXAVL100::tAttributeValue& value,
                                          nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (attributeID == kAttrCalEEPROMDigest) {
    getCalEEPROMDigest(value, status);
    return;
  }
  setCode(status, kAttributeNotSupported, kLineUnknownAttribute);
}

void tDMMDriverClient::getCurrentNetworkVersion(tSSVersion& version, int32_t& status) const {
  if (status < 0) return;
  version = tSSVersion(kNetworkVersion);
}

// The oldest version is the same constant as the current one, so the reported span covers a single
// version.
void tDMMDriverClient::getOldestCompatibleNetworkVersion(tSSVersion& version, int32_t& status) const {
  if (status < 0) return;
  version = tSSVersion(kNetworkVersion);
}

void tDMMDriverClient::getProductName(nQXORB100::tString& name, int32_t& status) const {
  if (status < 0) return;
  if (!name.assign(kProductName, std::strlen(kProductName))) status = qxrt::kStatus2MemoryFull;
}

// Answers from the value read in initialize; the device is not asked again.
int32_t tDMMDriverClient::isSimulated(nQXMDBG100::tStatus2&) const { return _simulated; }

void tDMMDriverClient::getCalEEPROMDigest(nQXAVL100::tAttributeValue& value, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (_driverProxy == nullptr) {
    setCode(status, kMissingResource, kLineDigestNoProxy);
    return;
  }
  // Devices without a digest answer as for an attribute they do not have,
  // before anything is sent.
  if (!tCalEEPROMDigestFactory::hasDigest(_productNumber)) {
    setCode(status, kAttributeNotSupported, kLineDigestNotSupported);
    return;
  }
  const tCalEEPROMDigestFactory factory;
  const nQXORB100::tGUID device = _driverProxy->getDeviceGUID(status);
  // A failure to read the GUID needs no test of its own: createDigest returns null on an error
  // status, and the check below then leaves.
  iCalEEPROMDigest* digest = factory.createDigest(_productNumber, device, status);
  if (status.isFatal()) return;
  // hasDigest has already accepted the product, so null with no error set can only mean that
  // memory ran out.
  if (digest == nullptr) {
    setCode(status, qxrt::kStatus2MemoryFull, kLineDigestMemory);
    return;
  }
  char text[iCalEEPROMDigest::kTextCapacity];
  digest->computeDigest(text, sizeof text, status);
  // Deleted before the status is tested, so the failure path frees it too. The text may be read
  // only after that test, because a failed computation can leave it unwritten.
  delete digest;
  if (status.isFatal()) return;

  // Each character of the text as one wide character of the same value.
  nQXORB100::tWString wide;
  for (const char* c = text; *c != '\0'; ++c) {
    // The step through unsigned char keeps a character with its top bit set from being widened as
    // a negative number.
    if (!wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)))) {
      setCode(status, qxrt::kStatus2MemoryFull, kLineDigestWideText);
      return;
    }
  }
  const nQXAVL100::tValue<nQXDMXS100::tCaseInsensitiveWString> digestValue(wide, status);
  if (status.isFatal()) return;
  value.assign(digestValue, status);
}

iDMMCalibrationManager* tDMMDriverClient::createCalibrationManager(const char* className, int32_t& status) noexcept {
  return createByName<iDMMCalibrationManager>(className, status);
}

// Sends a control code that has neither input nor output. The line comes from the caller, so a
// missing proxy is reported under the operation that ran into it; callers test the status
// beforehand.
void tDMMDriverClient::sendControl(uint32_t code, int32_t line, nQXMDBG100::tStatus2& status) {
  if (_driverProxy == nullptr) {
    setCode(status, kMissingResource, line);
    return;
  }
  _driverProxy->control(code, nullptr, nullptr, status);
}

}  // namespace nQXSLD110

QX_DEFINE_ABSTRACT_CLASS(nQXSLD110::tDMMDriverClient, "nQXSLD110::tDMMDriverClient", nQXMRL120::iDriverClient,
                         nQXMRL100::iDriverClientCompatibilityAdapter, nQXCAL100::iCalibrationManagerBroker,
                         nQXDCL100::iDeviceAttributes, nQXMXRPCServer100::iNetworkVersion)
