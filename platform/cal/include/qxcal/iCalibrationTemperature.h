#pragma once
// The device's present temperature as the calibration framework reads it.
// Registered as abstract under "nQXCAL100::iCalibrationTemperature". One slot
// after the registry members and destructors: getCalibrationTemperature.

#include "qxcal/export.h"
#include "qxmdbg/tStatus2.h"
#include "qxorb/interfaceMembers.h"
#include "qxorb/tObject.h"

namespace nQXCAL100 {

class QXCAL_API iCalibrationTemperature : public virtual nQXORB100::tObject {
  QXORB_INTERFACE_MEMBERS(iCalibrationTemperature)
 public:
  ~iCalibrationTemperature() override;

  // Degrees Celsius.
  virtual double getCalibrationTemperature(nQXMDBG100::tStatus2& status) const = 0;
};

}  // namespace nQXCAL100
