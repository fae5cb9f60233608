#pragma once
// A test double of the calibration service's manager, for the driver
// clients' tests; it is never part of a product library. While a
// tCalibrationManagerRegistration lives, the class name the clients create,
// "nQXDMM220::tCalibrationManager", gives the double; while a
// tWrongClassRegistration lives, it gives an object that is no calibration
// manager. The double logs what it is asked, on the stand-ins' event
// sequence, so the log merges with the framework's recording.

#include <cstdint>
#include <vector>

#include "qxsld/iDMMCalibrationManager.h"
#include "qxcal/iCalibrationTemperature.h"
#include "qxcommon/classRegistry.h"
#include "qxorb/tClass.h"
#include "qxorb/tGUID.h"

namespace nQXDMM220 {

class tCalibrationManager final : public nQXSLD110::iDMMCalibrationManager, public nQXCAL100::iCalibrationTemperature {
  QX_REGISTERED_CLASS(tCalibrationManager)

 public:
  tCalibrationManager() noexcept;
  ~tCalibrationManager() override;

  void initialize(nQXMRL120::iDriverProxy& proxy, uint32_t familyFlag, nQXMDBG100::tStatus2& status) override;
  void selfTest(nQXMDBG100::tStatus2& status) override;
  double getCalibrationTemperature(nQXMDBG100::tStatus2& status) const override;

  // The calibration operations are not the clients' business: they answer
  // without doing anything.
  void initializeExternalCalibration(const nQXORB100::tWString& password, uint32_t& sessionOut,
                                     nQXMDBG100::tStatus2& status) override;
  void closeExternalCalibration(nQXCAL100::tEndCalAction action, uint32_t& resultOut,
                                nQXMDBG100::tStatus2& status) override;
  nQXCAL100::tAbsoluteTime getLastCalibrationDateAndTime(nQXCAL100::tCalibrationArea area,
                                                         nQXMDBG100::tStatus2& status) const override;
  double getLastCalibrationTemperature(nQXCAL100::tCalibrationArea area, nQXMDBG100::tStatus2& status) const override;
  void changeExtCalPassword(const nQXORB100::tWString& oldPassword, const nQXORB100::tWString& newPassword,
                            nQXMDBG100::tStatus2& status) override;
  nQXORB100::tWString getUserDefinedInfo(nQXMDBG100::tStatus2& status) const override;
  void setUserDefinedInfo(const nQXORB100::tWString& text, nQXMDBG100::tStatus2& status) override;
  uint32_t getUserDefinedInfoMaxSize(nQXMDBG100::tStatus2& status) override;
  uint32_t isSelfCalibrationSupported(nQXMDBG100::tStatus2& status) const override;
  void selfCalibrate(nQXMDBG100::tStatus2& status) override;
  uint32_t getRecommendedExternalCalibrationInterval(nQXMDBG100::tStatus2& status) const override;
  void restoreLastExternalCalibrationConstants(nQXMDBG100::tStatus2& status) override;
};

// An object of another class under the manager's name.
class tWrongCalibrationManager final : public virtual nQXORB100::tObject {
  QX_REGISTERED_CLASS(tWrongCalibrationManager)

 public:
  tWrongCalibrationManager() noexcept;
  ~tWrongCalibrationManager() override;
};

}  // namespace nQXDMM220

namespace qxtest {

inline constexpr const char* kCalibrationManagerClassName = "nQXDMM220::tCalibrationManager";

class tCalibrationManagerRegistration {
 public:
  tCalibrationManagerRegistration();

 private:
  nQXORB100::tClassImplementation _registration;
};

class tWrongClassRegistration {
 public:
  tWrongClassRegistration();

 private:
  nQXORB100::tClassImplementation _registration;
};

struct tManagerEvent {
  enum tKind { initialize, selfTest, destroy };
  uint64_t sequence;  // qxpalu_standin::nextEventSequence
  tKind kind;
  int32_t statusOnEntry;    // initialize and selfTest are logged on any status; they act on none that holds an error
  nQXORB100::tGUID device;  // initialize
  uint32_t familyFlag;      // initialize
};

// The double's log since the last clear; failures set here are set by every
// later initialize or selfTest until cleared (0: none).
std::vector<tManagerEvent> managerEvents();
void clearManagerDouble();
void failManagerInitialize(int32_t code);
void failManagerSelfTest(int32_t code);
// Live objects of the double and of the wrong class.
int liveManagers();
int liveWrongManagers();

}  // namespace qxtest
