#pragma once
// Hands out a device's calibration manager. Registered as abstract under
// "nQXCAL100::iCalibrationManagerBroker". Slots after the registry members
// and destructors: getCalibrationManager, releaseCalibrationManager.

#include "qxcal/export.h"
#include "qxcal/iCalibrationManager.h"
#include "qxmdbg/tStatus2.h"
#include "qxorb/interfaceMembers.h"
#include "qxorb/tObject.h"

namespace nQXCAL100 {

class QXCAL_API iCalibrationManagerBroker : public virtual nQXORB100::tObject {
  QXORB_INTERFACE_MEMBERS(iCalibrationManagerBroker)
 public:
  ~iCalibrationManagerBroker() override;

  // The broker keeps the manager; null when there is none.
  virtual iCalibrationManager* getCalibrationManager(nQXMDBG100::tStatus2& status) = 0;
  virtual void releaseCalibrationManager(nQXMDBG100::tStatus2& status) = 0;
};

}  // namespace nQXCAL100
