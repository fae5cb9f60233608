/*
 * Creates a product object for a simulated session in the configuration store and takes it out
 * again. The constructor settles the product number, looks up its class, saves a new object
 * through a writer and reads its GUID back by the generated name. On success the storage session
 * stays in _session for remove(), which the destructor also calls; otherwise the constructor
 * releases it before returning. A nil _identity means there is no object to delete.
 */
#include "autoIviSimulatedDevice.h"

#include "driverCommon/qxdmmCodes.h"
#include "qxmhwcf/storageSession.h"
#include "qxrt/unitStatus.h"

namespace qxdmmPAL {

namespace {

constexpr qxrt::tUnitStatus setCode{"qxdriverutils/autoIviSimulatedDevice/tAutoIviSimulatedDevice"};
constexpr uint32_t kNameCapacity = 256;
constexpr uint32_t kOneObject = 1;

enum tLine : int32_t { kLineNoClass = 120, kLineName = 100 };

// Removes the object with a status of its own, whose failure is then merged
// into the caller's. Needs no allocation.
void deleteObject(nQXMS100::tStorageSession* session, const tSSGUID& object, nQXMDBG100::tStatus2& status) {
  // A fresh status keeps an error already in the caller's status out of the deletion's calls.
  nQXMDBG100::tStatus2 own;
  {
    nQXMS100::tStorageSessionWriterWithLock writer(session, own);
    writer.deleteObject(object, kOneObject, own);
    writer.save(own);
  }
  status.merge(own);
}

}  // namespace

tAutoIviSimulatedDevice::tAutoIviSimulatedDevice(uint32_t productNumber, bool useGivenProduct,
                                                 uint32_t defaultProductNumber, int32_t statusIfNoClass,
                                                 const wchar_t* name, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  nQXMS100::tURL url(L"", status);
  nQXMS100::tStorageSession* session = nQXMS100::tStorageSessionBuilderAndBroker::getSession(url, status);
  if (status.isNotFatal() && !useGivenProduct) {
    // A failed read of the existing device is no error for the caller: its status stays local and
    // only selects the fallback, so a caller that passes kDefaultProductNumber gets 11728.
    nQXMDBG100::tStatus2 readStatus;
    nQXMS100::tStorageSessionReaderWithLock reader(session, readStatus);
    tSSGUID existing{};
    reader.getObjectGUIDFromName(kDeviceNameClass, name, existing, readStatus);
    productNumber = reader.getAttributeU32(existing, nQXMS100::kAttrProductNumber, readStatus);
    if (readStatus.isFatal()) productNumber = defaultProductNumber;
  }
  uint32_t classId = 0;
  bool hasClass = status.isNotFatal() && nQXMS100::tCapabilitiesAccessor::getClassIDFromProductNumber(
                                             url, productNumber, classId, status);
  if (hasClass) {
    tSSGUID created{};
    {
      nQXMS100::tStorageSessionWriterWithLock writer(session, status);
      created = nQXMS100::nStorageSessionMultiClass::createProduct(writer, classId, kOneObject, status);
      // Taken right after the creation, so a later failure in this block still counts the object
      // as existing and keeps its GUID for the cleanup below. Only a failed creation resets it to
      // zero.
      bool exists = status.isNotFatal();
      nQXMS100::nStorageSessionModularInstr::setIVISimulation(writer, created, 1, status);
      writer.setSimulation(created, 0, status);
      wchar_t generated[kNameCapacity] = {};
      nQXMS100::nStorageSessionMultiClass::generateDefaultNameForIVISimulation(writer, kDeviceNameClass, generated,
                                                                              kNameCapacity, status);
      if (status.isNotFatal() && !_name.assign(generated)) {
        setCode(status, kStatus2MemoryFull, kLineName);
      }
      writer.setName(created, generated, 0, status);
      writer.save(status);
      if (!exists) created = tSSGUID{};
    }
    tSSGUID found{};
    {
      // The writer's block has ended before this reader opens, so the lookup runs on what was
      // saved.
      nQXMS100::tStorageSessionReaderWithLock reader(session, status);
      if (reader.getObjectGUIDFromName(kDeviceNameClass, _name.c_str(), found, status)) {
        _identity = nQXORB100::tGUID::fromBytes(found.bytes);
      }
    }
    // A failure after the object was created must not leave it in the store.
    if (status.isFatal() && !(created == tSSGUID{})) {
      nQXMDBG100::tStatus2 ignored;
      deleteObject(session, created, ignored);
      _identity = nQXORB100::tGUID();
    }
    // The object's session stays open for its removal.
    if (!_identity.isNil()) {
      _session = session;
      return;
    }
  } else if (status.isNotFatal() && statusIfNoClass != 0) {
    // Reached only when the lookup itself succeeded but found no class. With statusIfNoClass 0 the
    // entry just stays empty and the status clean.
    setCode(status, statusIfNoClass, kLineNoClass);
  }
  // The release has its own status, so its failure does not change the result the caller sees.
  nQXMDBG100::tStatus2 releaseStatus;
  nQXMS100::tStorageSessionBuilderAndBroker::releaseSession(session, releaseStatus);
}

// Can be called repeatedly: the first call nulls _session, so the destructor's call after an
// explicit one deletes and releases nothing.
void tAutoIviSimulatedDevice::remove(nQXMDBG100::tStatus2& status) noexcept {
  if (_session != nullptr) {
    if (!_identity.isNil()) deleteObject(_session, tSSGUID::fromBytes(_identity.getBytes()), status);
    nQXMDBG100::tStatus2 releaseStatus;
    nQXMS100::tStorageSessionBuilderAndBroker::releaseSession(_session, releaseStatus);
    _session = nullptr;
  }
  _identity = nQXORB100::tGUID();
  qxstd::wstring().swap(_name);
}

nQXORB100::tGUID tAutoIviSimulatedDevice::copyDeviceGuid(const nQXMDBG100::tStatus2& status) const noexcept {
  return status.isFatal() ? nQXORB100::tGUID() : _identity;
}

}  // namespace qxdmmPAL
