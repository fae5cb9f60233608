/*
 * Puts a fixed measurement setup into a device's front end by playing one scan list entry through
 * a private runtime. configure has the entry's words built on first use, through
 * buildFrontEndWords, where the two concrete classes differ in the mode they choose. It then
 * creates a runtime with a scan list controller and a FIFO, reserves it, plays both, stops them
 * and takes everything down again. Errors after the runtime exists do not cut the method short, so
 * the clean-up is reached on those paths too.
 */
#include "qxsld/tV22AFrontEndConfig.h"

#include "codes.h"
#include "framework/runtimeSteps.h"
#include "qxdmmcaps/positions.h"
#include "qxmrl/changeList.h"
#include "qxmrl/identifiers.h"
#include "qxmrl/runtime.h"
#include "qxpalu/timer.h"
#include "qxrt/component.h"
#include "qxsld/tFIFOPrimitiveSettings.h"
#include "qxsld/tScanListControllerPrimitiveSettings.h"

namespace nQXSLD110 {

namespace {

namespace mode = nQXDMMCAPS000::modePosition;
namespace range = nQXDMMCAPS000::rangePosition;
namespace impedance = nQXDMMCAPS000::impedancePosition;

constexpr const char* kSourceFile = "source/driver/tV22AFrontEndConfig";

enum tSourceLine : int32_t {
  kLineNoRuntime = 66,
  kLineNoChangeList = 72,
  // Lines of the word list's growth, its count and a missing record: failures
  // the unit reports of its own, numbered apart from the lines above.
  kLineWords = 120,
  kLineWordCount = 90,
  kLineNoRecord = 40,
};

constexpr uint32_t kOperationPlay = 1;
constexpr uint32_t kOperationStop = 4;
constexpr uint64_t kInitializingPauseMilliseconds = 5;

// The words around the front-end register values; kFrontEnd marks the three
// places they take, in the order of the transition's positions 17, 16, 15.
constexpr int32_t kFrontEnd = -1;
// The marker -1 cannot be mistaken for a real word, as the others are 0, 1 and 0x0066.
constexpr int32_t kWordTemplate[] = {0x0066, 0, 0, 0, 0, 1, kFrontEnd, kFrontEnd, kFrontEnd, 1, 0, 0, 0};

constexpr qxrt::tUnitStatus setCode{kSourceFile};

}  // namespace

tBaseV22AFrontEndConfig::~tBaseV22AFrontEndConfig() = default;
tV22AFrontEndConfig::~tV22AFrontEndConfig() = default;
tUSBV22AFrontEndConfig::~tUSBV22AFrontEndConfig() = default;

void tV22AFrontEndConfig::buildFrontEndWords(nQXMDBG100::tStatus2& status) { buildWords(mode::kModeDCVoltage, status); }

void tUSBV22AFrontEndConfig::buildFrontEndWords(nQXMDBG100::tStatus2& status) {
  buildWords(mode::kModeACVoltageACCouple, status);
}

void tBaseV22AFrontEndConfig::buildWords(uint32_t modePosition, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (_record == nullptr) return setCode(status, kMissingResource, kLineNoRecord);
  if (!_words.resize(_record->deviceInfo->wordsPerHardwareEntry))
    return setCode(status, qxrt::kStatus2MemoryFull, kLineWords);

  // Fields that are not set below start as zero.
  nQXDMMCAPS000::tDMMCapsTransition transition{};
  // The positions index tables in the record, which hold the constants for its own product.
  transition.newMode = _record->modeConstants[modePosition];
  transition.newRange = _record->rangeConstants[range::kRange300];
  transition.newThird = _record->impedanceConstants[impedance::kImpedance10M];
  transition.force = 1;
  // Must run before frontEndBytes is read: it works on the transition in place, and the values are
  // taken from there.
  _record->prepareMeasurement(&transition);
  const uint32_t frontEnd[] = {transition.frontEndBytes[2], transition.frontEndBytes[1], transition.frontEndBytes[0]};

  // A record with fewer words per entry keeps the first ones only.
  size_t next = 0;
  for (size_t i = 0; i < std::size(kWordTemplate) && i < _words.size(); ++i) {
    // next moves on only at a marker, so positions 6, 7 and 8 take frontEndBytes 2, 1 and 0. With
    // 8 words per entry the loop stops after position 7 and frontEndBytes 0 is not used.
    const int32_t word = kWordTemplate[i] == kFrontEnd ? static_cast<int32_t>(frontEnd[next++]) : kWordTemplate[i];
    _words.data()[i] = static_cast<uint16_t>(word);
  }
  // Set only after the words are complete, so a failed build is tried again by the next configure.
  _built = 1;
}

void tBaseV22AFrontEndConfig::configure(const char* deviceName, const nQXORB100::tGUID& device,
                                        nQXDMMCAPS000::tDMMCaps* record, bool initializing,
                                        nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  // Stored before the words are built, because buildWords reads the record from the member.
  _record = record;
  if (record == nullptr) return setCode(status, kMissingResource, kLineNoRecord);
  // The words are kept for later calls and not rebuilt for another record, so one object should
  // serve one device record.
  if (_built == 0) buildFrontEndWords(status);
  if (status.isFatal()) return;

  nQXMRL110::iRuntime* runtime = nullptr;
  nQXMRL100::iRuntimeSpecificationChangeList* changeList = nullptr;
  if (!createPrivateRuntime(runtime, changeList, setCode, kLineNoRuntime, kLineNoChangeList, status)) return;

  nQXMRL100::tEnvironmentID environment(kPrivateEnvironmentKind, deviceName, status);

  const uint32_t scanListID = runtime->allocateRuntimePrimitiveID(status);
  tScanListControllerPrimitiveSettings scanList;
  identifyPrimitive(scanList, scanListID, device, record->primitiveClassNames->scanListController, status);
  // Guards the narrowing to uint32_t in the next statement, which would otherwise cut off a larger
  // count.
  if (_words.size() > UINT32_MAX) setCode(status, kLengthTooLarge, kLineWordCount);
  scanList.setScanList(_words.data(), static_cast<uint32_t>(_words.size()), status);

  const uint32_t fifoID = runtime->allocateRuntimePrimitiveID(status);
  tFIFOPrimitiveSettings fifo;
  identifyFIFO(fifo, fifoID, device, *record, status);

  // Both settings are complete by now and go into one change list, so a single apply covers the
  // two primitives.
  changeList->addPrimitiveSettings(scanList, scanList.getSupervisorClassName(status), environment, status);
  changeList->addPrimitiveSettings(fifo, fifo.getSupervisorClassName(status), environment, status);
  runtime->applyChangeList(*changeList, status);
  changeList->runPostDeploymentStep(status);
  reserveRuntime(*runtime, status);

  // The FIFO is started first, so that it is already playing when the scan list begins.
  runRuntimeOperation(*runtime, fifoID, kOperationPlay, status);
  runRuntimeOperation(*runtime, scanListID, kOperationPlay, status);
  // Initialization plays the scan list a second time and waits 5 ms before the stop below. After
  // an error the wait is skipped, as nothing would be gained by it.
  if (initializing) {
    runRuntimeOperation(*runtime, scanListID, kOperationPlay, status);
    if (status.isNotFatal()) tThreadUtility::sleep(kInitializingPauseMilliseconds, kTimerUnitMilliseconds);
  }

  // Stopping needs the fresh status: runRuntimeOperation does nothing on an error status, so after
  // a failed play the caller's own status would leave the primitives unstopped.
  cleanUp(status, [&](nQXMDBG100::tStatus2& fresh) { runRuntimeOperation(*runtime, fifoID, kOperationStop, fresh); });
  cleanUp(status,
          [&](nQXMDBG100::tStatus2& fresh) { runRuntimeOperation(*runtime, scanListID, kOperationStop, fresh); });
  unreserveRuntime(*runtime, status);
  // The IDs go back while the runtime still exists, since the release is a call on it. The two
  // releases share one fresh status, unlike the other steps, so the second sees an error from the
  // first.
  cleanUp(status, [&](nQXMDBG100::tStatus2& fresh) {
    runtime->releaseRuntimePrimitiveID(scanListID, fresh);
    runtime->releaseRuntimePrimitiveID(fifoID, fresh);
  });
  cleanUp(status, [&](nQXMDBG100::tStatus2& fresh) { nQXMRL110::tRuntimeFactory::destroyRuntime(runtime, fresh); });
  cleanUp(status, [&](nQXMDBG100::tStatus2& fresh) {
    nQXMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(changeList, fresh);
  });
}

}  // namespace nQXSLD110
