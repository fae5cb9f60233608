// Deployment of the primitive settings: the incremental build of the eight
// groups from the session's attributes, the scan list, the routes and the
// terminal operation, and the application of the change list.
#include <cstring>
#include <iterator>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/settingLimit.h"
#include "gel/engineSupport.h"
#include "gel/familySeam.h"
#include "gel/tQXGEL.h"
#include "driverCommon/tIVIStatusWrapper.h"
#include "qxdcl/tCaseInsensitiveWString.h"
#include "qxmru/iMRUFacade.h"
#include "qxpalu/memory.h"
#include "qxslgen/attributeIds.h"
#include "streams/iStreamReader.h"

namespace nQXDMM220 {

using gel::runFresh;
using gel::setCode;
using gel::terminalToWide;
using gel::toWide;

namespace {

// Environments of the deployed primitives: the user-mode buffer stream runs
// in the host's environment, everything else in the device's.
constexpr uint32_t kDeviceEnvironment = 2;
constexpr uint32_t kHostEnvironment = 1;
constexpr uint32_t kIdentifierInstance = 1;
// Only the AI control is updated with the flag set.
constexpr uint32_t kUpdateFlagAIControl = 1;
constexpr uint32_t kUpdateFlagOther = 0;

constexpr const char* kKernelModeSupervisor = "nQXMSRL100::tBufferInputStreamKernelModeSupervisor";
constexpr const char* kUserModeSupervisor = "nQXMSRL100::tBufferInputStreamUserModeSupervisor";

// Buffer streams: sample aggregates are 32-bit words.
constexpr uint32_t kAggregateBytes = 4;
constexpr uint32_t kAccessorDeployment = 2;
constexpr uint32_t kStreamBehavior = 3;
constexpr uint32_t kStreamSleepTime = 1;

// The DMA tap's configuration block.
struct tDMAAttribute {
  uint32_t id;
  uint32_t value;
};
constexpr tDMAAttribute kDMAAttributes[] = {{0x10003, 0x1000C}, {0x10022, 0x1000C}, {0x10001, 0x10005}};
constexpr uint32_t kDMAWords[] = {1, 4};
constexpr uint32_t kDMAContinuousAttribute = 0;

constexpr tQXGEL::tTransferMode kProgrammedIO = nQXSLD110::tFIFOPrimitiveSettings::kTransferProgrammedIO;
constexpr tQXGEL::tTransferMode kDMA = nQXSLD110::tFIFOPrimitiveSettings::kTransferDMA;

constexpr uint32_t kModifiersNone = nQXMRU220::tRouteSpecifier::kNoModifiers;
constexpr uint32_t kModifiersInvert = nQXMRU220::tRouteSpecifier::kInvertSignal;
constexpr uint32_t kTerminalOperationRoute = 1;
constexpr char kExternalVMC[] = "ExternalVMC";
constexpr char kVoltmeterComplete[] = "Voltmeter Complete";
// A measurement-complete slope's command values.
constexpr ViInt32 kSlopeRising = 0;
constexpr ViInt32 kSlopeFalling = 1;

// With fewer measurement infos than this the vector is brought back to the
// one the driver configures.
constexpr size_t kMeasurementInfoKeepLimit = 20;

void assignWide(const wchar_t* text, qxstd::wstring& out, nQXMDBG100::tStatus2& status) {
  if (!out.assign(text)) setCode(status, kStatus2MemoryFull, 74);
}

}  // namespace

// ---- groups

template <class T>
void tQXGEL::enterGroup(tPrimitiveGroup<T>& group, const char* supervisor, const nQXMRL100::tEnvironmentID& environment,
                        uint32_t updateFlag, tStatus2& status) {
  if (status.isFatal()) return;
  if (_changeList == nullptr) return setCode(status, kMissingObject, 90);
  if (group.added == 0) {
    _changeList->addPrimitiveSettings(group.settings, supervisor, environment, status);
    if (status.isNotFatal()) group.added = 1;
  } else {
    _changeList->updatePrimitiveSettings(group.settings, environment, updateFlag, status);
  }
  // A group whose entry failed stays dirty, so the next build enters it again.
  if (status.isFatal()) return;
  _primitiveSettingsState = kSettingsNotDeployed;
  group.dirty = 0;
}

template <class T>
bool tQXGEL::allocateGroupID(tPrimitiveGroup<T>& group, tStatus2& status) {
  if (status.isFatal() || group.id != kNoID) return false;
  uint32_t id = allocateRuntimePrimitiveID(status);
  if (status.isFatal()) return false;
  group.id = id;
  group.settings.setRuntimePrimitiveID(id, status);
  group.dirty = 1;
  return true;
}

namespace {

// The lines the build's statuses record, fixed as callers see them.
constexpr int kLineStream = 118;
constexpr int kLineNoCaps = 120;
constexpr int kLineDispatcherName = 128;
constexpr int kLineSelfCalWords = 140;
constexpr int kLineFIFOMode = 183;
constexpr int kLineDMAMode = 230;
constexpr int kLineUSBCoordinator = 257;
constexpr int kLineTriggerDirty = 282;
constexpr int kLineNoChangeList = 316;

}  // namespace

// What every group of one build reads: the stream that learns the groups'
// IDs, the two environments, the primitives' class names and the sizes of
// the buffers.
struct tQXGEL::tBuild {
  iStreamReader& stream;
  const nQXMRL100::tEnvironmentID& device;
  const nQXMRL100::tEnvironmentID& host;
  const nQXDMMCAPS000::tDMMCaps& caps;
  uint64_t bufferAggregates;
  uint64_t totalAggregates;
  uint32_t continuous;

