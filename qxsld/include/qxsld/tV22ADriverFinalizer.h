#pragma once
// tV22ADriverFinalizer: puts the V22A front end into its resting state when
// the driver framework stops the device's driver. Registered as
// "nQXSLD110::tV22ADriverFinalizer"; it keeps nothing between calls.

#include "qxsld/export.h"
#include "qxcommon/classRegistry.h"
#include "qxmdbg/tStatus2.h"
#include "qxmrl/driverInterfaces.h"
#include "qxmrl/driverProxy.h"

namespace nQXSLD110 {

class QXSLD_API tV22ADriverFinalizer : public virtual nQXMRL120::iDriverFinalizer {
  QX_REGISTERED_CLASS(tV22ADriverFinalizer)

 public:
  tV22ADriverFinalizer() noexcept = default;
  ~tV22ADriverFinalizer() override;

  // The front-end configuration, not initializing; nothing for a product
  // without capability record.
  void initialize(nQXMRL120::iDriverProxy& proxy, nQXMDBG100::tStatus2& status) override;
};

}  // namespace nQXSLD110
