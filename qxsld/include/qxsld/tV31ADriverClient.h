#pragma once
// tV31ADriverClient: the driver client of the V31x devices (V31A, V31B,
// V31C): SHARC programs, soft and full reset, re-initialization, the internal
// self test and the calibration manager's family flag 1. Registered as
// "nQXSLD110::tV31ADriverClient"; the device engine casts a client to it to
// load programs.
//
// Every operation returns at once on an error status. Without the proxy or
// the capability record that `initialize` supplies, an operation that needs
// them gives kMissingResource and sends nothing.

#include "qxsld/tDMMDriverClient.h"
#include "qxsld/export.h"
#include "qxsld/tFirmwareProgramHelper.h"
#include "qxcommon/classRegistry.h"
#include "qxmdbg/tStatus2.h"

class tTimerStopwatch;

namespace nQXSLD110 {

class QXSLD_API tV31ADriverClient : public virtual tDMMDriverClient {
  QX_REGISTERED_CLASS(tV31ADriverClient)

 public:
  // The usage type that names a self-test program that could not be loaded.
  static constexpr int32_t kUsageTypeSelfTestProgram = 222;
  // Control 6 follows control 3 after more than this many whole milliseconds.
  static constexpr uint64_t kSelfTestWaitMilliseconds = 499;

  tV31ADriverClient() noexcept = default;
  ~tV31ADriverClient() override;

  void disableDriver(nQXMDBG100::tStatus2& status) override;
  void enableDriver(nQXMDBG100::tStatus2& status) override;
  // Phase 0 (3, 4, 7) in a private runtime, the "selftest" program, phase 1
  // (5, a wait of at least 500 ms after 3, 6, 7), then the acquisition
  // program again on a status of its own. A "selftest" program that fails to
  // load after a clean phase 0 gives kSelfTestFailed with usage type
  // kUsageTypeSelfTestProgram.
  void internalSelfTest(nQXMDBG100::tStatus2& status) override;
  // 17, 18, then the base's reset (22 and reinitializeDevice).
  void deviceReset(nQXMDBG100::tStatus2& status) override;
  // The default acquisition program.
  virtual void loadSharcProgram(nQXMDBG100::tStatus2& status);
  virtual void loadSharcProgram(tFirmwareType type, nQXMDBG100::tStatus2& status);
  // The program of the file.
  virtual void loadSharcProgram(const char* path, nQXMDBG100::tStatus2& status);
  // The manager's initialize with the family flag 1.
  void initializeCalibrationManager(nQXMDBG100::tStatus2& status) override;
  // The default acquisition program, nothing else.
  void softReset(nQXMDBG100::tStatus2& status) override;
  // A tV31ADriverInitializer on the held proxy.
  void reinitializeDevice(nQXMDBG100::tStatus2& status) override;

 private:
  void load(tFirmwareType type, const char* path, nQXMDBG100::tStatus2& status);
  void runSelfTestPhase(int phase, tTimerStopwatch& stopwatch, nQXMDBG100::tStatus2& status);
};

}  // namespace nQXSLD110
