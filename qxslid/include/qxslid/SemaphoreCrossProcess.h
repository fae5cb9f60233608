#pragma once
// A named POSIX semaphore through which processes wake each other. Its
// failures are those of tSemaphore (source "tSemaphore"), copied into the
// caller's status with their file, line and component.
//
// A semaphore this process creates for itself (kCreateOwned) is made
// exclusively with mode 0600 after a leftover of the same name that belongs
// to this user is removed, so only this user (or root) can post it; a name
// held by another user fails with -52013. Its name is removed when it is
// destroyed, which must happen in the process that created it. A semaphore
// opened as existing (kOpenExisting) is used only when its entry in /dev/shm
// is a regular file of the effective user that did not change while it was
// opened; otherwise it is closed again and -52006 ("SemaphoreCrossProcess")
// names the entry and why it was refused.

#include <cstdint>

#include "qxrt/tSemaphore.h"

namespace qxerr {
class Status;
}

namespace qxslid {

class iSemaphoreCrossProcess {
 public:
  virtual ~iSemaphoreCrossProcess() = default;
  virtual void waitForever(qxerr::Status& status) noexcept = 0;
  // True when taken; a time-out leaves -52007 in the status.
  virtual bool wait(uint32_t milliseconds, qxerr::Status& status) noexcept = 0;
  virtual void post() noexcept = 0;
};

class SemaphoreCrossProcess : public iSemaphoreCrossProcess {
 public:
  enum class tOpen {
    kOpenOrCreate,  // tSemaphore mode 1
    kCreateOwned,   // mode 2, 0600, after removing this user's leftover
    kOpenExisting,  // mode 0: -52010 when it does not exist
  };

  // Opens "/" + `name` with count 0.
  SemaphoreCrossProcess(const char* name, tOpen how, qxerr::Status& status) noexcept;
  ~SemaphoreCrossProcess() override = default;
  SemaphoreCrossProcess(const SemaphoreCrossProcess&) = delete;
  SemaphoreCrossProcess& operator=(const SemaphoreCrossProcess&) = delete;

  void waitForever(qxerr::Status& status) noexcept override;
  bool wait(uint32_t milliseconds, qxerr::Status& status) noexcept override;
  void post() noexcept override;

 private:
  tSemaphore _semaphore;
};

// Named semaphores of the effective user whose names begin with `prefix`
// (glibc keeps them as "/dev/shm/sem.<name>").
using tSemaphoreVisitor = void (*)(const char* name, void* user);
void forEachOwnSemaphore(const char* prefix, tSemaphoreVisitor visit, void* user) noexcept;
// Removes the name when it exists and belongs to the effective user.
void removeOwnSemaphore(const char* name) noexcept;

}  // namespace qxslid
