// Arbitrary bytes as the contents of the session table, in a heap buffer of
// exactly their size, through the validator, the manager's walks (with
// liveness by the parity of the process id, and an auto-close manager that
// does nothing), the purge and the encoder; the table must be valid
// afterwards. The same bytes also go through the stat-line parser.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "qxerr/Status.h"
#include "qxslid/AutoClose.h"
#include "qxslid/ProcessChecker.h"
#include "qxslid/SessionInformationEntry.h"
#include "qxslid/SessionInformationJSONEncoder.h"
#include "qxslid/SessionInformationManager.h"
#include "qxslid/SessionInformationTable.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// A segment that is exactly the input: it never grows.
class tHeapSegment : public qxslid::iSharedMemory {
 public:
  tHeapSegment(const uint8_t* data, size_t size) : _bytes(new uint8_t[size]), _size(size) {
    if (size != 0) std::memcpy(_bytes.get(), data, size);
  }
  void lock(qxerr::Status& status) noexcept override {
    if (!status.isError()) ++_locks;
  }
  void unlock() noexcept override {
    if (_locks > 0) --_locks;
  }
  bool isLocked() const noexcept override { return _locks > 0; }
  void* address() noexcept override { return _bytes.get(); }
  size_t size() const noexcept override { return _size; }
  void ensureSize(size_t bytes, qxerr::Status& status) noexcept override {
    if (!status.isError() && bytes > _size) status.mergeCode(static_cast<int32_t>(0xBFFA0056u));
  }

 private:
  std::unique_ptr<uint8_t[]> _bytes;
  size_t _size;
  int _locks = 0;
};

// Even ids live, odd ones have ended; this process is {2, 2}.
class tParityChecker : public qxslid::iProcessChecker {
 public:
  bool isAlive(int64_t processId, uint64_t, qxerr::Status& status) noexcept override {
    return status.isError() || processId % 2 == 0;
  }
  int64_t currentProcessId() noexcept override { return 2; }
  qxslid::tProcessIdentity currentIdentity(qxerr::Status& status) noexcept override {
    return status.isError() ? qxslid::tProcessIdentity{0, 0} : qxslid::tProcessIdentity{2, 2};
  }
};

// Asked to close, nothing closes: the check must end all the same.
class tIdleAutoClose : public qxslid::iAutoCloseManager {
 public:
  void setCloseFunction(qxslid::tCloseFunction, qxerr::Status&) noexcept override {}
  void startWatcher(const qxslid::tSessionKey&, qxerr::Status&) noexcept override {}
  void stopWatcher(const qxslid::tSessionKey&, qxerr::Status&) noexcept override {}
  void requestClose(const qxslid::tSessionKey&, int32_t, qxerr::Status&) noexcept override {}
  void closeDirect(const qxslid::tSessionKey&) noexcept override {}
  void removeChannelObjects(const qxslid::tSessionKey&) noexcept override {}
  void removeDeadChannelObjects() noexcept override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qxslid::parseStatStartTime(reinterpret_cast<const char*>(data), size);
  if (size >= 4) {
    uint32_t dataSize;
    std::memcpy(&dataSize, data, sizeof dataSize);
    const size_t limit = dataSize < size - 4 ? dataSize : size - 4;
    check(qxslid::validRecordsLength(data + 4, limit) <= limit);
  }

  // The first record's device, or zeros.
  uint8_t deviceBytes[16] = {};
  if (size >= 28) std::memcpy(deviceBytes, data + 12, sizeof deviceBytes);
  const nQXORB100::tGUID device(deviceBytes);

  tParityChecker checker;
  tIdleAutoClose autoClose;
  qxslid::SessionInformationTable table(new tHeapSegment(data, size));
  qxerr::Status status;
  qxslid::SessionInformationManager manager(&autoClose, &checker, &table, status);
  {
    qxslid::ScopedLock lock(manager, status);
    const qxslid::tProcessIdentity me{2, 2};
    manager.isDeviceOpen(lock, device, status);
    manager.isDeviceOpenWith(lock, device, 1, 0, 1, status);
    qxslid::SessionInformationManager::tMasks masks;
    manager.getChannelMasks(lock, device, masks, status);
    manager.canRegister(lock, device, me, 2, ~uint64_t{0}, 0, 0, status);
    qxerr::Status conflicts;
    manager.checkConflicts(lock, device, me, 1, 2, ~uint64_t{0}, 0, 0, conflicts);
    qxslid::SessionInformationManager::tRecords records;
    manager.getSessionsOfDevice(lock, device, records, status);
    char text[512];
    uint64_t required = 0;
    qxerr::Status encoded;
    qxslid::SessionInformationJSONEncoder().encode(records, text, sizeof text, &required, encoded);
    if (encoded.code == 0) check(std::strlen(text) == required);
    manager.detachLinkedSession(lock, 0, status);
    manager.removeSession(lock, 0, me, status);
  }
  manager.purge(status);
  check(table.isValid());
  return 0;
}
