#pragma once
// The multimeter's calibration manager: the calibration framework's manager
// plus the two operations the driver clients call. The library defines no
// implementation; the calibration service registers one under
// "nQXDMM220::tCalibrationManager", which the clients create by name.
// Registered abstract as "nQXSLD110::iDMMCalibrationManager".

#include <cstdint>

#include "qxsld/export.h"
#include "qxcal/iCalibrationManager.h"
#include "qxcommon/classRegistry.h"
#include "qxmdbg/tStatus2.h"
#include "qxmrl/driverProxy.h"

namespace nQXSLD110 {

class QXSLD_API iDMMCalibrationManager : public virtual nQXCAL100::iCalibrationManager {
  QX_REGISTERED_ABSTRACT_CLASS(iDMMCalibrationManager)

 public:
  ~iDMMCalibrationManager() override;

  void initializeExternalCalibration(const nQXORB100::tWString& password, uint32_t& sessionOut,
                                     nQXMDBG100::tStatus2& status) override = 0;
  void closeExternalCalibration(nQXCAL100::tEndCalAction action, uint32_t& resultOut,
                                nQXMDBG100::tStatus2& status) override = 0;
  nQXCAL100::tAbsoluteTime getLastCalibrationDateAndTime(nQXCAL100::tCalibrationArea area,
                                                         nQXMDBG100::tStatus2& status) const override = 0;
  double getLastCalibrationTemperature(nQXCAL100::tCalibrationArea area,
                                       nQXMDBG100::tStatus2& status) const override = 0;
  void changeExtCalPassword(const nQXORB100::tWString& oldPassword, const nQXORB100::tWString& newPassword,
                            nQXMDBG100::tStatus2& status) override = 0;
  nQXORB100::tWString getUserDefinedInfo(nQXMDBG100::tStatus2& status) const override = 0;
  void setUserDefinedInfo(const nQXORB100::tWString& text, nQXMDBG100::tStatus2& status) override = 0;
  uint32_t getUserDefinedInfoMaxSize(nQXMDBG100::tStatus2& status) override = 0;
  uint32_t isSelfCalibrationSupported(nQXMDBG100::tStatus2& status) const override = 0;
  void selfCalibrate(nQXMDBG100::tStatus2& status) override = 0;
  uint32_t getRecommendedExternalCalibrationInterval(nQXMDBG100::tStatus2& status) const override = 0;
  void restoreLastExternalCalibrationConstants(nQXMDBG100::tStatus2& status) override = 0;

  // Binds the manager to the device. `familyFlag` is 1 for the V31x clients
  // and 0 for V22A. The manager keeps its own duplicate of the proxy if it
  // needs one.
  virtual void initialize(nQXMRL120::iDriverProxy& proxy, uint32_t familyFlag, nQXMDBG100::tStatus2& status) = 0;
  virtual void selfTest(nQXMDBG100::tStatus2& status) = 0;

 protected:
  iDMMCalibrationManager() noexcept = default;
};

}  // namespace nQXSLD110
