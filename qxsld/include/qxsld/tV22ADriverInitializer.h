#pragma once
// tV22ADriverInitializer: brings a PCI, PXI or PCIe V22A device up when the
// driver framework starts its driver: control 21, the FPGA acquisition
// image, a pause of 1 ms, control 16, 17, 23, the initializing front-end
// configuration and 17 again. Registered as
// "nQXSLD110::tV22ADriverInitializer"; it keeps nothing between calls.

#include "qxsld/export.h"
#include "qxcommon/classRegistry.h"
#include "qxmdbg/tStatus2.h"
#include "qxmrl/driverInterfaces.h"
#include "qxmrl/driverProxy.h"

namespace nQXSLD110 {

class QXSLD_API tV22ADriverInitializer : public virtual nQXMRL100::iDriverInitializer {
  QX_REGISTERED_CLASS(tV22ADriverInitializer)

 public:
  tV22ADriverInitializer() noexcept = default;
  ~tV22ADriverInitializer() override;

  // Runs the other form with a proxy of the device's identity and an empty
  // name; the status is not looked at first.
  void initialize(nQXMRL100::tDriverProxy& proxy, nQXMDBG100::tStatus2& status) override;
  // A product without capability record: nothing is sent and nothing added
  // to the status. Control 16 answering kV22AAfterImageBenign ends the
  // initialization as a success; any other error ends it with the error.
  void initialize(nQXMRL120::iDriverProxy& proxy, nQXMDBG100::tStatus2& status);
};

}  // namespace nQXSLD110
