#include "driverCommon/engineTeardown.h"

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/sessionContext.h"
#include "qxivi/engine.h"
#include "qxmdbg/tStatus2.h"

namespace nQXDMM220 {

ViStatus takeDownEngine(ViSession vi, tQXGEL* engine) noexcept {
  nQXMDBG100::tStatus2 destroyed;
  if (engine != nullptr) {
    engine->destroyDevice(destroyed);
    delete engine;
  }
  Ivi_DeleteAttribute(vi, QXDMM_ATTR_QXGEL_PTR);
  qxdmm::forgetSessionObject(vi, qxdmm::tSessionObject::kEngine);
  return destroyed.code;
}

}  // namespace nQXDMM220