  const nQXDMMCAPS000::tDMMCapsPrimitiveClassNames& names() const { return *caps.primitiveClassNames; }
  bool onUSB() const { return caps.deviceInfo->busKind == nQXDMMCAPS000::kBusUSB; }
};

// Builds the eight groups in the order the runtime needs them; each group
// does nothing once an earlier one failed.
void tQXGEL::buildPrimitiveSettings(tStatus2& status) {
  startGroupsAnew(status);
  updateScanListSettings(status);
  if (status.isFatal()) return;
  auto* stream =
      static_cast<iStreamReader*>(gel::readAddr(_session, "", QXDMM_ATTR_DATA_TRANSFER_STREAM, status, kLineStream));
  if (status.isFatal() || stream == nullptr) return;
  if (_caps == nullptr) return setCode(status, kMissingObject, kLineNoCaps);

  nQXMRL100::tEnvironmentID device(kDeviceEnvironment, "", status);
  nQXMRL100::tEnvironmentID host(kHostEnvironment, "", status);
  if (status.isFatal()) return;
  if (_dispatcherName.size() == 0) {
    int32_t code = 0;
    nQXORB100::tGUID::createNew(0).toString(_dispatcherName, code);
    setCode(status, code, kLineDispatcherName);
    if (status.isFatal()) return;
  }

  tBuild build{*stream, device, host, *_caps, _streamBufferSize / kAggregateBytes, _acqSize, 0};
  if (_runningSelfCal != 0) {
    _dmaTap.dirty = 1;
    _dmaCoordinator.dirty = 1;
    // Self-calibration takes two words per sample into one buffer.
    uint64_t words = 2 * static_cast<uint64_t>(_selfCalSampleCount);
    if (words > UINT32_MAX) return setCode(status, kUnsupportedMode, kLineSelfCalWords);
    build.bufferAggregates = words;
    build.totalAggregates = words;
  } else {
    build.continuous = (build.bufferAggregates < _acqSize || _isContinuous != 0) ? 1 : 0;
  }
  buildScanListController(build, status);
  buildFIFO(build, status);
  buildKernelModeStream(build, status);
  buildUserModeStream(build, status);
  // The two DMA groups stand at the end of this file.
  buildDMATap(build, status);
  buildDMACoordinator(build, status);
  buildTrigger(build, status);
  buildAIControl(build, status);
}

// The scan-list controller; the stream reads the acquisition status through it.
void tQXGEL::buildScanListController(const tBuild& build, tStatus2& status) {
  auto& slc = _scanListController;
  if (allocateGroupID(slc, status)) {
    slc.settings.setDeviceGUID(_deviceGUID, status);
    slc.settings.setIdentifier(
        nQXMRL100::tGeneralIdentifier(_deviceGUID, build.names().scanListController, kIdentifierInstance), status);
  }
  if (status.isFatal()) return;
  if (slc.dirty != 0 || getOptimizeSwitchingDirty(status) != 0) {
    slc.settings.setOptimizeSwitching(getOptimizeSwitchingTime(status), status);
    if (!_measurementInfos.empty()) {
      nQXSLGEN300::iMeasurementInfo* first = _measurementInfos[0];
      slc.settings.setMRZ(static_cast<uint32_t>(first->getI32(nQXSLGEN300::kMIMode, status)),
                          static_cast<uint32_t>(first->getI32(nQXSLGEN300::kMIRange, status)),
                          static_cast<uint32_t>(first->getI32(nQXSLGEN300::kMIInputZ, status)), status);
      slc.settings.setFirstOhmsOffset(static_cast<uint32_t>(first->getI32(nQXSLGEN300::kMIOhmsOffset, status)),
                                      status);
    }
    enterGroup(slc, slc.settings.getSupervisorClassName(status), build.device, kUpdateFlagOther, status);
    setOptimizeSwitchingDirty(0, status);
  }
  if (status.isFatal()) return;
  if (slc.added != 0) build.stream.setAcqStatusPrimitiveID(slc.id, status);
}

// The FIFO; the stream reads programmed-I/O data through it.
void tQXGEL::buildFIFO(const tBuild& build, tStatus2& status) {
  if (allocateGroupID(_fifo, status)) {
    _fifo.settings.setDeviceGUID(_deviceGUID, status);
    _fifo.settings.setIdentifier(nQXMRL100::tGeneralIdentifier(_deviceGUID, build.names().fifo, kIdentifierInstance),
                                 status);
  }
  if (status.isFatal()) return;
  if (_fifo.dirty != 0) {
    if (_dataTransferMode != kProgrammedIO && _dataTransferMode != kDMA) {
      return setCode(status, kUnsupportedMode, kLineFIFOMode);
    }
    _fifo.settings.setTransferMode(_dataTransferMode, status);
    enterGroup(_fifo, _fifo.settings.getSupervisorClassName(status), build.device, kUpdateFlagOther, status);
  }
  if (status.isFatal()) return;
  if (_fifo.added != 0) build.stream.setDataPrimitiveID(_fifo.id, status);
}

// The kernel-mode buffer stream: the device's side of the buffer.
void tQXGEL::buildKernelModeStream(const tBuild& build, tStatus2& status) {
  allocateGroupID(_kernelModeStream, status);
  if (status.isFatal() || _kernelModeStream.dirty == 0) return;
  _kernelModeStream.settings.setAccessorDeployment(kAccessorDeployment);
  _kernelModeStream.settings.setBufferUpdaterDispatcherName(_dispatcherName.data(), status);
  enterGroup(_kernelModeStream, kKernelModeSupervisor, build.device, kUpdateFlagOther, status);
}

// The user-mode buffer stream: the host's side of the buffer; the stream reads it by its ID.
void tQXGEL::buildUserModeStream(const tBuild& build, tStatus2& status) {
  auto& ums = _userModeStream;
  if (allocateGroupID(ums, status)) {
    ums.settings.setKernelPrimitiveID(_kernelModeStream.id);
    ums.settings.setEventMessagingEnabled(0);
    ums.settings.setDoneMessagesEnabled(0);
    ums.settings.setErrorMessagesEnabled(0);
    ums.settings.setPreReferenceTriggerAggregates(0);
    ums.settings.setMirrorBufferSize(0);
    ums.settings.setBehavior(kStreamBehavior);
    ums.settings.setSleepTime(kStreamSleepTime);
    ums.settings.setOverwriteInMainBufferAllowed(1);
    ums.settings.setSampleAggregateSize(kAggregateBytes);
  }
  if (status.isFatal()) return;
  if (ums.dirty != 0) {
    ums.settings.setSampleAggregatesPerSecond(_effectiveRate);
    ums.settings.setMainBufferSize(build.bufferAggregates);
    ums.settings.setContinuous(build.continuous);
    ums.settings.setTotalAggregatesToAcquire(build.totalAggregates);
    ums.settings.setAccessorDeployment(kAccessorDeployment);
    ums.settings.setBufferUpdaterDispatcherName(_dispatcherName.data(), status);
    enterGroup(ums, kUserModeSupervisor, build.host, kUpdateFlagOther, status);
  }
  if (status.isFatal()) return;
  if (ums.added != 0) build.stream.setBufferStreamID(ums.id, status);
}

// The trigger group carries the routes; a change of a trigger attribute
// marks it dirty through the session's flag.
void tQXGEL::buildTrigger(const tBuild& build, tStatus2& status) {
  if (allocateGroupID(_trigger, status)) {
    _trigger.settings.setDeviceGUID(_deviceGUID, status);
    _trigger.settings.setIdentifier(
        nQXMRL100::tGeneralIdentifier(_deviceGUID, build.names().trigger, kIdentifierInstance), status);
  }
  if (status.isFatal()) return;
  const bool attributeDirty = gel::readFlag(_session, "", QXDMM_ATTR_TRIGGER_CONFIG_DIRTY, VI_TRUE) != VI_FALSE;
  if (attributeDirty) _trigger.dirty = 1;
  if (_trigger.dirty == 0) return;
  configureRoutes(status);
  _trigger.settings.setLatchTrigger(getEnableTriggerLatching(status), status);
  enterGroup(_trigger, _trigger.settings.getSupervisorClassName(status), build.device, kUpdateFlagOther, status);
  // Verification asks the attribute, not the group: it is cleared only once
  // the group is in the change list, so that a build that failed on the way
  // leaves the session unverified.
  if (attributeDirty) {
    gel::writeBoolean(_session, "", QXDMM_ATTR_TRIGGER_CONFIG_DIRTY, VI_FALSE, status, kLineTriggerDirty);
  }
}

// The AI control names the three primitives it drives.
void tQXGEL::buildAIControl(const tBuild& build, tStatus2& status) {
  auto& ai = _aiControl;
  allocateGroupID(ai, status);
  if (status.isFatal()) return;
  if (ai.settings.getScanListID(status) != _scanListController.id) {
    ai.settings.setScanListID(_scanListController.id, status);
    ai.dirty = 1;
  }
  if (ai.settings.getFIFOID(status) != _fifo.id) {
    ai.settings.setFIFOID(_fifo.id, status);
    ai.dirty = 1;
  }
  if (ai.settings.getTriggerID(status) != _trigger.id) {
    ai.settings.setTriggerID(_trigger.id, status);
    ai.dirty = 1;
  }
  if (ai.dirty == 0) return;
  enterGroup(ai, ai.settings.getSupervisorClassName(status), build.device, kUpdateFlagAIControl, status);
}

void tQXGEL::deployPrimitiveSettings(tStatus2& status) {
  if (status.isFatal() || _primitiveSettingsState == kSettingsDeployed) return;
  if (_runtime == nullptr || _changeList == nullptr) return setCode(status, kMissingObject, 312);
  _runtime->applyChangeList(*_changeList, status);
  _changeList->clear(status);
  if (status.isNotFatal()) {
    _primitiveSettingsState = kSettingsDeployed;
  } else {
    _deploymentFailed = 1;
  }
}

// The runtime applies a list up to its first failing entry, and the entries
// it took would be refused as deployed twice. A released ID takes its
// primitive out of the runtime, deployed or not: every group starts again
// as never built, and the next build adds them all. Until this worked the
// engine is not verified.
void tQXGEL::startGroupsAnew(tStatus2& status) {
  if (status.isFatal() || _deploymentFailed == 0) return;
  if (_changeList == nullptr) return setCode(status, kMissingObject, kLineNoChangeList);
  _changeList->clear(status);
  auto anew = [&](auto& group) {
    if (group.id != kNoID) releaseRuntimePrimitiveID(group.id, status);
    if (status.isFatal()) return;
    group.id = kNoID;
    group.added = 0;
    group.dirty = 1;
  };
  anew(_scanListController);
  anew(_fifo);
  anew(_kernelModeStream);
  anew(_userModeStream);
  anew(_dmaTap);
  anew(_dmaCoordinator);
  anew(_trigger);
  anew(_aiControl);
  if (status.isFatal()) return;
  _primitiveSettingsState = kSettingsNotDeployed;
  _deploymentFailed = 0;
}

// ---- scan list

void tQXGEL::checkFunctionOfMode(tStatus2& status) {
  if (status.isFatal()) return;
  const ViInt32 function = gel::readInt32(_session, "", QXDMM_ATTR_FUNCTION, 0, status, 312);
  if (status.isFatal()) return;
  IviRangeTablePtr table = nullptr;
  ViStatus found = Ivi_GetAttrRangeTable(_session, "", QXDMM_ATTR_FUNCTION, &table);
  if (found >= 0 && table != nullptr) {
    found = Ivi_GetViInt32EntryFromValue(function, table, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  if (found != kInvalidValue) return;
  const ViInt32 mode = gel::readInt32(_session, "", QXDMM_ATTR_OPERATION_MODE, 0, status, 313);
  // The function check takes a function of the other mode, so the pair is
  // judged here, and the refusal says which of the two to change.
  static constexpr tRemedy kWaveformFunction{
      "kDriverWaveformFunctionInMultimeterMode",
      "QXDMM_ATTR_FUNCTION holds a waveform function, which only the waveform mode measures: set "
      "QXDMM_ATTR_OPERATION_MODE to 1 (QXDMM_VAL_OPERATION_WAVEFORM) and read with qxdmmPAL_ReadWaveform, or set "
      "QXDMM_ATTR_FUNCTION to a function of the multimeter mode."};
  static constexpr tRemedy kMultimeterFunction{
      "kDriverMultimeterFunctionInWaveformMode",
      "QXDMM_ATTR_FUNCTION holds a function the waveform mode does not measure: set QXDMM_ATTR_OPERATION_MODE to 0 "
      "(QXDMM_VAL_OPERATION_MULTIMETER) and read with qxdmmPAL_Read, or set QXDMM_ATTR_FUNCTION to a waveform "
      "function."};
  recordSettingRefusal(_session, kInvalidValue,
                       {.setting = {QXDMM_ATTR_FUNCTION, static_cast<double>(function)},
                        .conflicting = {QXDMM_ATTR_OPERATION_MODE, static_cast<double>(mode)},
                        .remedy = mode == kOperationWaveform ? &kMultimeterFunction : &kWaveformFunction});
  setCode(status, kInvalidValue, 314);
}

void tQXGEL::updateScanListSettings(tStatus2& status) {
  if (status.isFatal()) return;
  const bool scanListDirty = gel::readFlag(_session, "", QXDMM_ATTR_SCANLIST_DIRTY, VI_TRUE) != VI_FALSE;
  const bool deviceDirty = gel::readFlag(_session, "", QXDMM_ATTR_DEVICE_CONFIG_DIRTY, VI_TRUE) != VI_FALSE;
  if (!scanListDirty && !deviceDirty) return;
  checkFunctionOfMode(status);
  if (_measurementInfos.size() < kMeasurementInfoKeepLimit) resizeMeasurementInfos(1, status);
  if (gel::readFlag(_session, "", QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY, VI_TRUE) != VI_FALSE && status.isNotFatal() &&
      !_measurementInfos.empty()) {
    fillMeasurementInfo(_measurementInfos[0], "", status);
  }
  // The fills clear their own flags; a generation that fails after them
  // leaves only the scan-list flag set, which makes the next update generate
  // again.
  if (deviceDirty) fillScanAcqInfo(status);
  generateScanList(status);
  gel::writeBoolean(_session, "", QXDMM_ATTR_SCANLIST_DIRTY, VI_FALSE, status, 338);
}

void tQXGEL::generateScanList(tStatus2& status) {
  if (status.isFatal()) return;
  if (_scanList == nullptr || _scanAcqInfo == nullptr || _caps == nullptr) {
    return setCode(status, kMissingObject, 344);
  }
  // The controller's list is replaced from here on: until the new one is
  // set, the engine is not verified, whatever step fails.
  _scanListController.dirty = 1;
  _scanList->setInputs(_measurementInfos, _scanAcqInfo, status);
  _scanListController.settings.setGenFilesVersion(
      static_cast<uint32_t>(_scanList->getI32(nQXSLGEN300::kSLVersion, status)), status);
  _scanList->generate(status);
  int32_t count = _scanList->getI32(nQXSLGEN300::kSLNumScanListElements, status);
  if (status.isFatal()) return;
  if (count < 0 || static_cast<uint32_t>(count) > _caps->deviceInfo->maxScanListWords) {
    return setCode(status, kScanListTooLong, 353);
  }
  // At least one word, so that an empty list still has a buffer.
  size_t words = count > 0 ? static_cast<size_t>(count) : 1;
  auto* buffer = static_cast<uint16_t*>(_memNewUsingCRT(words * sizeof(uint16_t), 0, &status.code));
  if (buffer == nullptr) return;
  _scanList->writeHWScanList(buffer, count, status);
  _scanListController.settings.setScanList(buffer, static_cast<uint32_t>(count), status);
  _memDelete(buffer);
}

void tQXGEL::resizeMeasurementInfos(uint32_t count, tStatus2& status) {
  if (status.isFatal() || _measurementInfos.size() == count) return;
  if (_scanListGenFactory == nullptr) return setCode(status, kMissingObject, 367);
  while (_measurementInfos.size() < count) {
    nQXSLGEN300::iMeasurementInfo* info = _scanListGenFactory->createMeasurementInfo(status);
    if (info == nullptr) {
      if (status.isNotFatal()) setCode(status, kStatus2MemoryFull, 371);
      return;
    }
    if (!_measurementInfos.append(info)) {
      runFresh(status, [&](tStatus2& fresh) { _scanListGenFactory->destroyMeasurementInfo(info, fresh); });
      return setCode(status, kStatus2MemoryFull, 376);
    }
  }
  // Each destroy on a status of its own: a failure never makes a later one
  // keep its object.
  for (size_t i = _measurementInfos.size(); i > count; --i) {
    runFresh(status, [&](tStatus2& fresh) {
      _measurementInfos[i - 1] = _scanListGenFactory->destroyMeasurementInfo(_measurementInfos[i - 1], fresh);
    });
  }
  _measurementInfos.truncate(count);
}

// ---- routes

void tQXGEL::buildMeasurementCompleteRoute(qxstd::wstring& source, qxstd::wstring& destination, uint32_t& modifiers,
                                           tStatus2& status) {
  if (status.isFatal()) return;
  ViInt32 slope = kSlopeRising;
  getViInt32AttrCmdValue(_session, "", QXDMM_ATTR_MEAS_DEST_SLOPE, &slope, nullptr, status);
  if (status.isFatal()) return;
  if (slope == kSlopeRising) {
    modifiers = kModifiersNone;
  } else if (slope == kSlopeFalling) {
    modifiers = kModifiersInvert;
  } else {
    return setCode(status, kInternalDriverError, 402);
  }
  qxstd::string text;
  gel::readString(_session, "", QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST, text, status, 405);
  terminalToWide(text, destination, status);
  qxstd::string complete;
  if (!complete.assign(kVoltmeterComplete)) return setCode(status, kStatus2MemoryFull, 408);
  toWide(complete, source, status);
}

void tQXGEL::getResourceDeviceName(qxstd::wstring& name, tStatus2& status) {
  if (status.isFatal()) return;
  qxstd::string text;
  tIVIStatusWrapper::getAttributeViString(_session, "", IVI_ATTR_IO_RESOURCE_DESCRIPTOR, 0, text, status);
  toWide(text, name, status);
}

namespace {

// "/" + device + "/" + terminal, as the route services take it.
void terminalPath(const qxstd::wstring& device, const qxstd::wstring& terminal,
                  nQXDMXS100::tCaseInsensitiveWString& path, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  qxstd::wstring text;
  if (!text.assign(L"/") || !text.append(device.c_str(), device.size()) || !text.append(L"/") ||
      !text.append(terminal.c_str(), terminal.size()) || !path.assign(text.c_str(), text.size())) {
    setCode(status, kStatus2MemoryFull, 427);
  }
}

}  // namespace

bool tQXGEL::measurementCompleteTerminals(nQXDMXS100::tCaseInsensitiveWString& source,
                                          nQXDMXS100::tCaseInsensitiveWString& destination, uint32_t& modifiers,
                                          tStatus2& status) {
  qxstd::wstring device;
  qxstd::wstring sourceTerminal;
  qxstd::wstring destinationTerminal;
  getResourceDeviceName(device, status);
  buildMeasurementCompleteRoute(sourceTerminal, destinationTerminal, modifiers, status);
  if (status.isFatal() || destinationTerminal.empty()) return false;
  terminalPath(device, sourceTerminal, source, status);
  terminalPath(device, destinationTerminal, destination, status);
  return status.isNotFatal();
}

void tQXGEL::connectRoutes(tStatus2& status) {
  if (status.isFatal()) return;
  nQXDMXS100::tCaseInsensitiveWString source;
  nQXDMXS100::tCaseInsensitiveWString destination;
  uint32_t modifiers = kModifiersNone;
  if (!measurementCompleteTerminals(source, destination, modifiers, status)) return;
  nQXMRU220::iMRUFacade::getSingleton()->connect(source, destination, modifiers, status);
}

void tQXGEL::disconnectRoutes(tStatus2& status) {
  // The facade does nothing on an error status.
  runFresh(status, [&](tStatus2& fresh) {
    nQXDMXS100::tCaseInsensitiveWString source;
    nQXDMXS100::tCaseInsensitiveWString destination;
    uint32_t modifiers = kModifiersNone;
    if (!measurementCompleteTerminals(source, destination, modifiers, fresh)) return;
    nQXMRU220::iMRUFacade::getSingleton()->disconnect(source, destination, fresh);
  });
}

void tQXGEL::configureRoutes(tStatus2& status) {
  if (status.isFatal()) return;
  if (_triggerRoute == nullptr || _measurementCompleteRoute == nullptr || _terminalOperation == nullptr) {
    return setCode(status, kMissingObject, 415);
  }
  qxstd::string sourceText;
  gel::readString(_session, "", QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, sourceText, status, 418);
  ViInt32 type = gel::readInt32(_session, "", QXDMM_ATTR_TRIGGER_TYPE, 0, status, 419);
  ViInt32 sampleCount = gel::readInt32(_session, "", QXDMM_ATTR_SAMPLE_COUNT, 0, status, 420);
  ViInt32 operationMode = gel::readInt32(_session, "", QXDMM_ATTR_OPERATION_MODE, 0, status, 421);
  // Several samples per trigger outside waveforms: the sample trigger paces
  // the scanner unless the trigger itself names a terminal.
  ViAttr slopeAttribute = QXDMM_ATTR_TRIGGER_SLOPE;
  if (type != kTriggerTypeTerminal && sampleCount != 1 && operationMode != kOperationWaveform) {
    gel::readString(_session, "", QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER, sourceText, status, 426);
    type = gel::readInt32(_session, "", QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, 0, status, 427);
    slopeAttribute = QXDMM_ATTR_SAMPLE_TRIGGER_SLOPE;
  }
  ViInt32 slope = 0;
  getViInt32AttrCmdValue(_session, "", slopeAttribute, &slope, nullptr, status);
  qxstd::wstring source;
  terminalToWide(sourceText, source, status);
  if (status.isFatal()) return;

  qxstd::wstring text;
  if (source.empty() || type != kTriggerTypeTerminal) {
    assignWide(L"None", text, status);
  } else if (!text.assign(source.c_str(), source.size())) {
    setCode(status, kStatus2MemoryFull, 440);
  }
  qxstd::wstring scanner;
  assignWide(L"Scanner Advanced", scanner, status);
  _triggerRoute->setSource(text.c_str(), text.size(), status);
  _triggerRoute->setDestination(scanner.c_str(), scanner.size(), status);
  _triggerRoute->setSignalModifiers(slope != 0 ? kModifiersInvert : kModifiersNone, status);

  qxstd::string destination;
  gel::readString(_session, "", QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST, destination, status, 449);
  if (status.isFatal()) return;
  // Byte for byte: only the exact default name counts as the external line.
  _measurementCompleteIsExternal =
      destination.size() == std::strlen(kExternalVMC) && std::memcmp(destination.c_str(), kExternalVMC,
                                                                     destination.size()) == 0
          ? 1
          : 0;
  qxstd::wstring completeSource;
  qxstd::wstring completeDestination;
  uint32_t modifiers = kModifiersNone;
  buildMeasurementCompleteRoute(completeSource, completeDestination, modifiers, status);
  _measurementCompleteRoute->setSource(completeSource.c_str(), completeSource.size(), status);
  _measurementCompleteRoute->setDestination(completeDestination.c_str(), completeDestination.size(), status);
  _measurementCompleteRoute->setSignalModifiers(modifiers, status);

  qxstd::wstring terminal;
  assignWide(L"ExternalVMC", terminal, status);
  _terminalOperation->setWhatToDo(kTerminalOperationRoute, status);
  _terminalOperation->setTerminal(terminal.c_str(), terminal.size(), status);

  _triggerRoute->compile(status);
  _measurementCompleteRoute->compile(status);
  _terminalOperation->compile(status);
}

void tQXGEL::controlRoutes(bool commit, tStatus2& status) {
  auto send = [&](nQXMRU220::tSpecifier* specifier) {
    if (specifier == nullptr) return;
    if (commit ? !specifier->expectsCommitControlOperation() : !specifier->expectsUncommitControlOperation()) return;
    nQXMRU220::tControlOperation operation =
        commit ? specifier->getCommitControlOperation() : specifier->getUncommitControlOperation();
    primitiveControl(operation.primitiveID, operation.operation, status);
  };
  send(_triggerRoute);
  send(_measurementCompleteRoute);
  // The external line needs no terminal operation of the device.
  if (_measurementCompleteIsExternal == 0) send(_terminalOperation);
}

void tQXGEL::commitRoutes(tStatus2& status) {
  if (status.isFatal()) return;
  controlRoutes(true, status);
}

void tQXGEL::uncommitRoutes(tStatus2& status) { controlRoutes(false, status); }

// ---- the DMA groups: only DMA transfers use the tap and the coordinator

void tQXGEL::buildDMATap(const tBuild& build, tStatus2& status) {
  if (status.isFatal() || _dataTransferMode == kProgrammedIO) return;
  if (_dataTransferMode != kDMA) return setCode(status, kUnsupportedMode, kLineDMAMode);
  if (allocateGroupID(_dmaTap, status)) _dmaTap.settings.setDeviceGUID(_deviceGUID);
  if (status.isFatal() || _dmaTap.dirty == 0) return;
  if (!build.onUSB()) {
    nQXMSDR100::tDMAConfigParamBlock block;
    for (const tDMAAttribute& a : kDMAAttributes) block.setAttribute(a.id, a.value, status);
    for (uint32_t i = 0; i < std::size(kDMAWords); ++i) block.set32BitAttribute(i, kDMAWords[i], status);
    block.setAttribute(kDMAContinuousAttribute, build.continuous, status);
    if (status.isNotFatal()) _dmaTap.settings.setConfiguration(block);
  }
  enterGroup(_dmaTap, _dmaTap.settings.getSupervisorClassName(status), build.device, kUpdateFlagOther, status);
}

void tQXGEL::buildDMACoordinator(const tBuild& build, tStatus2& status) {
  if (status.isFatal() || _dataTransferMode != kDMA) return;
  auto& coordinator = _dmaCoordinator;
  if (allocateGroupID(coordinator, status)) {
    coordinator.settings.setDMATapID(_dmaTap.id);
    coordinator.settings.setKernelModeStreamID(_kernelModeStream.id);
    coordinator.settings.setDeviceGUID(_deviceGUID);
    coordinator.settings.setFIFOTransferRequestCondition(0);
    coordinator.settings.setObserveTransferredAggregatesEvents(0);
    coordinator.settings.setObserveTransferCompleteEvents(1);
    coordinator.settings.setObserveErrorEvents(0);
    coordinator.settings.setObservePauseEvents(0);
    // A USB device has no transfer coordinator of this kind.
    if (build.onUSB()) return setCode(status, kInternalDriverError, kLineUSBCoordinator);
    coordinator.settings.setBufferCoordinatorKind(0);
    coordinator.settings.setOverTransferInPageLockedBufferAllowed(1);
    coordinator.settings.setSampleAggregateSize(kAggregateBytes);
    coordinator.settings.setThreshold(0);
  }
  if (status.isFatal() || coordinator.dirty == 0) return;
  coordinator.settings.setPageLockedBufferSize(build.bufferAggregates);
  coordinator.settings.setContinuous(build.continuous);
  coordinator.settings.setTotalAggregatesToTransfer(build.totalAggregates);
  enterGroup(coordinator, coordinator.settings.getSupervisorClassName(status), build.device, kUpdateFlagOther, status);
}

}  // namespace nQXDMM220
