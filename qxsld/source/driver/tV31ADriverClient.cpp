/*
 * Runs a device through its driver proxy: it downloads signal processor programs, resets the
 * device and carries out a two-phase self-test. The program loads of the client pass through load,
 * which builds a new helper for each download, while reinitializeDevice leaves its download to the
 * initializer. The self-test phases share one stopwatch: phase 0 starts it, the self-test program
 * is downloaded while it runs, and phase 1 waits on it before going on. One status runs through
 * the steps, and steps that must happen after an error go through cleanUp, which hands them a
 * status of their own.
 */
#include "qxsld/tV31ADriverClient.h"

#include "codes.h"
#include "framework/controlCodes.h"
#include "framework/runtimeSteps.h"
#include "qxsld/tV31ADriverInitializer.h"
#include "qxmrl/changeList.h"
#include "qxmrl/identifiers.h"
#include "qxmrl/runtime.h"
#include "qxpalu/timer.h"
#include "qxrt/component.h"
#include "qxsld/tFIFOPrimitiveSettings.h"

namespace nQXSLD110 {

namespace {

constexpr const char* kSourceFile = "source/driver/tV31ADriverClient";

enum tSourceLine : int32_t {
  kLineSelfTestProgram = 129,
  kLineDeviceReset = 166,
  kLineReinitialize = 461,
  // Lines of a missing proxy, record, manager, runtime or change list and of
  // the timer's reports: failures the unit reports of its own, numbered apart
  // from the lines above.
  kLineSelfTestNoDevice = 100,
  kLineNoRuntime = 200,
  kLineNoChangeList = 206,
  kLineTimer = 240,
  kLineNoManager = 480,
};

constexpr uint32_t kFamilyFlag = 1;

constexpr qxrt::tUnitStatus setCode{kSourceFile};

// A timer's code in the status; its warnings (a counter that went back) are
// dropped, because the wait only needs the forward time.
void takeTimerError(nQXMDBG100::tStatus2& status, int32_t timer) noexcept {
  if (timer < 0) setCode(status, timer, kLineTimer);
}

// The self-test failure the device engine reports by its first usage type.
void reportSelfTestProgramMissing(nQXMDBG100::tStatus2& status) noexcept {
  // The load's own error is dropped here, so the caller sees kSelfTestFailed with the usage type
  // instead of a file or download error.
  status.clear();
  auto* description = new nQXMDBG100::tStatus2Description();
  const int32_t usageTypes[] = {tV31ADriverClient::kUsageTypeSelfTestProgram};
  if (description != nullptr &&
      !description->addReportItem(nQXMDBG100::tStatus2Description::kUsageTypeKey, usageTypes, 1)) {
    // Without its item the description is of no use; the failure is then reported without one.
    delete description;
    description = nullptr;
  }
  status._allocateImplementationObject(kSelfTestFailed, qxrt::kComponent, kSourceFile, kLineSelfTestProgram,
                                       description);
}

// Polls, yielding between polls, until more than the minimum has passed since
// the stopwatch started; a timer error ends the wait.
void waitForSelfTestMinimum(tTimerStopwatch& stopwatch, nQXMDBG100::tStatus2& status) noexcept {
  while (status.isNotFatal()) {
    int32_t timer = 0;
    const uint64_t elapsed = stopwatch.getElapsedTime(kTimerUnitMilliseconds, timer);
    takeTimerError(status, timer);
    // The comparison is strict, so an elapsed time equal to the minimum polls once more. A
    // positive timer value, a warning, leaves the status alone but also keeps this reading from
    // ending the wait.
    if (status.isFatal() || (timer == 0 && elapsed > tV31ADriverClient::kSelfTestWaitMilliseconds)) return;
    tThreadUtility::yield();
  }
}

}  // namespace

tV31ADriverClient::~tV31ADriverClient() = default;

void tV31ADriverClient::disableDriver(nQXMDBG100::tStatus2& status) { tDMMDriverClient::disableDriver(status); }

void tV31ADriverClient::enableDriver(nQXMDBG100::tStatus2& status) { tDMMDriverClient::enableDriver(status); }

// The order matters: phase 0 sends its control codes, the self-test program is loaded, and phase 1
// sends the rest. A failed phase 0 or load makes phase 1 return at once.
void tV31ADriverClient::internalSelfTest(nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (driverProxy() == nullptr || capabilityRecord() == nullptr) {
    return setCode(status, kMissingResource, kLineSelfTestNoDevice);
  }
  tTimerTimebasePrecise timebase;
  tTimerStopwatch stopwatch(timebase);
  runSelfTestPhase(0, stopwatch, status);
  // Remembered because load leaves an already fatal status untouched. Without this flag a phase 0
  // error would look like a failed load and be replaced by the missing-program report.
  const bool phaseZeroFailed = status.isFatal();
  load(kFirmwareSharcSelfTest, "", status);
  // A program that could not be loaded for lack of memory says so: the
  // device has not failed a test.
  const bool memory = status.code == qxrt::kStatus2MemoryFull || status.code == qxrt::kMemoryFull;
  if (!phaseZeroFailed && status.isFatal() && !memory) reportSelfTestProgramMissing(status);
  runSelfTestPhase(1, stopwatch, status);
  // The acquisition program is put back even after a failed test. load does nothing on a fatal
  // status, so it must run on the separate one that cleanUp supplies.
  cleanUp(status, [&](nQXMDBG100::tStatus2& fresh) { load(kFirmwareSharcAcquisition, "", fresh); });
}

// Codes 17 and 18 go out before the base class does its own reset.
void tV31ADriverClient::deviceReset(nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  nQXMRL120::iDriverProxy* proxy = driverProxy();
  if (proxy == nullptr) return setCode(status, kMissingResource, kLineDeviceReset);
  proxy->control(kControlCode17, nullptr, nullptr, status);
  proxy->control(kControlCode18, nullptr, nullptr, status);
  tDMMDriverClient::deviceReset(status);
}

void tV31ADriverClient::loadSharcProgram(nQXMDBG100::tStatus2& status) { load(kFirmwareSharcAcquisition, "", status); }

void tV31ADriverClient::loadSharcProgram(tFirmwareType type, nQXMDBG100::tStatus2& status) { load(type, "", status); }

void tV31ADriverClient::loadSharcProgram(const char* path, nQXMDBG100::tStatus2& status) {
  load(kFirmwareFromPath, path, status);
}

void tV31ADriverClient::initializeCalibrationManager(nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  // Both missing resources report the same line, so the status does not tell which of the two was
  // null.
  if (driverProxy() == nullptr || calibrationManager() == nullptr) {
    return setCode(status, kMissingResource, kLineNoManager);
  }
  calibrationManager()->initialize(*driverProxy(), kFamilyFlag, status);
}

// A soft reset here is just a new download of the acquisition program.
void tV31ADriverClient::softReset(nQXMDBG100::tStatus2& status) { loadSharcProgram(status); }

void tV31ADriverClient::reinitializeDevice(nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (driverProxy() == nullptr) return setCode(status, kMissingResource, kLineReinitialize);
  tV31ADriverInitializer initializer;
  initializer.initialize(*driverProxy(), status);
}

// The path counts only for kFirmwareFromPath; the other types build theirs from the capability
// record. If setup fails, download returns at once.
void tV31ADriverClient::load(tFirmwareType type, const char* path, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  tFirmwareProgramHelper helper;
  helper.setup(driverProxy(), capabilityRecord(), static_cast<int32_t>(type), path, status);
  helper.download(status);
}

// Each phase builds a private runtime holding one FIFO primitive, sends its codes while that
// runtime is reserved, and takes it all down again. The caller must have checked the proxy and the
// capability record, as both are dereferenced here unchecked.
void tV31ADriverClient::runSelfTestPhase(int phase, tTimerStopwatch& stopwatch, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  nQXMRL120::iDriverProxy& proxy = *driverProxy();
  nQXMRL110::iRuntime* runtime = nullptr;
  nQXMRL100::iRuntimeSpecificationChangeList* changeList = nullptr;
  // On false both objects are already destroyed, so there is nothing to clean up.
  if (!createPrivateRuntime(runtime, changeList, setCode, kLineNoRuntime, kLineNoChangeList, status)) return;

  const uint32_t id = runtime->allocateRuntimePrimitiveID(status);
  const nQXORB100::tGUID device = proxy.getDeviceGUID(status);
  // After a fatal status this stays null, which skips the whole block but still lets the cleanup
  // below run.
  tFIFOPrimitiveSettings* settings = status.isNotFatal() ? new (status.code) tFIFOPrimitiveSettings() : nullptr;
  if (settings != nullptr) {
    identifyFIFO(*settings, id, device, *capabilityRecord(), status);
    nQXMRL100::tEnvironmentID environment(kPrivateEnvironmentKind, "", status);
    changeList->addPrimitiveSettings(*settings, settings->getSupervisorClassName(status), environment, status);
    runtime->applyChangeList(*changeList, status);
    reserveRuntime(*runtime, status);
    if (phase == 0) {
      proxy.control(kControlCode3, nullptr, nullptr, status);
      if (status.isNotFatal()) {
        int32_t timer = 0;
        // Started only once code 3 has gone through, so the minimum in phase 1 is counted from
        // here and includes the program download.
        stopwatch.start(timer);
        takeTimerError(status, timer);
      }
      proxy.control(kControlCode4, nullptr, nullptr, status);
    } else {
      proxy.control(kControlCode5, nullptr, nullptr, status);
      waitForSelfTestMinimum(stopwatch, status);
      int32_t timer = 0;
      // Takes its own error variable, so the stopwatch is stopped even when the wait ended in an
      // error.
      stopwatch.stop(timer);
      takeTimerError(status, timer);
      proxy.control(kControlCode6, nullptr, nullptr, status);
    }
  }

  // Code 7 ends both phases, after failures too, and goes out before the runtime is unreserved.
  cleanUp(status, [&](nQXMDBG100::tStatus2& fresh) { proxy.control(kControlCode7, nullptr, nullptr, fresh); });
  unreserveRuntime(*runtime, status);
  delete settings;
  cleanUp(status, [&](nQXMDBG100::tStatus2& fresh) {
    nQXMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(changeList, fresh);
  });
  // The id is given back before the runtime that issued it is destroyed.
  cleanUp(status, [&](nQXMDBG100::tStatus2& fresh) { runtime->releaseRuntimePrimitiveID(id, fresh); });
  cleanUp(status, [&](nQXMDBG100::tStatus2& fresh) { nQXMRL110::tRuntimeFactory::destroyRuntime(runtime, fresh); });
}

}  // namespace nQXSLD110

QX_DEFINE_CLASS(nQXSLD110::tV31ADriverClient, "nQXSLD110::tV31ADriverClient", nQXSLD110::tDMMDriverClient)
