#pragma once
// The calibration framework's view of a device's calibration manager.
// Registered as abstract under "nQXCAL100::iCalibrationManager".
//
// Slots after the registry members and destructors, in this order:
// initializeExternalCalibration, closeExternalCalibration,
// getLastCalibrationDateAndTime, getLastCalibrationTemperature,
// changeExtCalPassword, getUserDefinedInfo, setUserDefinedInfo,
// getUserDefinedInfoMaxSize, isSelfCalibrationSupported, selfCalibrate,
// getRecommendedExternalCalibrationInterval,
// restoreLastExternalCalibrationConstants.

#include <cstdint>

#include "qxcal/export.h"
#include "qxmdbg/tStatus2.h"
#include "qxorb/interfaceMembers.h"
#include "qxorb/tObject.h"
#include "qxorb/tString.h"

namespace nQXCAL100 {

// What closing an external calibration does with the new constants.
enum tEndCalAction : int32_t { kEndCalActionCommit = 0, kEndCalActionCancel = 1 };

// The calibration whose date or temperature is asked for; travels as an int32.
// Area 0 is the self-calibration, any other the external calibration.
enum tCalibrationArea : int32_t { kCalibrationAreaSelf = 0, kCalibrationAreaExternal = 1 };

// A point in time: whole seconds since 1904-01-01 00:00:00 UTC and a binary
// fraction of a second (2^-64 units).
struct tAbsoluteTime {
  uint64_t fraction;
  int64_t seconds;
};

class QXCAL_API iCalibrationManager : public virtual nQXORB100::tObject {
  QXORB_INTERFACE_MEMBERS(iCalibrationManager)
 public:
  ~iCalibrationManager() override;

  virtual void initializeExternalCalibration(const nQXORB100::tWString& password, uint32_t& sessionOut,
                                             nQXMDBG100::tStatus2& status) = 0;
  virtual void closeExternalCalibration(tEndCalAction action, uint32_t& resultOut, nQXMDBG100::tStatus2& status) = 0;
  virtual tAbsoluteTime getLastCalibrationDateAndTime(tCalibrationArea area, nQXMDBG100::tStatus2& status) const = 0;
  virtual double getLastCalibrationTemperature(tCalibrationArea area, nQXMDBG100::tStatus2& status) const = 0;
  virtual void changeExtCalPassword(const nQXORB100::tWString& oldPassword, const nQXORB100::tWString& newPassword,
                                    nQXMDBG100::tStatus2& status) = 0;
  virtual nQXORB100::tWString getUserDefinedInfo(nQXMDBG100::tStatus2& status) const = 0;
  virtual void setUserDefinedInfo(const nQXORB100::tWString& text, nQXMDBG100::tStatus2& status) = 0;
  virtual uint32_t getUserDefinedInfoMaxSize(nQXMDBG100::tStatus2& status) = 0;
  // 1 or 0.
  virtual uint32_t isSelfCalibrationSupported(nQXMDBG100::tStatus2& status) const = 0;
  virtual void selfCalibrate(nQXMDBG100::tStatus2& status) = 0;
  // Months.
  virtual uint32_t getRecommendedExternalCalibrationInterval(nQXMDBG100::tStatus2& status) const = 0;
  virtual void restoreLastExternalCalibrationConstants(nQXMDBG100::tStatus2& status) = 0;
};

}  // namespace nQXCAL100
