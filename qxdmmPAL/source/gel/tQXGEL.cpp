// The engine object: construction, device creation and teardown, the
// primitive-settings manager's slots, accessors and the self test.
#include "gel/tQXGEL.h"

#include <cstring>
#include <new>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/sessionContext.h"
#include "gel/engineSupport.h"
#include "gel/familySeam.h"
#include "gel/tChangedMap.h"
#include "qxdmmcaps/lookups.h"
#include "qxivi/engine.h"
#include "qxmrl/tDriverBroker.h"
#include "qxmsg/messageLookup.h"
#include "qxpalu/memory.h"
#include "qxpalu/sync.h"
#include "qxsld/tDMMDriverClient.h"
#include "qxsld/tEEPROMControllerFactory.h"

namespace nQXDMM220 {

using gel::runFresh;
using gel::setCode;

namespace {

// The device loader signals this event once it has made the devices known.
constexpr uint32_t kDeviceLoaderTimeout = 60000;
// One less than the 256 bytes the caller must provide, which leaves room for the terminating NUL.
constexpr size_t kSelfTestMessageLength = 255;

// Route and terminal specifiers live on the platform allocator.
template <class T>
T* allocateSpecifier(nQXMDBG100::tStatus2& status) noexcept {
  // Raw storage only: the constructor runs separately on the next line, and not at all when the
  // allocation gave null.
  void* memory = _memNewUsingCRT(sizeof(T), 0, &status.code);
  return memory != nullptr ? new (memory) T() : nullptr;
}

// Undoes allocateSpecifier. The pointer comes in by reference and ends up null, so a second call
// on the same member returns at once.
template <class T>
void freeSpecifier(T*& specifier, nQXMDBG100::tStatus2& status) noexcept {
  if (specifier == nullptr) return;
  // The release gets a status of its own, because an error already held by the caller's status
  // could otherwise keep it from running.
  runFresh(status, [&](nQXMDBG100::tStatus2& fresh) { specifier->release(fresh); });
  // Placement new built the object in allocator storage, so the destructor is called by hand and
  // the storage goes back through _memDelete; a plain delete would hand it to the wrong allocator.
  specifier->~T();
  _memDelete(specifier);
  specifier = nullptr;
}

}  // namespace

// Touches neither the session nor the device. The engine is usable only after createDevice has
// succeeded.
tQXGEL::tQXGEL(ViSession session, tStatus2&) noexcept : _session(session) {}

tQXGEL::~tQXGEL() {
  tStatus2 discarded;
  // A destructor has no caller to report to, so teardown errors end here. Call destroyDevice
  // beforehand to see them; this second run then finds the members already null.
  destroyDevice(discarded);
  // Whatever teardown could not hand back on the way.
  delete _auxiliaryStream;
  _auxiliaryStream = nullptr;
}

// ---- primitive-settings manager

void* tQXGEL::managerQuery(tStatus2&) { return nullptr; }

void tQXGEL::managerNameQuery(nQXORB100::tWString& name, tStatus2& status) {
  if (status.isFatal()) return;
  name.clear();
}

// Reached by the route and terminal specifiers, which createDevice initializes with this engine as
// their manager. Callers must treat kNoID as failure, since it comes back both for an error on
// entry and for a missing runtime.
uint32_t tQXGEL::allocateRuntimePrimitiveID(tStatus2& status) {
  if (status.isFatal()) return kNoID;
  if (_runtime == nullptr) {
    setCode(status, kMissingObject, 74);
    return kNoID;
  }
  return _runtime->allocateRuntimePrimitiveID(status);
}

// Works only while the runtime exists, which is why destroyDevice releases the specifiers before
// it destroys the runtime.
void tQXGEL::releaseRuntimePrimitiveID(uint32_t id, tStatus2& status) {
  if (status.isFatal()) return;
  if (_runtime == nullptr) return setCode(status, kMissingObject, 82);
  _runtime->releaseRuntimePrimitiveID(id, status);
}

// Only enters the settings in the change list; nothing is deployed to the runtime here.
void tQXGEL::addPrimitiveSettings(const nQXMRL100::iPrimitiveSettings& settings, const char* supervisorClassName,
                                  const nQXMRL100::tEnvironmentID& environment, tStatus2& status) {
  if (status.isFatal()) return;
  if (_changeList == nullptr) return setCode(status, kMissingObject, 89);
  _changeList->addPrimitiveSettings(settings, supervisorClassName, environment, status);
}

void tQXGEL::removePrimitiveSettings(const nQXMRL100::iPrimitiveSettings& settings, tStatus2& status) {
  if (status.isFatal()) return;
  if (_changeList == nullptr) return setCode(status, kMissingObject, 95);
  _changeList->removePrimitiveSettings(settings, status);
}

void tQXGEL::updatePrimitiveSettings(const nQXMRL100::iPrimitiveSettings& settings,
                                     const nQXMRL100::tEnvironmentID& environment, uint32_t flag, tStatus2& status) {
  if (status.isFatal()) return;
  if (_changeList == nullptr) return setCode(status, kMissingObject, 102);
  _changeList->updatePrimitiveSettings(settings, environment, flag, status);
}

// ---- creation

void tQXGEL::createDevice(tStatus2& status) {
  if (status.isFatal()) return;
  // A failed read leaves 0, which no record has: the factory reports it.
  ViInt32 productNumber = 0;
  Ivi_GetAttributeViInt32(_session, "", QXDMM_ATTR_CONFIG_PRODUCT_NUMBER, 0, &productNumber);
  ViAddr identity = gel::readAddr(_session, "", QXDMM_ATTR_CONFIG_DEVICE_GUID, status, 113);
  if (status.isFatal()) return;

  // Devices become known only once the device loader is done; without a
  // loader the event does not exist and there is nothing to wait for.
  int32_t openStatus = 0;
  const iSync::tParam loaderEvent{iSync::kLock, iSync::kModeOpenNamedEvent, iSync::kFlagsOpenNamedEvent,
                                  iSync::kDeviceLoaderEventName, nullptr};
  iSync* loader = syncOpen(loaderEvent, &openStatus);
  setCode(status, openStatus, 122);
  if (loader != nullptr && status.isNotFatal()) {
    // The wait reports into a local status, so that any negative outcome, a timeout or another
    // failure, reaches the caller as the single code kDeviceLoaderNotReady.
    int32_t waitStatus = 0;
    loader->wait(kDeviceLoaderTimeout, waitStatus);
    if (waitStatus < 0) setCode(status, kDeviceLoaderNotReady, 126);
  }
  syncClose(loader);

  _caps = nQXDMMCAPS000::findDMMCaps(productNumber);

  if (identity != nullptr && status.isNotFatal()) {
    // The first eight bytes decide: when they are all zero, the configured identity counts as not
    // set and the one from the simulation attribute is used instead.
    static const uint8_t kZeros[8] = {};
    const auto* bytes = static_cast<const uint8_t*>(identity);
    if (std::memcmp(bytes, kZeros, sizeof kZeros) == 0) {
      identity = gel::readAddr(_session, "", QXDMM_ATTR_IVISIM_DEVICE_GUID_PTR, status, 136);
      if (status.isFatal()) return;
      // Stricter than for the configured identity: a null there is let through and leaves
      // _deviceGUID at its initial value, but once the fallback is needed it has to deliver an
      // address.
      if (identity == nullptr) return setCode(status, kInternalDriverError, 138);
    }
    _deviceGUID = nQXORB100::tGUID::fromBytes(static_cast<const uint8_t*>(identity));
  }

  nQXMRL120::iDriverClient* created = nQXMRL120::tDriverBroker::createDriverClient(_deviceGUID, status);
  if (created != nullptr) {
    // The broker hands out a general client. The cast by class ID yields null for any other kind,
    // and then `created` is the only handle left through which it can be destroyed.
    _driverClient = static_cast<nQXSLD110::tDMMDriverClient*>(
        created->___CPPKRLDynamicCast(&nQXSLD110::tDMMDriverClient::___classID));
    // A client of another kind is of no use here and is given back at once.
    if (_driverClient == nullptr) {
      runFresh(status, [&](tStatus2& fresh) {
        nQXMRL120::tDriverBroker::destroyDriverClient(created->___ORBGetTObject(), fresh);
      });
    }
  }
  // Covers both ways of ending without a client: the broker returned none, or it returned one of
  // another kind.
  if (_driverClient == nullptr) setCode(status, kNoConnection, 154);
  if (status.isFatal()) return;

  _isSimulated = _driverClient->isSimulated(status);
  // Written only when the client reports a simulated device; otherwise the attribute keeps the
  // value the session gave it.
  if (_isSimulated != 0) gel::writeBoolean(_session, "", IVI_ATTR_SIMULATE, VI_TRUE, status, 158);

  _scanListGenFactory = nQXSLGEN300::createScanListGenFactory(productNumber, status);
  if (status.isFatal()) return;
  if (_scanListGenFactory == nullptr) return setCode(status, kMissingObject, 162);
  _scanAcqInfo = _scanListGenFactory->createScanAcqInfo(status);
  _scanList = _scanListGenFactory->createScanList(status);

  // The framework leaves a shortage of memory to its caller to report.
  _runtime = nQXMRL110::tRuntimeFactory::createRuntime(status);
  if (_runtime == nullptr) setCode(status, kStatus2MemoryFull, 168);
  _changeList = nQXMRL100::tRuntimeSpecificationChangeListFactory::createChangeList(status);
  if (_changeList == nullptr) setCode(status, kStatus2MemoryFull, 170);

  if (status.isFatal()) return;
  // From here on a failure needs no local cleanup: each object is stored in its member as soon as
  // it exists, and destroyDevice frees whatever members are not null.
  _triggerRoute = allocateSpecifier<nQXMRU220::tRouteSpecifier>(status);
  if (_triggerRoute == nullptr) setCode(status, kMissingObject, 174);
  _measurementCompleteRoute = allocateSpecifier<nQXMRU220::tRouteSpecifier>(status);
  if (_measurementCompleteRoute == nullptr) setCode(status, kMissingObject, 176);
  _terminalOperation = allocateSpecifier<nQXMRU230::tTerminalOperationSpecifier>(status);
  if (_terminalOperation == nullptr) setCode(status, kMissingObject, 178);
  // The loop below dereferences all three pointers, so it must not be reached when one of the
  // allocations failed.
  if (status.isFatal()) return;
  nQXMRU220::tSpecifier* specifiers[] = {_triggerRoute, _measurementCompleteRoute, _terminalOperation};
  for (nQXMRU220::tSpecifier* specifier : specifiers) {
    // Passing the engine as the manager lets a specifier call back for runtime IDs and settings.
    // The runtime and the change list must therefore exist already, or those calls would record
    // kMissingObject.
    specifier->initialize(*this, status);
    specifier->setDefaultDevice(_deviceGUID, status);
  }

  setEEPROMModeWord(0, status);

  // The reload has to sit inside a reservation, because the EEPROM controller exists only there. A
  // reservation still counted after a failure is unwound by destroyDevice.
  reserveEEPROM(status);
  reloadEEPROM(status);
  releaseEEPROM(status);
}

// ---- teardown

void tQXGEL::destroySpecifiers(tStatus2& status) {
  freeSpecifier(_triggerRoute, status);
  freeSpecifier(_measurementCompleteRoute, status);
  freeSpecifier(_terminalOperation, status);
}

void tQXGEL::destroyDevice(tStatus2& status) {
  // Reservations nest, so each is released in turn. The status must be new on every pass:
  // releaseEEPROM does nothing on an error status, the count would stay above 0 and the loop would
  // not end.
  while (_eepromReserveCount > 0) {
    tStatus2 discarded;
    releaseEEPROM(discarded);
  }
  if (_eepromController != nullptr) {
    runFresh(status, [&](tStatus2& fresh) {
      _eepromController = nQXSLD110::tEEPROMControllerFactory::destroyController(_eepromController, fresh);
    });
  }

  if (_driverClient != nullptr) {
    runFresh(status, [&](tStatus2& fresh) {
      nQXMRL120::tDriverBroker::destroyDriverClient(_driverClient->___ORBGetTObject(), fresh);
    });
    _driverClient = nullptr;
  }

  // Must come before the runtime and the change list go, since the specifiers use this engine to
  // give back their IDs and settings.
  destroySpecifiers(status);

  if (_runtime != nullptr) {
    const uint32_t ids[] = {_aiControl.id, _fifo.id,        _userModeStream.id,     _kernelModeStream.id,
                            _dmaTap.id,    _dmaCoordinator.id, _scanListController.id, _trigger.id};
    for (uint32_t id : ids) {
      // One fresh status per ID, so a failed release does not keep the remaining IDs from being
      // released.
      runFresh(status, [&](tStatus2& fresh) { _runtime->releaseRuntimePrimitiveID(id, fresh); });
    }
    runFresh(status, [&](tStatus2& fresh) { nQXMRL110::tRuntimeFactory::destroyRuntime(_runtime, fresh); });
    _runtime = nullptr;
    // The IDs belonged to the runtime just destroyed. With kNoID a group counts as having none, so
    // a stale ID cannot be taken for a valid one.
    _aiControl.id = _fifo.id = _userModeStream.id = _kernelModeStream.id = kNoID;
    _dmaTap.id = _dmaCoordinator.id = _scanListController.id = _trigger.id = kNoID;
  }

  if (_changeList != nullptr) {
    runFresh(status, [&](tStatus2& fresh) { _changeList->clear(fresh); });
    runFresh(status, [&](tStatus2& fresh) {
      nQXMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(_changeList, fresh);
    });
    _changeList = nullptr;
  }

  // The factory destroys the objects it created, so the measurement infos, the acquisition info
  // and the scan list go first and the factory last.
  if (_scanListGenFactory != nullptr) {
    runFresh(status, [&](tStatus2& fresh) { resizeMeasurementInfos(0, fresh); });
    runFresh(status, [&](tStatus2& fresh) {
      _scanAcqInfo = _scanListGenFactory->destroyScanAcqInfo(_scanAcqInfo, fresh);
    });
    runFresh(status, [&](tStatus2& fresh) { _scanList = _scanListGenFactory->destroyScanList(_scanList, fresh); });
    runFresh(status, [&](tStatus2& fresh) {
      _scanListGenFactory = nQXSLGEN300::destroyScanListGenFactory(_scanListGenFactory, fresh);
    });
  }

  // Skipped when the status holds an error, whether the caller's own or one merged in by a step
  // above. The pointer then stays set and the destructor deletes the object.
  if (_auxiliaryStream != nullptr && status.isNotFatal()) {
    delete _auxiliaryStream;
    _auxiliaryStream = nullptr;
  }
}

// ---- accessors

void tQXGEL::getGUID(nQXORB100::tGUID& guid, tStatus2& status) const {
  if (status.isFatal()) return;
  guid = _deviceGUID;
}

// Null can mean an error on entry as well as a factory not yet created; the status tells the two
// apart. The engine keeps ownership, as with the other pointer accessors here.
nQXSLGEN300::iScanListGenFactory* tQXGEL::getScanListGenFactory(tStatus2& status) const {
  return status.isFatal() ? nullptr : _scanListGenFactory;
}

nQXSLGEN300::iScanAcqInfo* tQXGEL::getScanAcqInfoPtr(tStatus2& status) const {
  return status.isFatal() ? nullptr : _scanAcqInfo;
}

// A reference comes back even on an error status, when the resize did nothing and the vector may
// be empty. Check the status before using the first element.
nQXSLGEN300::tMeasurementInfoArray& tQXGEL::getMeasurementInfoVtrRef(tStatus2& status) {
  resizeMeasurementInfos(1, status);
  return _measurementInfos;
}

nQXMRL110::iRuntime* tQXGEL::getRuntime(tStatus2& status) const { return status.isFatal() ? nullptr : _runtime; }

// On an error status the answer is 0, the same as for a real device.
uint32_t tQXGEL::getIsSimulated(tStatus2& status) const {
  return status.isFatal() ? 0 : static_cast<uint32_t>(_isSimulated);
}

tQXGEL::tTransferMode tQXGEL::getDataTransferMode(tStatus2& status) const {
  return status.isFatal() ? nQXSLD110::tFIFOPrimitiveSettings::kTransferUnset : _dataTransferMode;
}

// On an error status `state` is left untouched, so the caller should initialize it.
void tQXGEL::getRuntimeState(_tRuntimeState& state, tStatus2& status) const {
  if (status.isFatal()) return;
  state = _runtimeState;
}

void tQXGEL::getPrimitiveSettingsState(_tPrimitiveSettingsState& state, tStatus2& status) const {
  if (status.isFatal()) return;
  state = _primitiveSettingsState;
}

// ---- setters

void tQXGEL::markStreamGroupsDirty() noexcept {
  // These three groups depend on the acquisition size, the buffer size and the continuous flag.
  // The FIFO and the kernel-mode stream are left alone; a change of transfer mode marks those
  // through markTransferGroupsDirty.
  _userModeStream.dirty = 1;
  _dmaCoordinator.dirty = 1;
  _dmaTap.dirty = 1;
}

// Setting 100 on a new engine differs from the initial 0 and marks the groups; setting 100 again
// marks nothing, so an unchanged size forces no rebuild.
void tQXGEL::setAcqSize(uint32_t size, tStatus2& status) {
  if (status.isFatal()) return;
  if (size != _acqSize) markStreamGroupsDirty();
  _acqSize = size;
}

void tQXGEL::setStreamBufferSize(uint32_t bytes, tStatus2& status) {
  if (status.isFatal()) return;
  if (bytes != _streamBufferSize) markStreamGroupsDirty();
  _streamBufferSize = bytes;
}

void tQXGEL::setIsContinuous(uint32_t continuous, tStatus2& status) {
  if (status.isFatal()) return;
  if (continuous != _isContinuous) markStreamGroupsDirty();
  _isContinuous = continuous;
}

// Only the user-mode stream depends on the rate, so the DMA groups stay as they are. Setting NaN
// twice marks the stream both times, while 0.0 after -0.0 compares equal and marks nothing.
void tQXGEL::setEffectiveRate(double rate, tStatus2& status) {
  if (status.isFatal()) return;
  // An unordered comparison (NaN on either side) counts as a change.
  if (!(rate == _effectiveRate)) _userModeStream.dirty = 1;
  _effectiveRate = rate;
}

// Marks no group dirty, so a new timeout alone does not cause a rebuild.
void tQXGEL::setTimeout(uint32_t timeout, tStatus2& status) {
  if (status.isFatal()) return;
  _timeout = timeout;
}

void tQXGEL::setRunningSelfCal(uint32_t running, uint32_t sampleCount, tStatus2& status) {
  if (status.isFatal()) return;
  _runningSelfCal = running;
  _selfCalSampleCount = sampleCount;
}

void tQXGEL::setOptimizeSwitchingDirty(uint32_t value, tStatus2& status) {
  // Pass 0 or 1: ViBoolean has 16 bits, so the cast would turn 0x10000 into 0.
  gel::writeBoolean(_session, "", QXDMM_ATTR_OPTIMIZE_SWITCHING_TIME_DIRTY, static_cast<ViBoolean>(value), status, 344);
}

uint32_t tQXGEL::getOptimizeSwitchingDirty(tStatus2& status) {
  return gel::readBoolean(_session, "", QXDMM_ATTR_OPTIMIZE_SWITCHING_TIME_DIRTY, VI_FALSE, status, 348);
}

uint32_t tQXGEL::getEnableTriggerLatching(tStatus2& status) {
  // Agrees with the VI_TRUE default of the read below: latching counts as enabled when it cannot
  // be determined.
  if (status.isFatal()) return 1;
  return gel::readBoolean(_session, "", QXDMM_ATTR_ENABLE_TRIGGER_LATCHING, VI_TRUE, status, 353);
}

uint32_t tQXGEL::getOptimizeSwitchingTime(tStatus2& status) {
  return gel::readBoolean(_session, "", QXDMM_ATTR_OPTIMIZE_SWITCHING_TIME, VI_FALSE, status, 357);
}

// ---- the device through its client

int32_t tQXGEL::driverControl(uint32_t code, nQXMRL100::iControlParameterBlock* input,
                              nQXMRL100::iControlParameterBlock* output, tStatus2& status) {
  if (status.isFatal()) return status.code;
  // A missing client and a client without a proxy both end as a null proxy and share the
  // kNoConnection report below; an error from the client itself is returned unchanged first.
  nQXMRL120::iDriverProxy* proxy = _driverClient != nullptr ? _driverClient->getDriverProxyPtr(status) : nullptr;
  if (status.isFatal()) return status.code;
  if (proxy == nullptr) {
    setCode(status, kNoConnection, 368);
    return status.code;
  }
  return proxy->control(code, input, output, status);
}

void tQXGEL::reset(tStatus2& status) {
  if (status.isFatal()) return;
  if (_driverClient == nullptr) return setCode(status, kNoConnection, 376);
  _driverClient->softReset(status);
}

void tQXGEL::selfTest(int16_t& result, char* message, tStatus2& status) {
  if (status.isFatal()) return;
  if (_driverClient == nullptr) {
    // No return here, so `result` and, in verbose mode, `message` are still filled in when there
    // is no connection.
    setCode(status, kNoConnection, 383);
  } else {
    _driverClient->internalSelfTest(status);
  }
  // The description of a failed test names it by usage type.
  result = 0;
  const nQXMDBG100::tStatus2Description* description = status.getDescription();
  // Without a description `result` stays 0, so 0 alone does not prove a pass; the status has to be
  // checked as well.
  if (description != nullptr) result = static_cast<int16_t>(description->getUsageTypeAtIndex(0));

  // On this return `message` is not written at all, not even with a NUL, while `result` is already
  // valid.
  if (gel::readFlag(_session, "", QX_DMM_ATTR_SELFTEST_VERBOSE, VI_FALSE) == VI_FALSE || message == nullptr) return;
  int32_t messageId = 0;
  // Also runs for `result` 0, so a passed test gets its message text too.
  getSelfTestUsageMessageId(result, messageId);
  qxstd::string text;
  int32_t lookup = getLocalizedMessage(_session, messageId, text);
  setCode(status, lookup, 397);
  // A failed lookup gives length 0 and thus an empty string. A text of 300 bytes is cut to 255,
  // with the NUL at message[255], the last byte of the buffer.
  size_t length = lookup == 0 ? text.size() : 0;
  if (length > kSelfTestMessageLength) length = kSelfTestMessageLength;
  std::memcpy(message, text.c_str(), length);
  message[length] = '\0';
}

// ---- session helpers

void* getPrivateAttributeAddr(ViSession vi, ViAttr attribute) noexcept {
  ViAddr address = nullptr;
  // Only negative values are failures in IVI; a positive one is a warning and the address read is
  // still used.
  if (Ivi_GetAttributeViAddr(vi, "", attribute, 0, &address) < 0) return nullptr;
  return address;
}

namespace {

// The object as the session's context holds it (sessionContext.h); null when
// its attribute cannot be read.
void* sessionObject(ViSession vi, qxdmm::tSessionObject object) noexcept {
  ViAddr address = nullptr;
  return qxdmm::readSessionObject(vi, object, address) < 0 ? nullptr : address;
}

}  // namespace

tQXGEL* getSessionQXGEL(ViSession vi) noexcept {
  // The cast from void* is unchecked, so the session must hold exactly a tQXGEL pointer, not one
  // to a base class.
  return static_cast<tQXGEL*>(sessionObject(vi, qxdmm::tSessionObject::kEngine));
}

nQXDMMCAPS000::tDMMCaps* getCapsPtr(ViSession vi) noexcept {
  return static_cast<nQXDMMCAPS000::tDMMCaps*>(sessionObject(vi, qxdmm::tSessionObject::kCapabilities));
}

uint8_t* getChangedMapImage(ViSession vi) noexcept {
  // The object is larger than tChangedMapHead; reading it this way works only while the image
  // address remains its first member. Without an object in the attribute the result is null.
  auto* map = static_cast<tChangedMapHead*>(getPrivateAttributeAddr(vi, QXDMM_ATTR_CHANGED_MAP));
  return map != nullptr ? map->image : nullptr;
}

}  // namespace nQXDMM220
