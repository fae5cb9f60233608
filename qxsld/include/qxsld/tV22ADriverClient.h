#pragma once
// tV22ADriverClient: the driver client of every V22A device, USB included:
// soft reset through the front-end configuration, re-initialization, the
// internal self test and the calibration manager's family flag 0. Its
// deviceReset is the base's (22, then reinitializeDevice). Registered as
// "nQXSLD110::tV22ADriverClient".
//
// Every operation returns at once on an error status. Without the proxy or
// the capability record that `initialize` supplies, an operation that needs
// them gives kMissingResource and sends nothing.

#include "qxsld/tDMMDriverClient.h"
#include "qxsld/export.h"
#include "qxcommon/classRegistry.h"
#include "qxmdbg/tStatus2.h"

namespace nQXSLD110 {

class QXSLD_API tV22ADriverClient : public virtual tDMMDriverClient {
  QX_REGISTERED_CLASS(tV22ADriverClient)

 public:
  tV22ADriverClient() noexcept = default;
  ~tV22ADriverClient() override;

  void disableDriver(nQXMDBG100::tStatus2& status) override;
  void enableDriver(nQXMDBG100::tStatus2& status) override;
  // Control 3 with a FIFO primitive reserved in a private runtime.
  void internalSelfTest(nQXMDBG100::tStatus2& status) override;
  // The manager's initialize with the family flag 0.
  void initializeCalibrationManager(nQXMDBG100::tStatus2& status) override;
  // Control 14, then the front-end configuration (not initializing) in the
  // USB form for a USB device.
  void softReset(nQXMDBG100::tStatus2& status) override;
  // A tV22ADriverInitializer on the held proxy; nothing on a USB device.
  void reinitializeDevice(nQXMDBG100::tStatus2& status) override;
};

}  // namespace nQXSLD110
