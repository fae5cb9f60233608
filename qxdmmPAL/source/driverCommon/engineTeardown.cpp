#include "driverCommon/engineTeardown.h"

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmValues.h"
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
  // The attribute never names an engine that is gone, or a close that
  // follows a failed initialization would take it down a second time:
  // deleted, or, where the deletion fails, emptied (neither needs memory).
  if (Ivi_DeleteAttribute(vi, QXDMM_ATTR_QXGEL_PTR) < 0) {
    qxdmm::setSessionObject(vi, qxdmm::tSessionObject::kEngine, kOptionDontMarkAsSetByUser, nullptr);
  }
  qxdmm::forgetSessionObject(vi, qxdmm::tSessionObject::kEngine);
  return destroyed.code;
}

}  // namespace nQXDMM220
