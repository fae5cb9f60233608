/*
 * Makes and destroys driver clients for devices. Creation looks up the device's product number,
 * finds the client class listed for that number in the shared state's catalogue, instantiates the
 * class by name and initializes the object with a proxy. A failure gives a null pointer and an
 * error in the status, and an object already made is deleted again. Outcomes are recorded as
 * events in the shared state, under its lock.
 */
#include "qxmhwcf/deviceStore.h"
#include "qxmhwcf/tMHWConfiguration.h"
#include "qxmrl/codes.h"
#include "qxmrl/tDriverBroker.h"
#include "qxorb/codes.h"
#include "state.h"

namespace nQXMRL120 {

namespace {

constexpr char kFile[] = "tDriverBroker";

// An event that memory is too short to record is lost.
void recordBrokerEvent(qxmrl_test::tEventKind kind, const nQXORB100::tGUID& device, int32_t result) noexcept {
  qxpalu_standin::ranShort([&] {
    qxmrl::tState& s = qxmrl::state();
    qxmrl::tLock lock(s);
    qxmrl::tEventRecord& e = qxmrl::record(s, kind);
    e.device = device;
    e.result = result;
  });
}

// Deletes an object through a class under a scratch status, merged.
void deleteThrough(const nQXORB100::tClass& cls, nQXORB100::tObject* object, nQXMDBG100::tStatus2& status) {
  // The caller's status can already be fatal here, as it is after a failed initialize, so the
  // deletion starts from a fresh one.
  nQXMDBG100::tStatus2 scratch;
  cls.deleteInstance(object, scratch.code);
  status.merge(scratch);
}

iDriverClient* create(const nQXORB100::tGUID& device, nQXMDBG100::tStatus2& status) {
  int32_t injected = 0;
  bool failed = false;
  // True means memory ran out inside the lambda. The lock ends with the lambda, before the proxy
  // constructor further down takes it again.
  if (qxpalu_standin::ranShort([&] {
        qxmrl::tState& s = qxmrl::state();
        qxmrl::tLock lock(s);
        failed = qxmrl::takeFailure(s, qxmrl_test::tCall::createDriverClient, injected);
      })) {
    qxmrl::setError(status, nQXMRL100::kMemoryFull, kFile, __LINE__);
    return nullptr;
  }
  if (failed) {
    qxmrl::setError(status, injected, kFile, __LINE__);
    return nullptr;
  }
  nQXMHWCF100::store::tDeviceInfo info{};
  nQXORB100::tString name;
  int32_t found = nQXMHWCF100::store::findDevice(device, info, &name);
  if (found != 0) {
    qxmrl::setError(status, found == nQXMHWCF100::kUnknownDevice ? nQXMRL100::kUnknownDevice : found, kFile, __LINE__);
    return nullptr;
  }
  qxmrl::tText className;
  if (qxpalu_standin::ranShort([&] {
        qxmrl::tState& s = qxmrl::state();
        qxmrl::tLock lock(s);
        for (const auto& entry : qxmrl::catalogue(s)) {
          // There is no early exit, so the last matching entry wins; with no match the name stays
          // empty and the creation fails below.
          if (entry.productNumber == info.productNumber) className = entry.className;
        }
      })) {
    qxmrl::setError(status, nQXMRL100::kMemoryFull, kFile, __LINE__);
    return nullptr;
  }
  if (className.empty()) {
    qxmrl::setError(status, nQXMRL100::kNoClientClass, kFile, __LINE__);
    return nullptr;
  }
  nQXORB100::tClass cls = nQXORB100::tClass::forName(className.c_str(), status.code);
  nQXORB100::tObject* object = status.isNotFatal() ? cls.newInstance(status.code) : nullptr;
  if (status.isFatal()) return nullptr;
  auto* client = object != nullptr
                     ? static_cast<iDriverClient*>(object->___CPPKRLDynamicCast(&iDriverClient::___classID))
                     : nullptr;
  if (client == nullptr) {
    qxmrl::setError(status, nQXORB100::kWrongClass, kFile, __LINE__);
    // Through the class it was made by: an object of the wrong class need not
    // know its own.
    if (object != nullptr) deleteThrough(cls, object, status);
    return nullptr;
  }
  // This proxy lives on the stack and is gone when the function returns, so a client that needs
  // one for longer must not keep its address.
  tDriverProxy proxy(device, name.data());
  client->initialize(proxy, status);
  if (status.isFatal()) {
    deleteThrough(cls, object, status);
    return nullptr;
  }
  return client;
}

}  // namespace

iDriverClient* tDriverBroker::createDriverClient(const nQXORB100::tGUID& device,
                                                 nQXMDBG100::tStatus2& status) noexcept {
  // A status that is fatal on entry makes nothing and records no event.
  if (status.isFatal()) return nullptr;
  iDriverClient* client = create(device, status);
  recordBrokerEvent(qxmrl_test::tEventKind::brokerCreate, device, status.code);
  return client;
}

iDriverClient* tDriverBroker::createDriverClient(const nQXORB100::tGUID& device, const char* location,
                                                 nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return nullptr;
  // An unknown location ends the call before the other overload runs, so it leaves no create
  // event.
  if (!qxmrl::knownLocation(location, status, kFile, __LINE__)) return nullptr;
  return createDriverClient(device, status);
}

// Unlike creation, this goes ahead under a fatal status, so cleanup after an error still deletes
// the client.
void tDriverBroker::destroyDriverClient(nQXORB100::tObject* client, nQXMDBG100::tStatus2& status) noexcept {
  if (client == nullptr) return;
  nQXMDBG100::tStatus2 scratch;
  nQXORB100::tClass cls = client->getClass(scratch.code);
  deleteThrough(cls, client, scratch);
  status.merge(scratch);
  // The device is not known at this point, so the event carries a default GUID.
  recordBrokerEvent(qxmrl_test::tEventKind::brokerDestroy, nQXORB100::tGUID(), status.code);
}

}  // namespace nQXMRL120
