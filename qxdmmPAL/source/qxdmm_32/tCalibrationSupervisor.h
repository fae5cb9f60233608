#pragma once
// The supervisor of the calibration primitive: the driver framework creates
// it by name ("nQXDMM220::tCalibrationSupervisor"), binds a copy of the
// calibration settings and delivers the runtime operations of the
// calibration protocol (calibrationProtocol.h) to control. Each operation
// but the self-test message opens a session of the plug-in's own exports on
// the device name, runs one export and closes the session again before
// control returns. It takes no locks and converts no text.
//
// A device name of 100 characters or more does not fit the open's buffer:
// such a name opens nothing (a prefix could name another device) and the
// operation fails with 0xBFFA4006, its reply fields zero or empty.

#include <cstdint>

#include "qxcommon/classRegistry.h"
#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"
#include "qxmrl/controlParameterBlock.h"
#include "qxmrl/primitiveSupervisor.h"
#include "qxorb/tString.h"
#include "tCalibrationSettings.h"

namespace nQXDMM220 {

struct tCalibrationOperationRow;

class tCalibrationSupervisor final : public nQXMRL100::iPrimitiveSupervisor {
  QX_REGISTERED_CLASS(tCalibrationSupervisor)
 public:
  tCalibrationSupervisor() noexcept = default;
  // Deletes the held settings copy.
  ~tCalibrationSupervisor() override;
  tCalibrationSupervisor(const tCalibrationSupervisor&) = delete;
  tCalibrationSupervisor& operator=(const tCalibrationSupervisor&) = delete;

  // Holds a clone of the settings and copies their device name. Null
  // settings, settings of another class, or a clone that fails or is of
  // another class give -89000 and hold nothing new; a name that cannot be
  // copied gives -50352. A second bind replaces the earlier copy.
  void bindSettings(const nQXMRL100::iPrimitiveSettings* settings, nQXMDBG100::tStatus2& status) override;
  // Assigns the settings to the held copy; the device name in use stays the
  // bound one. Null settings, settings of another class or no bound copy:
  // -89000, nothing changes.
  void updateSettings(const nQXMRL100::iPrimitiveSettings* settings, nQXMDBG100::tStatus2& status) override;
  // The framework's other hooks; the supervisor needs none of them.
  void prepareReserve(nQXMDBG100::tStatus2& status) override;
  void reserve(nQXMDBG100::tStatus2& status) override;
  void commit(nQXMDBG100::tStatus2& status) override;
  void start(nQXMDBG100::tStatus2& status) override;
  void stop(nQXMDBG100::tStatus2& status) override;
  void uncommit(nQXMDBG100::tStatus2& status) override;
  // Runs operation 256 to 263; any other code changes nothing. A missing
  // request block where the area is read gives 0xBFFA4006 before any open; a
  // missing reply block gives 0xBFFA4006 once the operation has run.
  void control(uint32_t operation, nQXMRL100::iControlParameterBlock* request, nQXMRL100::iControlParameterBlock* reply,
               nQXMDBG100::tStatus2& status) override;
  void prepareUnreserve(nQXMDBG100::tStatus2& status) override;
  void unreserve(nQXMDBG100::tStatus2& status) override;

 private:
  class tSession;

  void selfTest(nQXMRL100::iControlParameterBlock* reply, nQXMDBG100::tStatus2& status);
  void selfCalibrate(nQXMDBG100::tStatus2& status);
  void query(const tCalibrationOperationRow& row, nQXMRL100::iControlParameterBlock* request,
             nQXMRL100::iControlParameterBlock* reply, nQXMDBG100::tStatus2& status);
  void selfTestMessage(nQXMRL100::iControlParameterBlock* reply, nQXMDBG100::tStatus2& status);
  // Appends text and a carriage return to the self-test message.
  void appendToMessage(const char* text, size_t length);
  void appendErrorDescription(ViSession vi, nQXMDBG100::tStatus2& written);

  tCalibrationSettings* _settings = nullptr;
  nQXORB100::tString _deviceName;
  nQXORB100::tString _selfTestMessage;
  bool _messageFailed = false;
};

}  // namespace nQXDMM220
