#pragma once
// tG50ADriverClient: the driver client of the G50A guard and current
// amplifier card, programmed with single bytes over the signal-conditioning
// bus. It is no tDMMDriverClient: no capability record, calibration manager,
// simulated flag or firmware. Registered as "nQXSLD110::tG50ADriverClient";
// the V31x driver casts a client to it to send bytes.
//
// Every operation returns at once on an error status.

#include <cstdint>

#include "qxsld/export.h"
#include "qxcommon/classRegistry.h"
#include "qxdcl/iNetworkVersion.h"
#include "qxmdbg/tStatus2.h"
#include "qxmrl/driverInterfaces.h"
#include "qxmrl/driverProxy.h"
#include "qxorb/tGUID.h"
#include "qxorb/tString.h"
#include "qxpalu/tSSVersion.h"

namespace nQXSLD110 {

class QXSLD_API tG50ADriverClient : public virtual nQXMRL120::iDriverClient,
                                    public virtual nQXMXRPCServer100::iNetworkVersion {
  QX_REGISTERED_CLASS(tG50ADriverClient)

 public:
  // 2.5.0f0.
  static constexpr uint32_t kNetworkVersion = 0x0250C000;
  static constexpr const char* kProductName = "QX-DMM Accessory";

  tG50ADriverClient() noexcept = default;
  // Deletes the proxy.
  ~tG50ADriverClient() override;
  tG50ADriverClient(const tG50ADriverClient&) = delete;
  tG50ADriverClient& operator=(const tG50ADriverClient&) = delete;

  // Keeps a duplicate of the proxy and the device identity, and proves
  // through the hardware configuration of the device's name that the
  // configuration knows the device (the product number is not kept).
  void initialize(nQXMRL120::iDriverProxy& proxy, nQXMDBG100::tStatus2& status) override;
  // Nothing.
  void selfTest(nQXMDBG100::tStatus2& status) override;
  // Nothing.
  void deviceReset(nQXMDBG100::tStatus2& status) override;
  // The client for nQXMRL100::iDriverClient and iNetworkVersion, which the
  // driver-client base answers too; null for any other class.
  nQXORB100::tObject* queryInterface(const nQXORB100::tClass& cls, nQXMDBG100::tStatus2& status) override;
  // kNetworkVersion, when the status is not negative.
  void getCurrentNetworkVersion(tSSVersion& version, int32_t& status) const override;
  void getOldestCompatibleNetworkVersion(tSSVersion& version, int32_t& status) const override;
  // kProductName, when the status is not negative.
  void getProductName(nQXORB100::tString& name, int32_t& status) const override;
  // Control 0 with the byte as a 1-byte input block. kMissingResource before
  // initialize.
  virtual void writeKVELByte(uint8_t byte, nQXMDBG100::tStatus2& status);

 private:
  nQXORB100::tGUID _deviceGUID;
  nQXMRL120::iDriverProxy* _driverProxy = nullptr;
};

}  // namespace nQXSLD110
