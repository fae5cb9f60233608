#pragma once
// tDMMDriverClient: the abstract client of one multimeter device. The driver
// framework creates a family's concrete client by name, casts it to its
// client interface and initializes it with the device's driver proxy; the
// device engine and the framework then reach the device through it. It also
// brokers the device's calibration manager ("nQXDMM220::tCalibrationManager",
// created by name on first need) and answers the device attributes and the
// network version. Registered abstract as "nQXSLD110::tDMMDriverClient".
//
// Statuses: every operation returns at once on an error status unless its
// comment says otherwise. The client holds no lock; its users serialize calls.

#include <cstdint>

#include "qxsld/iDMMCalibrationManager.h"
#include "qxsld/export.h"
#include "qxcal/iCalibrationManagerBroker.h"
#include "qxcommon/classRegistry.h"
#include "qxdcl/iDeviceAttributes.h"
#include "qxdcl/iNetworkVersion.h"
#include "qxdcl/tValue.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxmdbg/tStatus2.h"
#include "qxmrl/driverInterfaces.h"
#include "qxmrl/driverProxy.h"
#include "qxorb/tGUID.h"
#include "qxorb/tString.h"
#include "qxpalu/tSSVersion.h"

namespace nQXSLD110 {

class QXSLD_API tDMMDriverClient : public virtual nQXMRL120::iDriverClient,
                                   public virtual nQXMRL100::iDriverClientCompatibilityAdapter,
                                   public virtual nQXCAL100::iCalibrationManagerBroker,
                                   public virtual nQXDCL100::iDeviceAttributes,
                                   public virtual nQXMXRPCServer100::iNetworkVersion {
  QX_REGISTERED_ABSTRACT_CLASS(tDMMDriverClient)

 public:
  static constexpr const char* kCalibrationManagerClassName = "nQXDMM220::tCalibrationManager";
  // 22.5.0f0.
  static constexpr uint32_t kNetworkVersion = 0x1650C000;
  static constexpr const char* kProductName = "QX-DMM";

  // Deletes the driver proxy first, then the calibration manager.
  ~tDMMDriverClient() override;

  // Keeps a duplicate of the proxy, reads the simulation flag (control 24),
  // the device identity and, through the hardware configuration of the
  // device's name, its product number and capability record (null when the
  // product has none).
  void initialize(nQXMRL120::iDriverProxy& proxy, nQXMDBG100::tStatus2& status) override;
  // Through the calibration manager, created and initialized first when none
  // is held; the manager's self test runs even when its initialization failed.
  void selfTest(nQXMDBG100::tStatus2& status) override;
  // Control 22, then reinitializeDevice.
  void deviceReset(nQXMDBG100::tStatus2& status) override;
  // The client for its own interfaces (nQXMRL100::iDriverClient,
  // iDriverClientCompatibilityAdapter, iCalibrationManagerBroker,
  // iDeviceAttributes, iNetworkVersion), the calibration manager for
  // nQXCAL100::iCalibrationTemperature, null for any other class.
  nQXORB100::tObject* queryInterface(const nQXORB100::tClass& cls, nQXMDBG100::tStatus2& status) override;
  virtual void internalSelfTest(nQXMDBG100::tStatus2& status) = 0;
  // Control 10.
  virtual void disableDriver(nQXMDBG100::tStatus2& status);
  // Control 9.
  virtual void enableDriver(nQXMDBG100::tStatus2& status);
  // The held proxy (the client keeps it).
  virtual nQXMRL120::iDriverProxy* getDriverProxyPtr(nQXMDBG100::tStatus2& status);
  // The held manager; the first call creates and initializes it. A manager
  // whose initialization failed is held and returned all the same.
  iDMMCalibrationManager* getCalibrationManager(nQXMDBG100::tStatus2& status) override;
  // Deletes the held manager through its class and forgets it; runs on any
  // status.
  void releaseCalibrationManager(nQXMDBG100::tStatus2& status) override;
  virtual void initializeCalibrationManager(nQXMDBG100::tStatus2& status) = 0;
  // Attribute 12587 is the calibration-EEPROM digest; any other gives
  // kAttributeNotSupported. `selector` is not used.
  void getDeviceAttribute(uint32_t attributeID, uint32_t selector, nQXAVL100::tAttributeValue& value,
                          nQXMDBG100::tStatus2& status) override;
  // kNetworkVersion, when the status is not negative.
  void getCurrentNetworkVersion(tSSVersion& version, int32_t& status) const override;
  void getOldestCompatibleNetworkVersion(tSSVersion& version, int32_t& status) const override;
  // kProductName, when the status is not negative.
  void getProductName(nQXORB100::tString& name, int32_t& status) const override;
  // The flag control 24 gave; the status is not consulted.
  virtual int32_t isSimulated(nQXMDBG100::tStatus2& status) const;
  virtual void softReset(nQXMDBG100::tStatus2& status) = 0;
  virtual void reinitializeDevice(nQXMDBG100::tStatus2& status) = 0;
  // The calibration-EEPROM digest of a V31x device as a case-insensitive wide
  // text of 43 characters. Without a proxy kMissingResource, for other
  // products kAttributeNotSupported, nothing sent either way; the value is
  // assigned only when everything succeeded.
  virtual void getCalEEPROMDigest(nQXAVL100::tAttributeValue& value, nQXMDBG100::tStatus2& status);

  // Creates an object of the class by name and casts it to a calibration
  // manager. A null instance or another class gives nQXORB100::kWrongClass
  // (behind an earlier error) and deletes the instance again; the registry's
  // own errors pass through. Null on any failure.
  static iDMMCalibrationManager* createCalibrationManager(const char* className, int32_t& status) noexcept;

 protected:
  tDMMDriverClient() noexcept = default;

  const nQXORB100::tGUID& deviceGUID() const noexcept { return _deviceGUID; }
  nQXMRL120::iDriverProxy* driverProxy() const noexcept { return _driverProxy; }
  iDMMCalibrationManager* calibrationManager() const noexcept { return _calibrationManager; }
  nQXDMMCAPS000::tDMMCaps* capabilityRecord() const noexcept { return _caps; }
  uint32_t productNumber() const noexcept { return _productNumber; }

 private:
  tDMMDriverClient(const tDMMDriverClient&) = delete;
  tDMMDriverClient& operator=(const tDMMDriverClient&) = delete;

  // Sends a control code without blocks; kMissingResource at `line` without
  // a proxy.
  void sendControl(uint32_t code, int32_t line, nQXMDBG100::tStatus2& status);

  nQXORB100::tGUID _deviceGUID;
  nQXMRL120::iDriverProxy* _driverProxy = nullptr;
  iDMMCalibrationManager* _calibrationManager = nullptr;
  nQXDMMCAPS000::tDMMCaps* _caps = nullptr;
  int32_t _simulated = 0;
  uint32_t _productNumber = 0;
};

}  // namespace nQXSLD110
