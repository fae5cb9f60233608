#pragma once
// The multimeter's calibration manager: the calibration framework's view of
// one device. The driver clients create it by name through the class
// registry ("nQXDMM220::tCalibrationManager") and initialize it with their
// driver proxy and their family's self-calibration flag.
//
// It never programs the device itself: initialize builds a private runtime
// holding one calibration primitive (tCalibrationSettings with the device
// name) and a driver client of its own, and each query is one runtime
// operation of the calibration protocol (calibrationProtocol.h), run by the
// calibration supervisor through the plug-in's exports. Failures reach the
// caller translated into the framework's codes, with the device as report
// item 1 (translateCalibrationFailure); the calibration date's failed
// operation and an unconvertible date are the exceptions.
//
// The manager is usable once it holds a runtime and a driver client; both
// stay when a later step of initialize fails. Every operation does nothing
// on an error status unless its comment says otherwise. The manager takes
// no locks and starts no threads; the bound driver proxy is the framework's
// and is used only inside initialize.

#include <time.h>
#include <cstddef>
#include <cstdint>
#include <ctime>

#include "qxcal/iCalibrationTemperature.h"
#include "qxcommon/classRegistry.h"
#include "qxmdbg/tStatus2.h"
#include "qxmrl/driverProxy.h"
#include "qxmrl/runtime.h"
#include "qxorb/tGUID.h"
#include "qxorb/tString.h"
#include "qxsld/iDMMCalibrationManager.h"
#include "qxsld/tDMMDriverClient.h"

namespace nQXMRL100 {
class tFixedSizeControlParameterBlock;
}  // namespace nQXMRL100

namespace nQXDMM220 {

// Seconds since 1904-01-01 00:00:00 UTC of a time_t value: 0 and the sum, or
// kValueOverflow when the sum does not fit (seconds then 0).
int32_t secondsSince1904(time_t value, int64_t& seconds) noexcept;

// Replaces an error in the status with the calibration framework's code and
// a description naming the device (report item 1) and, for a failed self
// test, the result and the message (report item 7); a success or a warning
// passes untouched. The message is narrow text in the process locale.
void translateCalibrationFailure(const nQXORB100::tGUID& device, int32_t lastSelfTestResult, const char* message,
                                 size_t length, nQXMDBG100::tStatus2& status) noexcept;

class tCalibrationManager final : public nQXSLD110::iDMMCalibrationManager, public nQXCAL100::iCalibrationTemperature {
  QX_REGISTERED_CLASS(tCalibrationManager)
 public:
  tCalibrationManager() noexcept = default;
  // Undoes the runtime's reservation (second step first), returns the
  // primitive ID, destroys the runtime and the driver client; each step under
  // a status of its own whose outcome is dropped.
  ~tCalibrationManager() override;
  tCalibrationManager(const tCalibrationManager&) = delete;
  tCalibrationManager& operator=(const tCalibrationManager&) = delete;

  // External calibration, passwords, writing the user-defined text and
  // restoring constants are not offered: kCalibrationOperationNotSupported
  // with the device item; outs are not written, an earlier error stays.
  void initializeExternalCalibration(const nQXORB100::tWString& password, uint32_t& sessionOut,
                                     nQXMDBG100::tStatus2& status) override;
  void closeExternalCalibration(nQXCAL100::tEndCalAction action, uint32_t& resultOut,
                                nQXMDBG100::tStatus2& status) override;
  // {0, 0} when nothing was read; a failed operation reaches the caller
  // untranslated, and so do fields that form no date (isCalibrationDate)
  // and a date the C library cannot convert (kCalibrationDateNotConvertible).
  nQXCAL100::tAbsoluteTime getLastCalibrationDateAndTime(nQXCAL100::tCalibrationArea area,
                                                         nQXMDBG100::tStatus2& status) const override;
  // 0.0 for a simulated device.
  double getLastCalibrationTemperature(nQXCAL100::tCalibrationArea area, nQXMDBG100::tStatus2& status) const override;
  void changeExtCalPassword(const nQXORB100::tWString& oldPassword, const nQXORB100::tWString& newPassword,
                            nQXMDBG100::tStatus2& status) override;
  nQXORB100::tWString getUserDefinedInfo(nQXMDBG100::tStatus2& status) const override;
  void setUserDefinedInfo(const nQXORB100::tWString& text, nQXMDBG100::tStatus2& status) override;
  uint32_t getUserDefinedInfoMaxSize(nQXMDBG100::tStatus2& status) override;
  // The flag given to initialize, whatever the status holds.
  uint32_t isSelfCalibrationSupported(nQXMDBG100::tStatus2& status) const override;
  // kUnsupportedMode on a manager without runtime or driver client.
  void selfCalibrate(nQXMDBG100::tStatus2& status) override;
  // Months, from the capability record of the product number (0 without
  // one); the status is not read.
  uint32_t getRecommendedExternalCalibrationInterval(nQXMDBG100::tStatus2& status) const override;
  void restoreLastExternalCalibrationConstants(nQXMDBG100::tStatus2& status) override;

  void initialize(nQXMRL120::iDriverProxy& proxy, uint32_t familyFlag, nQXMDBG100::tStatus2& status) override;
  // Operation 256, then 263 for the message when the reported length is
  // positive and no longer than the supervisor can write (a longer one gives
  // kUnsupportedMode).
  void selfTest(nQXMDBG100::tStatus2& status) override;
  double getCalibrationTemperature(nQXMDBG100::tStatus2& status) const override;

 private:
  bool usable() const noexcept { return _runtime != nullptr && _driverClient != nullptr; }
  // One runtime operation with the protocol's request block (the area) and
  // the given reply block or none.
  void run(uint32_t code, int32_t area, nQXMRL100::tFixedSizeControlParameterBlock* reply,
           nQXMDBG100::tStatus2& status) const;
  void reportUnsupported(nQXMDBG100::tStatus2& status) const;
  void createDriverClient(const char* location, nQXMDBG100::tStatus2& status);
  void readDeviceRecord(const char* location, nQXORB100::tWString& deviceName, nQXMDBG100::tStatus2& status);
  void deployCalibrationPrimitive(const char* location, const char* deviceName, nQXMDBG100::tStatus2& status);

  nQXORB100::tGUID _device;
  nQXMRL120::iDriverProxy* _driverProxy = nullptr;  // the framework's; used only in initialize
  nQXSLD110::tDMMDriverClient* _driverClient = nullptr;
  nQXMRL110::iRuntime* _runtime = nullptr;
  uint32_t _runtimePrimitiveID = 0;
  int32_t _lastSelfTestResult = 0;
  uint32_t _productNumber = 0;
  uint32_t _selfCalibrationSupported = 0;
};

}  // namespace nQXDMM220
