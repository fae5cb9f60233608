#include "qxslid/MutexCrossProcess.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "forkGeneration.h"
#include "qxerr/Status.h"
#include "qxerr/translatorBlock.h"
#include "qxrt/codes.h"
#include "qxslid/sharedStateDir.h"
#include "slidStatus.h"
#include "threadMutex.h"

namespace qxslid {
namespace {

constexpr tErrorSite kLockFileNotOpened{qxrt::kResourceNotFound, qxrt::kResourceNotFoundConstant, "MutexCrossProcess",
                                        57};
constexpr tErrorSite kThreadMutexFailed{qxrt::kSoftwareFault, qxrt::kSoftwareFaultConstant, "synchronization", 88};

// The three items of an unusable lock file; after them, when the open was
// refused just now, what was refused, why and what to do. A process or
// system without a free descriptor is said as such, never as a bad handle,
// also when a later lock reports the failed open again.
void reportLockFile(qxerr::Status& status, const char* name, const char* path, int error,
                    const tStateRefusal* refusal = nullptr) {
  tElaborationWriter items = recordError(status, kLockFileNotOpened);
  const bool shortage = isDescriptorShortage(error);
  if (!shortage) items.addUsageElaboration("kSidlInvalidFileHandle");
  addUsageItem(items, "kUsageTypeFilePath", path);
  addUsageItem(items, "kSidlUsageTypeErrno", static_cast<int32_t>(error));
  if (refusal != nullptr && refusal->reason[0] != '\0') {
    addStateRefusalItems(items, *refusal);
  } else if (shortage) {
    tStateRefusal described;
    describeStateFileError(kLockDirectory, name, error, described);
    addStateRefusalItems(items, described);
  }
}

}  // namespace

MutexCrossProcess::MutexCrossProcess(const char* name, qxerr::Status& status, tOpen how) noexcept
    : _file(nullptr),
      _mutex(),
      _mutexCreated(false),
      _owner(pthread_t{}),
      _owned(false),
      _count(0),
      _fileLock(nullptr, status),
      _how(how),
      _openError(0),
      _constructed(false),
      _createdIn(forkGeneration()),
      _generation(_createdIn) {
  if (status.isError()) return;
  if (!_name.assign(name != nullptr ? name : "", status)) return;
  if (_how == tOpen::kCreateOwned) removeStateFile(kLockDirectory, _name.c_str());
  openLockFile(status);
  createThreadMutex(status);
  _fileLock = FileLockImpl(_file, status);
  _constructed = !status.isError();
}

MutexCrossProcess::~MutexCrossProcess() {
  const bool adopted = _generation.load(std::memory_order_relaxed) == forkGeneration();
  // An inherited mutex may be marked as held by a thread of the parent.
  if (_mutexCreated && adopted) pthread_mutex_destroy(&_mutex);
  // Closing never releases the parent's lock: it holds its own descriptor.
  if (_file != nullptr) fclose(_file);
  if (_how == tOpen::kCreateOwned && _createdIn == forkGeneration() && _openError == 0 && !_path.empty()) {
    removeStateFile(kLockDirectory, _name.c_str());
  }
}

void MutexCrossProcess::openLockFile(qxerr::Status& status) noexcept {
  const tStateFileOpen how =
      _how == tOpen::kOpenExisting ? tStateFileOpen::kOpenExisting : tStateFileOpen::kOpenOrCreate;
  int error = 0;
  tStateRefusal refusal;
  int fd = openStateFile(kLockDirectory, _name.c_str(), how, _path, error, status, &refusal);
  if (status.isError()) return;
  if (fd >= 0) {
    _file = fdopen(fd, "r+");
    if (_file == nullptr) {
      error = errno;
      close(fd);
    }
  }
  if (_file == nullptr) {
    _openError = error != 0 ? error : EBADF;
    reportLockFile(status, _name.c_str(), _path.c_str(), _openError, &refusal);
  }
}

void MutexCrossProcess::createThreadMutex(qxerr::Status& status) noexcept {
  if (status.isError()) return;
  _mutexCreated = initRecursiveMutex(_mutex);
  if (!_mutexCreated) recordError(status, kThreadMutexFailed);
}

void MutexCrossProcess::adoptAfterFork(qxerr::Status& status) noexcept {
  // The inherited descriptor shares the parent's file lock: close it (never
  // unlock it) and take a description of the child's own.
  if (_file != nullptr) fclose(_file);
  _file = nullptr;
  _owned.store(false, std::memory_order_relaxed);
  _owner.store(pthread_t{}, std::memory_order_relaxed);
  _count.store(0, std::memory_order_relaxed);
  _openError = 0;
  // The copy of the thread mutex may be held by a thread the child lacks.
  _mutexCreated = false;
  std::memset(static_cast<void*>(&_mutex), 0, sizeof _mutex);
  // An object that never worked stays as it was.
  if (!_constructed) return;
  openLockFile(status);
  _fileLock = FileLockImpl(_file, status);
  // The thread mutex last: an adoption that fails leaves nothing to undo
  // but the file, and the next lock tries it again.
  createThreadMutex(status);
  if (!status.isError()) _generation.store(forkGeneration(), std::memory_order_release);
}

void MutexCrossProcess::reportUnusable(qxerr::Status& status) const noexcept {
  if (_file == nullptr) {
    reportLockFile(status, _name.c_str(), _path.c_str(), _openError != 0 ? _openError : EBADF);
  } else {
    recordError(status, kThreadMutexFailed);
  }
}

void MutexCrossProcess::lock(qxerr::Status& status) noexcept {
  if (status.isError()) return;
  if (_generation.load(std::memory_order_acquire) != forkGeneration()) {
    tAdoptionGuard guard;
    if (_generation.load(std::memory_order_relaxed) != forkGeneration()) adoptAfterFork(status);
    if (status.isError()) return;
  }
  if (_file == nullptr || !_mutexCreated) {
    reportUnusable(status);
    return;
  }
  const pthread_t self = pthread_self();
  if (_owned.load(std::memory_order_relaxed) && pthread_equal(_owner.load(std::memory_order_relaxed), self)) {
    _count.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  if (pthread_mutex_lock(&_mutex) != 0) {
    recordError(status, kThreadMutexFailed);
    return;
  }
  _fileLock.lock(status);
  if (status.isError()) {
    // A failed lock holds nothing, so the next lock does not deadlock.
    pthread_mutex_unlock(&_mutex);
    return;
  }
  _owner.store(self, std::memory_order_relaxed);
  _owned.store(true, std::memory_order_relaxed);
  _count.fetch_add(1, std::memory_order_relaxed);
}

bool MutexCrossProcess::isLocked() const noexcept {
  return _generation.load(std::memory_order_relaxed) == forkGeneration() && _count.load(std::memory_order_relaxed) != 0;
}

void MutexCrossProcess::unlock() noexcept {
  // Only the holder releases: a foreign or surplus unlock changes nothing.
  if (!_owned.load(std::memory_order_relaxed) ||
      !pthread_equal(_owner.load(std::memory_order_relaxed), pthread_self())) {
    return;
  }
  if (_generation.load(std::memory_order_relaxed) != forkGeneration()) return;
  if (_count.load(std::memory_order_relaxed) > 1) {
    _count.fetch_sub(1, std::memory_order_relaxed);
    return;
  }
  _count.fetch_sub(1, std::memory_order_relaxed);
  _owned.store(false, std::memory_order_relaxed);
  _owner.store(pthread_t{}, std::memory_order_relaxed);
  _fileLock.unlock();
  pthread_mutex_unlock(&_mutex);
}

}  // namespace qxslid
