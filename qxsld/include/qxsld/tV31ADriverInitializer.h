#pragma once
// tV31ADriverInitializer: brings a V31x device up when the driver framework
// starts its driver: control 21, the default SHARC acquisition program,
// control 23. Registered as "nQXSLD110::tV31ADriverInitializer"; it keeps
// nothing between calls.

#include "qxsld/export.h"
#include "qxcommon/classRegistry.h"
#include "qxmdbg/tStatus2.h"
#include "qxmrl/driverInterfaces.h"
#include "qxmrl/driverProxy.h"

namespace nQXSLD110 {

class QXSLD_API tV31ADriverInitializer : public virtual nQXMRL100::iDriverInitializer {
  QX_REGISTERED_CLASS(tV31ADriverInitializer)

 public:
  tV31ADriverInitializer() noexcept = default;
  ~tV31ADriverInitializer() override;

  // Runs the other form with a proxy of the device's identity and an empty
  // name; the status is not looked at first.
  void initialize(nQXMRL100::tDriverProxy& proxy, nQXMDBG100::tStatus2& status) override;
  // Reads the product number, sends 21, downloads the acquisition program
  // and sends 23; 23 goes out whatever the download did, and the proxy
  // ignores it on an error status. An unknown product fails the download
  // with kMissingResource.
  void initialize(nQXMRL120::iDriverProxy& proxy, nQXMDBG100::tStatus2& status);
};

}  // namespace nQXSLD110
